// kelmar-keygen makes a key pair the station's cipher library and the VAN host both accept.

#include "cipher_fixture.h"
#include "loaded_cipher.h"
#include "van_host_cipher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <array>

using namespace Qt::StringLiterals;

namespace {

int RunKeygen(const QStringList& arguments) {
  QProcess keygen;
  keygen.start(QStringLiteral(STATION_BUILD_DIR "/kelmar-keygen"), arguments);
  if (!keygen.waitForFinished(120000)) return -1;
  return keygen.exitStatus() == QProcess::NormalExit ? keygen.exitCode() : -1;
}

TEST(KeygenTest, WritesAPairTheLibraryAndTheHostAccept) {
  TempStation station;
  InstallCipher(station);
  QFile::remove(station.path(QStringLiteral("vanhost.pub.pem")));
  QTemporaryDir hostDir;
  const QString privateKey = hostDir.filePath(QStringLiteral("vanhost.key.pem"));
  ASSERT_EQ(RunKeygen({station.path(), privateKey}), 0);

  EXPECT_EQ(QFile::permissions(privateKey) &
                ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
            QFile::Permissions())
      << "the private key is readable by its owner only";
  const auto hostKey =
      vanhost_cipher::HostKey::LoadPem(QFile::encodeName(privateKey).toStdString());
  ASSERT_NE(hostKey, nullptr);

  LoadedCipher cipher(station.path(QStringLiteral("libVRRsaSeed.so")));
  ASSERT_TRUE(cipher.loaded());
  std::array<unsigned char, 50> session{};
  std::array<char, 512> wrapped{};
  ASSERT_EQ(cipher.get_key(session.data(), wrapped.data()), 344);
  const auto secret = hostKey->Unwrap(wrapped.data());
  ASSERT_TRUE(secret);
  EXPECT_TRUE(std::equal(secret->begin(), secret->end(), session.begin()));
}

TEST(KeygenTest, RefusesWrongArguments) {
  QTemporaryDir dir;
  EXPECT_NE(RunKeygen({}), 0);
  EXPECT_NE(RunKeygen({dir.path()}), 0);
  EXPECT_NE(
      RunKeygen({dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("key.pem"))}),
      0);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("key.pem"))));
}

TEST(HostKeyTest, LoadsOnlyAPrivateHostKey) {
  TempStation station;
  QString privateKey;
  InstallCipher(station, &privateKey);
  station.writeBytes(u"garbage.pem"_qs, QByteArrayLiteral("-----BEGIN PRIVATE KEY-----\nxx\n"));
  for (const QString& name : {u"missing.pem"_qs, u"vanhost.pub.pem"_qs, u"garbage.pem"_qs})
    EXPECT_EQ(vanhost_cipher::HostKey::LoadPem(QFile::encodeName(station.path(name)).toStdString()),
              nullptr)
        << name.toStdString();
  EXPECT_NE(vanhost_cipher::HostKey::LoadPem(QFile::encodeName(privateKey).toStdString()), nullptr);
}

TEST(HostKeyTest, GeneratingIntoAMissingFolderReportsWhy) {
  QTemporaryDir dir;
  const std::string missing = QFile::encodeName(dir.filePath(u"missing"_qs)).toStdString();
  std::string error;
  EXPECT_FALSE(vanhost_cipher::GenerateKeyPair(missing + "/vanhost.pub.pem",
                                               missing + "/vanhost.key.pem", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
