#pragma once

#include "session/link_buffers.h"

#include <QByteArray>
#include <QString>

namespace vanlink {

inline constexpr char kCipherLibraryFile[] = "libVRRsaSeed.so";

enum class CipherFailure {
  None,
  LibraryMissing,  // the library file cannot be loaded
  EntryMissing,    // the library has no such entry
};

struct CipherCall {
  int result = -1;  // above 0: success
  CipherFailure failure = CipherFailure::None;
};

// The station's cipher library, bound anew for every call: loaded by its absolute file name inside
// the install root (never through the library search path), the entry looked up by name, called,
// and the library unloaded again.
class CipherLibrary {
 public:
  explicit CipherLibrary(const QString& absolutePath);

  CipherCall MakeSessionKey(SessionKey& sessionKey, WrappedKey& wrappedKey) const;
  // message: the text followed by zero bytes; 1024 bytes of it are enciphered.
  CipherCall Encrypt(SessionKey& sessionKey, const MessageBuffer& message,
                     MessageBuffer& out) const;
  // payload: the received payload followed by zero bytes, all 1046 bytes handed over.
  CipherCall Decrypt(SessionKey& sessionKey, const MessageBuffer& payload,
                     MessageBuffer& out) const;

 private:
  QByteArray path_;
};

}  // namespace vanlink
