/*
 * Opens a shared library by path at construction and looks up three cipher entry points by
 * exported name into public function pointers typed from the VRRsaSeed.h declarations. The handle
 * is closed on destruction, and copying is deleted so it is closed only once.
 */
#pragma once

// The station's cipher library loaded by file name, as the link program loads it.

#include "VRRsaSeed.h"

#include <dlfcn.h>

#include <QFile>
#include <QString>

class LoadedCipher {
 public:
  explicit LoadedCipher(const QString& libraryPath)
      : handle_(dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    get_key = reinterpret_cast<decltype(get_key)>(dlsym(handle_, "GetRSASeedKey"));
    encrypt = reinterpret_cast<decltype(encrypt)>(dlsym(handle_, "rs_Encrypt"));
    decrypt = reinterpret_cast<decltype(decrypt)>(dlsym(handle_, "rs_Decrypt"));
  }
  ~LoadedCipher() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedCipher(const LoadedCipher&) = delete;
  LoadedCipher& operator=(const LoadedCipher&) = delete;

  // True only when all three symbols resolved; a failed dlopen leaves every pointer null, so check
  // this before calling any of them.
  bool loaded() const { return get_key != nullptr && encrypt != nullptr && decrypt != nullptr; }

  decltype(&GetRSASeedKey) get_key = nullptr;
  decltype(&rs_Encrypt) encrypt = nullptr;
  decltype(&rs_Decrypt) decrypt = nullptr;

 private:
  void* handle_;
};
