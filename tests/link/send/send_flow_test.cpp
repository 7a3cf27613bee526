// "송신목록요청" and "데이타 송신" end to end: a station with waiting transfer files, the VAN host
// simulator over loopback, and the host's transcript, the database and the window afterwards.
#include "link_test_station.h"
#include "sql_rows.h"
#include "tables.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

using station::Table;
using vanlink::LinkGrid;
using vanlink::LinkSessionTestAccess;

namespace {

// The memo line a run writes once it has gone through its list. The tests wait for it to know a
// run is over, and count it to prove that a run which sent nothing never wrote it.
const QString kAllSent = QStringLiteral("모든파일을 송신했습니다!!!");

// Pads a record start with dots to exactly 80 bytes, the record width the send blocks are cut to.
// leftJustified does not truncate by default, so a start longer than 80 is kept whole.
QByteArray Record(const QByteArray& start) { return start.leftJustified(80, '.'); }

// A header record, data records and a trailer: `records` lines in all, CR LF between them.
QByteArray TransferFile(int records, const QByteArray& trailer,
                        const QByteArray& last_end = "\r\n") {
  // The loop makes records - 2 data records numbered from 1. So records = 25 gives a header, DATA1
  // to DATA23 and the trailer, and records = 3 gives one data record. The trailer is used as
  // given, without padding.
  QList<QByteArray> lines{Record("11HEADER")};
  for (int i = 1; i < records - 1; ++i) lines << Record("22DATA" + QByteArray::number(i));
  lines << trailer;
  // CR LF goes only between lines. last_end follows the trailer, and an empty one leaves the file
  // without a final line end.
  return lines.join("\r\n") + last_end;
}

// firm kind "1": 33 | count 6 | amount 12 | three more pairs
QByteArray NumberedTrailer(const QByteArray& counts_and_amounts) {
  // Example: the first send test's trailer carries counts 23 and 20 with amounts 1234567 and
  // 123456789012. These show up in transdsp as total_cnt1/total_amt1 and total_cnt2/total_amt2.
  return "33" + counts_and_amounts;
}

// The fields SendRequests cuts from each decrypted request. head is the first 8 characters,
// record_count the two at offset 30 and block_no the seven at 32. text is the whole line, and the
// tests read block and count payloads from its offset 64.
struct Request {
  QByteArray head;  // kind_code, message_type, work_code
  QByteArray record_count;
  QByteArray block_no;
  QByteArray text;
};

// Each test builds its own station, host simulator and database through t_. Prepare must run
// before AddFile and Connect, since it creates db_, writes config.ini and keeps the host arguments
// Connect uses.
class SendFlow : public ::testing::Test {
 protected:
  // Only trade codes 91 and 01 get names. A listed file with any other trade code shows an empty
  // trade cell, as the trade-70 row of the first test does.
  void Prepare(const QString& firm_kind = QStringLiteral("1"), const QStringList& host_args = {}) {
    t_.writeConfig(QStringLiteral("AB12"), QStringLiteral("pass1234"), QStringLiteral("0880"),
                   firm_kind);
    db_ = t_.station.createDatabase(QStringLiteral("send-fixture"));
    QSqlQuery(db_).exec(u"INSERT INTO trade VALUES ('91', '급여이체')"_qs);
    QSqlQuery(db_).exec(u"INSERT INTO trade VALUES ('01', '자동이체')"_qs);
    host_args_ = host_args;
  }

  // The comma operator makes the session before connectLink, and only connectLink's result counts.
  // The && chain skips the session and the opening when the host does not start, and skips the
  // opening when the link fails.
  bool Connect() {
    return t_.startHost(host_args_) && (t_.makeSession(), t_.connectLink()) && t_.openBusinessDay();
  }

  // The history row goes in as waiting (Status 1). Its data_rows detail rows start unsent
  // (Send_recv 0, result_code 00), so a test can see whether a run changed them. An empty
  // QByteArray still writes an empty file; std::nullopt writes none.
  void AddFile(Table history, const QString& code, const QString& trade, const QString& date,
               double count, double amount, const std::optional<QByteArray>& file,
               int data_rows = 0) {
    ASSERT_TRUE(station::InsertByColumn(db_, history,
                                        {{u"Gikwan_code"_qs, code},
                                         {u"Trade_gubun"_qs, trade},
                                         {u"Trade_dt"_qs, date},
                                         {u"Req_cnt"_qs, count},
                                         {u"Req_amt"_qs, amount},
                                         {u"Status"_qs, u"1"_qs}})
                    .ok);
    // kinhistory keeps its detail rows in kelmarin; every other history table uses kelmarout.
    const Table data = history == Table::kinhistory ? Table::kelmarin : Table::kelmarout;
    for (int i = 0; i < data_rows; ++i)
      ASSERT_TRUE(station::InsertByColumn(db_, data,
                                          {{u"Trade_dt"_qs, date},
                                           {u"Gikwan_code"_qs, code},
                                           {u"Trade_code"_qs, trade},
                                           {u"Temp_account"_qs, QString::number(i)},
                                           {u"Send_recv"_qs, u"0"_qs},
                                           {u"result_code"_qs, u"00"_qs}})
                      .ok);
    // The yyyyMMdd date splits into the folder path and the institution code names the file:
    // send/yyyyMM/dd/<code>.dat.
    if (file)
      t_.station.writeBytes(u"send/%1/%2/%3.dat"_qs.arg(date.left(6), date.mid(6), code), *file);
  }

