// Preparing a transfer file: line checks, CSV and .xlsx input, the holiday warning, an existing
// file of each state, and the all-or-nothing save.
#include "send_journal.h"
#include "tables.h"
#include "temp_station.h"
#include "transfer/account_sources.h"
#include "transfer/prepare_transfer.h"
#include "transfer/report_table.h"
#include "transfer/transfer_rows.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

using station::Direction;
using station::TransferLayout;
using transfer::LineFault;

// Lets gtest print a QString as its text when an expectation on one fails.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

QList<transfer::InputLine> Lines(const QList<std::pair<QString, QString>>& rows) {
  QList<transfer::InputLine> out;
  int n = 0;
  for (const auto& [account, amount] : rows) out.append({++n, account, amount});
  return out;
}

// Returns -1 when the query fails or yields no row, for example after a table has been dropped.
// This keeps a failed count apart from an empty table's 0.
int RowCount(const QSqlDatabase& db, station::Table table) {
  QSqlQuery q(db);
  q.exec(u"SELECT COUNT(*) FROM "_qs + station::TableName(table));
  return q.next() ? q.value(0).toInt() : -1;
}

// One bad input line, the layout it is checked under, and the single fault it must get.
struct BadLine {
  const char* account;
  const char* amount;
  TransferLayout layout;
  LineFault fault;
};

// Each bad line goes second, after a valid line, so every case also proves that one fault does not
// spoil its neighbour. Account length depends on the layout: 16 digits fail as Lettered and 17
// fail as Numbered. Amount size also depends on the layout: 11 digits are too large as Lettered,
// while 12 digits pass as Numbered in the next test and 13 fail. Full-width digits count as not
// digits. A negative grouped amount with a currency sign is reported as not positive rather than
// as not a number.
TEST(AccountLines, EachBadLineIsShownWithItsFault) {
  const BadLine cases[] = {
      {"", "1000", TransferLayout::Numbered, LineFault::AccountMissing},
      {"1102003OO01", "1000", TransferLayout::Numbered, LineFault::AccountNotDigits},
      {"１１０２００３０００１", "1000", TransferLayout::Numbered, LineFault::AccountNotDigits},
      {"12345", "1000", TransferLayout::Numbered, LineFault::AccountLength},
      {"12345678901234567", "1000", TransferLayout::Numbered, LineFault::AccountLength},
      {"1234567890123456", "1000", TransferLayout::Lettered, LineFault::AccountLength},
      {"110200300001", "", TransferLayout::Numbered, LineFault::AmountMissing},
      {"110200300001", "12.50", TransferLayout::Numbered, LineFault::AmountFraction},
      {"110200300001", "12.5.0", TransferLayout::Numbered, LineFault::AmountNotNumber},
      {"110200300001", "12,34", TransferLayout::Numbered, LineFault::AmountGrouping},
      {"110200300001", "1234,567", TransferLayout::Numbered, LineFault::AmountGrouping},
      {"110200300001", ",100", TransferLayout::Numbered, LineFault::AmountNotNumber},
      {"110200300001", "1 000", TransferLayout::Numbered, LineFault::AmountNotNumber},
      {"110200300001", "-1,000원", TransferLayout::Numbered, LineFault::AmountNotPositive},
      {"110200300001", "1e6", TransferLayout::Numbered, LineFault::AmountNotNumber},
      {"110200300001", "0", TransferLayout::Numbered, LineFault::AmountNotPositive},
      {"110200300001", "-500", TransferLayout::Numbered, LineFault::AmountNotPositive},
      {"110200300001", "1000000000000", TransferLayout::Numbered, LineFault::AmountTooLarge},
      {"110200300001", "10000000000", TransferLayout::Lettered, LineFault::AmountTooLarge},
      {"110200300001", "99999999999999999999999", TransferLayout::Numbered,
       LineFault::AmountTooLarge},
  };
  for (const BadLine& c : cases) {
    const auto checked = transfer::CheckAccountLines(
        Lines({{u"110200300099"_qs, u"1"_qs},
               {QString::fromUtf8(c.account), QString::fromUtf8(c.amount)}}),
        c.layout);
    // The faulty line must stay in the output with its fault rather than being dropped, so
    // lines[1] is the bad line.
    ASSERT_EQ(checked.lines.size(), 2) << c.account << " " << c.amount;
    EXPECT_EQ(checked.lines[1].fault, c.fault) << c.account << " " << c.amount;
    EXPECT_EQ(checked.fault_count, 1);
    EXPECT_FALSE(checked.ok());
    // Every description starts with the input line number, here 2, whatever the fault.
    EXPECT_TRUE(transfer::DescribeFault(checked.lines[1], c.layout).startsWith(u"2행 "_qs));
  }
}

