/*
 * Checks what kelmar-station's check reports. Each kind of fault is planted in a freshly
 * initialized station, and the list of failed items CheckStation returns must be exactly the
 * expected one. It also checks that an empty station is told to run init. The kelmar-station
 * binary is then run as a process: help text, usage errors, passwords read from standard input,
 * refusals with the option to use, and exit statuses 0, 1 and 2.
 */
#include "admin_fixture.h"
#include "cp949.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>

using namespace admintest;
using admin::CheckItem;

namespace {

// ASSERT inside a void helper only ends the helper, not the test that called it.
void ChmodPath(const QString& path, mode_t mode) {
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Replaces every occurrence of from with to. It asserts that from is there, so a typo in a case
// cannot pass unnoticed. The file is truncated and rewritten from the start.
void ReplaceInFile(const QString& path, const QByteArray& from, const QByteArray& to) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.contains(from));
  bytes.replace(from, to);
  file.resize(0);
  file.seek(0);
  file.write(bytes);
}

// Each case pairs a way to damage an initialized station with the exact list of items check must
// report. The "nothing" case expects an empty list.
TEST(StationCheck, FindsEachFaultItNames) {
  InstalledPrograms programs;
  ListeningHost host;
  const struct {
    const char* fault;
    std::function<void(const station::StationRoot&)> make;
    QList<CheckItem> found;
  } cases[] = {
      {"nothing", [](const auto&) {}, {}},
      {"UTF-8 config.ini",
       [](const auto& root) {
         // Reads the CP949 settings and writes the same text back as UTF-8; only the encoding
         // changes, and check reports ConfigIni.
         QFile file(root.configIni());
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         const QString text = station::cp949::Decode(file.readAll());
         file.close();
         QFile utf8(root.configIni());
         ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
         utf8.write(text.toUtf8());
       },
       {CheckItem::ConfigIni}},
      {"missing key",
       [](const auto& root) { ReplaceInFile(root.configIni(), "VOREL_PASS=", "VOREL_PAS="); },
       {CheckItem::ConfigKeys}},
      {"plain login password",
       [](const auto& root) {
         // Keeps the key but drops the hash prefix, so the stored value is a plain password.
         ReplaceInFile(root.configIni(), "Password=pbkdf2-sha256$", "Password=x");
       },
       {CheckItem::LoginPassword}},
      {"port not a number",
       [](const auto& root) { ReplaceInFile(root.comCfgIni(), "Port No=", "Port No=x"); },
       {CheckItem::ComCfgKeys, CheckItem::VanHost}},
      {"world-readable config.ini",
       [](const auto& root) { ChmodPath(root.configIni(), 0664); },
       {CheckItem::StationModes}},
      {"log closed to the group",
       [](const auto& root) { ChmodPath(root.file(u"log"_qs), 0700); },
       {CheckItem::StationModes}},
      {"missing public key",
       [](const auto& root) { QFile::remove(root.programFile(u"vanhost.pub.pem"_qs)); },
       {CheckItem::Cipher}},
      {"not a public key",
       [](const auto& root) {
         QFile file(root.programFile(u"vanhost.pub.pem"_qs));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // Has valid PEM armour but no usable key inside, unlike the missing-file case before it.
         file.write("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
       },
       {CheckItem::Cipher}},
      {"program folder writable by others",
       [](const auto& root) { ChmodPath(root.programFile(u"libVRRsaSeed.so"_qs), 0666); },
       {CheckItem::ProgramFolder}},
      {"no database",
       [](const auto& root) { QFile::remove(root.defaultDatabaseFile()); },
       {CheckItem::Database}},
      {"database server gone",
       [](const auto& root) {
         QFile file(root.databaseIni());
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // Points the database at a local port where no server is expected to listen.
         file.write(
             "[kelmarfb]\r\ndriver=QPSQL\r\ndatabase=kelmar\r\nhost=127.0.0.1\r\nport=1\r\n");
         ::chmod(QFile::encodeName(root.databaseIni()).constData(), 0660);
       },
       {CheckItem::Database}},
  };
  // Each case gets its own temporary station and programs folder, so damage from one case, such as
  // a deleted key file, cannot reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    InstalledPrograms ownPrograms;
    QTemporaryDir parent;
    const admin::StationSetup setup = SetupFor(parent.filePath(u"st"_qs), host.port());
    QStringList done;
    QString error;
    ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
    const station::StationRoot root(ownPrograms.path(), setup.folder);
    c.make(root);
    const auto lines = admin::CheckStation(root, CheckOptionsForTests());
    // QList equality makes both the items and their order part of the expectation.
    EXPECT_EQ(Faults(lines), c.found) << Describe(lines).toStdString();
  }
}

// A station folder with nothing in it: check must name each missing settings file and the
// database, and point to init.
TEST(StationCheck, MissingSettingsAreNamedWithWhatToDo) {
  InstalledPrograms programs;
  TempStation empty;
  const station::StationRoot root(programs.path(), empty.path());
  const auto lines = admin::CheckStation(root, CheckOptionsForTests());
  const QList<CheckItem> faults = Faults(lines);
  for (CheckItem item : {CheckItem::ConfigIni, CheckItem::ComCfgIni, CheckItem::Database})
    EXPECT_TRUE(faults.contains(item)) << Describe(lines).toStdString();
  EXPECT_TRUE(Describe(lines).contains(u"kelmar-station init"_qs)) << Describe(lines).toStdString();
}

