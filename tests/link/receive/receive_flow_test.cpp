// The list inquiry, the receive run and the import, end to end against the VAN host simulator.
#include "link_test_station.h"
#include "result_lines.h"
#include "sent_file_rows.h"
#include "sql_rows.h"
#include "tables.h"
#include "van_entries.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace result_lines;
using station::Table;
using vanlink::LinkButton;
using vanlink::LinkGrid;
using vanlink::LinkSessionTestAccess;

// Readable test output for the Korean texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// The station's messages in the transcript from the list inquiry on, by message type and work
// code.
QStringList ReceiveTraffic(const LinkTestStation& t) {
  // Each transcript line is a tag, a space and the message. The message's first character is
  // skipped and the next seven are taken as the code, so "C2S 30700100AB12BK01..." gives
  // "0700100", named "request". Other tags and unnamed codes are dropped, keeping the order in
  // which the station sent.
  static const QMap<QString, QString> names = {
      {u"0600100"_qs, u"list"_qs}, {u"0620100"_qs, u"list-ack"_qs}, {u"0700100"_qs, u"request"_qs},
      {u"0710100"_qs, u"ack"_qs},  {u"0810800"_qs, u"answer"_qs},   {u"0800900"_qs, u"total"_qs}};
  QStringList out;
  for (const QString& line : t.transcript())
    if (line.startsWith(u"C2S "_qs) && names.contains(line.mid(5, 7)))
      out << names.value(line.mid(5, 7));
  return out;
}

// Returns the message text after the tag and its space for lines whose seven-character code, taken
// as in ReceiveTraffic, equals type. The space in the prefix keeps one tag from matching a longer
// one.
QStringList HostMessages(const LinkTestStation& t, const QString& tag, const QString& type) {
  QStringList out;
  for (const QString& line : t.transcript())
    if (line.startsWith(tag + u' ') && line.mid(tag.size() + 2, 7) == type)
      out << line.mid(tag.size() + 1);
  return out;
}

// Row 0 of StringGrid2 holds no entry, so the tests read entries from row 1; every receive column
// of the row is read.
QStringList Row(const LinkTestStation& t, int row) {
  QStringList cells;
  for (int c = 0; c < vanlink::kRecvGridColumns; ++c)
    cells << t.ui.cellText(LinkGrid::StringGrid2, c, row);
  return cells;
}

// Only files, sorted by name; an empty result means every temp file was booked and moved away.
QStringList TempFiles(const LinkTestStation& t) {
  return QDir(t.station.root().tempDir()).entryList(QDir::Files, QDir::Name);
}

// Splits on LF, drops one trailing CR and skips empty lines; a file that cannot be opened gives no
// lines, so a missing file counts as zero.
QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) lines << QString::fromLatin1(line.chopped(line.endsWith('\r') ? 1 : 0));
  return lines;
}

// Disconnected, connecting or closing all count as not connected.
bool SocketConnected(LinkTestStation& t) {
  return t.session().socket().state() == QAbstractSocket::ConnectedState;
}

// The fixture reaches its station only through t_(), which each subclass overrides to pick its own
// LinkTestStation; db_ is opened on that station's database in SetUp and serves the row helpers
// below.
class ReceiveFlow : public ::testing::Test {
 protected:
  // A station whose files were sent: their summary and detail rows exist.
  void SetUp() override { db_ = t_().station.createDatabase(u"setup"_qs); }
  // Resetting db_ drops the fixture's copy of the connection while the subclass's station still
  // exists.
  void TearDown() override { db_ = QSqlDatabase(); }

  virtual LinkTestStation& t_() = 0;

  // Account and amount are given as bytes and passed on as Latin-1 text.
  void addDetail(Table table, const QString& dt, const QString& code, const QString& trade,
                 const QByteArray& account, const QByteArray& amount) {
    sent_file_rows::AddDetail(db_, table, dt, code, trade, QString::fromLatin1(account),
                              QString::fromLatin1(amount));
  }
  void addSummary(Table table, const QString& dt, const QString& trade, const QString& code) {
    sent_file_rows::AddSummary(db_, table, dt, trade, code);
  }
  QStringList detail(Table table, const QByteArray& account) {
    return sent_file_rows::DetailResult(db_, table, QString::fromLatin1(account));
  }

  // Reads the first row for trade date 20261201 and the given code; the code column is spelled
  // "Gikwan_code" in transdsp and "gikwan_code" elsewhere. An empty list means no row matched or
  // the query failed.
  QStringList summary(Table table, const QString& code, const QStringList& columns) {
    QSqlQuery q(db_);
    q.prepare(u"SELECT "_qs + columns.join(u", "_qs) + u" FROM "_qs + station::TableName(table) +
              u" WHERE trade_dt = '20261201' AND "_qs +
              (table == Table::transdsp ? u"Gikwan_code"_qs : u"gikwan_code"_qs) + u" = ?"_qs);
    q.addBindValue(code);
    QStringList values;
    if (q.exec() && q.next())
      for (int i = 0; i < columns.size(); ++i) values << q.value(i).toString();
    return values;
  }

  // The comma operator discards makeSession's result; && stops at the first failed step, so no
  // session is made when the host does not start.
  bool openDay(const QStringList& host_args = {}) {
    LinkTestStation& t = t_();
    return t.startHost(host_args) && (t.makeSession(), t.connectLink()) && t.openBusinessDay();
  }

  // "목록 수신" for 2026-12-01 to the clock's day; true once the list was acknowledged.
  bool listFiles(int kind_index = 0) {
    LinkTestStation& t = t_();
    t.ui.from_date = QDate(2026, 12, 1);
    t.ui.list_kind_index = kind_index;
    t.session().DateTimePicker1Change();
    t.session().ComboBox1Change();
    t.session().FlatButton3Click();
    // Done once the acknowledgement has reached the host, as a clerk reads the list first.
    return t.waitUntil([&] {
      return !HostMessages(t, u"C2S"_qs, u"0620100"_qs).isEmpty() ||
             t.ui.noticeTexts().contains(u"조회할 목록이 없습니다."_qs) || !SocketConnected(t);
    }) && LinkSessionTestAccess::awaited_reply(t.session()) ==
               vanlink::AwaitedReply::ListAcknowledged;
  }