TEST(AccountLines, GoodLinesBlankLinesDuplicatesAndTotals) {
  const auto checked =
      transfer::CheckAccountLines(Lines({{u"110-200-300001"_qs, u"1,000"_qs},
                                         {u""_qs, u"  "_qs},
                                         {u" 110200300002 "_qs, u"999999999999"_qs},
                                         {u"110200300001"_qs, u"5"_qs}}),
                                  TransferLayout::Numbered);
  ASSERT_EQ(checked.lines.size(), 3);  // the blank line is left out
  EXPECT_EQ(checked.lines[0].record.account, "110200300001");
  EXPECT_EQ(checked.lines[0].record.amount, 1000);
  EXPECT_EQ(checked.lines[2].fault, LineFault::DuplicateAccount);
  // duplicate_of holds the input line number of the first occurrence, not an index into lines.
  EXPECT_EQ(checked.lines[2].duplicate_of, 1);
  EXPECT_EQ(transfer::DescribeFault(checked.lines[2], TransferLayout::Numbered),
            u"4행 계좌번호: 중복된 계좌번호입니다. (1행과 같음)"_qs);
  // The duplicate's 5 is left out of the total, which has only the two good amounts: 1000 +
  // 999999999999 = 1000000000999.
  EXPECT_EQ(checked.total_amount, 1000 + 999999999999LL);
  // 1000000000999 has 13 digits, so the fault belongs to the file as a whole rather than to any
  // one line.
  EXPECT_TRUE(checked.file_fault);  // the total no longer fits the trailer's 12 digits
}

TEST(AccountSources, CsvInCp949WithHeadingAndQuotedAmounts) {
  TempStation st;
  st.writeCp949(u"a.csv"_qs,
                u"이름,금액,계좌번호\n홍길동,\"1,500\",110200300001\n\n김철수,700,110200300002"_qs);
  const auto list = transfer::ReadAccountList(st.path(u"a.csv"_qs), TransferLayout::Numbered);
  // The streamed message, and with it the dereference of refusal, is evaluated only when the
  // assertion fails, which is when refusal is set.
  ASSERT_FALSE(list.refusal) << list.refusal->text().toStdString();
  const auto& lines = list.lines;
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_EQ(lines[0].account, u"110200300001"_qs);
  EXPECT_EQ(lines[0].amount, u"1,500"_qs);
  EXPECT_EQ(lines[1].line, 4);
  EXPECT_EQ(lines[1].amount, u"700"_qs);
}

TEST(AccountSources, Utf8WithByteOrderMarkEnglishHeadingAndNoHeading) {
  auto list = transfer::ReadCsvList(
      "\xEF\xBB\xBF"
      "Account No.,Amount (KRW)\r\n110200300001,10\r\n",
      10);
  ASSERT_EQ(list.lines.size(), 1);
  EXPECT_EQ(list.lines[0].line, 2);
  list = transfer::ReadCsvList("110200300001\t10\n", 10);
  ASSERT_EQ(list.lines.size(), 1);
  EXPECT_EQ(list.lines[0].amount, u"10"_qs);
}

