// The link test as an administrator and the link test window run it: vanlink --check-link of the
// program folder against the VAN host simulator over loopback, on its own and as the last part of
// kelmar-station check. Every fault is named on its own line, and the host keeps nothing.
#include "cipher_fixture.h"
#include "link_check_report.h"
#include "link_test_station.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

struct Ran {
  int status = -1;
  QString out;
  QString err;
};

// The lines of kelmar-station check about the link, without the "OK   " or "오류 " in front.
QStringList CheckLinkLines(const QString& out, bool ok) {
  QStringList lines;
  const QString prefix = (ok ? u"OK   "_qs : u"오류 "_qs) + u"VAN 호스트: "_qs;
  for (const QString& line : out.split(u'\n'))
    if (line.startsWith(prefix)) lines << line.mid(prefix.size());
  return lines;
}

class LinkCheckProgram : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // A new station with its own programs; the host's clock starts this far from the system clock,
  // which the programs run on.
  void Fresh(qint64 host_clock_offset_s = 0) {
    t_.reset();
    t_ = std::make_unique<LinkTestStation>();
    t_->clock.set(QDateTime::currentDateTime().addSecs(host_clock_offset_s));
    t_->writeConfig();
    t_->station.createDatabase(u"link-check-fixture"_qs);
    // The station folder is the programs' folder, as in a build or the demo.
    for (const char* name : {"vanlink", "kelmar-station"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(STATION_BUILD_DIR "/") + QLatin1String(name),
                              t_->station.path(QLatin1String(name))));
  }

  Ran Run(const QString& program, const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"KELMARFB_ROOT"_qs, t_->station.path());
    env.remove(u"DISPLAY"_qs);
    env.insert(u"QT_QPA_PLATFORM"_qs, u"no-such-platform"_qs);
    p.setProcessEnvironment(env);
    p.start(t_->station.path(program), arguments);
    EXPECT_TRUE(p.waitForFinished(180000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  // The report lines of vanlink --check-link.
  QList<station::LinkCheckLine> Report(const QString& out) {
    QList<station::LinkCheckLine> lines;
    for (const QString& text : out.split(u'\n', Qt::SkipEmptyParts)) {
      const auto line = station::ParseLinkCheckLine(text);
      EXPECT_TRUE(line) << "not a report line: " << text.toStdString();
      if (line) lines << *line;
    }
    return lines;
  }

  QStringList HostRequests() {
    QStringList requests;
    for (const QString& line : t_->transcript())
      if (line.contains(u" C2S "_qs)) requests << line.section(u" C2S "_qs, 1);
    return requests;
  }

  QStringList HostFiles() {
    QStringList files;
    for (const char* folder : {"entries", "files", "incomplete"}) {
      QDirIterator it(t_->station.path(u"vanhost-data/"_qs + QLatin1String(folder)), QDir::Files,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) files << it.next();
    }
    return files;
  }

  std::unique_ptr<LinkTestStation> t_;
};

TEST_F(LinkCheckProgram, NamesEachFaultOnItsOwnLineAndStoresNothingAtTheHost) {
  using Step = station::LinkCheckStep;
  const struct {
    const char* name;
    qint64 host_clock_offset_s;
    std::function<void(LinkTestStation&)> after_start;
    int status;  // vanlink's, by StatusOf
    Step failing;
    QString named;  // in the failing step's text
  } cases[] = {
      {"right settings", 0, [](LinkTestStation&) {}, 0, Step::Close, {}},
      {"wrong public key", 0, [](LinkTestStation& t) { InstallForeignPublicKey(t.station); }, 2,
       Step::Key, u"세션키를 받지 않았습니다"_qs},
      {"wrong VAN code", 0,
       [](LinkTestStation& t) { t.writeConfig(u"ZZ99"_qs, t.station_password); }, 2, Step::Opening,
       u"응답코드 10"_qs},
      {"wrong VAN password", 0,
       [](LinkTestStation& t) { t.writeConfig(t.station_code, u"wrong-pw"_qs); }, 2, Step::Opening,
       u"응답코드 11"_qs},
      {"host down", 0, [](LinkTestStation& t) { t.stopHost(); }, 2, Step::Connect,
       u"연결할 수 없습니다"_qs},
      {"clock off by an hour", 3600, [](LinkTestStation&) {}, 3, Step::Clock, u"초 늦습니다"_qs},
      {"public key missing", 0,
       [](LinkTestStation& t) { QFile::remove(t.station.path(u"vanhost.pub.pem"_qs)); }, 3,
       Step::Key, u"vanhost.pub.pem"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(c.host_clock_offset_s);
    ASSERT_TRUE(t_->startHost()) << t_->host_error.toStdString();
    c.after_start(*t_);

    const Ran vanlink = Run(u"vanlink"_qs, {u"--check-link"_qs});
    EXPECT_EQ(vanlink.status, c.status) << vanlink.out.toStdString() << vanlink.err.toStdString();
    const QList<station::LinkCheckLine> report = Report(vanlink.out);
    QList<Step> failed;
    QString failing_text;
    for (const auto& line : report) {
      if (line.result != station::LinkCheckResult::Fail) continue;
      failed << line.step;
      failing_text += line.text;
    }
    if (c.status == 0) {
      EXPECT_TRUE(failed.isEmpty()) << vanlink.out.toStdString();
      QList<Step> steps;
      for (const auto& line : report) steps << line.step;
      EXPECT_EQ(steps,
                (QList<Step>{Step::Connect, Step::Key, Step::Opening, Step::Clock, Step::Close}));
    } else {
      EXPECT_TRUE(failed.contains(c.failing)) << vanlink.out.toStdString();
      EXPECT_TRUE(failing_text.contains(c.named)) << vanlink.out.toStdString();
      ASSERT_FALSE(report.isEmpty());
      // Whatever failed, the help desk's line says what to tell it, and never the password.
      EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const auto& line) {
        return line.step == Step::HelpDesk;
      })) << vanlink.out.toStdString();
      EXPECT_FALSE(vanlink.out.contains(t_->station_password)) << vanlink.out.toStdString();
    }

    // kelmar-station check runs the same test and shows every step; only the link lines matter
    // here (this station has no login password and is not laid out by init).
    const Ran check = Run(u"kelmar-station"_qs, {u"check"_qs, t_->station.path()});
    const QStringList bad = CheckLinkLines(check.out, false);
    if (c.status == 0) {
      EXPECT_TRUE(bad.isEmpty()) << check.out.toStdString();
      EXPECT_EQ(CheckLinkLines(check.out, true).size(), 5) << check.out.toStdString();
    } else {
      ASSERT_FALSE(bad.isEmpty()) << check.out.toStdString();
      EXPECT_TRUE(bad.join(u'\n').contains(station::LinkCheckStepName(c.failing)))
          << check.out.toStdString();
      EXPECT_TRUE(bad.join(u'\n').contains(c.named)) << check.out.toStdString();
      EXPECT_EQ(check.status, 1);
    }

    // The host saw at most the key and one opening: no send request, no list, nothing stored.
    const QStringList requests = HostRequests();
    for (const QString& request : requests)
      EXPECT_TRUE(request.startsWith(u"00800100"_qs)) << request.toStdString();
    EXPECT_LE(requests.size(), 2);
    EXPECT_TRUE(HostFiles().isEmpty()) << HostFiles().join(u' ').toStdString();
    t_->stopHost();
  }
}

