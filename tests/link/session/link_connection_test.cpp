/*
 * End-to-end tests of LinkSession against a test host started by LinkTestStation, covering
 * connecting and the key exchange, key refusals, a missing reply, a refused socket, a bad
 * configured port, disconnecting and two quick requests. Each test creates the host (or the
 * config) before the session, and connects before sending requests. The session is driven by its
 * button handlers. Results are read from the recorded UI, from timers and flags exposed by
 * LinkSessionTestAccess, from the day's log and from the host's transcript.
 */
#include "link_test_station.h"

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTest>

using vanlink::LinkButton;
using vanlink::LinkGrid;
using Access = vanlink::LinkSessionTestAccess;

namespace {

// Counts exact matches only; a line with extra spaces is a different entry.
int CountOf(const QStringList& list, const QString& text) {
  return static_cast<int>(list.count(text));
}

// Both text and display time must match, because the same text can appear with different
// durations.
bool HasNotice(const RecordingLinkUi& ui, const QString& text, int ms) {
  for (const auto& n : ui.notices)
    if (n.text == text && n.ms == ms) return true;
  return false;
}

}  // namespace

TEST(LinkConnection, KeyAcceptedEnablesOpeningAndClearsTheWindow) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  // The stale rows, cells, memo line and progress are set before connecting, so the checks below
  // show that a successful connect clears them.
  t.ui.setRowCount(LinkGrid::StringGrid2, 150);
  t.ui.setCellText(LinkGrid::StringGrid2, vanlink::kRecvTradeColumn, 120, QStringLiteral("old"));
  t.ui.setCellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 1, QStringLiteral("old"));
  t.ui.appendMemoLine(QStringLiteral("old line"));
  t.ui.setProgress(40);

  ASSERT_TRUE(t.connectLink());
  EXPECT_TRUE(t.ui.enabled(LinkButton::FlatButton9));
  EXPECT_TRUE(t.ui.enabled(LinkButton::FlatButton5));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton2));
  // Both grids are cut back to two rows.
  EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid1), 2);
  EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid2), 2);
  EXPECT_EQ(t.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 1), QString());
  EXPECT_EQ(t.ui.progress, 0);
  EXPECT_EQ(t.ui.memo, QStringList{QStringLiteral(" VOREL 연결되었습니다.")});
  EXPECT_EQ(t.ui.status_line, QStringLiteral("  VOREL 연결되었습니다."));
  EXPECT_TRUE(HasNotice(t.ui, QStringLiteral("VOREL과 정상적으로 연결되었습니다."), 1000));
  // Index 0 is skipped; the three connecting messages follow it in this order.
  EXPECT_EQ(t.ui.memo_history.mid(1, 3),
            (QStringList{QStringLiteral("VOREL에 연결중입니다.."),
                         QStringLiteral("VOREL과 연결중."), QStringLiteral("VOREL과 연결중...")}));
  // Once the key is accepted, no connect or wait timer stays running.
  EXPECT_FALSE(Access::ConnectTimer(s).isActive());
  EXPECT_FALSE(Access::WaitTimer(s).isActive());

  // The key frame's record hides the key: one asterisk per character of the wrapped key.
  const QStringList log = t.todaysLogLines();
  ASSERT_EQ(log.size(), 1);
  // 344 is the wrapped key's length. The key frame is the only log record, and its content is
  // masked.
  EXPECT_EQ(log[0],
            QStringLiteral("D[102030][SIZE:344][가맹점->SeedKey][") + QString(344, u'*') + u']');
  EXPECT_TRUE(t.transcript().join(u'\n').contains(QStringLiteral("KEY accepted")));

  // A second click while linked only tells so.
  s.FlatButton1Click();
  EXPECT_EQ(t.ui.notices.last().text, QStringLiteral("이미 접속 중입니다."));
}

TEST(LinkConnection, RefusedKeyIsRetriedThreeTimesThenGivenUp) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost({QStringLiteral("--refuse-key")})) << t.host_error.toStdString();
  auto& s = t.makeSession();
  // Seven rows, so that giving up can be seen resetting the grid to two.
  t.ui.setRowCount(LinkGrid::StringGrid1, 7);
  s.FlatButton1Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t.ui.memo_history.contains(QStringLiteral("VOREL과 3회이상 접속 오류 발생."));
  }));
  // The first attempt plus three retries make the four connection errors counted below.
  EXPECT_EQ(CountOf(t.ui.memo_history, QStringLiteral("접속 재시도..")), 3);
  EXPECT_EQ(CountOf(t.ui.memo_history, QStringLiteral(" VOREL과 접속 오류발생")), 4);
  EXPECT_EQ(CountOf(t.ui.noticeTexts(), QStringLiteral("VOREL과 접속 오류 발생")), 4);
  EXPECT_TRUE(HasNotice(t.ui, QStringLiteral("VOREL과 3회이상 접속 오류 발생!!"), 3000));
  EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid1), 2);
  EXPECT_EQ(s.socket().state(), QAbstractSocket::UnconnectedState);
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton9));
  EXPECT_FALSE(Access::link_ready(s));

  // Nothing more happens: the socket stays closed.
  QTest::qWait(1500);
  EXPECT_EQ(CountOf(t.ui.memo_history, QStringLiteral("접속 재시도..")), 3);
}

