/*
 * Reads the host public key for the station library. dladdr finds the shared object that holds a
 * given address, and its folder goes to HostPublicKeyPath. The PEM file found there is parsed in
 * the caller's library context and checked with IsHostKey.
 */
#include "host_public_key.h"

#include "host_key_path.h"
#include "key_wrap.h"

#include <dlfcn.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

namespace vr_rsa_seed {

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

std::string PublicKeyPath(void* addressInLibrary) {
  Dl_info info{};
  // dladdr returns 0 when the address is in no loaded object; the empty path then makes the read
  // fail.
  if (dladdr(addressInLibrary, &info) == 0 || info.dli_fname == nullptr) return std::string();
  const std::string library = info.dli_fname;
  const std::size_t slash = library.rfind('/');
  // A name without a slash gives an empty folder, which HostPublicKeyPath turns into the bare key
  // file name.
  const std::string folder = slash == std::string::npos ? std::string() : library.substr(0, slash);
  return HostPublicKeyPath(folder);
}

}  // namespace

void PkeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

PublicKey ReadHostPublicKey(OSSL_LIB_CTX* libctx, void* addressInLibrary) {
  const std::string path = PublicKeyPath(addressInLibrary);
  if (path.empty()) return nullptr;
  std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "r"));
  if (bio == nullptr) return nullptr;
  PublicKey key(PEM_read_bio_PUBKEY_ex(bio.get(), nullptr, nullptr, nullptr, libctx, nullptr));
  // A rejected key is freed by the unique_ptr on return.
  if (!seed_siv::IsHostKey(key.get())) return nullptr;
  return key;
}

}  // namespace vr_rsa_seed
