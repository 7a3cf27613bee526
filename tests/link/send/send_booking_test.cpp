// The send list over history rows and send files, and the booking of a sent file.
#include "send/book_sent_file.h"
#include "send/send_list.h"
#include "send/send_reconciliation.h"
#include "send_journal.h"
#include "sql_rows.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace vanlink;
using station::Table;

namespace {

// Each test gets a fresh station directory and database from SetUp, and a clock fixed at
// 2026-12-21 14:05:09. Booking dates and times in the assertions are therefore known in advance,
// such as "20261221" and "140509".
class SendTables : public ::testing::Test {
 protected:
  // The database is created once per test here. Tests that need a clean one inside a loop close
  // db_ and delete its file before creating it again.
  void SetUp() override { db_ = station_.createDatabase(); }

  // Defaults give a count of 1, an amount of 0 and Status "1", the state of a row still waiting to
  // be sent; booked rows read "2". ASSERT_TRUE in a void helper returns only from the helper, not
  // from the test.
  void AddHistory(Table table, const QString& code, const QString& trade, const QString& date,
                  double count = 1, double amount = 0,
                  const QString& status = QStringLiteral("1")) {
    ASSERT_TRUE(station::InsertByColumn(db_, table,
                                        {{QStringLiteral("Gikwan_code"), code},
                                         {QStringLiteral("Trade_gubun"), trade},
                                         {QStringLiteral("Trade_dt"), date},
                                         {QStringLiteral("Req_cnt"), count},
                                         {QStringLiteral("Req_amt"), amount},
                                         {QStringLiteral("Status"), status}})
                    .ok);
  }
  // The date is split by left(6) and mid(6) into folders. For example, "20261215" with "I1" writes
  // send/202612/15/I1.dat. The default body is one short CRLF-ended line.
  void AddSendFile(const QString& date, const QString& code, const QByteArray& bytes = "x\r\n") {
    station_.writeBytes(QStringLiteral("send/%1/%2/%3.dat").arg(date.left(6), date.mid(6), code),
                        bytes);
  }
  // Adds an unsent detail row: Send_recv "0" and result_code "00". A booking is expected to turn
  // the file's matching rows into "1" and "97".
  void AddData(Table table, const QString& date, const QString& code, const QString& trade) {
    ASSERT_TRUE(station::InsertByColumn(db_, table,
                                        {{QStringLiteral("Trade_dt"), date},
                                         {QStringLiteral("Gikwan_code"), code},
                                         {QStringLiteral("Trade_code"), trade},
                                         {QStringLiteral("Send_recv"), QStringLiteral("0")},
                                         {QStringLiteral("result_code"), QStringLiteral("00")}})
                    .ok);
  }
  TempStation station_;
  QSqlDatabase db_;
  station::ManualClock clock_{QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9))};
};

// Collects one string member of every row, in list order, through a pointer to member, so a whole
// column can be checked in a single EXPECT_EQ.
QStringList Column(const SendList& list, QString SendListRow::*cell) {
  QStringList cells;
  for (const SendListRow& row : list.rows) cells << row.*cell;
  return cells;
}

}  // namespace

