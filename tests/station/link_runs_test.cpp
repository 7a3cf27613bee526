/*
 * Tests the link_runs table, which keeps one row per exchange run. StartLinkRun inserts an open
 * row and returns an identifier for it. CountLinkRun adds file and record counts to that row
 * through the caller's connection, so the counts follow its transaction. EndLinkRun sets the end
 * time and outcome, and DeleteLinkRuns removes runs by the day they started.
 */
#include "link_runs.h"
#include "sql_rows.h"
#include "temp_station.h"

#include <gtest/gtest.h>

using namespace station;

namespace {

const QDateTime kStart(QDate(2026, 12, 17), QTime(21, 0, 5));

QList<QStringList> Rows(const QSqlDatabase& db) {
  // Reads every column as text in start order, with times written as fourteen digits from year
  // down to second and unset columns as empty strings.
  return SqlRows(db,
                 u"SELECT kind, mode, started_at, ended_at, outcome, ended_in, host_code, cause,"
                 " files_sent, records_sent, files_received, records_received, program,"
                 " program_version FROM link_runs ORDER BY started_at"_qs);
}

}  // namespace

// A run's row says it has not ended until it has; the counts add up booking by booking, and a
// booking rolled back takes its counts with it.
TEST(LinkRuns, ARowStartsOpenGainsTheBookedCountsAndEndsWithItsOutcome) {
  TempStation st;
  QSqlDatabase db = st.createDatabase();
  QString error;
  const auto run =
      StartLinkRun(db, {u"send"_qs, u"unattended"_qs, u"vanlink"_qs, u"1.4"_qs}, kStart, &error);
  ASSERT_TRUE(run) << error.toStdString();
  // A fresh row has empty end, outcome, place and cause columns and zero counts.
  EXPECT_EQ(Rows(db), (QList<QStringList>{{u"send"_qs, u"unattended"_qs, u"20261217210005"_qs,
                                           u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u"0"_qs, u"0"_qs,
                                           u"0"_qs, u"0"_qs, u"vanlink"_qs, u"1.4"_qs}}));

  ASSERT_TRUE(CountLinkRun(db, *run, {.files_sent = 1, .records_sent = 12}, &error));
  ASSERT_TRUE(db.transaction());
  // This count is rolled back below, so its 500 records never reach the row: the totals come to
  // 1+1 = 2 files and 12+3 = 15 records.
  ASSERT_TRUE(CountLinkRun(db, *run, {.files_sent = 1, .records_sent = 500}, &error));
  ASSERT_TRUE(db.rollback());
  ASSERT_TRUE(CountLinkRun(db, *run, {.files_sent = 1, .records_sent = 3}, &error));
  // The end time is 70 seconds after the start, and the cause, which is not given, stays empty.
  ASSERT_TRUE(EndLinkRun(
      db, *run, {.outcome = u"refused"_qs, .ended_in = u"send"_qs, .host_code = u"0031"_qs},
      kStart.addSecs(70), &error))
      << error.toStdString();
  EXPECT_EQ(Rows(db), (QList<QStringList>{{u"send"_qs, u"unattended"_qs, u"20261217210005"_qs,
                                           u"20261217210115"_qs, u"refused"_qs, u"send"_qs,
                                           u"0031"_qs, u""_qs, u"2"_qs, u"15"_qs, u"0"_qs, u"0"_qs,
                                           u"vanlink"_qs, u"1.4"_qs}}));

  // A run whose row is gone is not counted silently.
  EXPECT_FALSE(CountLinkRun(db, u"no-such-run"_qs, {.files_received = 1}, &error));
  // Ending an unknown run is refused in the same way.
  EXPECT_FALSE(EndLinkRun(db, u"no-such-run"_qs, {.outcome = u"done"_qs}, kStart, &error));
}

TEST(LinkRuns, OldDataDeletionTakesTheRunsStartedOnItsDays) {
  TempStation st;
  QSqlDatabase db = st.createDatabase();
  // Runs start 40 and 31 days before kStart, and one at kStart itself.
  for (const QDateTime& at : {kStart.addDays(-40), kStart.addDays(-31), kStart})
    ASSERT_TRUE(StartLinkRun(db, {u"receive"_qs, u"window"_qs, u"vanlink"_qs, u"1.4"_qs}, at));
  QString error;
  // The day range covers both older runs, so the call returns 2 deleted rows and only the run at
  // kStart is left.
  EXPECT_EQ(DeleteLinkRuns(db, u"20261101"_qs, u"20261116"_qs, &error), 2) << error.toStdString();
  EXPECT_EQ(SqlRows(db, u"SELECT started_at FROM link_runs"_qs),
            (QList<QStringList>{{u"20261217210005"_qs}}));
}
