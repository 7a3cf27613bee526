/*
 * Checks the login password against its stored form and makes that form. HashLoginPassword draws a
 * random salt and joins the prefix, the iteration count, the salt and the hash in base64 with $.
 * PasswordMatches parses that form, recomputes the hash with the same salt and count and compares
 * the two in constant time, or compares a plain value directly.
 */
#include "login_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <QByteArray>
#include <QStringList>

#include <optional>

namespace station {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A hash whose iteration count lies outside these bounds was not written by this program; it is
// refused rather than letting a doctored config.ini stall the login for minutes.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

QString HashPrefix() { return QStringLiteral("pbkdf2-sha256$"); }

std::optional<QByteArray> pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
  const QByteArray secret = password.toUtf8();
  // OpenSSL writes the 32-byte derived key into out; any return other than 1 gives nullopt.
  QByteArray out(kHashBytes, '\0');
  const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                   reinterpret_cast<const unsigned char*>(salt.constData()),
                                   static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                   kHashBytes, reinterpret_cast<unsigned char*>(out.data()));
  if (ok != 1) return std::nullopt;
  return out;
}

struct StoredHash {
  int iterations;
  QByteArray salt;
  QByteArray hash;
};

std::optional<QByteArray> FromBase64(const QString& text) {
  const auto decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Bad base64 or an empty result gives nullopt, so neither the salt nor the hash can be empty.
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return decoded.decoded;
}

std::optional<StoredHash> ParseHash(const QString& stored) {
  // The prefix is cut off by its length without being checked, so callers check IsHashedPassword
  // first; the rest must split into exactly three parts: iterations, salt and hash.
  const QStringList parts = stored.mid(HashPrefix().size()).split(u'$');
  if (parts.size() != 3) return std::nullopt;
  bool numeric = false;
  const int iterations = parts[0].toInt(&numeric);
  if (!numeric || iterations < kMinIterations || iterations > kMaxIterations) return std::nullopt;
  const auto salt = FromBase64(parts[1]);
  const auto hash = FromBase64(parts[2]);
  // The salt may have any non-empty length, but the hash must be 32 bytes, which lets the
  // comparison read exactly kHashBytes from both sides.
  if (!salt || !hash || hash->size() != kHashBytes) return std::nullopt;
  return StoredHash{iterations, *salt, *hash};
}

}  // namespace

QString DefaultLoginPassword() { return QStringLiteral(KELMARFB_DEFAULT_LOGIN_PASSWORD); }

QString ExpectedLoginPassword(const QString& stored) {
  return stored.isEmpty() ? DefaultLoginPassword() : stored;
}

bool IsHashedPassword(const QString& stored) { return stored.startsWith(HashPrefix()); }

bool PasswordMatches(const QString& entry, const QString& stored) {
  if (!IsHashedPassword(stored)) return entry == stored;
  const auto parsed = ParseHash(stored);
  if (!parsed) return false;
  const auto computed = pbkdf2(entry, parsed->salt, parsed->iterations);
  // CRYPTO_memcmp takes the same time whichever bytes differ; both buffers are 32 bytes, the
  // computed one by construction and the stored one by ParseHash.
  return computed &&
         CRYPTO_memcmp(computed->constData(), parsed->hash.constData(), kHashBytes) == 0;
}

QString HashLoginPassword(const QString& password, int iterations) {
  QByteArray salt(kSaltBytes, '\0');
  // An empty string means no hash could be made. The count is not checked here, and a count
  // outside 1000 to 10000000 gives a hash that ParseHash later refuses.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) return QString();
  const auto hash = pbkdf2(password, salt, iterations);
  if (!hash) return QString();
  return HashPrefix() + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) +
         u'$' + QString::fromLatin1(hash->toBase64());
}

}  // namespace station
