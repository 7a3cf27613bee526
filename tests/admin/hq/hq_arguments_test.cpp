// kelmar-hq's command line over its settings file, and its user commands run as the program.
#include "hq/hq_arguments.h"
#include "hq/hq_users.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Writes settings text into a temporary hq.ini and checks what ParseHqArguments makes of it, with
// and without command-line options, then runs the built kelmar-hq program for its user commands.
// The parser returns the variant HqCommand: a ServeCommand for a usable configuration, or an
// HqUsageError whose text names the problem. The tests inspect it with get_if and
// holds_alternative. Settings is shared by the tests; it only expects the open to succeed, so the
// test goes on with the returned path even if the write failed.
QString Settings(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(u"hq.ini"_qs);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

TEST(HqArguments, SettingsFileAndOptionsMakeTheServeCommand) {
  QTemporaryDir dir;
  const QString settings =
      Settings(dir,
               "# head office\n[other]\nlisten=1.2.3.4:1\n[hq]\n"
               "database = postgresql://kelmar_hq:s3cret,pw@db:5432/kelmar?sslmode=verify-full\n"
               "listen=[::1]:8443\ncert=/etc/hq.crt\nkey=/etc/hq.key\n");
  // Only the [hq] section counts here: the listen line under [other] must not leak in, the spaces
  // around = in the database line are dropped, and the comma inside that value does not split it.
  const hq::HqCommand parsed = hq::ParseHqArguments({u"--settings"_qs, settings});
  const auto* serve = std::get_if<hq::ServeCommand>(&parsed);
  ASSERT_TRUE(serve);
  EXPECT_EQ(serve->database_url,
            u"postgresql://kelmar_hq:s3cret,pw@db:5432/kelmar?sslmode=verify-full"_qs);
  // The bracketed IPv6 form [::1]:8443 splits into host ::1, without brackets, and port 8443.
  EXPECT_EQ(serve->listen.host, u"::1"_qs);
  EXPECT_EQ(serve->listen.port, 8443);
  EXPECT_EQ(serve->listen.cert_file, u"/etc/hq.crt"_qs);
  // The file has no users line, so the built-in default path is used.
  EXPECT_EQ(serve->users_file, QString::fromLatin1(hq::kDefaultUsersFile));

  // Options given after --settings override the file's values: port 9000 from --listen replaces
  // 8443, and --users replaces the default users path.
  const hq::HqCommand overridden = hq::ParseHqArguments(
      {u"--settings"_qs, settings, u"--listen"_qs, u"127.0.0.1:9000"_qs, u"--users"_qs, u"u"_qs});
  ASSERT_TRUE(std::holds_alternative<hq::ServeCommand>(overridden));
  EXPECT_EQ(std::get<hq::ServeCommand>(overridden).listen.port, 9000);
  EXPECT_EQ(std::get<hq::ServeCommand>(overridden).users_file, u"u"_qs);
}

TEST(HqArguments, RefusesWhatWouldExposeAPasswordOrCannotWork) {
  QTemporaryDir dir;
  // Each case starts from an [hq] section with no values, so whether a database is given depends
  // only on the case's own arguments.
  const QString empty = Settings(dir, "[hq]\n");
  struct Case {
    QStringList arguments;
    QString says;
  };
  // The cases cover a database URL carrying a password inline, no database at all, --cert without
  // --key, a listen value without the host:port form, an option missing its value, an unknown
  // option, add-user without exactly one name, a serve option given to add-user, and an unknown
  // command word.
  const Case cases[] = {
      {{u"--database"_qs, u"postgresql://kelmar_hq:pw@db/kelmar"_qs},
       u"비밀번호를 넣지 않습니다"_qs},
      {{}, u"데이터베이스 주소가 없습니다"_qs},
      {{u"--database"_qs, u"postgresql://kelmar_hq@db/kelmar"_qs, u"--cert"_qs, u"c.pem"_qs},
       u"--cert와 --key는 함께"_qs},
      {{u"--database"_qs, u"postgresql://kelmar_hq@db/kelmar"_qs, u"--listen"_qs, u"8080"_qs},
       u"주소:포트"_qs},
      {{u"--listen"_qs}, u"--listen 다음에 값이 없습니다"_qs},
      {{u"--port"_qs, u"1"_qs}, u"모르는 옵션입니다: --port"_qs},
      {{u"add-user"_qs}, u"사용자 이름 하나"_qs},
      {{u"add-user"_qs, u"kim"_qs, u"--listen"_qs, u"127.0.0.1:1"_qs},
       u"--listen 은(는) add-user"_qs},
      {{u"serve"_qs}, u"모르는 명령입니다: serve"_qs},
  };
  for (const Case& c : cases) {
    const hq::HqCommand parsed =
        hq::ParseHqArguments(QStringList{u"--settings"_qs, empty} + c.arguments);
    const auto* usage = std::get_if<hq::HqUsageError>(&parsed);
    ASSERT_TRUE(usage) << c.arguments.join(u' ').toStdString();
    // Contains, not equality, so only the key phrase of each message is pinned.
    EXPECT_TRUE(usage->text.contains(c.says)) << usage->text.toStdString();
  }
  // A settings path that does not exist is a usage error too, not an empty configuration.
  const hq::HqCommand missing =
      hq::ParseHqArguments({u"--settings"_qs, dir.filePath(u"none.ini"_qs)});
  ASSERT_TRUE(std::holds_alternative<hq::HqUsageError>(missing));
  EXPECT_TRUE(
      std::get<hq::HqUsageError>(missing).text.contains(u"설정 파일을 읽을 수 없습니다"_qs));
}

TEST(HqArguments, AddUserReadsThePasswordFromStandardInput) {
  QTemporaryDir dir;
  const QString users = dir.filePath(u"hq-users"_qs);
  const QString settings = Settings(dir, "[hq]\n");
  // Runs the built program as a child process with the temporary users and settings paths
  // appended. The password goes in on standard input, and the write channel is closed so the
  // program reaches end of input.
  const auto run = [&](const QStringList& arguments, const QByteArray& input) {
    QProcess hq;
    hq.start(QStringLiteral(STATION_BUILD_DIR "/kelmar-hq"),
             arguments + QStringList{u"--users"_qs, users, u"--settings"_qs, settings});
    hq.write(input);
    hq.closeWriteChannel();
    EXPECT_TRUE(hq.waitForFinished(60000));
    return std::pair{hq.exitCode(), QString::fromUtf8(hq.readAllStandardError())};
  };
  // A long password exits 0; the five-character one exits 1 with the minimum-length message and
  // adds no user.
  EXPECT_EQ(run({u"add-user"_qs, u"kim"_qs}, "long enough pw\n").first, 0);
  const auto short_one = run({u"add-user"_qs, u"lee"_qs}, "short\n");
  EXPECT_EQ(short_one.first, 1);
  EXPECT_TRUE(short_one.second.contains(u"8자 이상"_qs)) << short_one.second.toStdString();
  QString error;
  // Reading the file back shows that only the first user was stored, and that the input's trailing
  // newline is not part of the password.
  const auto listed = hq::ReadUsers(users, &error);
  ASSERT_TRUE(listed) << error.toStdString();
  ASSERT_EQ(listed->size(), 1);
  EXPECT_TRUE(hq::CheckPassword(*listed, u"kim"_qs, u"long enough pw"_qs));
  // Removing the same user twice: the first run succeeds, and the second exits 1 because the user
  // is gone.
  EXPECT_EQ(run({u"remove-user"_qs, u"kim"_qs}, {}).first, 0);
  EXPECT_EQ(run({u"remove-user"_qs, u"kim"_qs}, {}).first, 1);
  // --help is not a usage error and exits 0, even with --users and --settings appended.
  EXPECT_EQ(run({u"--help"_qs}, {}).first, 0);
}

}  // namespace
