#pragma once

// The station's cipher library, loaded by file name for every call. Results above 0 mean success,
// 0 or less failure (the output buffer is then zero-filled).
#ifdef __cplusplus
extern "C" {
#endif

// session_key: 50 bytes, zero-filled for a new session; wrapped_key: 512 bytes, zero-filled.
// Makes a fresh session secret, wraps it for the VAN host and returns the length of the wrapped
// key text (ended by a zero byte).
int GetRSASeedKey(unsigned char* session_key, char* wrapped_key);

// message: the message text followed by zero bytes; length: 1024; out: 1046 bytes, zero-filled.
// The caller sends the first 1040 bytes of out.
int rs_Encrypt(unsigned char* session_key, const unsigned char* message, int length,
               unsigned char* out);

// payload: the received payload followed by zero bytes; length: 1046; out: 1046 bytes,
// zero-filled. On success out holds the 1024-byte message text followed by zero bytes.
int rs_Decrypt(unsigned char* session_key, const unsigned char* payload, int length,
               unsigned char* out);

#ifdef __cplusplus
}
#endif