// The tool as an administrator runs it: both languages in --help, passwords from standard input,
// exit status.
TEST(KelmarStationTool, RunsFromTheCommandLine) {
  const QString tool = QStringLiteral(STATION_BUILD_DIR "/kelmar-station");
  // Writes the given input and then closes standard input. Passwords read from "-" therefore come
  // from these lines, and the tool sees end of input when they run out.
  const auto run = [&](const QStringList& arguments, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(tool, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return std::tuple{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
  };
  const auto [helpStatus, help, helpErr] = run({u"--help"_qs});
  EXPECT_EQ(helpStatus, 0);
  EXPECT_TRUE(help.contains(u"사용법"_qs) && help.contains(u"Usage"_qs)) << help.toStdString();
  EXPECT_TRUE(help.contains(u"--van-password"_qs));

  // No arguments at all is a usage error.
  EXPECT_EQ(std::get<0>(run({})), 2);
  const auto [unknownStatus, unknownOut, unknownErr] = run({u"init"_qs, u"/x"_qs, u"--bogus"_qs});
  EXPECT_EQ(unknownStatus, 2);
  EXPECT_TRUE(unknownErr.contains(u"--bogus"_qs)) << unknownErr.toStdString();

  QTemporaryDir parent;
  ListeningHost host;
  const QString folder = parent.filePath(u"st"_qs);
  // Both --van-password - and --login-password=- read from standard input, one line each, VAN
  // password first.
  const QStringList init{u"init"_qs,
                         folder,
                         u"--van-code"_qs,
                         u"DM01"_qs,
                         u"--van-password"_qs,
                         u"-"_qs,
                         u"--bank-code"_qs,
                         u"0880"_qs,
                         u"--firm-kind"_qs,
                         u"0"_qs,
                         u"--host"_qs,
                         u"127.0.0.1"_qs,
                         u"--port"_qs,
                         QString::number(host.port()),
                         u"--login-password=-"_qs,
                         u"--group"_qs,
                         OwnGroupName()};
  const auto [initStatus, initOut, initErr] = run(init, "secret-van\n지점암호\n");
  ASSERT_EQ(initStatus, 0) << initErr.toStdString();
  const station::StationRoot root(folder);
  QFile config(root.configIni());
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  const QString text = station::cp949::Decode(config.readAll());
  // The VAN password is stored as given, with a CR LF line ending; the login password must not
  // appear in plain text.
  EXPECT_TRUE(text.contains(u"VOREL_PASS=secret-van\r\n"_qs)) << text.toStdString();
  EXPECT_FALSE(text.contains(u"지점암호"_qs));

  // A second init on the same folder refuses with status 1 and names --overwrite.
  const auto [againStatus, againOut, againErr] = run(init, "secret-van\n지점암호\n");
  EXPECT_EQ(againStatus, 1);
  EXPECT_TRUE(againErr.contains(u"--overwrite"_qs)) << againErr.toStdString();

  // Without a login password and no terminal to ask on, init refuses unless the factory password
  // is kept on purpose; a host with a port in it is no host.
  QStringList noLogin = init;
  // Uses a new folder, st2, so the refusal comes from the missing login password and not from an
  // existing station.
  noLogin.removeAll(u"--login-password=-"_qs);
  noLogin[1] = parent.filePath(u"st2"_qs);
  // Status 2, and no config.ini is left behind.
  const auto [askStatus, askOut, askErr] = run(noLogin, "secret-van\n");
  EXPECT_EQ(askStatus, 2);
  EXPECT_TRUE(askErr.contains(u"--keep-factory-password"_qs)) << askErr.toStdString();
  EXPECT_FALSE(QFile::exists(parent.filePath(u"st2/config.ini"_qs)));
  QStringList withPort = noLogin;
  // operator<< below appends to withPort itself. A host with a port is a bad value (status 1), not
  // a usage error.
  withPort[withPort.indexOf(u"127.0.0.1"_qs)] = u"10.1.2.3:7001"_qs;
  const auto [portStatus, portOut, portErr] =
      run(withPort << u"--keep-factory-password"_qs, "secret-van\n");
  EXPECT_EQ(portStatus, 1);
  EXPECT_TRUE(portErr.contains(u"--host"_qs)) << portErr.toStdString();
  const auto [keepStatus, keepOut, keepErr] =
      run(noLogin << u"--keep-factory-password"_qs, "secret-van\n");
  EXPECT_EQ(keepStatus, 0) << keepErr.toStdString();

  // The build folder has no VAN host public key: check names it and fails.
  const auto [checkStatus, checkOut, checkErr] =
      run({u"check"_qs, folder, u"--group"_qs, OwnGroupName()});
  EXPECT_EQ(checkStatus, 1) << checkOut.toStdString();
  EXPECT_TRUE(checkOut.contains(u"vanhost.pub.pem"_qs)) << checkOut.toStdString();
  // The check output marks each item, so passing items such as config.ini appear alongside the
  // failing key item.
  EXPECT_TRUE(checkOut.contains(u"OK   config.ini"_qs)) << checkOut.toStdString();
  // A folder that does not exist fails the check with status 1.
  EXPECT_EQ(std::get<0>(run({u"check"_qs, parent.filePath(u"none"_qs)})), 1);
}

}  // namespace