  // "데이타 수신" until the run has closed the connection and the host has seen it closed, so
  // its transcript holds everything the station sent.
  bool receiveFiles() {
    LinkTestStation& t = t_();
    t.session().FlatButton4Click();
    return hostSawClose();
  }

  // Both must hold: the station's socket is down and the host has written its CLOSE line, so later
  // reads of the transcript are complete.
  bool hostSawClose() {
    LinkTestStation& t = t_();
    return t.waitUntil([&] {
      return !SocketConnected(t) &&
             !t.transcript().filter(QRegularExpression(u"^CLOSE"_qs)).isEmpty();
    });
  }

  QSqlDatabase db_;
};

class ReceiveFlowFast : public ReceiveFlow {
 protected:
  LinkTestStation& t_() override { return t; }
  LinkTestStation t;
};

// At the system's own timer lengths the VAN host answers the next receive request well inside
// the 300 ms the individual-end answer still waits in send_frame.
class ReceiveFlowRealTimers : public ReceiveFlow {
 protected:
  LinkTestStation& t_() override { return t; }
  LinkTestStation t{1.0};
};

TEST_F(ReceiveFlowFast, ListShowsEveryEntryKindAndIsAcknowledged) {
  // One entry for each kind letter, with distinct serials; together with the title row they make
  // seven grid rows.
  const QList<std::tuple<QByteArray, QByteArray, QByteArray>> kinds = {
      {"R", "310", "001"}, {"E", "200", "002"}, {"B", "250", "003"},
      {"S", "300", "004"}, {"A", "200", "005"}, {"X", "300", "006"}};
  for (const auto& [kind, business, serial] : kinds)
    SeedVanEntry(t.station, {.id = u"e"_qs + QString::fromLatin1(serial),
                             .sender = "BK01",
                             .business = business,
                             .serial = serial,
                             .records = {"r"},
                             .kind = kind});
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());

  EXPECT_EQ(t.ui.shown_grid, LinkGrid::StringGrid2);
  EXPECT_TRUE(t.ui.memo_history.contains(u"목록조회요청응답 OK"_qs));
  ASSERT_EQ(t.ui.rowCount(LinkGrid::StringGrid2), 7);
  // Kinds R, E and B are offered as "수신대기"; S, A and X are offered as "수신불가", and X shows no kind
  // text.
  const QStringList status = {u"수신대기"_qs, u"수신대기"_qs, u"수신대기"_qs,
                              u"수신불가"_qs, u"수신불가"_qs, u"수신불가"_qs};
  const QStringList kind_text = {u"수신"_qs, u"미수신"_qs, u"기수신"_qs,
                                 u"송신"_qs, u"송신"_qs,   QString()};
  const QStringList business = {u"입금"_qs, u"출금"_qs, u"출금"_qs,
                                u"입금"_qs, u"출금"_qs, u"입금"_qs};
  for (int i = 0; i < 6; ++i) {
    const QStringList row = Row(t, i + 1);
    EXPECT_EQ(row[vanlink::kRecvStatusColumn], status[i]) << i;
    EXPECT_EQ(row[vanlink::kRecvKindColumn], kind_text[i]) << i;
    EXPECT_EQ(row[vanlink::kRecvTradeColumn], business[i]) << i;
  }
  EXPECT_EQ(Row(t, 1),
            (QStringList{u"수신대기"_qs, u"수신"_qs, u"BK01"_qs, u"입금"_qs, u"20261201"_qs,
                         u"093000"_qs, u"093512"_qs, u"000001"_qs, u"001"_qs, u"0000"_qs}));
  // Only the inquiry and its acknowledgement were sent; nothing was requested.
  EXPECT_EQ(ReceiveTraffic(t), (QStringList{u"list"_qs, u"list-ack"_qs}));
  const QStringList inquiry = HostMessages(t, u"C2S"_qs, u"0600100"_qs);
  ASSERT_EQ(inquiry.size(), 1);
  // The inquiry has 81 characters. It ends with the from date 20261201, the clock's day 20261216
  // and one more character.
  EXPECT_EQ(inquiry[0].size(), 81);
  EXPECT_EQ(inquiry[0].right(17), u"2026120120261216A"_qs);
  // Once the list is acknowledged these five buttons are enabled.
  for (LinkButton b : {LinkButton::FlatButton2, LinkButton::FlatButton7, LinkButton::FlatButton3,
                       LinkButton::FlatButton4, LinkButton::FlatButton8})
    EXPECT_TRUE(t.ui.enabled(b));
}

TEST_F(ReceiveFlowFast, NothingListedLeavesReceivingRefused) {
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  // No entries were seeded, so listFiles returns false on the notice that nothing is listed.
  EXPECT_FALSE(listFiles());
  EXPECT_TRUE(t.ui.status_lines.contains(u" 조회할 목록이 없습니다."_qs));
  // Two rows stay in StringGrid2 and receiving stays disabled; clicking anyway only shows a notice
  // and sends no request.
  EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid2), 2);
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton4));
  t.session().FlatButton4Click();
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"목록 수신을 먼저 하시기 바랍니다."_qs));
  EXPECT_EQ(HostMessages(t, u"C2S"_qs, u"0700100"_qs).size(), 0);
}

TEST_F(ReceiveFlowFast, ToDateBeforeFromDateSendsNothing) {
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  // The from date 2026-12-17 lies after the clock's day 2026-12-16, so the inquiry is refused
  // before anything is sent and the first grid stays shown.
  t.ui.from_date = QDate(2026, 12, 17);
  t.session().FlatButton3Click();
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"To Date가 더 큽니다. 확인요망"_qs));
  EXPECT_EQ(t.ui.shown_grid, LinkGrid::StringGrid1);
  EXPECT_EQ(HostMessages(t, u"C2S"_qs, u"0600100"_qs).size(), 0);
}