// Of six history rows only three are listed. I1 comes from kinhistory and is listed before O1 and
// O2 from kouthistory. I2 has no file, I3 already has Status "2", and ".." cannot name a file.
// O2's code "55" is listed with the other status text and also reported in unknown_trade_codes.
// Counts and amounts are shown grouped by thousands, so 1234567 becomes "1,234,567". Only code 91
// is given a name in the trade table, so only I1 has one.
TEST_F(SendTables, ListsDepositRowsFirstAndOnlyFilesThatExist) {
  AddHistory(Table::kouthistory, QStringLiteral("O1"), QStringLiteral("01"),
             QStringLiteral("20261216"), 3, -500);
  AddHistory(Table::kinhistory, QStringLiteral("I1"), QStringLiteral("91"),
             QStringLiteral("20261215"), 1234567, 0);
  AddHistory(Table::kinhistory, QStringLiteral("I2"), QStringLiteral("70"),
             QStringLiteral("20261215"));  // no file
  AddHistory(Table::kinhistory, QStringLiteral("I3"), QStringLiteral("80"),
             QStringLiteral("20261215"), 1, 1, QStringLiteral("2"));  // already sent
  AddHistory(Table::kinhistory, QStringLiteral(".."), QStringLiteral("80"),
             QStringLiteral("20261215"));  // cannot name a file
  AddHistory(Table::kouthistory, QStringLiteral("O2"), QStringLiteral("55"),
             QStringLiteral("20261216"));  // unknown trade code
  // Each file is written under its own row's date: I-codes under 20261215 and O-codes under
  // 20261216. I2 gets no file.
  for (const char* code : {"O1", "I1", "I3", "O2"})
    AddSendFile(code[0] == 'I' ? QStringLiteral("20261215") : QStringLiteral("20261216"),
                QString::fromLatin1(code));
  // A file named "..x" exists beside the ".." row, yet the ".." row must still stay off the list.
  AddSendFile(QStringLiteral("20261215"), QStringLiteral("..x"));
  ASSERT_TRUE(station::InsertByColumn(db_, Table::trade,
                                      {{QStringLiteral("trade_code"), QStringLiteral("91")},
                                       {QStringLiteral("trade_name"), QStringLiteral("급여이체")}})
                  .ok);

  const SendList list = LoadSendList(db_, station_.root());
  EXPECT_TRUE(list.error.isEmpty());
  EXPECT_EQ(Column(list, &SendListRow::institution_code),
            (QStringList{u"I1"_qs, u"O1"_qs, u"O2"_qs}));
  EXPECT_EQ(Column(list, &SendListRow::status),
            (QStringList{u"송신대기"_qs, u"송신대기"_qs, u"송신불가"_qs}));
  EXPECT_EQ(Column(list, &SendListRow::trade_name), (QStringList{u"급여이체"_qs, {}, {}}));
  EXPECT_EQ(Column(list, &SendListRow::count), (QStringList{u"1,234,567"_qs, u"3"_qs, u"1"_qs}));
  EXPECT_EQ(Column(list, &SendListRow::amount), (QStringList{u"0"_qs, u"-500"_qs, u"0"_qs}));
  // The row keeps its trade code as the text "01" and also as the number 1 in trade_code_value.
  EXPECT_EQ(list.rows[1].trade_code, u"01"_qs);
  EXPECT_EQ(list.rows[1].trade_code_value, 1);
  EXPECT_EQ(list.unknown_trade_codes, QStringList{u"55"_qs});
}

// There are five listable rows and a list size of 2. Two rows are kept and the other three are
// counted in unlisted, not dropped without trace.
TEST_F(SendTables, RowsBeyondTheListSizeAreCounted) {
  for (int i = 0; i < 5; ++i) {
    const QString code = QStringLiteral("C%1").arg(i);
    AddHistory(i < 3 ? Table::kinhistory : Table::kouthistory, code, QStringLiteral("91"),
               QStringLiteral("20261215"));
    AddSendFile(QStringLiteral("20261215"), code);
  }
  const SendList list = LoadSendList(db_, station_.root(), 2);
  EXPECT_EQ(list.rows.size(), 2);
  EXPECT_EQ(list.unlisted, 3);
}