TEST(AccountSources, XlsxWrittenByTheExportIsReadBack) {
  TempStation st;
  station::ReportTable table;
  table.title = u"계좌"_qs;
  table.headings = {u"계좌번호"_qs, u"금액"_qs};
  table.rows = {{u"110200300001"_qs, u"1,234,567"_qs}, {u"110200300002"_qs, u"20"_qs}};
  table.number_columns = {1};
  QString error;
  ASSERT_TRUE(station::WriteXlsx(table, st.path(u"a.xlsx"_qs), &error)) << error.toStdString();
  const auto list = transfer::ReadAccountList(st.path(u"a.xlsx"_qs), TransferLayout::Numbered);
  ASSERT_FALSE(list.refusal) << list.refusal->text().toStdString();
  ASSERT_EQ(list.lines.size(), 2);
  EXPECT_EQ(list.lines[0].account, u"110200300001"_qs);
  EXPECT_EQ(list.lines[0].amount, u"1234567"_qs);
  EXPECT_EQ(list.lines[1].line, 3);

  // Starting with "PK" is not enough to make a workbook. The refusal must name the file so the
  // clerk can see which one failed.
  st.writeBytes(u"broken.xlsx"_qs, "PK not a workbook");
  const auto broken =
      transfer::ReadAccountList(st.path(u"broken.xlsx"_qs), TransferLayout::Numbered);
  ASSERT_TRUE(broken.refusal);
  EXPECT_TRUE(broken.refusal->text().contains(u"broken.xlsx"_qs));
}

class Prepare : public ::testing::Test {
 protected:
  // Each test gets a new configuration and database in its own TempStation.
  void SetUp() override {
    st.writeConfigIni({{u"도람구분"_qs, u"1"_qs}});
    db = st.createDatabase();
  }
  // Lets go of the database handle at the end of each test.
  void TearDown() override { db = QSqlDatabase(); }

  // Saves `records` lines of 1000 each for institution 1000001 on 20261216. The accounts are
  // "1102003" plus a five-digit index, so i=1 gives 110200300001. `replace` is passed straight to
  // SaveTransfer.
  transfer::PrepareResult save(const QString& trade, Direction direction, bool replace = false,
                               int records = 2) {
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < records; ++i)
      rows.append({u"1102003%1"_qs.arg(i, 5, 10, QLatin1Char('0')), u"1000"_qs});
    return transfer::SaveTransfer(
        st.root(), db, TransferLayout::Numbered, {direction, u"1000001"_qs, trade, u"20261216"_qs},
        transfer::CheckAccountLines(Lines(rows), TransferLayout::Numbered), replace);
  }

  TempStation st;
  QSqlDatabase db;
};

// A row in the holiday table gives its name in the warning. Saturday and Sunday are warned on by
// weekday, and 20261216, a Wednesday, gives no warning.
TEST_F(Prepare, HolidayAndWeekendDatesAreWarned) {
  station::InsertByColumn(db, station::Table::holyday,
                          {{u"HolyDate"_qs, u"20261225"_qs}, {u"Content"_qs, u"성탄절"_qs}});
  EXPECT_EQ(transfer::TradeDateWarning(db, u"20261225"_qs),
            u"2026-12-25 일자는 휴일(성탄절)입니다."_qs);
  EXPECT_EQ(transfer::TradeDateWarning(db, u"20261219"_qs), u"2026-12-19 일자는 토요일입니다."_qs);
  EXPECT_EQ(transfer::TradeDateWarning(db, u"20261220"_qs), u"2026-12-20 일자는 일요일입니다."_qs);
  EXPECT_FALSE(transfer::TradeDateWarning(db, u"20261216"_qs));
}

TEST_F(Prepare, RequestFieldsAreChecked) {
  // Returns true when CheckRequest reports a fault.
  const auto check = [](Direction d, const QString& code, const QString& trade,
                        const QString& date) {
    return transfer::CheckRequest({d, code, trade, date}, TransferLayout::Numbered).has_value();
  };
  // Only the first request is valid. The others fail in turn on a six-digit code, a slash in the
  // code, 92 on the deposit side, the unknown code 55, a trailing letter in the date, and the date
  // February 30, which does not exist.
  EXPECT_FALSE(check(Direction::Deposit, u"1000001"_qs, u"91"_qs, u"20261216"_qs));
  EXPECT_TRUE(check(Direction::Deposit, u"100001"_qs, u"91"_qs, u"20261216"_qs));
  EXPECT_TRUE(check(Direction::Deposit, u"10/0001"_qs, u"91"_qs, u"20261216"_qs));
  EXPECT_TRUE(check(Direction::Deposit, u"1000001"_qs, u"92"_qs, u"20261216"_qs));
  EXPECT_TRUE(check(Direction::Deposit, u"1000001"_qs, u"55"_qs, u"20261216"_qs));
  EXPECT_TRUE(check(Direction::Withdrawal, u"1000001"_qs, u"01"_qs, u"20261231x"_qs));
  EXPECT_TRUE(check(Direction::Withdrawal, u"1000001"_qs, u"01"_qs, u"20260230"_qs));
}

