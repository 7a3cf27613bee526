/*
 * Create makes a separate library context and loads the two providers into it; any failure returns
 * nullptr, and the destructor of the partly built object unloads whatever loaded, in reverse
 * order, then frees the context.
 */
#include "provider_context.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

namespace seed_siv {

std::unique_ptr<ProviderContext> ProviderContext::Create() {
  std::unique_ptr<ProviderContext> context(new ProviderContext);
  context->libctx_ = OSSL_LIB_CTX_new();
  if (context->libctx_ == nullptr) return nullptr;
  // Loading one provider explicitly turns off the automatic default, so both are named.
  context->default_ = OSSL_PROVIDER_load(context->libctx_, "default");
  context->legacy_ = OSSL_PROVIDER_load(context->libctx_, "legacy");
  if (context->default_ == nullptr || context->legacy_ == nullptr) return nullptr;
  return context;
}

ProviderContext::~ProviderContext() {
  if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
  if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
  OSSL_LIB_CTX_free(libctx_);
}

}  // namespace seed_siv
