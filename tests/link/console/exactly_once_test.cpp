// More than one program at work on one station: a clerk's window that listed the waiting files,
// the evening run of `vanlink --send`, and a second window. Whatever order they run in, the host
// holds one copy of each file and each is booked once.
#include "link_test_station.h"
#include "sql_rows.h"
#include "station_lock.h"
#include "waiting_transfers.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>

using vanlink::LinkGrid;
using vanlink::LinkSessionTestAccess;

namespace {

const QDate kToday = QDate::currentDate();

// A second link window on the same station, in this process.
struct SecondWindow {
  explicit SecondWindow(LinkTestStation& t)
      : session(t.station.root(), ui, boxes, t.clock,
                vanlink::LinkTiming{kTestTimingScale, kTestReplyScale}) {
    session.FormShow();
  }
  bool connectAndOpen() {
    session.FlatButton1Click();
    if (!LinkTestStation::waitUntil([&] { return LinkSessionTestAccess::link_ready(session); }))
      return false;
    session.FlatButton9Click();
    return LinkTestStation::waitUntil(
        [&] { return LinkSessionTestAccess::business_open(session); });
  }
  RecordingLinkUi ui;
  RecordingMessageBoxes boxes;
  vanlink::LinkSession session;
};

class ExactlyOnce : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program runs on the system clock, so the window and the host do too.
    t_.clock.set(QDateTime::currentDateTime());
    t_.writeConfig();
    db_ = t_.station.createDatabase(u"exactly-once-fixture"_qs);
    AddWaitingTransfer(t_.station, db_, kToday, {u"91"_qs, u"1000001"_qs, 14});
    AddWaitingTransfer(t_.station, db_, kToday, {u"01"_qs, u"2000001"_qs, 3});
    ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();
  }

  // vanlink --send as the scheduler starts it, on this station folder.
  int RunEveningSend() {
    const QString program = t_.station.path(u"vanlink"_qs);
    if (!QFile::exists(program)) {
      EXPECT_TRUE(QFile::copy(QStringLiteral(STATION_BUILD_DIR "/vanlink"), program));
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_qs, u"no-such-platform"_qs);
    env.insert(u"KELMARFB_ROOT"_qs, t_.station.path());
    p.setProcessEnvironment(env);
    p.start(program, {u"--send"_qs});
    EXPECT_TRUE(p.waitForFinished(120000));
    output_ = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // Each file stored once at the host, booked once in its history and journal.
  void ExpectEachFileOnce() {
    EXPECT_TRUE(t_.transcript().filter(u"DUPLICATE"_qs).isEmpty())
        << t_.transcript().join(u'\n').toStdString();
    EXPECT_EQ(QDir(t_.station.path(u"vanhost-data/entries"_qs))
                  .entryList({u"*-sent.ini"_qs}, QDir::Files)
                  .size(),
              2);
    EXPECT_EQ(
        SqlRows(db_, u"SELECT Status FROM kinhistory UNION ALL SELECT Status FROM kouthistory"_qs),
        (QList<QStringList>{{u"2"_qs}, {u"2"_qs}}));
    EXPECT_EQ(SqlRows(db_,
                      u"SELECT gikwan_code, COUNT(*) FROM send_journal WHERE booked_at IS NOT NULL"
                      u" GROUP BY gikwan_code ORDER BY gikwan_code"_qs),
              (QList<QStringList>{{u"1000001"_qs, u"1"_qs}, {u"2000001"_qs, u"1"_qs}}));
  }

  QStringList SendGridStatuses(const RecordingLinkUi& ui) const {
    QStringList cells;
    for (int row = 1; row < ui.rowCount(LinkGrid::StringGrid1); ++row)
      cells << ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row);
    return cells;
  }

  LinkTestStation t_;
  QSqlDatabase db_;
  QString output_;
};

