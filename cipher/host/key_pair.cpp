/*
 * Generates the host's RSA key pair in the host suite's library context and PEM-encodes both
 * halves into memory BIOs. Each half is then written to disk through a temporary file that is
 * renamed into place. The private key goes first, readable by its owner only, and the public key
 * second, readable by all. The private PEM text is wiped from memory afterwards, whether or not
 * writing succeeded.
 */
#include "host_suite.h"
#include "key_wrap.h"
#include "van_host_cipher.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vanhost_cipher {

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using MemoryBio = std::unique_ptr<BIO, BioFree>;

// Stores the reason only when the caller asked for one, and returns false so that each failure is
// a one-line return.
bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  // Points data into the memory BIO's own buffer, and the text is copied out of it; an empty BIO
  // gives an empty string.
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// Writes a sibling file with the final permissions first and renames it into place, so the file
// is never seen half written or, for the private key, readable by others.
bool WriteFileAtomically(const std::string& path, const std::string& text, mode_t mode,
                         std::string* error) {
  // mkstemp replaces the trailing XXXXXX with a unique name in the same folder, so the later
  // rename stays within one filesystem.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
  // The permissions are set before any byte is written.
  bool written = fchmod(fd, mode) == 0;
  // Repeats until every byte is written and retries on EINTR; a write that returns zero or an
  // error ends the loop with written false.
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // The file is synced before close and rename so its data is on disk before the name points at
  // it. close is called even when an earlier step failed, so the descriptor is not leaked.
  written = written && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // errno is kept before remove can change it.
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    return Fail(error, "cannot write " + path + ": " + reason);
  }
  return true;
}

}  // namespace

bool GenerateKeyPair(const std::string& publicPemPath, const std::string& privatePemPath,
                     std::string* error) {
  const seed_siv::SeedSuite* suite = HostSuite();
  if (suite == nullptr) return Fail(error, "the OpenSSL default and legacy providers do not load");
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(
      EVP_PKEY_CTX_new_from_name(suite->libctx(), "RSA", nullptr));
  EVP_PKEY* generated = nullptr;
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), seed_siv::kHostKeyBits) != 1 ||
      EVP_PKEY_generate(ctx.get(), &generated) != 1)
    return Fail(error, "RSA key generation failed");
  // From here the generated key is freed on every return.
  std::unique_ptr<EVP_PKEY, PkeyFree> key(generated);

  MemoryBio publicPem(BIO_new(BIO_s_mem()));
  MemoryBio privatePem(BIO_new(BIO_s_mem()));
  if (publicPem == nullptr || privatePem == nullptr ||
      PEM_write_bio_PUBKEY_ex(publicPem.get(), key.get(), suite->libctx(), nullptr) != 1 ||
      PEM_write_bio_PrivateKey_ex(privatePem.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                  nullptr, suite->libctx(), nullptr) != 1)
    return Fail(error, "cannot encode the key pair");

  std::string privateText = BioText(privatePem.get());
  // The private key first: a public key without its private half would lock the host out.
  const bool written = WriteFileAtomically(privatePemPath, privateText, 0600, error) &&
                       WriteFileAtomically(publicPemPath, BioText(publicPem.get()), 0644, error);
  // Wiped on success and on failure alike.
  OPENSSL_cleanse(privateText.data(), privateText.size());
  return written;
}

}  // namespace vanhost_cipher