// Three files fetched, two of them with the same serial number from different senders; a file the
// station sent and a row the clerk excluded are left alone. Every result is booked.
TEST_F(ReceiveFlowRealTimers, ThreeFilesAreFetchedInTurnAndBooked) {
  // Writing recv/.keep makes the recv folder exist before the run archives into it.
  t.station.writeBytes(u"recv/.keep"_qs, {});
  addSummary(Table::transdsp, u"20261201"_qs, u"91"_qs, u"1000001"_qs);
  addSummary(Table::transdsp, u"20261201"_qs, u"92"_qs, u"2000002"_qs);
  addSummary(Table::transdsp, u"20261201"_qs, u"70"_qs, u"3000003"_qs);
  addDetail(Table::kelmarin, u"20261201"_qs, u"1000001"_qs, u"91"_qs, "1100000000000001",
            "000000001000");
  addDetail(Table::kelmarin, u"20261201"_qs, u"1000001"_qs, u"91"_qs, "1100000000000002",
            "000000002000");
  addDetail(Table::kelmarout, u"20261201"_qs, u"2000002"_qs, u"92"_qs, "2200000000000001",
            "000000003000");
  // The third file is a header, 13 accounts and a trailer, 15 records in all; the trailer totals
  // 13 × 500 = 6500.
  QList<QByteArray> third = {NumberedHeader("261201", "70", "3000003")};
  for (int i = 0; i < 13; ++i) {
    const QByteArray account = "33000000000000" + QByteArray::number(i).rightJustified(2, '0');
    addDetail(Table::kelmarin, u"20261201"_qs, u"3000003"_qs, u"70"_qs, account, "000000000500");
    third << NumberedAccount(account, "000000000500", "0", "00");
  }
  third << NumberedTrailer("000013", "000000006500", "000000", "000000000000");

  // f1 has one account marked 0/00 and one marked 1/12; its trailer counts one of each, with
  // amounts 1000 and 2000.
  SeedVanEntry(t.station,
               {.id = u"f1"_qs,
                .sender = "BK01",
                .business = "300",
                .serial = "007",
                .records = {NumberedHeader("261201", "91", "1000001"),
                            NumberedAccount("1100000000000001", "000000001000", "0", "00"),
                            NumberedAccount("1100000000000002", "000000002000", "1", "12"),
                            NumberedTrailer("000001", "000000001000", "000001", "000000002000")},
                .kind = "R"});
  // f2 shares serial 007 with f1 but comes from BK02, so the two must be fetched and stored apart.
  SeedVanEntry(t.station,
               {.id = u"f2"_qs,
                .sender = "BK02",
                .business = "200",
                .serial = "007",
                .records = {NumberedHeader("261201", "92", "2000002"),
                            NumberedAccount("2200000000000001", "000000003000", "0", "00"),
                            NumberedTrailer("000001", "000000003000", "000000", "000000000000")},
                .kind = "E"});
  SeedVanEntry(t.station, {.id = u"f3"_qs,
                           .sender = "BK03",
                           .business = "300",
                           .serial = "009",
                           .records = third,
                           .kind = "B"});
  // An entry the station sent itself: its sender is the station's own code AB12 and its role is
  // "sent".
  SeedVanEntry(t.station, {.id = u"s1"_qs,
                           .sender = "AB12",
                           .business = "300",
                           .serial = "001",
                           .records = {"x"},
                           .kind = "S",
                           .role = "sent"});
  // A fetchable entry that the clerk excludes below.
  SeedVanEntry(t.station, {.id = u"f4"_qs,
                           .sender = "BK04",
                           .business = "300",
                           .serial = "011",
                           .records = {"x"},
                           .kind = "R"});
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  // The title row plus five entries.
  ASSERT_EQ(t.ui.rowCount(LinkGrid::StringGrid2), 6);
  // Row 1 is the station's own file: even marked "수신대기" it is not fetched. Row 5 is excluded.
  t.ui.setCellText(LinkGrid::StringGrid2, vanlink::kRecvStatusColumn, 1, u"수신대기"_qs);
  // Selects column 0 of row 5; N4 then marks that row "수신불가".
  t.session().StringGrid2SelectCell(0, 5);
  t.session().N4Click();

  ASSERT_TRUE(receiveFiles());
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"수신 작업이 완료되었습니다."_qs));
  // The last file's answer waits 300 ms more in send_frame than the total end on NextTimer: the
  // total leaves first when the host's reply that starts it comes within those 300 ms, which a
  // loaded machine does not promise, so either order is right.
  QStringList traffic = ReceiveTraffic(t);
  // The eleven fixed messages show each file's answer leaving after the next file's request. File
  // one gets one ack, and file two's answer follows the second request. File three gets two acks
  // for its two data messages, and its answer goes with the total at the end.
  ASSERT_EQ(traffic.size(), 13) << traffic.join(u' ').toStdString();
  const QStringList last_two = traffic.mid(11);
  traffic.resize(11);
  EXPECT_EQ(traffic, (QStringList{u"list"_qs, u"list-ack"_qs, u"request"_qs, u"ack"_qs,
                                  u"request"_qs, u"answer"_qs, u"ack"_qs, u"request"_qs,
                                  u"answer"_qs, u"ack"_qs, u"ack"_qs}));
  EXPECT_TRUE(last_two == (QStringList{u"total"_qs, u"answer"_qs}) ||
              last_two == (QStringList{u"answer"_qs, u"total"_qs}))
      << last_two.join(u' ').toStdString();
  for (const QString& line : t.transcript())
    EXPECT_FALSE(line.startsWith(u"FAULT"_qs)) << line.toStdString();
  const QStringList requests = HostMessages(t, u"C2S"_qs, u"0700100"_qs);
  ASSERT_EQ(requests.size(), 3);
  // Requests go out in list order, BK01 then BK02, each carrying the station code AB12; the third
  // ends with trade date 20261201 and f3's serial 009.
  EXPECT_EQ(requests[0].left(16), u"30700100AB12BK01"_qs);
  EXPECT_EQ(requests[1].left(16), u"20700100AB12BK02"_qs);
  EXPECT_EQ(requests[2].right(11), u"20261201009"_qs);
  const QStringList answers = HostMessages(t, u"C2S"_qs, u"0810800"_qs);
  ASSERT_EQ(answers.size(), 3);
  // 15 records at 12 per data message make two messages, matching the 12 records kept when
  // TwentyRecords' second message fails.
  EXPECT_EQ(answers[2].mid(30, 11), u"00000000200"_qs);  // two data messages
  EXPECT_EQ(answers[2].right(6), u"000015"_qs);          // fifteen records
  EXPECT_EQ(HostMessages(t, u"C2S"_qs, u"0800900"_qs).value(0).mid(30, 11), u"00000001500"_qs);

  // Row 1, the station's own entry, keeps the status set above. Rows 2 to 4 are done, and the
  // excluded row 5 stays refused.
  EXPECT_EQ(Row(t, 1)[vanlink::kRecvStatusColumn], u"수신대기"_qs);
  for (int row : {2, 3, 4})
    EXPECT_EQ(Row(t, row)[vanlink::kRecvStatusColumn], u"수신완료"_qs) << row;
  EXPECT_EQ(Row(t, 5)[vanlink::kRecvStatusColumn], u"수신불가"_qs);

  // Each booked detail takes its flag and code from its received record, so f1's two accounts
  // differ in both.
  EXPECT_EQ(detail(Table::kelmarin, "1100000000000001"), (QStringList{u"0"_qs, u"00"_qs, u"2"_qs}));
  EXPECT_EQ(detail(Table::kelmarin, "1100000000000002"), (QStringList{u"1"_qs, u"12"_qs, u"2"_qs}));
  EXPECT_EQ(detail(Table::kelmarout, "2200000000000001"),
            (QStringList{u"0"_qs, u"00"_qs, u"2"_qs}));
  // The 18-digit account finds nothing, while the 16-digit one built for i = 12 is booked, so the
  // helper matches whole accounts.
  EXPECT_EQ(detail(Table::kelmarin, "330000000000000012"), QStringList());
  EXPECT_EQ(detail(Table::kelmarin, "3300000000000012"), (QStringList{u"0"_qs, u"00"_qs, u"2"_qs}));
  const QStringList columns = {u"Recv_dt"_qs, u"recv_start_tm"_qs, u"recv_end_tm"_qs, u"ok_cnt"_qs,
                               u"ok_amt"_qs,  u"notok_cnt"_qs,     u"notok_amt"_qs};
  // The received date is the clock's day; the ok and not-ok counts and amounts are f1's trailer
  // values.
  EXPECT_EQ(summary(Table::transdsp, u"1000001"_qs, columns),
            (QStringList{u"20261216"_qs, u"102030"_qs, u"102030"_qs, u"000001"_qs,
                         u"000000001000"_qs, u"000001"_qs, u"000000002000"_qs}));
  EXPECT_EQ(summary(Table::transdsp, u"2000002"_qs, columns).value(3), u"000001"_qs);
  EXPECT_EQ(summary(Table::transdsp, u"3000003"_qs, columns).value(3), u"000013"_qs);
  // Each fetched file is archived under the year-month and day folders of its trade date, named
  // after its trade code.
  for (const QString& code : {u"1000001"_qs, u"2000002"_qs, u"3000003"_qs})
    EXPECT_TRUE(QFile::exists(t.station.path(u"recv/202612/01/"_qs + code + u".dat"_qs)))
        << code.toStdString();
  EXPECT_EQ(FileLines(t.station.path(u"recv/202612/01/3000003.dat"_qs)).size(), 15);
  // Nothing is left in temp once every file is booked.
  EXPECT_EQ(TempFiles(t), QStringList());
  EXPECT_TRUE(t.ui.status_lines.contains(u" DB Update 완료 [거래일자=20261201]"_qs));
  EXPECT_FALSE(SocketConnected(t));

  // The list, the fetch of three files with 4 + 3 + 15 records, and their import.
  QList<std::pair<vanlink::Exchange, vanlink::Ending>> ended;
  for (const vanlink::ExchangeOutcome& outcome : t.ui.outcomes)
    ended.append({outcome.exchange, outcome.ending});
  using vanlink::Ending;
  using vanlink::Exchange;
  EXPECT_EQ(ended.mid(ended.size() - 3),
            (QList<std::pair<Exchange, Ending>>{{Exchange::List, Ending::Done},
                                                {Exchange::ReceiveRun, Ending::Done},
                                                {Exchange::Import, Ending::Done}}));
  // The receive run and the import each count three files and 4 + 3 + 15 = 22 records.
  for (const vanlink::ExchangeOutcome& outcome : t.ui.outcomes.mid(t.ui.outcomes.size() - 2)) {
    EXPECT_EQ(outcome.files_received, 3);
    EXPECT_EQ(outcome.records_received, 22);
  }
  // One run record for the list, one for the receive run that ended in its import.
  EXPECT_EQ(
      SqlRows(t.session().database(),
              u"SELECT kind, mode, outcome, ended_in, files_received, records_received, "
              u"ended_at IS NOT NULL FROM link_runs ORDER BY kind"_qs),
      (QList<QStringList>{
          {u"list"_qs, u"window"_qs, u"done"_qs, u"list"_qs, u"0"_qs, u"0"_qs, u"1"_qs},
          {u"receive"_qs, u"window"_qs, u"done"_qs, u"import"_qs, u"3"_qs, u"22"_qs, u"1"_qs}}));

  // The run closed the connection and forgot the list.
  t.ui.forgetRecords();
  // The list was forgotten when the run ended, so a new receive is refused until the list is asked
  // for again.
  t.session().FlatButton4Click();
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"목록 수신을 먼저 하시기 바랍니다."_qs));
}