// A withdrawal writes its detail rows to kelmarout only. Its history row starts as Waiting and
// carries 2 × 1000 = 2000.
TEST_F(Prepare, WritesFileDetailRowsAndWaitingHistoryRow) {
  const auto r = save(u"01"_qs, Direction::Withdrawal);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // Prepared files are named send/<yyyymm>/<dd>/<institution code>.dat.
  EXPECT_EQ(r.path, st.path(u"send/202612/16/1000001.dat"_qs));
  const QByteArray file = st.readBytes(u"send/202612/16/1000001.dat"_qs);
  EXPECT_TRUE(file.startsWith("1100261216       011000001"));
  EXPECT_TRUE(file.contains("\r\n3300000200000000200000"));
  EXPECT_EQ(RowCount(db, station::Table::kelmarout), 2);
  EXPECT_EQ(RowCount(db, station::Table::kelmarin), 0);
  auto rows = transfer::TransfersOfFile(db, u"20261216"_qs, u"1000001"_qs);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].state, transfer::TransferState::Waiting);
  EXPECT_EQ(rows[0].requested_count, 2);
  EXPECT_EQ(rows[0].requested_amount, 2000);
}

// Every case starts from empty tables, an empty send journal and no file. It then builds one
// existing state: a saved deposit file whose history and detail rows are set to the case's values,
// or a file with no rows at all.
TEST_F(Prepare, AnExistingFileIsReplacedOnlyWhenAskedAndOnlyBeforeItHasLeft) {
  struct Case {
    // "1" with detail rows at "0" is Waiting. "2" with "1" is Sent, and "2" with "2" is
    // ResultsReceived.
    const char* status;     // history row status; empty: no history row
    const char* send_recv;  // of the detail rows
    bool last_block_unanswered;
    transfer::ExistingState state;
  };
  const Case cases[] = {
      {"1", "0", false, transfer::ExistingState::Waiting},
      {"1", "0", true, transfer::ExistingState::InDoubt},
      {"2", "1", false, transfer::ExistingState::Sent},
      {"2", "2", false, transfer::ExistingState::ResultsReceived},
      {"", "", false, transfer::ExistingState::Unregistered},
  };
  for (const Case& c : cases) {
    for (const auto table : {station::Table::kelmarin, station::Table::kelmarout,
                             station::Table::kinhistory, station::Table::kouthistory})
      station::DeleteWhere(db, table, {});
    QSqlQuery(db).exec(u"DELETE FROM send_journal"_qs);
    QFile::remove(st.path(u"send/202612/16/1000001.dat"_qs));
    // An empty status string means there are no rows, only a file written by another program.
    if (*c.status) {
      ASSERT_TRUE(save(u"91"_qs, Direction::Deposit).ok);
      station::UpdateWhere(db, station::Table::kinhistory,
                           {{u"Status"_qs, QString::fromLatin1(c.status)}}, {});
      station::UpdateWhere(db, station::Table::kelmarin,
                           {{u"Send_recv"_qs, QString::fromLatin1(c.send_recv)}}, {});
      // The journal records an answered request and then a last block, 2, sent with no answer
      // after it. TransfersOfFile must then report InDoubt even though the history status is still
      // "1".
      if (c.last_block_unanswered) {
        const station::SendRun run =
            station::NewSendRun(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        const station::SendFileKey key{u"20261216"_qs, u"91"_qs, u"1000001"_qs};
        ASSERT_TRUE(station::JournalRequestAnswered(db, run, key, u"20261216090000"_qs,
                                                    QDateTime(QDate(2026, 12, 16), QTime(9, 0))));
        ASSERT_TRUE(station::JournalLastBlockSent(db, run, key, 2,
                                                  QDateTime(QDate(2026, 12, 16), QTime(9, 1))));
        EXPECT_EQ(transfer::TransfersOfFile(db, u"20261216"_qs, u"1000001"_qs).value(0).state,
                  transfer::TransferState::InDoubt);
      }
    } else {
      st.writeBytes(u"send/202612/16/1000001.dat"_qs, "made by another tool\r\n");
    }
    const QByteArray before = st.readBytes(u"send/202612/16/1000001.dat"_qs);
    const auto existing =
        transfer::FindExistingTransfer(st.root(), db, u"20261216"_qs, u"1000001"_qs);
    // The status values are printed with a failure so it is clear which case failed.
    EXPECT_EQ(existing.state, c.state) << c.status << c.send_recv;
    EXPECT_TRUE(transfer::ReplaceQuestion(u"1000001"_qs, existing)
                    .contains(transfer::ExistingStateName(c.state)));

    // Another direction's file of the same institution and day has the same name.
    const auto refused = save(u"92"_qs, Direction::Withdrawal, false, 3);
    // Without replace, every existing state is refused, the error names that state, and nothing is
    // written to the file or to kelmarout.
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(transfer::ExistingStateName(c.state)));
    EXPECT_EQ(st.readBytes(u"send/202612/16/1000001.dat"_qs), before);
    EXPECT_EQ(RowCount(db, station::Table::kelmarout), 0);

    // With replace, states for which MayReplace is false are still refused, and the old deposit
    // rows are kept.
    const auto replaced = save(u"92"_qs, Direction::Withdrawal, true, 3);
    if (!transfer::MayReplace(c.state)) {
      // The bank may hold it: its rows stay to book what comes back.
      EXPECT_FALSE(replaced.ok);
      EXPECT_TRUE(replaced.refused);
      EXPECT_TRUE(replaced.error.contains(u"다른 이체일자나 기관코드로 작성하십시오"_qs))
          << replaced.error.toStdString();
      EXPECT_EQ(st.readBytes(u"send/202612/16/1000001.dat"_qs), before);
      EXPECT_EQ(RowCount(db, station::Table::kelmarin), 2);
      EXPECT_EQ(RowCount(db, station::Table::kinhistory), 1);
      EXPECT_EQ(RowCount(db, station::Table::kelmarout), 0);
      continue;
    }
    // When the replace succeeds, the old deposit's detail and history rows are removed together,
    // and the three withdrawal rows and their history row take their place.
    ASSERT_TRUE(replaced.ok) << replaced.error.toStdString();
    EXPECT_EQ(RowCount(db, station::Table::kelmarin), 0);
    EXPECT_EQ(RowCount(db, station::Table::kinhistory), 0);
    EXPECT_EQ(RowCount(db, station::Table::kelmarout), 3);
    EXPECT_EQ(RowCount(db, station::Table::kouthistory), 1);
  }
}

