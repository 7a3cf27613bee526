/*
 * Drives ResultImporter over result files built with result_lines in a temporary station, after
 * sent_file_rows has seeded the detail and summary rows that a sent file leaves. Each test writes
 * the file into temp and imports it with the fixed kTimes. It then reads back the detail rows'
 * result_gubun, result_code and Send_recv, the summary row's receive fields, and whether the file
 * moved to recv. A detail row the import leaves alone still reads " ", 97, 1, the sent marks; a
 * booked one reads the record's flag, its code and 2. Archiving needs a recv folder, which several
 * tests create by writing recv/.keep.
 */
#include "receive/result_import.h"
#include "result_lines.h"
#include "sent_file_rows.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

using namespace vanlink::receive;
using namespace result_lines;
using station::Table;

namespace {

// The receive date, start time and end time that a trailer writes into the summary's Recv_dt,
// recv_start_tm and recv_end_tm fields.
const ImportTimes kTimes{"20261216", "101500", "102030"};

class ResultImport : public ::testing::Test {
 protected:
  // Each test gets a fresh station and database from TempStation, so neither rows nor files carry
  // over between tests.
  void SetUp() override { db_ = station_.createDatabase(); }

  void addDetail(Table table, const QString& dt, const QString& code, const QString& trade,
                 const QString& account, const QString& amount) {
    sent_file_rows::AddDetail(db_, table, dt, code, trade, account, amount);
  }
  void addSummary(Table table, const QString& dt, const QString& trade, const QString& code) {
    sent_file_rows::AddSummary(db_, table, dt, trade, code);
  }
  // result_gubun, result_code, Send_recv of the one detail row with this account.
  QStringList detail(Table table, const QString& account) {
    return sent_file_rows::DetailResult(db_, table, account);
  }

  // Reads the named columns of the summary table's first row as strings. A table with no row gives
  // an empty list, and so does a misspelt column, because the names go straight into the SQL and
  // the query then fails.
  QStringList summary(Table table, const QStringList& columns) {
    QSqlQuery q(db_);
    q.exec(u"SELECT "_qs + columns.join(u", "_qs) + u" FROM "_qs + station::TableName(table));
    QStringList values;
    if (q.next())
      for (int i = 0; i < columns.size(); ++i) values << q.value(i).toString();
    return values;
  }

  // Writes the bytes under temp/ and returns the full path, which is what ImportFile takes and
  // what the tests check for existence afterwards.
  QString writeTemp(const QString& name, const QByteArray& bytes) {
    station_.writeBytes(u"temp/"_qs + name, bytes);
    return station_.path(u"temp/"_qs + name);
  }

  // Builds a new importer for every import, over the fixture's database, the station root and the
  // given layout, so no importer state outlives one file.
  ImportOutcome import(ResultLayout layout, const QString& path) {
    ResultImporter importer(db_, station_.root(), layout);
    return importer.ImportFile(path, kTimes);
  }

