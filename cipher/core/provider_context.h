#pragma once

#include <memory>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct ossl_provider_st OSSL_PROVIDER;

namespace seed_siv {

// A library context of our own with the "default" and "legacy" providers loaded explicitly, so
// SEED is found without touching the process-wide OpenSSL configuration.
class ProviderContext {
 public:
  static std::unique_ptr<ProviderContext> Create();  // nullptr when a provider does not load
  ~ProviderContext();
  ProviderContext(const ProviderContext&) = delete;
  ProviderContext& operator=(const ProviderContext&) = delete;

  OSSL_LIB_CTX* get() const { return libctx_; }

 private:
  ProviderContext() = default;

  OSSL_LIB_CTX* libctx_ = nullptr;
  OSSL_PROVIDER* default_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
};

}  // namespace seed_siv