// Only K1's detail rows coded "01" change, both to Send_recv "1" and result_code "97". K1's row
// coded "1" and K2's row stay as they were. K1's history row goes to Status "2" while K2's stays
// "1". One transdsp row is added: date, trade, code, the clock's date, start "140000" from the
// request, end "140509" from the clock, three blank columns, the eight trailer totals and four
// zeros.
TEST_F(SendTables, BookingMarksRowsAndAddsSummaryWithExactTotals) {
  const QString date = QStringLiteral("20261216");
  AddHistory(Table::kouthistory, QStringLiteral("K1"), QStringLiteral("01"), date);
  AddHistory(Table::kouthistory, QStringLiteral("K2"), QStringLiteral("01"), date);
  AddData(Table::kelmarout, date, QStringLiteral("K1"), QStringLiteral("01"));
  AddData(Table::kelmarout, date, QStringLiteral("K1"), QStringLiteral("01"));
  AddData(Table::kelmarout, date, QStringLiteral("K1"), QStringLiteral("1"));
  AddData(Table::kelmarout, date, QStringLiteral("K2"), QStringLiteral("01"));
  // The "33" line is the trailer. Its digit runs come back in the summary without leading zeros:
  // 12, 123456789012, 3, 1500, 9, 999999999999, 4 and 777.
  AddSendFile(date, QStringLiteral("K1"),
              "11head\r\n22data\r\n33000012123456789012000003000000001500000009999999999999"
              "000004000000000777\r\n");

  const Booking booking =
      BookSentFile(db_, station_.root(), {1, date, QStringLiteral("K1"), "140000", "1"}, clock_);
  EXPECT_TRUE(booking.failures.isEmpty()) << booking.failures.join(u'|').toStdString();
  EXPECT_EQ(booking.send_end_time, "140509");
  EXPECT_EQ(
      SqlRows(db_, u"SELECT Gikwan_code, Trade_code, Send_recv, result_code FROM kelmarout"_qs),
      (QList<QStringList>{{u"K1"_qs, u"01"_qs, u"1"_qs, u"97"_qs},
                          {u"K1"_qs, u"01"_qs, u"1"_qs, u"97"_qs},
                          {u"K1"_qs, u"1"_qs, u"0"_qs, u"00"_qs},
                          {u"K2"_qs, u"01"_qs, u"0"_qs, u"00"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Gikwan_code, Status FROM kouthistory"_qs),
            (QList<QStringList>{{u"K1"_qs, u"2"_qs}, {u"K2"_qs, u"1"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT * FROM transdsp"_qs), (QList<QStringList>{{date,
                                                                             u"01"_qs,
                                                                             u"K1"_qs,
                                                                             u"20261221"_qs,
                                                                             u"140000"_qs,
                                                                             u"140509"_qs,
                                                                             u" "_qs,
                                                                             u" "_qs,
                                                                             u" "_qs,
                                                                             u"12"_qs,
                                                                             u"123456789012"_qs,
                                                                             u"3"_qs,
                                                                             u"1500"_qs,
                                                                             u"9"_qs,
                                                                             u"999999999999"_qs,
                                                                             u"4"_qs,
                                                                             u"777"_qs,
                                                                             u"0"_qs,
                                                                             u"0"_qs,
                                                                             u"0"_qs,
                                                                             u"0"_qs}}));
  // In this case the summary goes only to transdsp; center_transdsp must stay empty.
  EXPECT_TRUE(SqlRows(db_, u"SELECT * FROM center_transdsp"_qs).isEmpty());

  // Booking the same file a second time finds its summary already there. It reports only the
  // summary-exists text, and the first start time "140000" survives instead of "150000".
  const Booking again =
      BookSentFile(db_, station_.root(), {1, date, QStringLiteral("K1"), "150000", "1"}, clock_);
  EXPECT_EQ(again.failures, QStringList{QString::fromUtf8(kSummaryExistsText)});
  EXPECT_EQ(SqlRows(db_, u"SELECT send_start_tm FROM transdsp"_qs),
            QList<QStringList>{{u"140000"_qs}});
}

// This file's trailer starts with "E", and the booking goes to center_transdsp. The row starts
// with the same four key columns as transdsp, puts the eight totals from column 9, and ends in six
// zeros rather than four.
TEST_F(SendTables, LetteredStationsBookIntoCenterSummary) {
  const QString date = QStringLiteral("20261210");
  AddHistory(Table::kinhistory, QStringLiteral("L1"), QStringLiteral("80"), date);
  // The trailer is "E", eight spaces, then the digit fields. No CRLF is appended, so it is the
  // file's unterminated last line.
  QByteArray trailer = "E" + QByteArray(8, ' ') +
                       "000012000001234567000005000000000500000003"
                       "30000000000000007"
                       "0000000008";
  // The totals expected at column 9 are taken crosswise from the trailer's fields, in the same
  // order as the lettered-layout trailer test.
  AddSendFile(date, QStringLiteral("L1"), "S header\r\nD data\r\n" + trailer);
  const Booking booking =
      BookSentFile(db_, station_.root(), {80, date, QStringLiteral("L1"), "090000", "2"}, clock_);
  EXPECT_TRUE(booking.failures.isEmpty());
  EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"2"_qs}});
  const QList<QStringList> rows = SqlRows(db_, u"SELECT * FROM center_transdsp"_qs);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].mid(0, 4), (QStringList{date, u"80"_qs, u"L1"_qs, u"20261221"_qs}));
  EXPECT_EQ(rows[0].mid(9, 8), (QStringList{u"10"_qs, u"1234567"_qs, u"3"_qs, u"300000000000"_qs,
                                            u"5"_qs, u"500"_qs, u"7"_qs, u"8"_qs}));
  EXPECT_EQ(rows[0].mid(17), QStringList(6, u"0"_qs));
}

