/*
 * Calls the three entries of the station's cipher library, loading the library, looking up the
 * entry by name, calling it and unloading it again on every call. CallEntry does these steps
 * through LoadedLibrary, whose destructor closes the handle when the call returns. A failed load
 * or lookup becomes a result of -1 with its failure kind. The entry types come from the library's
 * header through decltype, so the arguments passed must fit those declarations.
 */
#include "session/cipher_library.h"

#include "VRRsaSeed.h"

#include <dlfcn.h>
#include <QFile>

namespace vanlink {
namespace {

// Holds the library for the length of one call.
class LoadedLibrary {
 public:
  // An empty path never reaches dlopen, which would open the running program itself for a null
  // name; the object then stays unloaded and every call reports LibraryMissing.
  explicit LoadedLibrary(const QByteArray& path)
      : handle_(path.isEmpty() ? nullptr : dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedLibrary() {
    if (handle_) dlclose(handle_);
  }
  // Copying is forbidden so that the handle is closed exactly once.
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  template <typename Fn>
  Fn* entry(const char* name) const {
    // dlsym gives null for a name the library lacks, which CallEntry reports as EntryMissing.
    return reinterpret_cast<Fn*>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

template <typename Fn, typename... Args>
CipherCall CallEntry(const QByteArray& path, const char* name, Args... args) {
  const LoadedLibrary library(path);
  if (!library.loaded()) return {-1, CipherFailure::LibraryMissing};
  Fn* fn = library.template entry<Fn>(name);
  if (!fn) return {-1, CipherFailure::EntryMissing};
  // The entry's own return value passes through unchanged, and the library is closed as soon as it
  // returns.
  return {fn(args...), CipherFailure::None};
}

}  // namespace

// dlopen takes a name without a slash from the search path; only an absolute name stays inside
// the root.
CipherLibrary::CipherLibrary(const QString& absolutePath)
    : path_(absolutePath.startsWith(u'/') ? QFile::encodeName(absolutePath) : QByteArray()) {}

// SendSessionKey takes a positive result as the number of key characters it logs and sends.
CipherCall CipherLibrary::MakeSessionKey(SessionKey& sessionKey, WrappedKey& wrappedKey) const {
  return CallEntry<decltype(GetRSASeedKey)>(path_, "GetRSASeedKey", sessionKey.data(),
                                            wrappedKey.data());
}

CipherCall CipherLibrary::Encrypt(SessionKey& sessionKey, const MessageBuffer& message,
                                  MessageBuffer& out) const {
  return CallEntry<decltype(rs_Encrypt)>(path_, "rs_Encrypt", sessionKey.data(),
                                         reinterpret_cast<const unsigned char*>(message.data()),
                                         static_cast<int>(kCipherTextSize),
                                         reinterpret_cast<unsigned char*>(out.data()));
}

CipherCall CipherLibrary::Decrypt(SessionKey& sessionKey, const MessageBuffer& payload,
                                  MessageBuffer& out) const {
  // The whole 1046-byte buffer is handed over, so the payload must be zero past its received
  // bytes, as ExtractPayload leaves it.
  return CallEntry<decltype(rs_Decrypt)>(path_, "rs_Decrypt", sessionKey.data(),
                                         reinterpret_cast<const unsigned char*>(payload.data()),
                                         static_cast<int>(kMessageBufferSize),
                                         reinterpret_cast<unsigned char*>(out.data()));
}

}  // namespace vanlink