TEST_F(ReceiveFlowFast, LetteredLayoutAndHeaderOnlyFile) {
  // The fourth setting is written as "2" here; the records use the lettered builders and the
  // summary row lives in center_transdsp.
  t.writeConfig(u"AB12"_qs, u"pass1234"_qs, u"0880"_qs, u"2"_qs);
  t.station.writeBytes(u"recv/.keep"_qs, {});
  addSummary(Table::center_transdsp, u"20261201"_qs, u"01"_qs, u"40000004"_qs);
  addDetail(Table::kelmarout, u"20261201"_qs, u"40000004"_qs, u"01"_qs, "440000000000001",
            "0000007000");
  addDetail(Table::kelmarout, u"20261201"_qs, u"40000004"_qs, u"01"_qs, "440000000000002",
            "0000008000");
  SeedVanEntry(t.station, {.id = u"g1"_qs,
                           .sender = "BK05",
                           .business = "200",
                           .serial = "021",
                           .records = {LetteredHeader("40000004", "261201"), LetteredSecond("01"),
                                       LetteredAccount("440000000000001", "0000007000", "Z", "31"),
                                       LetteredAccount("440000000000002", "0000008000", "W", "32"),
                                       LetteredTrailer("000000", "000000000000", "000001",
                                                       "000000007000", "00001", "0000008000")},
                           .kind = "R"});
  SeedVanEntry(t.station, {.id = u"g2"_qs,
                           .sender = "BK06",
                           .business = "300",
                           .serial = "022",
                           .records = {LetteredHeader("50000005", "261201"), LetteredSecond("80")},
                           .kind = "R"});
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  ASSERT_TRUE(receiveFiles());
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"수신 작업이 완료되었습니다."_qs));
  // Flag Z is booked as result kind 9 with code 31 from its record.
  EXPECT_EQ(detail(Table::kelmarout, "440000000000001"), (QStringList{u"9"_qs, u"31"_qs, u"2"_qs}));
  // A flag other than X, Y and Z leaves the result kind as it was.
  EXPECT_EQ(detail(Table::kelmarout, "440000000000002"), (QStringList{u" "_qs, u"32"_qs, u"2"_qs}));
  // The values match the trailer's 000001, 000000 and 0000008000, and the received date is the
  // clock's day.
  EXPECT_EQ(
      summary(Table::center_transdsp, u"40000004"_qs,
              {u"Recv_dt"_qs, u"johap_ok_cnt"_qs, u"center_ok_cnt"_qs, u"total_notok_amt"_qs}),
      (QStringList{u"20261216"_qs, u"000001"_qs, u"000000"_qs, u"0000008000"_qs}));
  EXPECT_TRUE(QFile::exists(t.station.path(u"recv/202612/01/40000004.dat"_qs)));
  // The header-only file from BK06 is still archived under its code with its two records, though
  // no summary or detail row exists for it.
  EXPECT_EQ(FileLines(t.station.path(u"recv/202612/01/50000005.dat"_qs)).size(), 2);
  EXPECT_EQ(TempFiles(t), QStringList());
}

