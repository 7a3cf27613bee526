// The station's cipher library: makes and wraps the session secret and seals and opens the
// messages of one connection with SEED-SIV. The link program loads it around every call.

#pragma GCC visibility push(default)
#include "VRRsaSeed.h"
#pragma GCC visibility pop

#include "host_public_key.h"
#include "key_wrap.h"
#include "link_messages.h"
#include "seed_suite.h"

#include <openssl/crypto.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace {

using seed_siv::Direction;

// session_key: the secret (K1 then K2), then the send and the receive counter, big-endian.
constexpr std::size_t kSecretOffset = 0;
constexpr std::size_t kSendCounterOffset = 32;
constexpr std::size_t kReceiveCounterOffset = 40;
constexpr std::size_t kWrappedKeyBuffer = 512;
constexpr int kMessageLength = 1024;
constexpr int kPayloadLength = 1046;
constexpr std::size_t kOutBuffer = 1046;

std::unique_ptr<seed_siv::SeedSuite> MakeSuite() noexcept {
  try {
    return seed_siv::SeedSuite::Create();
  } catch (...) {
    return nullptr;
  }
}

// Made when the library is loaded and freed when it is unloaded, so nothing of OpenSSL outlives
// one load; without SEED it stays empty and every entry fails. A static object rather than an
// ELF destructor: at process exit it is freed before OpenSSL's own clean-up runs.
const std::unique_ptr<seed_siv::SeedSuite> suite = MakeSuite();

seed_siv::SivKey Secret(const unsigned char* session_key) {
  return seed_siv::SivKey(session_key + kSecretOffset, seed_siv::kSivKeySize);
}

std::span<unsigned char, 8> Counter(unsigned char* session_key, std::size_t offset) {
  return std::span<unsigned char, 8>(session_key + offset, 8);
}

bool RandomBytes(std::span<unsigned char> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno != EINTR) return false;
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  return true;
}

int MakeSessionKey(unsigned char* session_key, char* wrapped_key) {
  const auto publicKey =
      vr_rsa_seed::ReadHostPublicKey(suite->libctx(), reinterpret_cast<void*>(&MakeSuite));
  if (publicKey == nullptr) return -1;
  std::array<unsigned char, seed_siv::kSivKeySize> secret;
  std::optional<std::string> text;
  if (RandomBytes(secret)) text = seed_siv::WrapSecret(suite->libctx(), publicKey.get(), secret);
  if (text) std::memcpy(session_key + kSecretOffset, secret.data(), secret.size());
  OPENSSL_cleanse(secret.data(), secret.size());
  if (!text) return -1;
  seed_siv::WriteCounter(0, Counter(session_key, kSendCounterOffset));
  seed_siv::WriteCounter(0, Counter(session_key, kReceiveCounterOffset));
  std::memcpy(wrapped_key, text->data(), text->size());
  wrapped_key[text->size()] = '\0';
  return static_cast<int>(text->size());
}

int Seal(unsigned char* session_key, const unsigned char* message,
         std::span<unsigned char, seed_siv::kSealedSize> sealed) {
  const std::uint64_t counter = seed_siv::ReadCounter(Counter(session_key, kSendCounterOffset));
  if (counter == UINT64_MAX) return -1;  // a counter is never used twice
  if (!seed_siv::SealMessage(suite->seed(), Secret(session_key), Direction::kStationToHost, counter,
                             seed_siv::PlainIn(message, seed_siv::kPlainSize), sealed))
    return -1;
  seed_siv::WriteCounter(counter + 1, Counter(session_key, kSendCounterOffset));
  return static_cast<int>(seed_siv::kSealedSize);
}

int Open(unsigned char* session_key, const unsigned char* payload,
         std::span<unsigned char, seed_siv::kPlainSize> plain) {
  const std::uint64_t counter = seed_siv::ReadCounter(Counter(session_key, kReceiveCounterOffset));
  if (counter == UINT64_MAX) return -1;
  if (!seed_siv::OpenMessage(suite->seed(), Secret(session_key), Direction::kHostToStation, counter,
                             seed_siv::SealedIn(payload, seed_siv::kSealedSize), plain))
    return -1;
  seed_siv::WriteCounter(counter + 1, Counter(session_key, kReceiveCounterOffset));
  return kMessageLength;
}

}  // namespace

int GetRSASeedKey(unsigned char* session_key, char* wrapped_key) {
  if (session_key == nullptr || wrapped_key == nullptr) return -1;
  int result = -1;
  try {
    if (suite != nullptr) result = MakeSessionKey(session_key, wrapped_key);
  } catch (...) {
    result = -1;
  }
  if (result <= 0) {
    OPENSSL_cleanse(session_key, kReceiveCounterOffset + 8);
    std::memset(wrapped_key, 0, kWrappedKeyBuffer);
  }
  return result;
}

int rs_Encrypt(unsigned char* session_key, const unsigned char* message, int length,
               unsigned char* out) {
  if (out == nullptr) return -1;
  // Sealed into a buffer of our own first, so an out that overlaps the message still works.
  std::array<unsigned char, seed_siv::kSealedSize> sealed{};
  int result = -1;
  try {
    if (suite != nullptr && session_key != nullptr && message != nullptr &&
        length == kMessageLength)
      result = Seal(session_key, message, sealed);
  } catch (...) {
    result = -1;
  }
  std::memset(out, 0, kOutBuffer);
  if (result > 0) std::memcpy(out, sealed.data(), sealed.size());
  return result;
}

int rs_Decrypt(unsigned char* session_key, const unsigned char* payload, int length,
               unsigned char* out) {
  if (out == nullptr) return -1;
  std::array<unsigned char, seed_siv::kPlainSize> plain{};
  int result = -1;
  try {
    if (suite != nullptr && session_key != nullptr && payload != nullptr &&
        length == kPayloadLength)
      result = Open(session_key, payload, plain);
  } catch (...) {
    result = -1;
  }
  std::memset(out, 0, kOutBuffer);
  if (result > 0) std::memcpy(out, plain.data(), plain.size());
  OPENSSL_cleanse(plain.data(), plain.size());
  return result;
}