// With no trailer line, the detail row and the history row are still marked as sent and failures
// stays empty. summary_inserted is false and no transdsp row is written.
TEST_F(SendTables, FileWithoutTrailerIsStillMarkedSent) {
  const QString date = QStringLiteral("20261216");
  AddHistory(Table::kinhistory, QStringLiteral("N1"), QStringLiteral("91"), date);
  AddData(Table::kelmarin, date, QStringLiteral("N1"), QStringLiteral("91"));
  AddSendFile(date, QStringLiteral("N1"), "11head\r\n22data\r\n");
  const Booking booking =
      BookSentFile(db_, station_.root(), {91, date, QStringLiteral("N1"), "090000", "1"}, clock_);
  EXPECT_TRUE(booking.failures.isEmpty());
  EXPECT_FALSE(booking.summary_inserted);
  EXPECT_EQ(SqlRows(db_, u"SELECT Send_recv, result_code FROM kelmarin"_qs),
            (QList<QStringList>{{u"1"_qs, u"97"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"2"_qs}});
  EXPECT_TRUE(SqlRows(db_, u"SELECT * FROM transdsp"_qs).isEmpty());
}

// Detail rows, history row, summary row and journal entry commit together or not at all: a
// failure at any step leaves nothing of the file booked, and says so.
TEST_F(SendTables, AFailedStepBooksNothingOfTheFile) {
  const QString date = QStringLiteral("20261216");
  // The key is the date, the trade code and the institution code, in that order.
  const station::SendFileKey key{date, QStringLiteral("70"), QStringLiteral("F1")};
  // One run is shared by all cases, but each case rebuilds the database, so prepare writes the
  // journal entries afresh every time.
  const station::SendRun run = station::NewSendRun(clock_.now());
  // Sets up a file that was sent but not booked: a waiting history row, one detail row, a file
  // with a "33" trailer, and journal entries up to the last block sent.
  const auto prepare = [&] {
    AddHistory(Table::kinhistory, QStringLiteral("F1"), QStringLiteral("70"), date);
    AddData(Table::kelmarin, date, QStringLiteral("F1"), QStringLiteral("70"));
    AddSendFile(date, QStringLiteral("F1"), "11head\r\n33000001000000000100\r\n");
    ASSERT_TRUE(station::JournalRequestAnswered(db_, run, key, u"20261221140000"_qs, clock_.now()));
    ASSERT_TRUE(station::JournalLastBlockSent(db_, run, key, 2, clock_.now()));
  };
  // Passed to BookSentFile as the step that records the booking in the send journal; it reports a
  // failure through error.
  const auto journal = [&](QString* error) {
    return station::JournalBooked(db_, run, key, clock_.now(), error);
  };
  // Every failed case must begin the last entry of its failure list with this text.
  const QString nothing = QString::fromUtf8(kNothingBookedText);
  // Case holds the SQL that breaks one step and the failure text expected first. That text is
  // nullptr for the journal case, whose first failure is not checked.
  struct Case {
    const char* name;
    const char* sabotage;
    const char* step_text;
  };
  // Each case drops one table so that one step fails. Dropping transdsp makes the summary step
  // report the summary-exists text.
  for (const Case& c : {Case{"detail rows", "DROP TABLE kelmarin", kDataUpdateFailedText},
                        Case{"history row", "DROP TABLE kinhistory", kHistoryUpdateFailedText},
                        Case{"summary row", "DROP TABLE transdsp", kSummaryExistsText},
                        Case{"journal", "DROP TABLE send_journal", nullptr}}) {
    SCOPED_TRACE(c.name);
    // Closing and deleting the file gives each case an empty database, without the table dropped
    // in the case before.
    db_.close();
    QFile::remove(station_.root().defaultDatabaseFile());
    db_ = station_.createDatabase();
    prepare();
    ASSERT_TRUE(QSqlQuery(db_).exec(QString::fromLatin1(c.sabotage)));
    const Booking booking = BookSentFile(
        db_, station_.root(), {70, date, QStringLiteral("F1"), "090000", "1"}, clock_, journal);
    EXPECT_FALSE(booking.booked);
    EXPECT_FALSE(booking.database_error.isEmpty());
    ASSERT_FALSE(booking.failures.isEmpty());
    EXPECT_TRUE(booking.failures.last().startsWith(nothing));
    if (c.step_text) {
      EXPECT_EQ(booking.failures.first(), QString::fromUtf8(c.step_text));
    }
    // Every table that still exists must show no trace of the booking: the detail row still "0",
    // the history row still "1", and no summary row. The check for the dropped table is skipped
    // because its SELECT fails.
    QSqlQuery probe(db_);
    if (probe.exec(u"SELECT 1 FROM kelmarin"_qs)) {
      EXPECT_EQ(SqlRows(db_, u"SELECT Send_recv FROM kelmarin"_qs), QList<QStringList>{{u"0"_qs}});
    }
    if (probe.exec(u"SELECT 1 FROM kinhistory"_qs)) {
      EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"1"_qs}});
    }
    if (probe.exec(u"SELECT 1 FROM transdsp"_qs)) {
      EXPECT_TRUE(SqlRows(db_, u"SELECT * FROM transdsp"_qs).isEmpty());
    }
    // The file is checked to be still in doubt only when the journal table remains.
    if (QString::fromLatin1(c.sabotage) != u"DROP TABLE send_journal"_qs) {
      EXPECT_TRUE(station::SendFileInDoubt(db_, key));
    }
  }
}