TEST_F(LinkCheckProgram, OfflineCheckLeavesTheHostAlone) {
  ASSERT_TRUE(t_->startHost()) << t_->host_error.toStdString();
  const Ran check = Run(u"kelmar-station"_qs, {u"check"_qs, t_->station.path(), u"--offline"_qs});
  EXPECT_TRUE(CheckLinkLines(check.out, true).isEmpty()) << check.out.toStdString();
  EXPECT_TRUE(CheckLinkLines(check.out, false).isEmpty()) << check.out.toStdString();
  EXPECT_TRUE(t_->transcript().filter(u"CONNECT"_qs).isEmpty());
}

// A key file the user may not read is named as such and is the station's own fault (3), before
// anything is sent; runs as an unprivileged user (root reads every file).
TEST_F(LinkCheckProgram, NamesAnUnreadablePublicKey) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_TRUE(t_->startHost()) << t_->host_error.toStdString();
  ASSERT_EQ(::chmod(QFile::encodeName(t_->station.path(u"vanhost.pub.pem"_qs)).constData(), 0), 0);
  const Ran vanlink = Run(u"vanlink"_qs, {u"--check-link"_qs});
  EXPECT_EQ(vanlink.status, 3) << vanlink.out.toStdString();
  EXPECT_TRUE(vanlink.out.contains(u"key FAIL"_qs)) << vanlink.out.toStdString();
  EXPECT_TRUE(vanlink.out.contains(u"읽을 수 없습니다"_qs)) << vanlink.out.toStdString();
  EXPECT_TRUE(vanlink.out.contains(t_->station.path(u"vanhost.pub.pem"_qs)))
      << vanlink.out.toStdString();
}

}  // namespace
