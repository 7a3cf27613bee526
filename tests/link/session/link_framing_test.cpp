#include "link_test_station.h"

#include <gtest/gtest.h>

using Access = vanlink::LinkSessionTestAccess;

namespace {

QStringList HostRecords(const QStringList& log) {
  QStringList found;
  for (const QString& line : log)
    if (line.contains(QStringLiteral("[VOREL->가맹점(Dec)]"))) found << line;
  return found;
}

void inject(vanlink::LinkSession& s, const QByteArray& bytes) {
  s.HandleReadBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

// The host sends the 1046 bytes of its reply as 500, 400 and 146 bytes: two "Read count" events,
// then one decrypted message on the third read.
TEST(LinkFraming, FrameInThreeReadsIsGathered) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost({QStringLiteral("--split"), QStringLiteral("500,400,146")}))
      << t.host_error.toStdString();
  t.makeSession();
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());

  const QStringList log = t.todaysLogLines();
  const qsizetype first =
      log.indexOf(QStringLiteral("A[102030][Read count = [1]  Read Continue..]"));
  ASSERT_GE(first, 0) << log.join(u'\n').toStdString();
  EXPECT_EQ(log.value(first + 1), QStringLiteral("A[102030][Read count = [2]  Read Continue..]"));
  EXPECT_TRUE(log.value(first + 2).startsWith(QStringLiteral("D[102030][SIZE:")));
  EXPECT_TRUE(log.value(first + 2).contains(QStringLiteral("[VOREL->가맹점(Dec)]")));
  EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("Read count = [3]")));
  EXPECT_TRUE(t.ui.memo_history.contains(QStringLiteral("Read count = [1]  Read Continue..")));
  EXPECT_TRUE(t.ui.memo_history.contains(QStringLiteral("Read count = [2]  Read Continue..")));
  EXPECT_EQ(Access::frame_received(t.session()), 0u);
  EXPECT_EQ(Access::read_count(t.session()), 3);
}

// A length without digits makes a frame of no payload, complete at once; its decryption fails and
// is logged with size 000, and the opening's reply handler reports it.
TEST(LinkFraming, LengthWithoutDigitsIsAnUndecryptableEmptyFrame) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost({QStringLiteral("--silent-at"), QStringLiteral("1")}))
      << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  s.FlatButton9Click();
  inject(s, QByteArray("Dabcde") + QByteArray(1040, 'q'));
  EXPECT_EQ(Access::frame_length(s), 0);
  EXPECT_EQ(HostRecords(t.todaysLogLines()),
            QStringList{QStringLiteral("D[102030][SIZE:000][VOREL->가맹점(Dec)][]")});
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("개시오류."));
  EXPECT_FALSE(Access::business_open(s));
  EXPECT_FALSE(Access::WaitTimer(s).isActive());
}

// Two frames in one read: both are handled, in their order.
TEST(LinkFraming, BothFramesOfOneReadAreHandled) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost({QStringLiteral("--silent-at"), QStringLiteral("1")}))
      << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  Access::awaited_reply(s) = vanlink::AwaitedReply::None;
  inject(s,
         QByteArray("D00010") + QByteArray(10, 'a') + QByteArray("D00010") + QByteArray(10, 'b'));
  EXPECT_EQ(HostRecords(t.todaysLogLines()).size(), 2);
  EXPECT_EQ(Access::frame_received(s), 0u);
  EXPECT_TRUE(Access::link_ready(s));
}

// The host's reply frames cut so that a read ends inside the length prefix: the station still
// reads each frame by its declared length and opens the day.
TEST(LinkFraming, LengthPrefixSplitOverTwoReads) {
  for (const char* pieces : {"3", "1,4,500"}) {
    LinkTestStation t;
    ASSERT_TRUE(t.startHost({QStringLiteral("--split"), QString::fromLatin1(pieces)}))
        << t.host_error.toStdString();
    t.makeSession();
    ASSERT_TRUE(t.connectLink()) << pieces;
    EXPECT_TRUE(t.openBusinessDay()) << pieces;
    EXPECT_FALSE(
        t.todaysLogLines().contains(QStringLiteral("D[102030][SIZE:000][VOREL->가맹점(Dec)][]")))
        << pieces;
  }
}

// A clerk's request while a reply frame is half read keeps the frame: its rest still completes it.
TEST(LinkFraming, RequestBetweenTheReadsOfAFrameKeepsItsHead) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost({QStringLiteral("--silent-at"), QStringLiteral("1")}))
      << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  Access::awaited_reply(s) = vanlink::AwaitedReply::None;
  const QByteArray frame = QByteArray("D00010") + QByteArray(10, 'a');
  inject(s, frame.left(4));
  EXPECT_TRUE(s.CheckLinkUp());
  inject(s, frame.mid(4));
  EXPECT_EQ(HostRecords(t.todaysLogLines()).size(), 1);
  EXPECT_EQ(Access::frame_received(s), 0u);
  EXPECT_EQ(Access::frame_length(s), 10);
}

// A frame that declares more than the payload buffer holds is never gathered: it is dropped, the
// clerk and the log are told, and the exchange is abandoned.
TEST(LinkFraming, OversizedFrameIsDroppedAndTheExchangeAbandoned) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost({QStringLiteral("--silent-at"), QStringLiteral("1")}))
      << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  s.FlatButton9Click();
  inject(s, QByteArray("D01047") + QByteArray(1040, 'o'));
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("수신전문 길이오류 발생. 전문을 버립니다."));
  const QStringList log = t.todaysLogLines();
  EXPECT_TRUE(log.contains(QStringLiteral("A[102030][수신전문 길이오류 [1047]]")))
      << log.join(u'\n').toStdString();
  EXPECT_TRUE(HostRecords(log).isEmpty());
  EXPECT_EQ(Access::frame_received(s), 0u);
  EXPECT_FALSE(Access::link_ready(s));
  EXPECT_FALSE(s.socket().isOpen());
  EXPECT_FALSE(Access::WaitTimer(s).isActive());
}

// The key reply is never gathered: a first read of fewer than 8 bytes counts as refused.
TEST(LinkFraming, ShortKeyReplyCountsAsRefused) {
  LinkTestStation t;
  t.writeConfig();
  auto& s = t.makeSession();
  Access::awaited_reply(s) = vanlink::AwaitedReply::Key;
  inject(s, "S00002O");
  EXPECT_FALSE(Access::link_ready(s));
  EXPECT_EQ(t.ui.notices.last().text, QStringLiteral("VOREL과 접속 오류 발생"));
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral(" VOREL과 접속 오류발생"));
  EXPECT_EQ(Access::frame_received(s), 0u);
  inject(s, "S00002OK");
  EXPECT_TRUE(Access::link_ready(s));
}