  TempStation station_;
  QSqlDatabase db_;
};

// A numbered file holds one matching record, one whose amount differs from its row, and one whose
// row belongs to another institution. Only the first is booked, the trailer fills the summary, and
// the file moves to recv.
TEST_F(ResultImport, NumberedLayoutBooksMatchingRowsTrailerAndArchives) {
  // Creates the recv folder; without it a booked file stays in temp, as the lettered test shows.
  station_.writeBytes(u"recv/.keep"_qs, {});
  addDetail(Table::kelmarout, u"20261130"_qs, u"1234567"_qs, u"92"_qs, u"1111222233334444"_qs,
            u"000000010000"_qs);
  // Same account, other amount, and a row of another file: neither may change.
  addDetail(Table::kelmarout, u"20261130"_qs, u"1234567"_qs, u"92"_qs, u"1111222233334445"_qs,
            u"000000010000"_qs);
  // The file carries a record with these account digits, but this row's institution is 7654321
  // while the header names 1234567, so the header's institution is part of the match.
  addDetail(Table::kelmarout, u"20261130"_qs, u"7654321"_qs, u"92"_qs, u"9999222233334444"_qs,
            u"000000010000"_qs);
  addSummary(Table::transdsp, u"20261130"_qs, u"92"_qs, u"1234567"_qs);
  // The second record carries amount 000000099999 against its row's 000000010000, so it must not
  // match.
  const QString path =
      writeTemp(u"A001_20261130_007.txt"_qs,
                File({NumberedHeader("261130", "92", "1234567"),
                      NumberedAccount("1111222233334444", "000000010000", "Y", "00"),
                      NumberedAccount("1111222233334445", "000000099999", "Y", "00"),
                      NumberedAccount("9999222233334444", "000000010000", "1", "12"),
                      NumberedTrailer("000001", "000000010000", "000002", "000000020000")}));

  const ImportOutcome outcome = import(ResultLayout::Numbered, path);
  EXPECT_EQ(outcome.status, ImportOutcome::Status::Booked);
  // Only the first record matches on account, amount and institution, so its row takes flag Y,
  // code 00 and Send_recv 2.
  EXPECT_EQ(detail(Table::kelmarout, u"1111222233334444"_qs),
            (QStringList{u"Y"_qs, u"00"_qs, u"2"_qs}));
  EXPECT_EQ(detail(Table::kelmarout, u"1111222233334445"_qs),
            (QStringList{u" "_qs, u"97"_qs, u"1"_qs}));
  EXPECT_EQ(detail(Table::kelmarout, u"9999222233334444"_qs),
            (QStringList{u" "_qs, u"97"_qs, u"1"_qs}));
  // The trailer's four fields land in ok_cnt, ok_amt, notok_cnt and notok_amt exactly as written,
  // kTimes fills the receive fields, and send_dt keeps the value AddSummary gave it.
  EXPECT_EQ(
      summary(Table::transdsp, {u"Recv_dt"_qs, u"recv_start_tm"_qs, u"recv_end_tm"_qs, u"ok_cnt"_qs,
                                u"ok_amt"_qs, u"notok_cnt"_qs, u"notok_amt"_qs, u"send_dt"_qs}),
      (QStringList{u"20261216"_qs, u"101500"_qs, u"102030"_qs, u"000001"_qs, u"000000010000"_qs,
                   u"000002"_qs, u"000000020000"_qs, u"20261201"_qs}));
  EXPECT_TRUE(outcome.archived);
  EXPECT_FALSE(QFile::exists(path));
  // The header's yymmdd splits into recv/20yymm/dd, and the file is named after the header's
  // institution code, so 261130 and 1234567 give this path.
  EXPECT_TRUE(QFile::exists(station_.path(u"recv/202611/30/1234567.dat"_qs)));
}

TEST_F(ResultImport, LetteredLayoutMapsFlagsAndCompletesCenterSummary) {
  struct Case {
    QByteArray flag;
    QString gubun;
  };
  // Lettered flags map X to 0, Y to 1 and Z to 9; Q, a letter outside those three, becomes a
  // blank.
  const QList<Case> cases = {{"X", u"0"_qs}, {"Y", u"1"_qs}, {"Z", u"9"_qs}, {"Q", u" "_qs}};
  // The lettered header carries the 8-digit institution and the date, while the trade code comes
  // from the second line, not from the header.
  QList<QByteArray> lines = {LetteredHeader("12345678", "261129"), LetteredSecond("91")};
  for (int i = 0; i < cases.size(); ++i) {
    // Fifteen characters: 14 fixed digits plus the case index, the width of LetteredAccount's
    // account field. The matching result code is "0" plus the same index, 00 to 03.
    const QByteArray account = "11112222333300" + QByteArray::number(i);
    addDetail(Table::kelmarin, u"20261129"_qs, u"12345678"_qs, u"91"_qs,
              QString::fromLatin1(account), u"0000005000"_qs);
    lines << LetteredAccount(account, "0000005000", cases[i].flag, "0" + QByteArray::number(i));
  }
  // The trailer's fields are center accepted, member accepted and total refused. The check below
  // shows that the member pair lands in johap_ok_* and the center pair in center_ok_*.
  lines << LetteredTrailer("000003", "000000015000", "000001", "000000005000", "00002",
                           "0000010000");
  addSummary(Table::center_transdsp, u"20261129"_qs, u"91"_qs, u"12345678"_qs);
  const QString path = writeTemp(u"B002_20261129_001.txt"_qs, File(lines));

  EXPECT_EQ(import(ResultLayout::Lettered, path).status, ImportOutcome::Status::Booked);
  for (int i = 0; i < cases.size(); ++i)
    EXPECT_EQ(detail(Table::kelmarin, u"11112222333300"_qs + QString::number(i)),
              (QStringList{cases[i].gubun, u"0"_qs + QString::number(i), u"2"_qs}))
        << "flag " << cases[i].flag.toStdString();
  EXPECT_EQ(
      summary(Table::center_transdsp,
              {u"Recv_dt"_qs, u"Recv_start_tm"_qs, u"recv_end_tm"_qs, u"johap_ok_cnt"_qs,
               u"johap_ok_amt"_qs, u"center_ok_cnt"_qs, u"center_ok_amt"_qs, u"total_notok_cnt"_qs,
               u"total_notok_amt"_qs}),
      (QStringList{u"20261216"_qs, u"101500"_qs, u"102030"_qs, u"000001"_qs, u"000000005000"_qs,
                   u"000003"_qs, u"000000015000"_qs, u"00002"_qs, u"0000010000"_qs}));
  // No recv folder at this station: the booked file stays in temp.
  EXPECT_TRUE(QFile::exists(path));
}

// Trade codes 01 and 92 book into kelmarout, and 70, 80 and 91 into kelmarin; each code gets its
// own row and file, imported in turn.
TEST_F(ResultImport, EachTradeCodeBooksIntoItsDataTable) {
  station_.writeBytes(u"recv/.keep"_qs, {});
  const QList<std::pair<QByteArray, Table>> codes = {{"01", Table::kelmarout},
                                                     {"70", Table::kelmarin},
                                                     {"80", Table::kelmarin},
                                                     {"91", Table::kelmarin},
                                                     {"92", Table::kelmarout}};
  for (const auto& [code, table] : codes) {
    // Sixteen characters: 14 fixed digits plus the two-digit trade code, so each row's account is
    // distinct.
    const QString account = u"40000000000000"_qs + QString::fromLatin1(code);
    addDetail(table, u"20261201"_qs, u"7000000"_qs, QString::fromLatin1(code), account,
              u"000000000100"_qs);
    const QString path =
        writeTemp(u"C_"_qs + QString::fromLatin1(code) + u".txt"_qs,
                  File({NumberedHeader("261201", code, "7000000"),
                        NumberedAccount(account.toLatin1(), "000000000100", "0", "00")}));
    EXPECT_EQ(import(ResultLayout::Numbered, path).status, ImportOutcome::Status::Booked);
    // In the numbered layout the record's kind goes into result_gubun unchanged, here 0 with code
    // 00.
    EXPECT_EQ(detail(table, account), (QStringList{u"0"_qs, u"00"_qs, u"2"_qs}))
        << code.toStdString();
  }
}

// A trade code with no data table ends the import with UnknownTradeCode. The header is still
// parsed and reported, the row keeps its sent marks, and the file is not moved.
TEST_F(ResultImport, UnknownTradeCodeIsSkippedAndStaysInTemp) {
  station_.writeBytes(u"recv/.keep"_qs, {});
  addDetail(Table::kelmarin, u"20261201"_qs, u"7000000"_qs, u"55"_qs, u"5555"_qs, u"1"_qs);
  const QString path = writeTemp(u"D.txt"_qs, File({NumberedHeader("261201", "55", "7000000"),
                                                    NumberedAccount("5555", "1", "0", "00")}));
  const ImportOutcome outcome = import(ResultLayout::Numbered, path);
  EXPECT_EQ(outcome.status, ImportOutcome::Status::UnknownTradeCode);
  EXPECT_EQ(outcome.header.trade_code, "55");
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(detail(Table::kelmarin, u"5555"_qs), (QStringList{u" "_qs, u"97"_qs, u"1"_qs}));
}

// With no records and no trailer the import still reports Booked and archives the file. The
// summary's Recv_dt stays blank, so the receive times come with the trailer, not with the header.
TEST_F(ResultImport, HeaderOnlyFileIsArchivedWithoutBookings) {
  station_.writeBytes(u"recv/.keep"_qs, {});
  addSummary(Table::transdsp, u"20261201"_qs, u"70"_qs, u"7000000"_qs);
  const QString path = writeTemp(u"E.txt"_qs, File({NumberedHeader("261201", "70", "7000000")}));
  const ImportOutcome outcome = import(ResultLayout::Numbered, path);
  EXPECT_EQ(outcome.status, ImportOutcome::Status::Booked);
  EXPECT_TRUE(outcome.archived);
  EXPECT_TRUE(QFile::exists(station_.path(u"recv/202612/01/7000000.dat"_qs)));
  EXPECT_EQ(summary(Table::transdsp, {u"Recv_dt"_qs}), (QStringList{u" "_qs}));
}

// A path with no file behind it gives OpenFailed.
TEST_F(ResultImport, MissingFileReportsOpenFailure) {
  EXPECT_EQ(import(ResultLayout::Numbered, station_.path(u"temp/none.txt"_qs)).status,
            ImportOutcome::Status::OpenFailed);
}

// The date holds dots and the institution a slash, and both end up in the archive path. The import
// still reports Booked but skips the archive, so the file stays in temp.
TEST_F(ResultImport, UnsafeHeaderFieldsKeepTheFileInTemp) {
  station_.writeBytes(u"recv/.keep"_qs, {});
  const QString path = writeTemp(u"F.txt"_qs, File({NumberedHeader("26..01", "70", "70/0000")}));
  const ImportOutcome outcome = import(ResultLayout::Numbered, path);
  EXPECT_EQ(outcome.status, ImportOutcome::Status::Booked);
  EXPECT_FALSE(outcome.archived);
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ResultImport, ArchiveReplacesAnEarlierCopy) {
  // No recv/.keep here: writing the earlier copy creates the folders, and the archive then
  // overwrites that copy with the file's exact bytes.
  station_.writeBytes(u"recv/202612/01/7000000.dat"_qs, "old");
  const QByteArray bytes = File({NumberedHeader("261201", "70", "7000000")});
  const QString path = writeTemp(u"G.txt"_qs, bytes);
  EXPECT_TRUE(import(ResultLayout::Numbered, path).archived);
  EXPECT_EQ(station_.readBytes(u"recv/202612/01/7000000.dat"_qs), bytes);
}

// A statement that fails ends the import at that record with nothing of the file booked; the file
// stays in temp and the next import books it whole.
TEST_F(ResultImport, DatabaseErrorBooksNothingAndTheNextImportBooksTheWholeFile) {
  station_.writeBytes(u"recv/.keep"_qs, {});
  for (const QString& account :
       {u"A100000000000001"_qs, u"A200000000000002"_qs, u"A300000000000003"_qs})
    addDetail(Table::kelmarin, u"20261201"_qs, u"7000000"_qs, u"70"_qs, account,
              u"000000000005"_qs);
  // SQLite trigger that aborts the update of the middle record's row only, so the first record's
  // update has already run when the import fails.
  QSqlQuery trigger(db_);
  ASSERT_TRUE(trigger.exec(
      u"CREATE TRIGGER refuse BEFORE UPDATE ON kelmarin WHEN NEW.Temp_account = 'A200000000000002' "
      "BEGIN SELECT RAISE(ABORT, 'table is locked'); END"_qs));
  const QString path = writeTemp(
      u"H.txt"_qs, File({NumberedHeader("261201", "70", "7000000"),
                         NumberedAccount("A100000000000001", "000000000005", "0", "00"),
                         NumberedAccount("A200000000000002", "000000000005", "0", "00"),
                         NumberedAccount("A300000000000003", "000000000005", "0", "00")}));
  const ImportOutcome outcome = import(ResultLayout::Numbered, path);
  EXPECT_EQ(outcome.status, ImportOutcome::Status::DatabaseError);
  // The error text carries the trigger's own message, so the reported error is the database's.
  EXPECT_TRUE(outcome.error.contains(u"table is locked"_qs)) << outcome.error.toStdString();
  // The first record's row is back to its sent marks as well, so its update was undone along with
  // the rest.
  for (const QString& account :
       {u"A100000000000001"_qs, u"A200000000000002"_qs, u"A300000000000003"_qs})
    EXPECT_EQ(detail(Table::kelmarin, account), (QStringList{u" "_qs, u"97"_qs, u"1"_qs}));
  EXPECT_TRUE(QFile::exists(path));

  // With the trigger gone the same file books all three rows and, since recv exists, moves out of
  // temp.
  ASSERT_TRUE(trigger.exec(u"DROP TRIGGER refuse"_qs));
  EXPECT_EQ(import(ResultLayout::Numbered, path).status, ImportOutcome::Status::Booked);
  for (const QString& account :
       {u"A100000000000001"_qs, u"A200000000000002"_qs, u"A300000000000003"_qs})
    EXPECT_EQ(detail(Table::kelmarin, account), (QStringList{u"0"_qs, u"00"_qs, u"2"_qs}));
  EXPECT_FALSE(QFile::exists(path));
}

// A read takes at most 89 characters: the rest of a longer line is a line of its own, so a
// record hidden behind 89 characters of another line is still booked.
TEST_F(ResultImport, LongLinesAreReadInPiecesOf89) {
  addDetail(Table::kelmarin, u"20261201"_qs, u"7000000"_qs, u"70"_qs, u"B100000000000001"_qs,
            u"000000000005"_qs);
  // The line is 169 characters before its CRLF: 89 of filler, then an 80-character record starting
  // with "22". The record therefore begins exactly where the second read starts.
  QByteArray long_line =
      QByteArray(89, 'x') + NumberedAccount("B100000000000001", "000000000005", "1", "03");
  const QString path =
      writeTemp(u"I.txt"_qs, File({NumberedHeader("261201", "70", "7000000"), long_line}));
  EXPECT_EQ(import(ResultLayout::Numbered, path).status, ImportOutcome::Status::Booked);
  // Kind 1 and code 03 reach the row, so the piece after the filler was parsed as a full record.
  EXPECT_EQ(detail(Table::kelmarin, u"B100000000000001"_qs),
            (QStringList{u"1"_qs, u"03"_qs, u"2"_qs}));
}

}  // namespace
