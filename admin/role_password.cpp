/*
 * Makes and checks passwords for the chain's login roles, and turns a password into the
 * SCRAM-SHA-256 verifier text. NewRolePassword and ScramVerifier both draw from
 * QRandomGenerator::system(). The verifier runs PBKDF2-HMAC-SHA-256 over the UTF-8 bytes of the
 * password with a fresh salt. It then derives both keys through the local Hmac and Sha256 helpers.
 * RolePasswordFault only judges a password and builds nothing.
 */
#include "role_password.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <QByteArray>
#include <QRandomGenerator>

namespace chain {
namespace {

constexpr int kIterations = 4096;  // the server's own default for scram_iterations
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QByteArray Hmac(const QByteArray& key, const QByteArray& message) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.constData(), int(key.size()),
       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), out,
       &length);
  return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

QByteArray Sha256(const QByteArray& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.constData(), size_t(data.size()), out, &length, EVP_sha256(), nullptr);
  return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

}  // namespace

QString NewRolePassword() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";  // no look-alikes
  QString password;
  for (int i = 0; i < 24; ++i)
    password +=
        QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
  return password;
}

std::optional<QString> RolePasswordFault(const QString& password) {
  if (password.isEmpty()) return QStringLiteral("암호가 비어 있습니다.");
  // Characters are judged before length, so a 150-character password holding a space gets the
  // character message. Space and every control character fall at or below 0x20; DEL and all
  // non-ASCII fall at or above 0x7F.
  for (const QChar c : password)
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
      return QStringLiteral("암호는 공백 없는 영문자, 숫자, 기호(ASCII)로만 주십시오.");
  if (password.size() > 100) return QStringLiteral("암호는 100자까지입니다.");
  return std::nullopt;
}

QString ScramVerifier(const QString& password) {
  // Four 32-bit words make the 16 salt bytes; their byte order does not matter because the salt is
  // only stored and encoded.
  quint32 words[kSaltBytes / 4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
  const QByteArray secret = password.toUtf8();
  QByteArray salted(kKeyBytes, '\0');
  PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                    reinterpret_cast<const unsigned char*>(salt.constData()), kSaltBytes,
                    kIterations, EVP_sha256(), kKeyBytes,
                    reinterpret_cast<unsigned char*>(salted.data()));
  const QByteArray stored_key = Sha256(Hmac(salted, "Client Key"));
  const QByteArray server_key = Hmac(salted, "Server Key");
  // arg(kIterations) fills %1, then the three-argument arg fills %2, %3 and %4 in order, each as
  // Base64.
  return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
      .arg(kIterations)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(stored_key.toBase64()),
           QString::fromLatin1(server_key.toBase64()));
}

}  // namespace chain