TEST_F(ExactlyOnce, WindowThatListedBeforeTheEveningRunSendsNothingTwice) {
  t_.makeSession();
  ASSERT_TRUE(t_.connectLink() && t_.openBusinessDay());
  t_.session().FlatButton2Click();
  ASSERT_EQ(SendGridStatuses(t_.ui), QStringList(2, u"송신대기"_qs));

  ASSERT_EQ(RunEveningSend(), 0) << output_.toStdString();

  t_.session().FlatButton7Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t_.ui.memo_history.contains(u"송신할 파일이 없습니다."_qs);
  })) << t_.ui.memo_history.join(u'\n').toStdString();
  EXPECT_EQ(SendGridStatuses(t_.ui), QStringList(2, u"송신완료"_qs));
  EXPECT_EQ(t_.ui.memo_history.filter(u"이미 송신완료된 파일입니다"_qs).size(), 2);
  EXPECT_FALSE(t_.ui.memo_history.contains(u"모든파일을 송신했습니다!!!"_qs));
  ExpectEachFileOnce();
}

TEST_F(ExactlyOnce, TwoWindowsThatListedTheSameFilesSendEachOnce) {
  t_.makeSession();
  SecondWindow second(t_);
  ASSERT_TRUE(t_.connectLink() && t_.openBusinessDay());
  ASSERT_TRUE(second.connectAndOpen());
  t_.session().FlatButton2Click();
  second.session.FlatButton2Click();

  t_.session().FlatButton7Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t_.ui.memo_history.contains(u"모든파일을 송신했습니다!!!"_qs);
  })) << t_.ui.memo_history.join(u'\n').toStdString();
  second.session.FlatButton7Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return second.ui.memo_history.contains(u"송신할 파일이 없습니다."_qs);
  })) << second.ui.memo_history.join(u'\n').toStdString();
  EXPECT_EQ(SendGridStatuses(second.ui), QStringList(2, u"송신완료"_qs));
  ExpectEachFileOnce();
}

// The window takes the station lock for each run: while another program holds it, "데이타 송신"
// says who and sends nothing; while the window's own run goes, a second window is refused; once
// the run has ended the lock is free again.
TEST_F(ExactlyOnce, WindowSendsOnlyUnderTheStationLock) {
  t_.makeSession();
  t_.session().LockEachExchange(true);
  SecondWindow second(t_);
  second.session.LockEachExchange(true);
  ASSERT_TRUE(t_.connectLink() && t_.openBusinessDay());
  ASSERT_TRUE(second.connectAndOpen());
  t_.session().FlatButton2Click();
  second.session.FlatButton2Click();
  {
    station::StationLock evening(t_.station.root());
    ASSERT_TRUE(evening.acquire());
    t_.session().FlatButton7Click();
    EXPECT_FALSE(t_.ui.memo_history.filter(u"이 지점의 작업이 이미 진행 중입니다"_qs).isEmpty())
        << t_.ui.memo_history.join(u'\n').toStdString();
    EXPECT_FALSE(t_.session().HoldsExchangeLock());
    EXPECT_EQ(SendGridStatuses(t_.ui), QStringList(2, u"송신대기"_qs));
  }

  t_.session().FlatButton7Click();
  EXPECT_TRUE(t_.session().HoldsExchangeLock());
  second.session.FlatButton7Click();
  EXPECT_FALSE(second.ui.memo_history.filter(u"이 지점의 작업이 이미 진행 중입니다"_qs).isEmpty())
      << second.ui.memo_history.join(u'\n').toStdString();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t_.ui.memo_history.contains(u"모든파일을 송신했습니다!!!"_qs);
  })) << t_.ui.memo_history.join(u'\n').toStdString();
  EXPECT_FALSE(t_.session().HoldsExchangeLock());
  EXPECT_EQ(SendGridStatuses(second.ui), QStringList(2, u"송신대기"_qs));
  ExpectEachFileOnce();
}

}  // namespace
