/* A cipher library that makes a session key but has no message entries. */
#include <string.h>

int GetRSASeedKey(unsigned char* session_key, char* wrapped_key) {
  memset(session_key, 1, 32);
  strcpy(wrapped_key, "c3R1Yg==");
  return 8;
}