// A booking must change exactly the file's one history row. Trade codes are the two-character
// codes wherever they are stored, so a padded code still books its file; no row, or two rows that
// both claim the file, book nothing and leave the file in doubt with the reason.
TEST_F(SendTables, BookingChangesExactlyOneHistoryRow) {
  const QString date = QStringLiteral("20261216");
  const station::SendFileKey key{date, QStringLiteral("91"), QStringLiteral("P1")};
  // history_codes becomes one P1 history row per entry, data_code is the detail row's Trade_code,
  // and booked is the expected outcome.
  struct Case {
    const char* name;
    QStringList history_codes;  // Trade_gubun of the file's history rows
    const char* data_code;
    bool booked;
  };
  // A padded "91 " on both the history and the detail row still books. Having no P1 row, or having
  // both "91" and "91 " rows for P1, books nothing.
  for (const Case& c :
       {Case{"padded codes", {u"91 "_qs}, "91 ", true}, Case{"no waiting row", {}, "91", false},
        Case{"two rows claim the file", {u"91"_qs, u"91 "_qs}, "91", false}}) {
    SCOPED_TRACE(c.name);
    db_.close();
    QFile::remove(station_.root().defaultDatabaseFile());
    db_ = station_.createDatabase();
    for (const QString& code : c.history_codes)
      AddHistory(Table::kinhistory, QStringLiteral("P1"), code, date);
    // P2 shares the trade and date. Its Status must stay "1" in every case, so the update touches
    // only the file's own institution.
    AddHistory(Table::kinhistory, QStringLiteral("P2"), QStringLiteral("91"), date);
    AddData(Table::kelmarin, date, QStringLiteral("P1"), QString::fromLatin1(c.data_code));
    AddSendFile(date, QStringLiteral("P1"), "11head\r\n33000001000000000100\r\n");
    // A new run with journal entries up to the last block puts the file in doubt before the
    // booking starts.
    const station::SendRun run = station::NewSendRun(clock_.now());
    ASSERT_TRUE(station::JournalRequestAnswered(db_, run, key, u"20261221140000"_qs, clock_.now()));
    ASSERT_TRUE(station::JournalLastBlockSent(db_, run, key, 2, clock_.now()));

    const Booking booking = BookSentFile(
        db_, station_.root(), {91, date, QStringLiteral("P1"), "090000", "1"}, clock_,
        [&](QString* error) { return station::JournalBooked(db_, run, key, clock_.now(), error); });
    // A booked file leaves doubt; a refused one stays in doubt with its detail row unsent and no
    // summary.
    EXPECT_EQ(booking.booked, c.booked);
    EXPECT_EQ(station::SendFileInDoubt(db_, key), !c.booked);
    EXPECT_EQ(SqlRows(db_, u"SELECT Send_recv FROM kelmarin"_qs),
              QList<QStringList>{{c.booked ? u"1"_qs : u"0"_qs}});
    EXPECT_EQ(SqlRows(db_, u"SELECT COUNT(*) FROM transdsp"_qs),
              QList<QStringList>{{c.booked ? u"1"_qs : u"0"_qs}});
    // There is one expected status per P1 row, "2" when booked and "1" otherwise. The list is
    // empty when there is no P1 row.
    QList<QStringList> statuses;
    for (qsizetype i = 0; i < c.history_codes.size(); ++i)
      statuses << QStringList{c.booked ? u"2"_qs : u"1"_qs};
    EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory WHERE Gikwan_code = 'P1'"_qs), statuses);
    EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory WHERE Gikwan_code = 'P2'"_qs),
              QList<QStringList>{{u"1"_qs}});
    // A refused booking gives exactly two failures. The first is the history-update text; the
    // second holds the count of matching rows followed by 건, here "0건" or "2건".
    if (!c.booked) {
      ASSERT_EQ(booking.failures.size(), 2);
      EXPECT_EQ(booking.failures[0], QString::fromUtf8(kHistoryUpdateFailedText));
      EXPECT_TRUE(booking.failures[1].contains(QStringLiteral("%1건").arg(c.history_codes.size())))
          << booking.failures[1].toStdString();
    }
  }
}

