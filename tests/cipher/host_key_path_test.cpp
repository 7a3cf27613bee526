// Where the cipher library reads the VAN host's public key: the administrator's copy in the
// configuration folder for the installed library only, else the copy beside the library.

#include "host_key_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct KeyCase {
  const char* name;
  bool library_in_package;
  bool through_link;  // the library's folder named through a link to the package folder
  bool configured_there;
  bool expect_configured;
};

class HostKeyPathTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HostKeyPathTest, TakesTheConfiguredKeyOnlyForTheInstalledLibrary) {
  const KeyCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString package = dir.filePath(QStringLiteral("opt/kelmarfb"));
  const QString build = dir.filePath(QStringLiteral("build/station"));
  const QString link = dir.filePath(QStringLiteral("link-to-package"));
  const QString configured = dir.filePath(QStringLiteral("etc/vanhost.pub.pem"));
  ASSERT_TRUE(QDir().mkpath(package) && QDir().mkpath(build));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("etc"))));
  ASSERT_TRUE(QFile::link(package, link));
  if (c.configured_there) {
    QFile file(configured);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString library = !c.library_in_package ? build : c.through_link ? link : package;

  const std::string chosen = vr_rsa_seed::HostPublicKeyPath(
      library.toStdString(), package.toStdString(), configured.toStdString());

  EXPECT_EQ(chosen, c.expect_configured
                        ? configured.toStdString()
                        : (library + QStringLiteral("/vanhost.pub.pem")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostKeyPathTest,
    ::testing::Values(KeyCase{"installed_with_configured_key", true, false, true, true},
                      KeyCase{"installed_without_configured_key", true, false, false, false},
                      KeyCase{"installed_named_through_a_link", true, true, true, true},
                      KeyCase{"build_tree_beside_configured_key", false, false, true, false},
                      KeyCase{"build_tree_alone", false, false, false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

// A configured key that exists but cannot be read is the one named, never passed over for the copy
// beside the library.
TEST(HostKeyPath, KeepsAConfiguredKeyThatCannotBeRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString closed = dir.filePath(QStringLiteral("closed"));
  ASSERT_TRUE(QDir().mkpath(closed));
  const QString configured = closed + QStringLiteral("/vanhost.pub.pem");
  {
    QFile file(configured);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
  const std::string package = dir.path().toStdString();

  EXPECT_EQ(vr_rsa_seed::HostPublicKeyPath(package, package, configured.toStdString()),
            configured.toStdString());
  QFile::setPermissions(closed,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
