// Booking a sent file and importing a result file are each one transaction on PostgreSQL too:
// a step that fails leaves nothing of the file booked, and the run record's count that fails
// takes back only itself.
#include "database.h"
#include "link_runs.h"
#include "postgres_server.h"
#include "prepared_file.h"
#include "receive/result_import.h"
#include "send/book_sent_file.h"
#include "send/send_list.h"
#include "send_journal.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

using namespace vanlink;
using station::Table;

namespace {

// Each test runs against a freshly started PostgreSQL server and a new booking database. The
// station opens that database through the database.ini written in SetUp, and the schema and the
// prepared file are in place before the test body runs.
class PostgresBooking : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start()) << server_.error().toStdString();
    QString error;
    ASSERT_TRUE(server_.createDatabase(u"booking"_qs, &error)) << error.toStdString();
    station_.writeBytes(u"database.ini"_qs, server_.databaseIni(u"booking"_qs));
    auto db = station::OpenStationDatabase(station_.root(), u"pg-booking"_qs, &error,
                                           station::OpenMode::CreateFile);
    ASSERT_TRUE(db) << error.toStdString();
    db_ = *db;
    ASSERT_TRUE(station::CreateStationSchema(db_, &error)) << error.toStdString();
    SeedPreparedFile(db_, station_);
  }
  void TearDown() override {
    // The handle is dropped first because QSqlDatabase::removeDatabase leaves a connection in
    // place while a QSqlDatabase object still refers to it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"pg-booking"_qs);
  }

  // Returns the first column of every row as strings; a failed query fails the test and gives an
  // empty list.
  QStringList Values(const QString& sql) {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList values;
    while (q.next()) values << q.value(0).toString();
    return values;
  }

  // With the run record's count after the journal's entry, as the link session books.
  Booking Book(const std::function<void()>& count = {}) {
    // Starts a new send run and journals the request as answered and block 3 as the last one sent.
    // The file then counts as in doubt until JournalBooked runs inside the booking.
    const station::SendRun run = station::NewSendRun(clock_.now());
    const station::SendFileKey key{u"20261201"_qs, u"70"_qs, u"7000000"_qs};
    EXPECT_TRUE(station::JournalRequestAnswered(db_, run, key, u"20261216100000"_qs, clock_.now()));
    EXPECT_TRUE(station::JournalLastBlockSent(db_, run, key, 3, clock_.now()));
    return BookSentFile(db_, station_.root(), {70, u"20261201"_qs, u"7000000"_qs, "100000", "1"},
                        clock_, [&](QString* error) {
                          if (!station::JournalBooked(db_, run, key, clock_.now(), error))
                            return false;
                          if (count) count();
                          return true;
                        });
  }

  QString ResultFile() { return WritePreparedFileResult(station_, "000"); }

  PostgresServer server_;
  TempStation station_;
  QSqlDatabase db_;
  // A manual clock, so the journal entries and run records get one fixed time.
  station::ManualClock clock_{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 5))};
};

TEST_F(PostgresBooking, SentFileIsBookedWholeOrNotAtAll) {
  // With transdsp renamed away, the booking's step on that table fails.
  ASSERT_TRUE(QSqlQuery(db_).exec(u"ALTER TABLE transdsp RENAME TO transdsp_away"_qs));
  const Booking failed = Book();
  EXPECT_FALSE(failed.booked);
  // Both kelmarin rows keep Send_recv 0 and the history keeps Status 1, so nothing of the attempt
  // is left, and the journal still holds the file in doubt.
  EXPECT_EQ(Values(u"SELECT Send_recv FROM kelmarin"_qs), (QStringList{u"0"_qs, u"0"_qs}));
  EXPECT_EQ(Values(u"SELECT Status FROM kinhistory"_qs), QStringList{u"1"_qs});
  EXPECT_TRUE(station::SendFileInDoubt(db_, {u"20261201"_qs, u"70"_qs, u"7000000"_qs}));

  ASSERT_TRUE(QSqlQuery(db_).exec(u"ALTER TABLE transdsp_away RENAME TO transdsp"_qs));
  // With the table back, a second booking of the same file succeeds: both rows are sent, Status is
  // 2, and there is one summary row.
  const Booking booked = Book();
  EXPECT_TRUE(booked.booked) << booked.failures.join(u'|').toStdString();
  EXPECT_EQ(Values(u"SELECT Send_recv FROM kelmarin"_qs), (QStringList{u"1"_qs, u"1"_qs}));
  EXPECT_EQ(Values(u"SELECT Status FROM kinhistory"_qs), QStringList{u"2"_qs});
  EXPECT_EQ(Values(u"SELECT COUNT(*) FROM transdsp"_qs), QStringList{u"1"_qs});
}