// The journal's view of a file over its moments, and the clerk's two choices.
TEST_F(SendTables, AFileIsInDoubtFromItsLastBlockUntilItsBookingOrTheClerksChoice) {
  const QString date = QStringLiteral("20261216");
  const station::SendFileKey a{date, QStringLiteral("91"), QStringLiteral("A1")};
  const station::SendFileKey b{date, QStringLiteral("01"), QStringLiteral("B1")};
  const station::SendRun run = station::NewSendRun(clock_.now());
  // A request answered with no block sent does not yet put A in doubt.
  ASSERT_TRUE(station::JournalRequestAnswered(db_, run, a, u"20261221140509"_qs, clock_.now()));
  ASSERT_TRUE(station::JournalRequestAnswered(db_, run, b, u"20261221140510"_qs, clock_.now()));
  EXPECT_FALSE(station::SendFileInDoubt(db_, a));
  // After their last blocks, A with 25 records and B with 3, both files are in doubt. A key with
  // A's trade code and B's institution matches neither, so all three key parts must agree.
  ASSERT_TRUE(station::JournalLastBlockSent(db_, run, a, 25, clock_.now()));
  ASSERT_TRUE(station::JournalLastBlockSent(db_, run, b, 3, clock_.now()));
  EXPECT_TRUE(station::SendFileInDoubt(db_, a));
  EXPECT_TRUE(station::SendFileInDoubt(db_, b));
  EXPECT_FALSE(station::SendFileInDoubt(db_, {date, QStringLiteral("91"), QStringLiteral("B1")}));
  // The result is optional and, once checked, holds both files. Its first entry is A, with its
  // record count 25 and its request time.
  const auto listed = station::ListInDoubtFiles(db_);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2);
  EXPECT_EQ(listed->at(0).record_count, 25);
  EXPECT_EQ(listed->at(0).request_sent_at, u"20261221140509"_qs);

  // Booking A and the clerk's SendAgain for B each end the doubt. Both journal rows remain, with
  // clerk_choice empty for A and "resend" for B.
  ASSERT_TRUE(station::JournalBooked(db_, run, a, clock_.now()));
  EXPECT_FALSE(station::SendFileInDoubt(db_, a));
  ASSERT_TRUE(station::JournalClerkChoice(db_, b, station::ClerkChoice::SendAgain, clock_.now()));
  EXPECT_FALSE(station::SendFileInDoubt(db_, b));
  EXPECT_EQ(
      SqlRows(db_, u"SELECT gikwan_code, clerk_choice FROM send_journal ORDER BY gikwan_code"_qs),
      (QList<QStringList>{{u"A1"_qs, u""_qs}, {u"B1"_qs, u"resend"_qs}}));

  // A journal that cannot be read vouches for nothing.
  ASSERT_TRUE(QSqlQuery(db_).exec(u"DROP TABLE send_journal"_qs));
  // With send_journal gone, SendFileInDoubt fills error and still answers true for A.
  QString error;
  EXPECT_TRUE(station::SendFileInDoubt(db_, a, &error));
  EXPECT_FALSE(error.isEmpty());
  // In the same state, the listed A1 row shows the in-doubt status instead of a waiting one, and
  // list.error carries the journal failure.
  AddHistory(Table::kinhistory, QStringLiteral("A1"), QStringLiteral("91"), date);
  AddSendFile(date, QStringLiteral("A1"));
  const SendList list = LoadSendList(db_, station_.root());
  ASSERT_EQ(list.rows.size(), 1);
  EXPECT_EQ(list.rows[0].status, QString::fromUtf8(station::kInDoubtStatus));
  EXPECT_FALSE(list.error.isEmpty());
}