// "0720" data messages carry as many records as their text holds: 464 characters with a record
// length of 100 are four records.
TEST_F(ReceiveFlowFast, CountTakenFromMessageLengthFor7201) {
  t.station.writeBytes(u"recv/.keep"_qs, {});
  SeedVanEntry(t.station,
               {.id = u"h1"_qs,
                .sender = "BK01",
                .business = "300",
                .serial = "031",
                .records = {NumberedHeader("261201", "80", "6000006"),
                            NumberedAccount("6600000000000001", "000000000100", "0", "00"),
                            NumberedAccount("6600000000000002", "000000000200", "0", "00"),
                            NumberedTrailer("000002", "000000000300", "000000", "000000000000")},
                .kind = "R",
                .record_length = 100});
  // With --data-type 0720 the host sends its data as 0720100, read below from its S2C lines.
  ASSERT_TRUE(openDay({u"--data-type"_qs, u"0720"_qs})) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  ASSERT_TRUE(receiveFiles());
  const QStringList data = HostMessages(t, u"S2C"_qs, u"0720100"_qs);
  ASSERT_EQ(data.size(), 1);
  // The 464 characters hold four 100-character records (400) and 64 more.
  EXPECT_EQ(data[0].size(), 464);
  const QStringList lines = FileLines(t.station.path(u"recv/202612/01/6000006.dat"_qs));
  ASSERT_EQ(lines.size(), 4);
  for (const QString& line : lines) EXPECT_EQ(line.size(), 100);
  // The answer counts the four records.
  EXPECT_EQ(HostMessages(t, u"C2S"_qs, u"0810800"_qs).value(0).right(6), u"000004"_qs);
}

// A file without records: one data message with count 00, acknowledged and counted; the empty
// temp file names no trade code, so it is not booked and stays in temp.
TEST_F(ReceiveFlowFast, DataMessageWithoutRecords) {
  SeedVanEntry(t.station, {.id = u"k1"_qs,
                           .sender = "BK01",
                           .business = "300",
                           .serial = "041",
                           .records = {},
                           .kind = "R",
                           .record_length = 80});
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  ASSERT_TRUE(receiveFiles());
  // With a file of no records, the order after the list is fixed: request, one ack, total, answer.
  EXPECT_EQ(ReceiveTraffic(t).mid(2),
            (QStringList{u"request"_qs, u"ack"_qs, u"total"_qs, u"answer"_qs}));
  const QString answer = HostMessages(t, u"C2S"_qs, u"0810800"_qs).value(0);
  // The answer counts one data message and zero records.
  EXPECT_EQ(answer.mid(32, 7), u"0000001"_qs);
  EXPECT_EQ(answer.right(6), u"000000"_qs);
  // The temp file is named by sender, trade date and serial. It stays because it names no trade
  // code, and one "거래구분 오류" line reports it.
  EXPECT_EQ(TempFiles(t), QStringList{u"BK01_20261201_041.txt"_qs});
  EXPECT_TRUE(t.ui.status_lines.filter(u"거래구분 오류"_qs).size() == 1);
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"수신 작업이 완료되었습니다."_qs));
}