TEST_F(PostgresBooking, ResultFileIsImportedWholeOrNotAtAll) {
  const QString path = ResultFile();
  const receive::ImportTimes times{"20261216", "100000", "100500"};

  ASSERT_TRUE(QSqlQuery(db_).exec(u"ALTER TABLE transdsp RENAME TO transdsp_away"_qs));
  {
    receive::ResultImporter importer(db_, station_.root(), receive::ResultLayout::Numbered);
    EXPECT_EQ(importer.ImportFile(path, times).status,
              receive::ImportOutcome::Status::DatabaseError);
  }
  // Send_recv stays 0 and the result file is still in temp, ready for the retry.
  EXPECT_EQ(Values(u"SELECT Send_recv FROM kelmarin"_qs), (QStringList{u"0"_qs, u"0"_qs}));
  EXPECT_TRUE(QFile::exists(path));

  ASSERT_TRUE(QSqlQuery(db_).exec(u"ALTER TABLE transdsp_away RENAME TO transdsp"_qs));
  receive::ResultImporter importer(db_, station_.root(), receive::ResultLayout::Numbered);
  EXPECT_EQ(importer.ImportFile(path, times).status, receive::ImportOutcome::Status::Booked);
  // The import sets Send_recv 2 even though these rows were never booked as sent.
  EXPECT_EQ(Values(u"SELECT Send_recv FROM kelmarin"_qs), (QStringList{u"2"_qs, u"2"_qs}));
}

// The run record is no part of the booking: a count that fails (here a trigger on link_runs that
// refuses every change, as a head office's trigger in trouble would) leaves the booking to commit,
// where on PostgreSQL the failed statement would otherwise fail the whole transaction. A count
// that works commits with its booking.
TEST_F(PostgresBooking, RunCountThatFailsDoesNotCostTheBooking) {
  // A started run record; the trigger created below refuses every later update to it.
  const auto run = station::StartLinkRun(
      db_, {u"send"_qs, u"unattended"_qs, u"vanlink"_qs, u"1.4"_qs}, clock_.now());
  ASSERT_TRUE(run);
  // A plpgsql function that raises on every call, and a trigger that runs it before each row
  // update of link_runs.
  ASSERT_TRUE(QSqlQuery(db_).exec(
      u"CREATE FUNCTION refuse_run_change() RETURNS trigger LANGUAGE plpgsql AS "
      u"$$BEGIN RAISE EXCEPTION 'run records refused'; END$$"_qs));
  ASSERT_TRUE(
      QSqlQuery(db_).exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON link_runs FOR EACH ROW "
                          u"EXECUTE FUNCTION refuse_run_change()"_qs));
  bool counted = true;
  const Booking booked = Book([&] {
    // The count runs inside the booking's transaction, after JournalBooked. It fails, and the
    // booking still commits.
    counted = station::CountLinkRunInTransaction(db_, *run, {.files_sent = 1, .records_sent = 3});
  });
  EXPECT_FALSE(counted);
  EXPECT_TRUE(booked.booked) << booked.failures.join(u'|').toStdString();
  EXPECT_EQ(Values(u"SELECT Status FROM kinhistory"_qs), QStringList{u"2"_qs});
  EXPECT_FALSE(station::SendFileInDoubt(db_, {u"20261201"_qs, u"70"_qs, u"7000000"_qs}));
  // files_sent stays 0, so the refused count left nothing behind.
  EXPECT_EQ(Values(u"SELECT files_sent FROM link_runs"_qs), QStringList{u"0"_qs});

  // With the trigger dropped, a count inside the import's transaction succeeds and commits along
  // with the import.
  ASSERT_TRUE(QSqlQuery(db_).exec(u"DROP TRIGGER refuse ON link_runs"_qs));
  receive::ResultImporter importer(db_, station_.root(), receive::ResultLayout::Numbered);
  const receive::ImportOutcome imported =
      importer.ImportFile(ResultFile(), {"20261216", "100000", "100500"}, {}, [&](int records) {
        counted = station::CountLinkRunInTransaction(
            db_, *run, {.files_received = 1, .records_received = records});
      });
  EXPECT_EQ(imported.status, receive::ImportOutcome::Status::Booked);
  EXPECT_TRUE(counted);
  EXPECT_EQ(Values(u"SELECT files_received || ' ' || records_received FROM link_runs"_qs),
            QStringList{u"1 4"_qs});
}

// The send list looks up each row's trade name while it reads the history; on PostgreSQL that
// lookup must not cut the list short.
TEST_F(PostgresBooking, SendListTakesEveryWaitingFile) {
  // Two more waiting history rows, with trade codes 70 and 71, each with a send file in the folder
  // for its trade date. Together with the prepared file from SetUp, the list should hold three
  // rows.
  for (const auto& [institution, trade] :
       {std::pair{u"7000001"_qs, u"70"_qs}, std::pair{u"7000002"_qs, u"71"_qs}}) {
    ASSERT_TRUE(station::InsertByColumn(db_, Table::kinhistory,
                                        {{u"Gikwan_code"_qs, institution},
                                         {u"Trade_gubun"_qs, trade},
                                         {u"Trade_dt"_qs, u"20261201"_qs},
                                         {u"Req_cnt"_qs, 1},
                                         {u"Req_amt"_qs, 5},
                                         {u"Status"_qs, u"1"_qs}})
                    .ok);
    station_.writeBytes(u"send/202612/01/"_qs + institution + u".dat"_qs, "11head\r\n");
  }
  const SendList list = LoadSendList(db_, station_.root());
  EXPECT_TRUE(list.error.isEmpty()) << list.error.toStdString();
  QStringList institutions;
  for (const SendListRow& row : list.rows) institutions << row.institution_code;
  // Sorted, because this test checks which files are listed, not their order.
  institutions.sort();
  EXPECT_EQ(institutions.join(u' ').toStdString(), "7000000 7000001 7000002");
}

}  // namespace
