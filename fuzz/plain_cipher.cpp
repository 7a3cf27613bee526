// A stand-in for the station's cipher library in the fuzz station of the link messages: the same
// three entries, with every text handed through as it stands. Sealing a fuzz input with SEED-SIV
// on the host's side and opening it again in the library cost more than the handlers the target is
// for, and an input could never fail to open anyway; the real library has tests of its own.
#include "VRRsaSeed.h"

#include <cstring>

namespace {

constexpr int kTextLength = 1024;     // what rs_Encrypt takes and rs_Decrypt gives
constexpr int kPayloadLength = 1040;  // what the link sends of rs_Encrypt's output
constexpr char kWrappedKey[] = "PLAIN";

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int GetRSASeedKey(unsigned char* session_key,
                                                         char* wrapped_key) {
  std::memset(session_key, 0, 50);
  std::memcpy(wrapped_key, kWrappedKey, sizeof kWrappedKey);
  return static_cast<int>(sizeof kWrappedKey - 1);
}

__attribute__((visibility("default"))) int rs_Encrypt(unsigned char* /*session_key*/,
                                                      const unsigned char* message, int length,
                                                      unsigned char* out) {
  if (length != kTextLength) return -1;
  std::memcpy(out, message, kTextLength);
  return kPayloadLength;
}

__attribute__((visibility("default"))) int rs_Decrypt(unsigned char* /*session_key*/,
                                                      const unsigned char* payload, int length,
                                                      unsigned char* out) {
  if (length < kTextLength) return -1;
  std::memcpy(out, payload, kTextLength);
  return kTextLength;
}
}
