/*
 * Test helpers that put the station's cipher library and a VAN host key pair into a TempStation
 * folder. The shared pair is made once, on first use, in a temporary folder held by a
 * function-local static. Each station then gets copies of it. The foreign-key helper makes a
 * throwaway pair on every call. Any failure throws std::runtime_error and ends the test.
 */
#include "cipher_fixture.h"

#include "van_host_cipher.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Removed with its folder when the test process ends.
struct TestKeyPair {
  // `dir` is built before this body runs, so the PEM paths are valid here. The constructor throws
  // if the folder or the key generation fails.
  TestKeyPair() {
    std::string error;
    if (!dir.isValid() ||
        !vanhost_cipher::GenerateKeyPair(QFile::encodeName(publicPem()).toStdString(),
                                         QFile::encodeName(privatePem()).toStdString(), &error))
      throw std::runtime_error("cannot make the test key pair: " + error);
  }
  QString publicPem() const { return dir.filePath(QStringLiteral("vanhost.pub.pem")); }
  QString privatePem() const { return dir.filePath(QStringLiteral("vanhost.key.pem")); }

  QTemporaryDir dir;
};

// Built on the first call; C++ makes that first construction happen once even across threads. If
// the constructor throws, the static is left unbuilt and the next call tries again.
const TestKeyPair& CachedKeyPair() {
  static const TestKeyPair pair;
  return pair;
}

// The old file is removed first because QFile::copy does not overwrite an existing target.
void CopyReplacing(const QString& from, const QString& to) {
  QFile::remove(to);
  if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy a cipher fixture file");
}

}  // namespace

void InstallForeignPublicKey(const TempStation& station) {
  // The foreign pair's folder is deleted when this function returns, after its public key has been
  // copied out.
  QTemporaryDir other;
  std::string error;
  if (!vanhost_cipher::GenerateKeyPair(
          QFile::encodeName(other.filePath(QStringLiteral("pub.pem"))).toStdString(),
          QFile::encodeName(other.filePath(QStringLiteral("key.pem"))).toStdString(), &error))
    throw std::runtime_error("cannot make a foreign key pair: " + error);
  CopyReplacing(other.filePath(QStringLiteral("pub.pem")),
                station.path(QStringLiteral("vanhost.pub.pem")));
}

void InstallCipher(const TempStation& station, QString* privateKeyPath) {
  const TestKeyPair& pair = CachedKeyPair();
  CopyReplacing(QStringLiteral(STATION_BUILD_DIR "/libVRRsaSeed.so"),
                station.path(QStringLiteral("libVRRsaSeed.so")));
  CopyReplacing(pair.publicPem(), station.path(QStringLiteral("vanhost.pub.pem")));
  const QString privatePem = station.path(QString::fromUtf16(kTestHostKeyFile));
  CopyReplacing(pair.privatePem(), privatePem);
  // Only the owner may read or write the private key copy.
  QFile::setPermissions(privatePem, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (privateKeyPath != nullptr) *privateKeyPath = privatePem;
}