// Two messages of twelve 80-character records and one more: the faults hit the second.
QList<QByteArray> TwentyRecords() {
  // 1 header + 18 accounts + 1 trailer = 20 records, sent as 12 and then 8, so a fault on the
  // second data message leaves 12 written.
  QList<QByteArray> records = {NumberedHeader("261201", "91", "7000007")};
  for (int i = 0; i < 18; ++i)
    records << NumberedAccount("77000000000000" + QByteArray::number(i).rightJustified(2, '0'),
                               "000000000100", "0", "00");
  records << NumberedTrailer("000018", "000000001800", "000000", "000000000000");
  return records;
}

TEST_F(ReceiveFlowFast, HostRefusesTheRequest) {
  SeedVanEntry(
      t.station,
      {.id = u"m1"_qs, .sender = "BK01", .serial = "051", .records = TwentyRecords(), .kind = "R"});
  // Refused at the request: nothing is written, the row's status is cleared and temp stays empty.
  ASSERT_TRUE(openDay({u"--refuse-at"_qs, u"4"_qs})) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  t.session().FlatButton4Click();
  ASSERT_TRUE(hostSawClose());
  EXPECT_TRUE(t.ui.status_lines.contains(u" 수신받을 파일이 없습니다.(2)"_qs));
  EXPECT_EQ(Row(t, 1)[vanlink::kRecvStatusColumn], QString());
  EXPECT_EQ(TempFiles(t), QStringList());
}

TEST_F(ReceiveFlowFast, HostRefusesMidFileAndTheWrittenRecordsStay) {
  SeedVanEntry(
      t.station,
      {.id = u"m1"_qs, .sender = "BK01", .serial = "051", .records = TwentyRecords(), .kind = "R"});
  // Refused after the first data message: its 12 records stay in temp, and the row's status is
  // cleared.
  ASSERT_TRUE(openDay({u"--refuse-at"_qs, u"5"_qs})) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  t.session().FlatButton4Click();
  ASSERT_TRUE(hostSawClose());
  EXPECT_TRUE(t.ui.status_lines.contains(u" 데이터 수신전문 응답 오류.."_qs));
  EXPECT_EQ(Row(t, 1)[vanlink::kRecvStatusColumn], QString());
  EXPECT_EQ(FileLines(t.station.path(u"temp/BK01_20261201_051.txt"_qs)).size(), 12);
}

TEST_F(ReceiveFlowFast, CorruptDataMessageKeepsWhatWasWritten) {
  SeedVanEntry(
      t.station,
      {.id = u"m1"_qs, .sender = "BK01", .serial = "051", .records = TwentyRecords(), .kind = "R"});
  // The corrupt second message is reported, but the connection stays open and the first 12 records
  // stay in temp.
  ASSERT_TRUE(openDay({u"--corrupt-at"_qs, u"5"_qs})) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  t.session().FlatButton4Click();
  ASSERT_TRUE(
      t.waitUntil([&] { return t.ui.status_lines.contains(u" 데이터 전송 응답 복호화 오류"_qs); }));
  EXPECT_EQ(Row(t, 1)[vanlink::kRecvStatusColumn], QString());
  EXPECT_TRUE(SocketConnected(t));
  EXPECT_EQ(FileLines(t.station.path(u"temp/BK01_20261201_051.txt"_qs)).size(), 12);
}

TEST_F(ReceiveFlowFast, SilentHostEndsTheRunAndKeepsTheTempFile) {
  SeedVanEntry(
      t.station,
      {.id = u"m1"_qs, .sender = "BK01", .serial = "051", .records = TwentyRecords(), .kind = "R"});
  // A silent host ends the run and the connection closes. The row keeps "수신대기", so the file can be
  // fetched again.
  ASSERT_TRUE(openDay({u"--silent-at"_qs, u"5"_qs})) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  t.session().FlatButton4Click();
  ASSERT_TRUE(hostSawClose());
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"VOREL으로 부터 응답이 없습니다."_qs));
  EXPECT_EQ(FileLines(t.station.path(u"temp/BK01_20261201_051.txt"_qs)).size(), 12);
  EXPECT_EQ(Row(t, 1)[vanlink::kRecvStatusColumn], u"수신대기"_qs);
}

// Records longer than 149 characters are refused whole: nothing of the message is written and it
// is not acknowledged.
TEST_F(ReceiveFlowFast, OverlongRecordLengthRefusesTheMessage) {
  // Records of 150 characters exceed the 149 allowed, so the message is neither written nor
  // acknowledged.
  SeedVanEntry(t.station, {.id = u"n1"_qs,
                           .sender = "BK01",
                           .serial = "061",
                           .records = {"a", "b"},
                           .kind = "R",
                           .record_length = 150});
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  t.session().FlatButton4Click();
  ASSERT_TRUE(hostSawClose());
  EXPECT_TRUE(t.ui.status_lines.contains(u" 수신전문 레코드길이 오류"_qs));
  EXPECT_EQ(HostMessages(t, u"C2S"_qs, u"0710100"_qs).size(), 0);
  EXPECT_EQ(FileLines(t.station.path(u"temp/BK01_20261201_061.txt"_qs)).size(), 0);
}