namespace {

// A list message of the host (0620/100) numbered block_no, with these entries.
QByteArray ListMessage(const QList<QByteArray>& entries, int block_no = 1) {
  // After the fixed leading text come the entry count as two digits, the block number as seven
  // digits, "00" and 23 spaces. For example, 23 entries in block 2 give "23" followed by
  // "0000002".
  QByteArray message = "00620100VVANAB1220261221150000" +
                       QByteArray::number(entries.size()).rightJustified(2, '0') +
                       QByteArray::number(block_no).rightJustified(7, '0') + "00";
  message += QByteArray(23, ' ');
  for (const QByteArray& e : entries) message += e;
  return message;
}

// A sent-file entry of station AB12 on 2026-12-21.
QByteArray SentEntry(const char* business, const char* time, int records, int serial,
                     const char* sender = "AB12") {
  // The entry is "S", the sender, the business code, 20261221, the time twice, the records as six
  // digits, the serial as three and "0000". For example, SentEntry("300", "140509", 25, 1) ends in
  // "140509140509" "000025" "001" "0000".
  return QByteArray("S") + sender + business + "20261221" + time + time +
         QByteArray::number(records).rightJustified(6, '0') +
         QByteArray::number(serial).rightJustified(3, '0') + "0000";
}

}  // namespace