TEST_F(Prepare, BadLinesOrADatabaseFaultWriteNothing) {
  auto checked = transfer::CheckAccountLines(
      Lines({{u"110200300001"_qs, u"10"_qs}, {u"x"_qs, u"10"_qs}}), TransferLayout::Numbered);
  auto r = transfer::SaveTransfer(st.root(), db, TransferLayout::Numbered,
                                  {Direction::Deposit, u"1000001"_qs, u"91"_qs, u"20261216"_qs},
                                  checked, false);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(QFile::exists(st.path(u"send/202612/16/1000001.dat"_qs)));
  EXPECT_EQ(RowCount(db, station::Table::kelmarin), 0);

  // The history table is gone: the detail rows written before it are rolled back, no file.
  QSqlQuery(db).exec(u"DROP TABLE kinhistory"_qs);
  r = save(u"91"_qs, Direction::Deposit);
  EXPECT_FALSE(r.ok);
  // The error names the database, so the clerk can tell it apart from a fault in the lines.
  EXPECT_TRUE(r.error.contains(u"데이타베이스"_qs));
  EXPECT_FALSE(QFile::exists(st.path(u"send/202612/16/1000001.dat"_qs)));
  EXPECT_EQ(RowCount(db, station::Table::kelmarin), 0);
}

}  // namespace