// The database fails on the second file: the first stays booked and archived, the second stays in
// temp for a later booking, no completion is announced and the connection stays open.
TEST_F(ReceiveFlowFast, DatabaseErrorStopsTheImport) {
  t.station.writeBytes(u"recv/.keep"_qs, {});
  addDetail(Table::kelmarin, u"20261201"_qs, u"8000008"_qs, u"91"_qs, "8800000000000001",
            "000000000100");
  addDetail(Table::kelmarin, u"20261201"_qs, u"9000009"_qs, u"91"_qs, "9900000000000001",
            "000000000100");
  QSqlQuery trigger(db_);
  // The trigger aborts every kelmarin update for code 9000009 with the text "disk I/O error", so
  // the second file fails to book after the first succeeded.
  ASSERT_TRUE(trigger.exec(
      u"CREATE TRIGGER refuse BEFORE UPDATE ON kelmarin WHEN NEW.Gikwan_code = '9000009' "
      "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"_qs));
  // Both entries leave business unset.
  for (const auto& [id, sender, serial, code, account] :
       QList<std::tuple<QString, QByteArray, QByteArray, QByteArray, QByteArray>>{
           {u"p1"_qs, "BK01", "071", "8000008", "8800000000000001"},
           {u"p2"_qs, "BK02", "072", "9000009", "9900000000000001"}})
    SeedVanEntry(t.station, {.id = id,
                             .sender = sender,
                             .serial = serial,
                             .records = {NumberedHeader("261201", "91", code),
                                         NumberedAccount(account, "000000000100", "0", "00")},
                             .kind = "R"});
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  t.session().FlatButton4Click();
  // The error box appears once the import fails; its first line names the temp file and its second
  // carries the database's error text.
  ASSERT_TRUE(t.waitUntil([&] { return !t.boxes.boxes.isEmpty(); }));
  EXPECT_EQ(t.boxes.boxes[0].kind, RecordingMessageBoxes::Kind::Error);
  const QStringList lines = t.boxes.boxes[0].text.split(u'\n');
  ASSERT_EQ(lines.size(), 2) << t.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(lines[0], u"수신자료를 DB에 반영할 수 없습니다. ["_qs +
                          t.station.path(u"temp/BK02_20261201_072.txt"_qs) + u']');
  EXPECT_TRUE(lines[1].contains(u"disk I/O error"_qs)) << lines[1].toStdString();
  EXPECT_EQ(detail(Table::kelmarin, "8800000000000001"), (QStringList{u"0"_qs, u"00"_qs, u"2"_qs}));
  // The second account keeps the values addDetail gave it, since its update was aborted.
  EXPECT_EQ(detail(Table::kelmarin, "9900000000000001"), (QStringList{u" "_qs, u"97"_qs, u"1"_qs}));
  EXPECT_TRUE(QFile::exists(t.station.path(u"recv/202612/01/8000008.dat"_qs)));
  EXPECT_EQ(TempFiles(t), QStringList{u"BK02_20261201_072.txt"_qs});
  EXPECT_FALSE(t.ui.noticeTexts().contains(u"수신 작업이 완료되었습니다."_qs));
  // No completion notice is given, and the connection stays open.
  EXPECT_TRUE(SocketConnected(t));
}

// Builds the list message in a zeroed fixed-size buffer. The 41-character head (30 fixed, 2 of
// count, 9 fixed) is padded with spaces to 64, then the entries follow. The text must fit the
// buffer, since std::copy checks no bounds.
vanlink::MessageBuffer ListMessage(const QByteArray& count, const QByteArray& entries) {
  vanlink::MessageBuffer message{};
  QByteArray text = "00620100VVANAB1220261216102030" + count + "000000100";
  text += QByteArray(64 - text.size(), ' ') + entries;
  std::copy(text.begin(), text.end(), message.begin());
  return message;
}

// A list of no entries shows the title row only and leaves "데이타 수신" refusing; a count that is
// not a number fills nothing. No link is up, so nothing is acknowledged.
TEST_F(ReceiveFlowFast, EmptyListAndUnreadableCount) {
  // A session with no host: the list is handled, but nothing is acknowledged.
  t.makeSession();
  // Starting at five rows shows that a count of 00 cuts the grid back to the title row.
  t.ui.setRowCount(LinkGrid::StringGrid2, 5);
  t.session().HandleListMessage(ListMessage("00", {}));
  EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid2), 1);
  t.session().FlatButton4Click();
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"목록 수신을 먼저 하시기 바랍니다."_qs));
  EXPECT_TRUE(t.ui.status_lines.contains(u" 목록 수신을 먼저 하시기 바랍니다."_qs));

  t.boxes.boxes.clear();
  // The count "1?" is not a number, so the grid keeps its one row and a single error box is shown.
  t.session().HandleListMessage(ListMessage("1?", "RBK01300202612010930000935120000010010000"));
  EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid2), 1);
  ASSERT_EQ(t.boxes.boxes.size(), 1);
  EXPECT_EQ(t.boxes.boxes[0].kind, RecordingMessageBoxes::Kind::Error);
}

// A clerk's double clicks: a second "목록 수신" while the list is awaited and a second
// "데이타 수신" while the run waits are refused, and the receive request of a quick click leaves
// after the acknowledgement of the list it was chosen from.
TEST_F(ReceiveFlowFast, QuickSecondClicksAreRefusedAndTheListAckLeavesFirst) {
  SeedVanEntry(t.station, {.id = u"q1"_qs,
                           .sender = "BK01",
                           .business = "300",
                           .serial = "051",
                           .records = {},
                           .kind = "R",
                           .record_length = 80});
  ASSERT_TRUE(openDay()) << t.host_error.toStdString();
  t.ui.from_date = QDate(2026, 12, 1);
  t.session().DateTimePicker1Change();
  // Notices are cleared first, so the check below sees only what the second click gave.
  t.ui.notices.clear();
  t.session().FlatButton3Click();
  t.session().FlatButton3Click();
  EXPECT_EQ(t.ui.noticeTexts(),
            QStringList{u"목록 조회중입니다. 조회가 끝난 후 다시 하시기 바랍니다."_qs});
  ASSERT_TRUE(t.waitUntil([&] {
    return LinkSessionTestAccess::awaited_reply(t.session()) ==
           vanlink::AwaitedReply::ListAcknowledged;
  }));
  t.ui.notices.clear();
  t.session().FlatButton4Click();  // at once, while the acknowledgement still waits
  t.session().FlatButton4Click();
  // Only the second click is refused; the first starts the run.
  EXPECT_EQ(t.ui.noticeTexts(),
            QStringList{u"데이타 수신중입니다. 수신이 끝난 후 다시 하시기 바랍니다."_qs});
  ASSERT_TRUE(hostSawClose());
  // The answer and the total end leave in either order, as in ThreeFilesAreFetchedInTurnAndBooked.
  const QStringList traffic = ReceiveTraffic(t);
  EXPECT_TRUE(traffic == (QStringList{u"list"_qs, u"list-ack"_qs, u"request"_qs, u"ack"_qs,
                                      u"total"_qs, u"answer"_qs}) ||
              traffic == (QStringList{u"list"_qs, u"list-ack"_qs, u"request"_qs, u"ack"_qs,
                                      u"answer"_qs, u"total"_qs}))
      << t.transcript().join(u'\n').toStdString();
  EXPECT_TRUE(t.transcript().filter(u"FAULT"_qs).isEmpty())
      << t.transcript().join(u'\n').toStdString();
  // As in DataMessageWithoutRecords, the empty file stays in temp.
  EXPECT_EQ(TempFiles(t), QStringList{u"BK01_20261201_051.txt"_qs});
}