// The host's list against a file in doubt: only a whole kind S list asked after the run decides,
// and an entry is the file only when every fact agrees and no other file could have made it.
TEST(SendReconciliation, DecidesOnlyOnFacts) {
  // The in-doubt file I1: request sent at 14:05:09, last block at 14:05:12, 25 records.
  station::InDoubtFile run;
  run.file = {u"20261221"_qs, u"91"_qs, u"I1"_qs};
  run.request_sent_at = u"20261221140509"_qs;
  run.last_block_sent_at = u"20261221140512"_qs;
  run.record_count = 25;
  station::InDoubtFile other_same_size =
      run;  // another institution's file, sent in the same moments
  other_same_size.file.institution_code = u"I2"_qs;
  const QByteArray the_file = SentEntry("300", "140509", 25, 1);
  QList<QByteArray> filler;  // sent files of the day that are not it
  // Thirty 09:00 entries of 7 records each, with serials 10 to 39. The cases split them 23 and 7
  // across two messages.
  for (int i = 0; i < 30; ++i) filler << SentEntry("300", "090000", 7, 10 + i);
  // Fifteen o'clock is after the last block at 14:05:12. A list asked at exactly 14:05:12 counts
  // as from before the run and cannot decide.
  const QDateTime after(QDate(2026, 12, 21), QTime(15, 0));

  struct Case {
    const char* name;
    QList<QByteArray> messages;  // empty: no kind S list was asked
    QDateTime asked_at;
    QList<station::InDoubtFile> others;
    ReconcileVerdict verdict;
  };
  // Only the matching entry, business "300" from AB12 at 140509 with 25 records, gives Held. A
  // time one second early, business "200", sender ZZ99 or 24 records each give NotHeld. Another
  // same-size file in the run's moments, or a second same-size entry at 140511, gives
  // CannotDecide. A lone 23-entry message cannot decide, but a following message of 7 entries or
  // of none completes the list.
  const QList<Case> cases{
      {"no kind S list", {}, after, {}, ReconcileVerdict::CannotDecide},
      {"list from before the run",
       {ListMessage({the_file})},
       QDateTime(QDate(2026, 12, 21), QTime(14, 5, 12)),
       {},
       ReconcileVerdict::CannotDecide},
      {"the file listed", {ListMessage({the_file})}, after, {}, ReconcileVerdict::Held},
      {"nothing of the day", {ListMessage({})}, after, {}, ReconcileVerdict::NotHeld},
      {"same size, sent before the run",
       {ListMessage({SentEntry("300", "140508", 25, 1)})},
       after,
       {},
       ReconcileVerdict::NotHeld},
      {"same size, withdrawal side",
       {ListMessage({SentEntry("200", "140509", 25, 1)})},
       after,
       {},
       ReconcileVerdict::NotHeld},
      {"same size, another station",
       {ListMessage({SentEntry("300", "140509", 25, 1, "ZZ99")})},
       after,
       {},
       ReconcileVerdict::NotHeld},
      {"other size, same moment",
       {ListMessage({SentEntry("300", "140509", 24, 1)})},
       after,
       {},
       ReconcileVerdict::NotHeld},
      {"another file of the same size in the run's moments",
       {ListMessage({the_file})},
       after,
       {other_same_size},
       ReconcileVerdict::CannotDecide},
      {"two candidates",
       {ListMessage({the_file, SentEntry("300", "140511", 25, 2)})},
       after,
       {},
       ReconcileVerdict::CannotDecide},
      {"the file in the second message",
       {ListMessage(filler.mid(0, 23)),
        ListMessage(filler.mid(23) + QList<QByteArray>{the_file}, 2)},
       after,
       {},
       ReconcileVerdict::Held},
      {"not in 30 entries",
       {ListMessage(filler.mid(0, 23)), ListMessage(filler.mid(23), 2)},
       after,
       {},
       ReconcileVerdict::NotHeld},
      {"only the first 23 came",
       {ListMessage(filler.mid(0, 23))},
       after,
       {},
       ReconcileVerdict::CannotDecide},
      {"23 and the empty end",
       {ListMessage(filler.mid(0, 23)), ListMessage({}, 2)},
       after,
       {},
       ReconcileVerdict::NotHeld},
  };
  // Messages are added in order, and every message after the first must read as a continuation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<VanSentList> list;
    if (!c.messages.isEmpty()) {
      // The list starts with no entries and covers only 20261221, the run's date.
      list = VanSentList{c.asked_at, u"20261221"_qs, u"20261221"_qs, {}, 0, false};
      for (const QByteArray& m : c.messages) {
        EXPECT_EQ(IsListContinuation(m), m != c.messages.first());
        AddListMessage(*list, m);
      }
    }
    // The kind is '3' and the station AB12. The verdict text holds the cannot-decide phrase
    // exactly when the verdict is CannotDecide.
    const Reconciliation r = ReconcileInDoubt(list, {run}, c.others, '3', u"AB12"_qs);
    EXPECT_EQ(r.verdict, c.verdict) << r.text.toStdString();
    EXPECT_EQ(r.text.contains(u"판단할 수 없습니다"_qs),
              c.verdict == ReconcileVerdict::CannotDecide)
        << r.text.toStdString();
    // Held also returns the matched entry, whose send time is the run's 140509.
    if (c.verdict == ReconcileVerdict::Held) {
      EXPECT_EQ(r.held->send_time, u"140509"_qs);
    }
  }
  // A list whose dates do not cover the run decides nothing either.
  VanSentList other_days{after, u"20261222"_qs, u"20261231"_qs, {}, 0, false};
  // The list covers 20261222 to 20261231. Even its empty, complete answer says nothing about a
  // 20261221 file.
  AddListMessage(other_days, ListMessage({}));
  EXPECT_EQ(ReconcileInDoubt(other_days, {run}, {}, '3', u"AB12"_qs).verdict,
            ReconcileVerdict::CannotDecide);
}