TEST(LinkConnection, MissingReplyTimesOutAndAbandonsTheExchange) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost({QStringLiteral("--silent-at"), QStringLiteral("1")}))
      << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  // The host is started silent, and the opening request sent here gets no reply.
  s.FlatButton9Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t.ui.noticeTexts().contains(QStringLiteral("VOREL으로 부터 응답이 없습니다."));
  }));
  EXPECT_TRUE(HasNotice(t.ui, QStringLiteral("VOREL으로 부터 응답이 없습니다."), 3000));
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("VOREL으로 부터 응답이 없습니다."));
  EXPECT_FALSE(Access::link_ready(s));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton9));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton5));
  EXPECT_FALSE(s.socket().isOpen());
}

TEST(LinkConnection, RefusedConnectShowsTheSocketError) {
  LinkTestStation t;
  t.writeConfig();
  // Listening and then closing gives a local port that nothing answers, so the connect is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  t.station.writeComCfgIni(QStringLiteral("127.0.0.1"), QString::number(port));
  auto& s = t.makeSession();
  s.FlatButton1Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t.ui.memo_history.contains(QStringLiteral("Socket오류발생.. Vorel재접속 요망"));
  }));
  EXPECT_TRUE(HasNotice(t.ui, QStringLiteral("Socket오류발생.. Vorel재접속 요망"), 5000));
  EXPECT_EQ(t.ui.status_line, QStringLiteral(" Socket오류발생.. Vorel재접속 요망"));
  // The socket error stops the wait timer instead of leaving it to time out.
  EXPECT_FALSE(Access::WaitTimer(s).isActive());
  EXPECT_EQ(s.socket().state(), QAbstractSocket::UnconnectedState);
}

TEST(LinkConnection, ConnectNeedsAPort) {
  LinkTestStation t;
  t.writeConfig();
  // Port 0 is rejected before any socket is opened, so no connecting memo lines appear.
  t.station.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
  auto& s = t.makeSession();
  s.FlatButton1Click();
  EXPECT_EQ(t.ui.noticeTexts(),
            QStringList{QStringLiteral("com_cfg.ini파일의 IP,Port확인하시기 바랍니다.")});
  EXPECT_EQ(s.socket().state(), QAbstractSocket::UnconnectedState);
  EXPECT_TRUE(t.ui.memo_history.isEmpty());
}

TEST(LinkConnection, DisconnectClosesAnOpenLink) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  s.FlatButton5Click();
  EXPECT_EQ(t.ui.notices.last().text, QStringLiteral("연결이 종료 되었습니다."));
  EXPECT_EQ(t.ui.status_line, QStringLiteral("  연결이 종료 되었습니다."));
  EXPECT_EQ(t.ui.memo.last(), QStringLiteral(" 연결이 종료 되었습니다."));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton9));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton5));
  EXPECT_FALSE(Access::link_ready(s));
  EXPECT_FALSE(s.socket().isOpen());
}

// Two requests queued within one SendTimer period both reach the host, in order: the second never
// blanks or replaces the frame that was waiting.
TEST(LinkConnection, QuickSecondRequestDoesNotLoseTheWaitingFrame) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  // The first request is still waiting on SendTimer when the second is queued.
  s.FlatButton9Click();
  ASSERT_TRUE(Access::SendTimer(s).isActive());
  s.FlatButton9Click();
  // Collects the transcript lines with this prefix; two such lines show that both requests reached
  // the host.
  auto openings = [&] {
    QStringList found;
    for (const QString& line : t.transcript())
      if (line.startsWith(QStringLiteral("C2S 00800100"))) found << line;
    return found;
  };
  ASSERT_TRUE(LinkTestStation::waitUntil([&] { return openings().size() == 2; }));
  ASSERT_TRUE(LinkTestStation::waitUntil([&] { return Access::business_open(s); }));
  // Leaves time for any late fault line from the host to reach the transcript before it is
  // scanned.
  QTest::qWait(300);
  for (const QString& line : t.transcript())
    EXPECT_FALSE(line.startsWith(QStringLiteral("FAULT"))) << line.toStdString();
}