  vanlink::LinkSession& session() { return t_.session(); }

  // Grid row 0 is the heading, so the cells start at row 1, one for each listed file.
  QStringList Column(vanlink::SendColumn column) {
    QStringList cells;
    for (int row = 1; row < t_.ui.rowCount(LinkGrid::StringGrid1); ++row)
      cells << t_.ui.cellText(LinkGrid::StringGrid1, column, row);
    return cells;
  }

  // Polls the memo history until the exact line appears, for 60 seconds by default. It returns
  // false on time-out, and the tests then fail with the whole memo printed.
  bool WaitForMemo(const QString& line, int timeout_ms = 60000) {
    return LinkTestStation::waitUntil([&] { return t_.ui.memo_history.contains(line); },
                                      timeout_ms);
  }

  // Lines of the host's transcript that begin with FAULT or UNREADABLE; every test expects none
  // after a run.
  QStringList HostFaults() {
    return t_.transcript().filter(QRegularExpression(u"^(FAULT|UNREADABLE) "_qs));
  }

  // The station's requests of the send flow, as the host decrypted them.
  QList<Request> SendRequests() {
    QList<Request> requests;
    for (const QString& line : t_.transcript()) {
      // Only the lines the station sent count. Their four-character "C2S " prefix is cut off
      // before the fields are read.
      if (!line.startsWith(u"C2S "_qs)) continue;
      const QByteArray text = line.mid(4).toUtf8();
      // The opening has 0800 at offset 1 and 100 at offset 5, so it is left out and the list
      // starts at the first send request. End requests such as 00800800 have 800 at offset 5 and
      // stay in.
      if (text.mid(1, 4) == "0800" && text.mid(5, 3) == "100") continue;  // the opening
      requests << Request{text.left(8), text.mid(30, 2), text.mid(32, 7), text};
    }
    return requests;
  }

  // Half the system's intervals: a reply has 5 s before the time-out, enough on a loaded machine.
  LinkTestStation t_{0.5};
  QSqlDatabase db_;
  QStringList host_args_;
};

// Joins each request as "head count block", e.g. "30710100 12 0000001", so a whole run's order is
// checked by one expectation.
QList<QByteArray> Heads(const QList<Request>& requests) {
  QList<QByteArray> heads;
  for (const Request& r : requests) heads << r.head + ' ' + r.record_count + ' ' + r.block_no;
  return heads;
}

}  // namespace