// The reply of the inquiry and the list in one send, cut so that one read holds the end of the
// first frame and the start of the second: both are read by their lengths.
TEST_F(ReceiveFlowFast, ReplyAndListInOneSendCutAcrossTheFrames) {
  SeedVanEntry(t.station,
               {.id = u"m1"_qs, .sender = "BK01", .serial = "061", .records = {}, .kind = "R"});
  ASSERT_TRUE(openDay({u"--merge-at"_qs, u"2"_qs, u"--split"_qs, u"700"_qs}))
      << t.host_error.toStdString();
  ASSERT_TRUE(listFiles());
  EXPECT_TRUE(t.ui.memo_history.contains(u"목록조회요청응답 OK"_qs));
  EXPECT_EQ(Row(t, 1).mid(0, 3), (QStringList{u"수신대기"_qs, u"수신"_qs, u"BK01"_qs}));
  // No zero-size frame is logged, so neither cut part was read as a frame of its own.
  EXPECT_TRUE(t.todaysLogLines().filter(u"[SIZE:000][VOREL->가맹점(Dec)]"_qs).isEmpty());
}

// A box shown while a read is handled (here: the log cannot be opened) runs its own event loop,
// which may deliver the socket's read event again while the list has arrived; that read waits
// until the inquiry's reply has been handled.
TEST_F(ReceiveFlowFast, ReadDuringABoxWaitsForTheReadInHand) {
  SeedVanEntry(t.station,
               {.id = u"b1"_qs, .sender = "BK01", .serial = "071", .records = {}, .kind = "R"});
  ASSERT_TRUE(openDay({u"--split-delay"_qs, u"300"_qs})) << t.host_error.toStdString();
  // Replacing today's log file with a folder of the same name makes the log fail to open, which
  // shows a box while the read is handled.
  const QString log = t.station.root().logDayFile(t.clock.now().date());
  ASSERT_TRUE(QFile::remove(log));
  ASSERT_TRUE(QDir().mkpath(log));
  t.ui.from_date = QDate(2026, 12, 1);
  t.session().DateTimePicker1Change();
  t.session().FlatButton3Click();
  // The hook runs once, since it clears itself. It waits up to 5000 ms for more bytes and calls
  // the read handler itself, as the box's event loop might.
  t.boxes.while_shown = [&] {
    t.boxes.while_shown = nullptr;
    QTcpSocket& socket = t.session().socket();
    if (t.waitUntil([&] { return socket.bytesAvailable() > 0; }, 5000))
      t.session().ClientSocket1Read();
  };
  ASSERT_TRUE(t.waitUntil([&] {
    return LinkSessionTestAccess::awaited_reply(t.session()) ==
           vanlink::AwaitedReply::ListAcknowledged;
  })) << t.ui.memo_history.join(u'\n').toStdString();
  // The list's acknowledgement must be sent once, and only after the inquiry's reply was handled.
  const qsizetype reply = t.ui.memo_history.indexOf(u"목록조회요청응답 OK"_qs);
  ASSERT_GE(reply, 0) << t.ui.memo_history.join(u'\n').toStdString();
  EXPECT_EQ(t.ui.memo_history.count(u"목록조회 응답송신"_qs), 1);
  EXPECT_GT(t.ui.memo_history.indexOf(u"목록조회 응답송신"_qs), reply);
  EXPECT_EQ(Row(t, 1)[vanlink::kRecvSenderColumn], u"BK01"_qs);
}

// The popup items of the receive grid, on a list the host never saw.
TEST_F(ReceiveFlowFast, PopupItemsSetTheRowStatus) {
  t.makeSession();
  t.ui.setRowCount(LinkGrid::StringGrid2, 4);
  t.ui.setCellText(LinkGrid::StringGrid2, vanlink::kRecvKindColumn, 1, u"수신"_qs);
  t.ui.setCellText(LinkGrid::StringGrid2, vanlink::kRecvStatusColumn, 1, u"수신불가"_qs);
  t.ui.setCellText(LinkGrid::StringGrid2, vanlink::kRecvKindColumn, 2, u"송신"_qs);
  t.ui.setCellText(LinkGrid::StringGrid2, vanlink::kRecvStatusColumn, 2, u"수신불가"_qs);

  // With no cell selected, N3 acts on row 1 and sets it to "수신대기".
  t.session().N3Click();  // nothing selected yet: row 1
  EXPECT_EQ(Row(t, 1)[vanlink::kRecvStatusColumn], u"수신대기"_qs);
  // Selects column 4 of row 2, whose kind is "송신"; N3 refuses it with a notice.
  t.session().StringGrid2SelectCell(4, 2);
  t.session().N3Click();
  EXPECT_EQ(Row(t, 2)[vanlink::kRecvStatusColumn], u"수신불가"_qs);
  EXPECT_TRUE(t.ui.noticeTexts().contains(u"송신된 데이타는 수신받을 수 없습니다!"_qs));
  // N4 marks row 3 "수신불가", though no status was set there before.
  t.session().StringGrid2SelectCell(0, 3);
  t.session().N4Click();
  EXPECT_EQ(Row(t, 3)[vanlink::kRecvStatusColumn], u"수신불가"_qs);
}

}  // namespace
