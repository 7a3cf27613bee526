#pragma once

#include <memory>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct evp_pkey_st EVP_PKEY;

namespace vr_rsa_seed {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const;
};
using PublicKey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The VAN host's public key for the library that holds addressInLibrary (HostPublicKeyPath:
// /etc/kelmarfb/vanhost.pub.pem for the installed library, else vanhost.pub.pem beside it);
// nullptr when it is missing or not the host's kind of key.
PublicKey ReadHostPublicKey(OSSL_LIB_CTX* libctx, void* addressInLibrary);

}  // namespace vr_rsa_seed