// Four files are listed; MISS has no file and is left off. The clerk excludes SKIP, and the run
// sends the other three, books them and ends with the connection closed.
TEST_F(SendFlow, SendsEveryWaitingFileInBlocksAndBooksIt) {
  Prepare();
  // transdsp takes the trailer's counts and amounts, not the history row's Req_cnt and Req_amt.
  // I025 has Req_cnt 25, yet total_cnt1 becomes 23.
  const QByteArray trailer25 =
      NumberedTrailer("000023000001234567000020123456789012000003000000000500000007000000000009");
  QByteArray file25 = TransferFile(25, trailer25, "");  // no line end after the trailer
  // Turns the first data record into the 7-byte "22SHORT". In the block the station pads it with
  // spaces to 80.
  file25.replace(Record("22DATA1"), "22SHORT");
  const QByteArray file24 =
      TransferFile(24, NumberedTrailer("000022000000000500000022000000000500000000000000000000"));
  // An empty file with no records still makes a send request, one empty data block and an end
  // request with the count 000000.
  AddFile(Table::kouthistory, u"O000"_qs, u"01"_qs, u"20261216"_qs, 0, 0, QByteArray(), 2);
  AddFile(Table::kinhistory, u"I025"_qs, u"91"_qs, u"20261211"_qs, 25, 1234567, file25, 3);
  // Trade 70 has no name in the trade table, so its trade cell is empty, and the negative amount
  // shows as -500.
  AddFile(Table::kinhistory, u"I024"_qs, u"70"_qs, u"20261211"_qs, 24, -500, file24, 1);
  // No file is written, so MISS never reaches the grid and keeps Status 1.
  AddFile(Table::kinhistory, u"MISS"_qs, u"80"_qs, u"20261211"_qs, 1, 1, std::nullopt);
  // SKIP is listed third and then excluded by the clerk, so it is neither sent nor booked.
  AddFile(Table::kinhistory, u"SKIP"_qs, u"91"_qs, u"20261211"_qs, 1, 1, TransferFile(3, "33"), 1);
  ASSERT_TRUE(Connect()) << t_.host_error.toStdString();

  session().FlatButton2Click();
  // Files from kinhistory come before those from kouthistory, and MISS is absent.
  EXPECT_EQ(Column(vanlink::kSendInstitutionColumn),
            (QStringList{u"I025"_qs, u"I024"_qs, u"SKIP"_qs, u"O000"_qs}));
  EXPECT_EQ(Column(vanlink::kSendTradeColumn),
            (QStringList{u"급여이체"_qs, {}, u"급여이체"_qs, u"자동이체"_qs}));
  EXPECT_EQ(Column(vanlink::kSendCountColumn), (QStringList{u"25"_qs, u"24"_qs, u"1"_qs, u"0"_qs}));
  // Amounts are shown with thousands separators.
  EXPECT_EQ(Column(vanlink::kSendAmountColumn),
            (QStringList{u"1,234,567"_qs, u"-500"_qs, u"1"_qs, u"0"_qs}));
  // After the list loads, the send button FlatButton7 is on and FlatButton4 stays off.
  EXPECT_TRUE(t_.ui.enabled(vanlink::LinkButton::FlatButton7));
  EXPECT_FALSE(t_.ui.enabled(vanlink::LinkButton::FlatButton4));

  // Row 3 is SKIP, and N2 marks it 송신불가, which leaves it out of the run.
  session().StringGrid1SelectCell(3);
  session().N2Click();
  // During the run, each further click gets the busy notice and changes nothing. Two send clicks
  // and one list reload make the three notices counted below.
  session().FlatButton7Click();
  session().FlatButton7Click();  // while the first send request waits for its answer
  // Waits for at least three requests: the first file's send request and two data blocks. The next
  // click then falls while a data block is outstanding.
  ASSERT_TRUE(LinkTestStation::waitUntil([&] { return SendRequests().size() >= 3; }));
  session().FlatButton7Click();  // while a data block waits for its answer
  session().FlatButton2Click();  // a new list would move the rows under the run
  EXPECT_EQ(
      t_.ui.noticeTexts().count(u"데이타 송신중입니다. 송신이 끝난 후 다시 하시기 바랍니다."_qs),
      3);
  ASSERT_TRUE(WaitForMemo(kAllSent)) << t_.ui.memo_history.join(u'\n').toStdString();

  EXPECT_EQ(HostFaults(), QStringList());
  const QList<Request> requests = SendRequests();
  // I025's 25 records go as blocks of 12, 12 and 1, then a per-file end. I024's 24 records fill
  // two blocks exactly, so a third block with no records follows. kinhistory files start with 3
  // and the kouthistory file with 2, and one final 00800900 closes the run.
  EXPECT_EQ(Heads(requests),
            (QList<QByteArray>{"30700100 00 0000001", "30710100 12 0000001", "30710100 12 0000002",
                               "30710100 01 0000003", "00800800 00 0000003", "30700100 00 0000001",
                               "30710100 12 0000001", "30710100 12 0000002", "30710100 00 0000003",
                               "00800800 00 0000003", "20700100 00 0000001", "20710100 00 0000001",
                               "00800800 00 0000001", "00800900 00 0000001"}));
  ASSERT_EQ(requests.size(), 14);
  // The first send request carries the station code, the third value given to writeConfig and the
  // send timestamp from the test clock.
  EXPECT_EQ(requests[0].text.mid(8, 22),
            "AB120880"
            "20261216102030");
  // Block payloads start at offset 64 and hold 80-byte records. Offset 64 + 80 is the second
  // record, the short one padded with spaces.
  EXPECT_EQ(requests[1].text.mid(64 + 80, 80), QByteArray("22SHORT").leftJustified(80, ' '));
  // The third block holds only the trailer. A block is 12 × 80 = 960 bytes, so the trailer is
  // padded to 960, and the missing line end after it loses nothing.
  EXPECT_EQ(requests[3].text.mid(64), trailer25.leftJustified(960, ' '));
  // A per-file end carries the number of records sent, in six digits.
  EXPECT_EQ(requests[4].text.mid(64), "000025");
  // The block that closes I024 carries no record text, only padding.
  EXPECT_EQ(requests[8].text.mid(64).trimmed(), "");
  EXPECT_EQ(requests[9].text.mid(64), "000024");
  EXPECT_EQ(requests[12].text.mid(64), "000000");

  // The log counts match the heads: three send requests, seven data blocks (3 + 3 + 1), three
  // per-file ends and one final end.
  const QStringList log = t_.todaysLogLines();
  EXPECT_EQ(log.filter(u"[가맹점->VOREL(송신요청전문)]"_qs).size(), 3);
  EXPECT_EQ(log.filter(u"[가맹점->VOREL(데이타송신)]"_qs).size(), 7);
  EXPECT_EQ(log.filter(u"[가맹점->VOREL(개별종료요청전문)]"_qs).size(), 3);
  EXPECT_EQ(log.filter(u"[가맹점->VOREL(전체종료요청전문)]"_qs).size(), 1);

  // SKIP keeps its exclusion mark; every other listed file shows as sent.
  EXPECT_EQ(Column(vanlink::kSendStatusColumn),
            (QStringList{u"송신완료"_qs, u"송신완료"_qs, u"송신불가"_qs, u"송신완료"_qs}));
  // Sent files move to Status 2. MISS, never listed, and SKIP, excluded, keep Status 1.
  EXPECT_EQ(SqlRows(db_, u"SELECT Gikwan_code, Status FROM kinhistory"_qs),
            (QList<QStringList>{{u"I025"_qs, u"2"_qs},
                                {u"I024"_qs, u"2"_qs},
                                {u"MISS"_qs, u"1"_qs},
                                {u"SKIP"_qs, u"1"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kouthistory"_qs), QList<QStringList>{{u"2"_qs}});
  // Detail rows of sent files become Send_recv 1 with result_code 97. SKIP's rows stay as AddFile
  // wrote them.
  EXPECT_EQ(SqlRows(db_, u"SELECT DISTINCT Gikwan_code, Send_recv, result_code FROM kelmarin"_qs),
            (QList<QStringList>{{u"I025"_qs, u"1"_qs, u"97"_qs},
                                {u"I024"_qs, u"1"_qs, u"97"_qs},
                                {u"SKIP"_qs, u"0"_qs, u"00"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT DISTINCT Trade_code, Send_recv, result_code FROM kelmarout"_qs),
            (QList<QStringList>{{u"01"_qs, u"1"_qs, u"97"_qs}}));
  // Only I025 and I024 get transdsp rows. Each takes its send date and start time from the run and
  // its counts and amounts from the trailer, so I024 books 500 although its Req_amt is -500.
  EXPECT_EQ(
      SqlRows(db_,
              u"SELECT trade_gubun, Gikwan_code, send_dt, send_start_tm, total_cnt1, "
              "total_amt1, total_cnt2, total_amt2, total_cnt4, total_amt4, ok_cnt FROM "
              "transdsp"_qs),
      (QList<QStringList>{{u"91"_qs, u"I025"_qs, u"20261216"_qs, u"102030"_qs, u"23"_qs,
                           u"1234567"_qs, u"20"_qs, u"123456789012"_qs, u"0"_qs, u"0"_qs, u"0"_qs},
                          {u"70"_qs, u"I024"_qs, u"20261216"_qs, u"102030"_qs, u"22"_qs, u"500"_qs,
                           u"22"_qs, u"500"_qs, u"0"_qs, u"0"_qs, u"0"_qs}}));
  // At its end the run closes the connection, switches the send button off and leaves the progress
  // bar at 100.
  EXPECT_FALSE(session().socket().isOpen());
  EXPECT_FALSE(t_.ui.enabled(vanlink::LinkButton::FlatButton7));
  EXPECT_EQ(t_.ui.progress, 100);

  // The run's outcome: three files with 25 + 24 + 0 records taken, the one excluded left over.
  ASSERT_FALSE(t_.ui.outcomes.isEmpty());
  const vanlink::ExchangeOutcome& ended = t_.ui.outcomes.last();
  EXPECT_EQ(ended.exchange, vanlink::Exchange::SendRun);
  EXPECT_EQ(ended.ending, vanlink::Ending::InDoubt);
  EXPECT_EQ(ended.files_sent, 3);
  EXPECT_EQ(ended.records_sent, 49);
  EXPECT_EQ(ended.files_received + ended.records_received, 0);

  // ... and its run record.
  EXPECT_EQ(SqlRows(session().database(),
                    u"SELECT kind, mode, outcome, ended_in, files_sent, records_sent, "
                    u"files_received, ended_at IS NOT NULL FROM link_runs"_qs),
            (QList<QStringList>{{u"send"_qs, u"window"_qs, u"in_doubt"_qs, u"send"_qs, u"3"_qs,
                                 u"49"_qs, u"0"_qs, u"1"_qs}}));
}

// Station kind 2 reads a trailer that starts with E and books into center_transdsp, never into
// transdsp.
TEST_F(SendFlow, LetteredStationBooksIntoCenterSummary) {
  Prepare(u"2"_qs);
  // Eight fields follow the E and eight spaces: three pairs of a six-digit count and a
  // twelve-digit amount, then a five-digit count and a ten-digit amount. center_transdsp shows
  // 987654321098 after a count of 12, then 3 and 1500, 5 and 500, 2 and 7.
  const QByteArray lettered = "E" + QByteArray(8, ' ') +
                              "000014"
                              "987654321098"
                              "000005"
                              "000000000500"
                              "000003"
                              "000000001500"
                              "00002"
                              "0000000007";
  AddFile(Table::kouthistory, u"L001"_qs, u"01"_qs, u"20261210"_qs, 12, 1,
          TransferFile(14, lettered), 2);
  // L002 already has a center_transdsp row, inserted below. The run writes the existing-data memo
  // once and leaves that row as it was, yet the file is still sent and marked Status 2.
  AddFile(Table::kouthistory, u"L002"_qs, u"92"_qs, u"20261210"_qs, 3, 1, TransferFile(3, lettered),
          1);
  // A kinhistory file that is only a header line is still sent, and its history row and one detail
  // row show it sent.
  AddFile(Table::kinhistory, u"L003"_qs, u"80"_qs, u"20261210"_qs, 2, 1, Record("11") + "\r\n", 1);
  QSqlQuery(db_).exec(
      u"INSERT INTO center_transdsp (trade_dt, trade_gubun, gikwan_code, "
      "send_dt) VALUES ('20261210', '92', 'L002', '20261201')"_qs);
  ASSERT_TRUE(Connect()) << t_.host_error.toStdString();

  session().FlatButton2Click();
  session().FlatButton7Click();
  ASSERT_TRUE(WaitForMemo(kAllSent)) << t_.ui.memo_history.join(u'\n').toStdString();

  EXPECT_EQ(HostFaults(), QStringList());
  EXPECT_EQ(t_.ui.memo_history.count(u"송수신내역에 기존 데이타가 존재합니다!!!"_qs), 1);
  EXPECT_EQ(SqlRows(db_, u"SELECT Gikwan_code, Status FROM kouthistory"_qs),
            (QList<QStringList>{{u"L001"_qs, u"2"_qs}, {u"L002"_qs, u"2"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"2"_qs}});
  EXPECT_EQ(SqlRows(db_, u"SELECT DISTINCT Send_recv, result_code FROM kelmarout"_qs),
            (QList<QStringList>{{u"1"_qs, u"97"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Send_recv FROM kelmarin"_qs), QList<QStringList>{{u"1"_qs}});
  // L001's new row takes the send date, then the clock's time in two columns and a space in three
  // text columns. L002's row keeps only what was inserted, with every other column null.
  EXPECT_EQ(SqlRows(db_, u"SELECT * FROM center_transdsp ORDER BY gikwan_code"_qs),
            (QList<QStringList>{{u"20261210"_qs,
                                 u"01"_qs,
                                 u"L001"_qs,
                                 u"20261216"_qs,
                                 u"102030"_qs,
                                 u"102030"_qs,
                                 u" "_qs,
                                 u" "_qs,
                                 u" "_qs,
                                 u"12"_qs,
                                 u"987654321098"_qs,
                                 u"3"_qs,
                                 u"1500"_qs,
                                 u"5"_qs,
                                 u"500"_qs,
                                 u"2"_qs,
                                 u"7"_qs,
                                 u"0"_qs,
                                 u"0"_qs,
                                 u"0"_qs,
                                 u"0"_qs,
                                 u"0"_qs,
                                 u"0"_qs},
                                {u"20261210"_qs,
                                 u"92"_qs,
                                 u"L002"_qs,
                                 u"20261201"_qs,
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {}}}));
  EXPECT_TRUE(SqlRows(db_, u"SELECT * FROM transdsp"_qs).isEmpty());
}

// Request 1 of the connection is the opening, 2 the send request, 4 the second data block.
class InterruptedSend : public SendFlow,
                        public ::testing::WithParamInterface<std::pair<QStringList, QString>> {};

// Each case has the host refuse or stay silent at one request of the connection: the second data
// block (request 4) or the send request (request 2). The 25-record file needs three blocks, so
// request 4 falls inside it.
TEST_P(InterruptedSend, LeavesTheFileWaiting) {
  const auto& [host_args, expected] = GetParam();
  Prepare(u"1"_qs, host_args);
  AddFile(Table::kinhistory, u"R025"_qs, u"91"_qs, u"20261211"_qs, 25, 1,
          TransferFile(25, NumberedTrailer("000023000000000001")), 2);
  ASSERT_TRUE(Connect()) << t_.host_error.toStdString();
  session().FlatButton2Click();
  session().FlatButton7Click();
  // Waits for the memo that names the fault; the run stops there with the connection closed.
  ASSERT_TRUE(WaitForMemo(expected)) << t_.ui.memo_history.join(u'\n').toStdString();

  EXPECT_FALSE(session().socket().isOpen());
  // The file stays waiting everywhere: its grid row, its history Status, its detail rows, and no
  // transdsp booking.
  EXPECT_EQ(Column(vanlink::kSendStatusColumn), QStringList{u"송신대기"_qs});
  EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"1"_qs}});
  EXPECT_EQ(SqlRows(db_, u"SELECT DISTINCT Send_recv FROM kelmarin"_qs),
            QList<QStringList>{{u"0"_qs}});
  EXPECT_TRUE(SqlRows(db_, u"SELECT * FROM transdsp"_qs).isEmpty());
  // No per-file end request went out for the interrupted file.
  for (const Request& r : SendRequests()) EXPECT_NE(r.head, "00800800");
}

// Each pair holds the host simulator's arguments and the memo line the station must write for that
// fault.
INSTANTIATE_TEST_SUITE_P(
    HostFaults, InterruptedSend,
    ::testing::Values(std::pair{QStringList{u"--refuse-at"_qs, u"4"_qs},
                                u"VOREL이 데이타 송신을 거절했습니다. (응답코드 99)"_qs},
                      std::pair{QStringList{u"--silent-at"_qs, u"4"_qs},
                                u"VOREL으로 부터 응답이 없습니다."_qs},
                      std::pair{QStringList{u"--refuse-at"_qs, u"2"_qs},
                                u"VOREL이 송신요청을 거절했습니다. (응답코드 99)"_qs}));

// LONG has an 81-byte line and ODD1 a trade code (55) the station does not send. GOOD has neither,
// and only GOOD goes out.
TEST_F(SendFlow, FilesThatCannotBeSentStayWaitingAndTheClerkIsTold) {
  Prepare();
  QByteArray long_line = TransferFile(5, "33");
  long_line.replace(Record("22DATA2"), Record("22DATA2") + "X");
  AddFile(Table::kinhistory, u"LONG"_qs, u"91"_qs, u"20261211"_qs, 5, 1, long_line, 1);
  AddFile(Table::kinhistory, u"ODD1"_qs, u"55"_qs, u"20261211"_qs, 1, 1, TransferFile(3, "33"));
  AddFile(Table::kouthistory, u"GOOD"_qs, u"01"_qs, u"20261211"_qs, 3, 1, TransferFile(3, "33"));
  ASSERT_TRUE(Connect()) << t_.host_error.toStdString();

  session().FlatButton2Click();
  // ODD1 is marked unsendable as soon as it is listed, with its memo. LONG still looks waiting
  // until the run reads its file.
  EXPECT_EQ(Column(vanlink::kSendStatusColumn),
            (QStringList{u"송신대기"_qs, u"송신불가"_qs, u"송신대기"_qs}));
  EXPECT_TRUE(t_.ui.memo_history.contains(
      u"업무구분 [55]은 송신할 수 없는 업무입니다. 송신불가로 표시합니다."_qs));
  // Row 2 is ODD1, and N1 puts it back to waiting. The run checks the trade code again and passes
  // the file over with a second memo.
  session().StringGrid1SelectCell(2);
  session().N1Click();  // the clerk insists
  session().FlatButton7Click();
  ASSERT_TRUE(WaitForMemo(kAllSent)) << t_.ui.memo_history.join(u'\n').toStdString();

  EXPECT_TRUE(t_.ui.memo_history.contains(
      u"[LONG] 파일의 3번째 줄이 80자를 넘어 송신하지 않습니다. 파일을 확인하시기 바랍니다."_qs));
  EXPECT_TRUE(t_.ui.memo_history.contains(
      u"업무구분 [55]은 송신할 수 없는 업무입니다. 송신하지 않습니다."_qs));
  // One kouthistory file of 3 records in a single block, then its end and the final end.
  EXPECT_EQ(Heads(SendRequests()),
            (QList<QByteArray>{"20700100 00 0000001", "20710100 03 0000001", "00800800 00 0000001",
                               "00800900 00 0000001"}));
  // Both passed-over files return to waiting instead of staying marked unsendable, and keep Status
  // 1 with unsent detail rows.
  EXPECT_EQ(Column(vanlink::kSendStatusColumn),
            (QStringList{u"송신대기"_qs, u"송신대기"_qs, u"송신완료"_qs}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Gikwan_code, Status FROM kinhistory"_qs),
            (QList<QStringList>{{u"LONG"_qs, u"1"_qs}, {u"ODD1"_qs, u"1"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Send_recv FROM kelmarin"_qs), QList<QStringList>{{u"0"_qs}});
}

// A run counts from the list it sends: nothing waiting (the clerk excluded it, or no list was
// loaded on this connection, as after a finished run) sends nothing and never says all was sent.
TEST_F(SendFlow, NothingWaitingSendsNothingAndSaysSo) {
  Prepare();
  AddFile(Table::kinhistory, u"X001"_qs, u"91"_qs, u"20261211"_qs, 1, 1, TransferFile(3, "33"));
  AddFile(Table::kinhistory, u"X002"_qs, u"91"_qs, u"20261211"_qs, 1, 1, TransferFile(3, "33"));
  ASSERT_TRUE(Connect()) << t_.host_error.toStdString();
  const QString nothing_waits = u"송신대기에있는 파일이 없습니다!!!"_qs;
  session().FlatButton2Click();
  // With both rows excluded nothing is left to send. The notice comes without any request, and the
  // connection stays open.
  for (int row : {1, 2}) {
    session().StringGrid1SelectCell(row);
    session().N2Click();
  }
  session().FlatButton7Click();
  EXPECT_TRUE(t_.ui.noticeTexts().contains(nothing_waits));
  EXPECT_TRUE(session().socket().isOpen());

  // Row 1, X001, is put back, so the second click sends X001 alone.
  session().StringGrid1SelectCell(1);
  session().N1Click();
  session().FlatButton7Click();
  ASSERT_TRUE(WaitForMemo(kAllSent)) << t_.ui.memo_history.join(u'\n').toStdString();
  // The run closed the connection, so the test connects and opens the day again; this connection
  // has no list loaded.
  ASSERT_TRUE(t_.connectLink() && t_.openBusinessDay());
  t_.ui.notices.clear();
  // The request count so far, to show that the next click adds none.
  const qsizetype requests = SendRequests().size();
  session().FlatButton7Click();  // a fresh connection, no list loaded
  EXPECT_TRUE(t_.ui.noticeTexts().contains(nothing_waits));
  // The run that found nothing adds no all-sent line; the memo holds only the one from X001's run.
  EXPECT_FALSE(t_.ui.noticeTexts().contains(kAllSent));
  EXPECT_EQ(t_.ui.memo_history.count(kAllSent), 1);
  EXPECT_TRUE(session().socket().isOpen());
  EXPECT_EQ(SendRequests().size(), requests);
  EXPECT_EQ(SqlRows(db_, u"SELECT Gikwan_code, Status FROM kinhistory"_qs),
            (QList<QStringList>{{u"X001"_qs, u"2"_qs}, {u"X002"_qs, u"1"_qs}}));
}

// The database decides what goes, not the list on the screen: what another program did between
// the list and the send (sent and booked it, left it in doubt, deleted its rows, replaced its
// file or its rows) is read again right before each file's send request; such a file is passed
// over with the reason, and its row shows its real state.
TEST_F(SendFlow, FilesChangedSinceTheListArePassedOver) {
  Prepare();
  // Six identical waiting files. Each of the first five is changed below, between the list and the
  // send; GOOD is not.
  for (const char* code : {"SENT", "DOUB", "GONE", "FILE", "ROWS", "GOOD"})
    AddFile(Table::kinhistory, QString::fromLatin1(code), u"91"_qs, u"20261211"_qs, 3, 1,
            TransferFile(3, "33"), 1);
  ASSERT_TRUE(Connect()) << t_.host_error.toStdString();
  session().FlatButton2Click();
  ASSERT_EQ(Column(vanlink::kSendStatusColumn), QStringList(6, u"송신대기"_qs));

  // SENT is booked elsewhere and DOUB left in doubt by another run's journal. GONE is deleted,
  // FILE's file is replaced by a 4-record one, and ROWS gets Req_cnt 4.
  ASSERT_TRUE(
      QSqlQuery(db_).exec(u"UPDATE kinhistory SET Status = '2' WHERE Gikwan_code = 'SENT'"_qs));
  // A run other than the window's own. It journals DOUB's request as answered and its last block
  // of 3 records as sent, while DOUB's Status stays 1.
  const station::SendRun other_run = station::NewSendRun(t_.clock.now());
  const station::SendFileKey doubt{u"20261211"_qs, u"91"_qs, u"DOUB"_qs};
  ASSERT_TRUE(
      station::JournalRequestAnswered(db_, other_run, doubt, u"20261216102030"_qs, t_.clock.now()));
  ASSERT_TRUE(station::JournalLastBlockSent(db_, other_run, doubt, 3, t_.clock.now()));
  ASSERT_TRUE(QSqlQuery(db_).exec(u"DELETE FROM kinhistory WHERE Gikwan_code = 'GONE'"_qs));
  t_.station.writeBytes(u"send/202612/11/FILE.dat"_qs, TransferFile(4, "33"));
  ASSERT_TRUE(
      QSqlQuery(db_).exec(u"UPDATE kinhistory SET Req_cnt = 4 WHERE Gikwan_code = 'ROWS'"_qs));

  session().FlatButton7Click();
  ASSERT_TRUE(WaitForMemo(kAllSent)) << t_.ui.memo_history.join(u'\n').toStdString();
  // Each row shows its real state: SENT sent by the other program, DOUB needing a check, GONE,
  // FILE and ROWS unsendable, and GOOD sent by this run.
  EXPECT_EQ(Column(vanlink::kSendStatusColumn),
            (QStringList{u"송신완료"_qs, u"확인필요"_qs, u"송신불가"_qs, u"송신불가"_qs,
                         u"송신불가"_qs, u"송신완료"_qs}));
  // Only GOOD goes out, as one kinhistory file of 3 records.
  EXPECT_EQ(Heads(SendRequests()),
            (QList<QByteArray>{"30700100 00 0000001", "30710100 03 0000001", "00800800 00 0000001",
                               "00800900 00 0000001"}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Gikwan_code FROM kinhistory WHERE Status = '2'"_qs),
            (QList<QStringList>{{u"SENT"_qs}, {u"GOOD"_qs}}));
  // Each passed-over file gets exactly one memo line naming its institution code and transfer
  // date, with the reason after the colon.
  for (const char* code : {"SENT", "GONE", "FILE", "ROWS"})
    EXPECT_EQ(t_.ui.memo_history
                  .filter(u"[기관코드 %1, 이체일자 20261211] 파일은 송신하지 않습니다: "_qs.arg(
                      QString::fromLatin1(code)))
                  .size(),
              1)
        << code << '\n'
        << t_.ui.memo_history.join(u'\n').toStdString();
  // DOUB's memo names it as needing a check instead.
  EXPECT_EQ(t_.ui.memo_history.filter(u"DOUB"_qs).filter(u"확인필요"_qs).size(), 1);

  // Nothing of a list left to send: the run says so and not that all was sent.
  ASSERT_TRUE(t_.connectLink() && t_.openBusinessDay());
  // The new list holds DOUB, in doubt, and FILE and ROWS, still at Status 1. SENT and GOOD are
  // booked, and GONE has no row.
  session().FlatButton2Click();
  ASSERT_EQ(Column(vanlink::kSendInstitutionColumn),
            (QStringList{u"DOUB"_qs, u"FILE"_qs, u"ROWS"_qs}));
  // FILE and ROWS are booked after this list and DOUB is in doubt, so the run finds nothing it may
  // send.
  ASSERT_TRUE(QSqlQuery(db_).exec(
      u"UPDATE kinhistory SET Status = '2' WHERE Gikwan_code IN ('FILE', 'ROWS')"_qs));
  session().FlatButton7Click();
  ASSERT_TRUE(WaitForMemo(u"송신할 파일이 없습니다."_qs))
      << t_.ui.memo_history.join(u'\n').toStdString();
  // The all-sent line still comes only from the first run.
  EXPECT_EQ(t_.ui.memo_history.count(kAllSent), 1);
}

TEST_F(SendFlow, ListBeyondItsSizeAndEmptyListAreToldToTheClerk) {
  Prepare();
  // Port 1 and no host: loading the list needs only the database, not a connection.
  t_.station.writeComCfgIni(u"127.0.0.1"_qs, u"1"_qs);
  t_.makeSession();
  session().FlatButton2Click();
  EXPECT_TRUE(t_.ui.noticeTexts().contains(u"송신할 목록이 없습니다."_qs));
  // With nothing listed, the grid keeps the heading and one empty row.
  EXPECT_EQ(t_.ui.rowCount(LinkGrid::StringGrid1), 2);
  EXPECT_EQ(Column(vanlink::kSendStatusColumn), QStringList{QString()});
  session().FlatButton7Click();
  EXPECT_TRUE(t_.ui.noticeTexts().contains(u"송신대기에있는 파일이 없습니다!!!"_qs));

  // One transaction around the 1003 inserts. Odd i go to kinhistory and even i to kouthistory,
  // with codes C0000 to C1002.
  db_.transaction();
  for (int i = 0; i < 1003; ++i)
    AddFile(i % 2 ? Table::kinhistory : Table::kouthistory, u"C%1"_qs.arg(i, 4, 10, QChar(u'0')),
            u"91"_qs, u"20261211"_qs, 1, 1, QByteArray("x"));
  db_.commit();
  session().FlatButton2Click();
  // The grid holds the heading and the first 1000 files. The remaining 1003 - 1000 = 3 are counted
  // in the notice and the memo.
  EXPECT_EQ(t_.ui.rowCount(LinkGrid::StringGrid1), 1001);
  EXPECT_EQ(Column(vanlink::kSendInstitutionColumn).first(), u"C0001"_qs);  // deposit rows first
  const QString beyond =
      u"송신대기 파일이 1000건을 넘어 3건은 목록에 없습니다. 송신 후 다시 목록요청 하십시오."_qs;
  EXPECT_TRUE(t_.ui.noticeTexts().contains(beyond));
  EXPECT_TRUE(t_.ui.memo_history.contains(beyond));
}

// A history table that cannot be read is told as that, not as a day with nothing to send.
TEST_F(SendFlow, UnreadableHistoryIsToldAsItsErrorOnly) {
  Prepare();
  t_.station.writeComCfgIni(u"127.0.0.1"_qs, u"1"_qs);
  t_.makeSession();
  // With kouthistory gone, the list query fails. The memo names the table once, no empty-list
  // message appears, and the grid stays at the heading plus one empty row.
  ASSERT_TRUE(QSqlQuery(db_).exec(u"DROP TABLE kouthistory"_qs));
  session().FlatButton2Click();
  EXPECT_EQ(t_.ui.memo_history.filter(u"송신목록 조회 오류: kouthistory"_qs).size(), 1)
      << t_.ui.memo_history.join(u'\n').toStdString();
  EXPECT_FALSE(t_.ui.noticeTexts().contains(u"송신할 목록이 없습니다."_qs));
  EXPECT_FALSE(t_.ui.memo_history.contains(u"송신할 목록이 없습니다."_qs));
  EXPECT_EQ(t_.ui.rowCount(LinkGrid::StringGrid1), 2);
}
