/*
 * Drives the data deletion window through its widgets and checks both the message boxes it shows
 * and the rows it leaves behind. Each test fills a kind's detail table and its history table with
 * bare trade dates, then opens the window. It picks a kind, a first and a last day, and clicks the
 * delete button; RecordingMessageBoxes records every box and answers each question from a queued
 * list. A deletion that goes ahead asks one question with the row count, deletes detail rows, then
 * history rows, and reports completion. An empty range, a file in doubt or a held station lock
 * stops it early, and a database error stops it partway.
 */
#include "DataDeleteSrc.h"
#include "link_runs.h"
#include "old_data_deletion.h"
#include "recording_message_boxes.h"
#include "send_journal.h"
#include "sql_rows.h"
#include "station_lock.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <memory>

using Kind = RecordingMessageBoxes::Kind;
using station::Table;

namespace {

// Texts shared by several tests: the warning for a range with no detail rows, the warning for
// detail rows deleted with no history rows left to delete, and the completion notice.
const QString kNoDetailRows = u"삭제할 세부자료가 없습니다."_qs;
const QString kNoGroupRows = u"세부자료는 삭제되었으나 삭제할 그룹자료가 없습니다."_qs;
const QString kCompleted = u"삭제가 완료 되었습니다."_qs;

class DataDeleteWindow : public ::testing::Test {
 protected:
  // A fresh database per test; every table starts empty, so row counts below come only from
  // addRows.
  void SetUp() override { db = st.createDatabase(); }

  // Only trade_dt is given, so each row is told apart by its date alone, and duplicates are
  // allowed to test counting.
  void addRows(Table table, const QStringList& tradeDates) {
    for (const QString& date : tradeDates)
      ASSERT_TRUE(station::InsertByColumn(db, table, {{u"trade_dt"_qs, date}}).ok);
  }

  // The trade dates left in a table, sorted.
  QStringList left(Table table) const {
    // Dates are eight-digit strings, so ordering them as text also orders them by day.
    QStringList dates;
    QSqlQuery q(db);
    EXPECT_TRUE(
        q.exec(u"SELECT trade_dt FROM "_qs + station::TableName(table) + u" ORDER BY trade_dt"_qs));
    while (q.next()) dates << q.value(0).toString();
    return dates;
  }

  // The widgets are found by object name and are owned by the returned window, so the pointers are
  // valid only while that window lives.
  std::unique_ptr<TDataDeletefrm> open() {
    auto frm = std::make_unique<TDataDeletefrm>(st.root(), boxes);
    frm->show();
    kinds = frm->findChild<QComboBox*>(u"ComboBox1"_qs);
    from = frm->findChild<QDateEdit*>(u"DateTimePicker1"_qs);
    to = frm->findChild<QDateEdit*>(u"DateTimePicker2"_qs);
    remove = frm->findChild<QPushButton*>(u"Button1"_qs);
    return frm;
  }

  // Boxes are cleared first, so each call's boxes start at index 0; each question the window asks
  // takes the next queued answer.
  void deleteRange(int kind, QDate first, QDate last, QList<bool> answers) {
    kinds->setCurrentIndex(kind);
    from->setDate(first);
    to->setDate(last);
    boxes.boxes.clear();
    boxes.answers = std::move(answers);
    remove->click();
  }

  TempStation st;
  QSqlDatabase db;
  RecordingMessageBoxes boxes;
  QComboBox* kinds = nullptr;
  QDateEdit* from = nullptr;
  QDateEdit* to = nullptr;
  QPushButton* remove = nullptr;
};

TEST_F(DataDeleteWindow, OpensOnTheFirstKindAndToday) {
  // Today is sampled before and after opening, so a run that crosses midnight still passes.
  const QDate before = QDate::currentDate();
  auto frm = open();
  const QDate after = QDate::currentDate();
  EXPECT_EQ(frm->windowTitle(), u"자료 삭제"_qs);
  ASSERT_EQ(kinds->count(), 4);
  EXPECT_EQ(kinds->itemText(0), u"대량입금"_qs);
  EXPECT_EQ(kinds->itemText(1), u"대량출금"_qs);
  EXPECT_EQ(kinds->itemText(2), u"아파트뱅킹"_qs);
  EXPECT_EQ(kinds->itemText(3), u"행정빙킹"_qs);
  EXPECT_EQ(kinds->currentIndex(), 0);
  EXPECT_FALSE(kinds->isEditable());
  EXPECT_TRUE(from->date() == before || from->date() == after);
  EXPECT_EQ(to->date(), from->date());
}

TEST_F(DataDeleteWindow, AStartAfterTheEndMatchesNothing) {
  addRows(Table::kelmarin, {u"20031210"_qs});
  addRows(Table::kinhistory, {u"20031210"_qs});
  auto frm = open();
  // First day after last day: the count query finds nothing, so only the no-detail warning shows,
  // with no question, and both rows stay.
  deleteRange(0, QDate(2003, 12, 31), QDate(2003, 12, 1), {true});
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  EXPECT_EQ(boxes.boxes[0].text, kNoDetailRows);
  EXPECT_EQ(left(Table::kelmarin).size(), 1);
  EXPECT_EQ(left(Table::kinhistory).size(), 1);
}

// History rows alone don't start a deletion; the detail count decides, and it is zero here.
TEST_F(DataDeleteWindow, HistoryRowsStayWhenTheRangeHasNoDetailRows) {
  addRows(Table::kinhistory, {u"20031210"_qs});
  auto frm = open();
  deleteRange(0, QDate(2003, 12, 1), QDate(2003, 12, 31), {true});
  EXPECT_EQ(boxes.texts(), QStringList{kNoDetailRows});
  EXPECT_EQ(left(Table::kinhistory).size(), 1);
}

TEST_F(DataDeleteWindow, EqualDatesDeleteThatDayWithItsCountInTheQuestion) {
  addRows(Table::kelmarin,
          {u"20031209"_qs, u"20031210"_qs, u"20031210"_qs, u"20031210"_qs, u"20031211"_qs});
  addRows(Table::kinhistory, {u"20031209"_qs, u"20031210"_qs, u"20031211"_qs});
  // Link runs started at 23:59:59 on each of the three days; only the middle one must go, which
  // shows the whole day is covered.
  for (const int day : {9, 10, 11})
    ASSERT_TRUE(station::StartLinkRun(db, {u"send"_qs, u"window"_qs, u"vanlink"_qs, u"1"_qs},
                                      QDateTime(QDate(2003, 12, day), QTime(23, 59, 59))));
  auto frm = open();
  deleteRange(0, QDate(2003, 12, 10), QDate(2003, 12, 10), {true});

  // A question counting the day's three detail rows, then the completion notice; the rows on the
  // days either side stay.
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Question);
  EXPECT_EQ(boxes.boxes[0].text, u"선택한 기간내의 자료(3건)를 정말 삭제 하시겠습니까?"_qs);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Information);
  EXPECT_EQ(boxes.boxes[1].text, kCompleted);
  EXPECT_EQ(left(Table::kelmarin), (QStringList{u"20031209"_qs, u"20031211"_qs}));
  EXPECT_EQ(left(Table::kinhistory), (QStringList{u"20031209"_qs, u"20031211"_qs}));
  EXPECT_EQ(SqlRows(db, u"SELECT started_at FROM link_runs ORDER BY started_at"_qs),
            (QList<QStringList>{{u"20031209235959"_qs}, {u"20031211235959"_qs}}));
  // The window stays open with its kind and dates unchanged, ready for another range.
  EXPECT_TRUE(frm->isVisible());
  EXPECT_EQ(kinds->currentIndex(), 0);
  EXPECT_EQ(from->date(), QDate(2003, 12, 10));
}

// Kind 1 works on kelmarout and kouthistory; both end days are inside the range, so three of the
// five rows match.
TEST_F(DataDeleteWindow, RangeIncludesBothEnds) {
  addRows(Table::kelmarout,
          {u"20031130"_qs, u"20031201"_qs, u"20031215"_qs, u"20031231"_qs, u"20040101"_qs});
  addRows(Table::kouthistory, {u"20031201"_qs});
  auto frm = open();
  deleteRange(1, QDate(2003, 12, 1), QDate(2003, 12, 31), {true});
  EXPECT_EQ(boxes.boxes.value(0).text, u"선택한 기간내의 자료(3건)를 정말 삭제 하시겠습니까?"_qs);
  EXPECT_EQ(left(Table::kelmarout), (QStringList{u"20031130"_qs, u"20040101"_qs}));
  EXPECT_TRUE(left(Table::kouthistory).isEmpty());
}

TEST_F(DataDeleteWindow, AnsweringNoCancels) {
  addRows(Table::kelmarin, {u"20031210"_qs});
  addRows(Table::kinhistory, {u"20031210"_qs});
  auto frm = open();
  // Answering no shows the cancel notice after the question, and nothing is deleted.
  deleteRange(0, QDate(2003, 12, 10), QDate(2003, 12, 10), {false});
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Information);
  EXPECT_EQ(boxes.boxes[1].text, u"취소 되었습니다."_qs);
  EXPECT_EQ(left(Table::kelmarin).size(), 1);
  EXPECT_EQ(left(Table::kinhistory).size(), 1);
}

TEST_F(DataDeleteWindow, DetailRowsWithoutHistoryRowsGiveTheGroupWarning) {
  // Apartment kind with detail rows but no history rows: the detail rows are still deleted, then
  // the group warning follows the question.
  addRows(Table::apt, {u"20031210"_qs, u"20031211"_qs});
  auto frm = open();
  deleteRange(2, QDate(2003, 12, 1), QDate(2003, 12, 31), {true});
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Warning);
  EXPECT_EQ(boxes.boxes[1].text, kNoGroupRows);
  EXPECT_TRUE(left(Table::apt).isEmpty());
}

// The combo index is used as an index into TransferKinds, so this holds only while the two keep
// the same order.
TEST_F(DataDeleteWindow, EachKindTouchesOnlyItsOwnTwoTables) {
  const auto& all = shell::TransferKinds();
  for (int kind = 0; kind < int(all.size()); ++kind) {
    SCOPED_TRACE(all[kind].text.toStdString());
    for (const shell::TransferKind& k : all) {
      // Every kind's tables are reset to two detail rows and one history row before each pass, so
      // what one pass deletes can't leak into the next.
      ASSERT_TRUE(station::DeleteWhere(db, k.data, {}).ok);
      ASSERT_TRUE(station::DeleteWhere(db, k.history, {}).ok);
      addRows(k.data, {u"20031210"_qs, u"20031210"_qs});
      addRows(k.history, {u"20031210"_qs});
    }
    auto frm = open();
    deleteRange(kind, QDate(2003, 12, 10), QDate(2003, 12, 10), {true});
    EXPECT_EQ(boxes.texts().value(1), kCompleted);
    for (const shell::TransferKind& k : all) {
      // The chosen kind's tables end empty; every other kind keeps 2 detail rows and 1 history
      // row.
      const qsizetype expected = k.data == all[kind].data ? 0 : 1;
      EXPECT_EQ(left(k.data).size(), 2 * expected) << station::TableName(k.data).toStdString();
      EXPECT_EQ(left(k.history).size(), expected) << station::TableName(k.history).toStdString();
    }
  }
}

// A file in doubt keeps the rows of its kind and range: they settle it once the clerk decides.
TEST_F(DataDeleteWindow, FilesInDoubtInTheRangeAreNamedAndNothingIsDeleted) {
  // Both directions get rows; kelmarin and kinhistory also have rows on a second, later day
  // outside the file's day.
  addRows(Table::kelmarin, {u"20031210"_qs, u"20031212"_qs});
  addRows(Table::kinhistory, {u"20031210"_qs, u"20031212"_qs});
  addRows(Table::kelmarout, {u"20031210"_qs});
  addRows(Table::kouthistory, {u"20031210"_qs});
  const QDateTime at(QDate(2003, 12, 10), QTime(9, 0));
  const station::SendRun run = station::NewSendRun(at);
  const station::SendFileKey key{u"20031210"_qs, u"91"_qs, u"1000001"_qs};
  // A request answered and its last block sent, journaled with no completion after them, make this
  // file one in doubt for its day.
  ASSERT_TRUE(station::JournalRequestAnswered(db, run, key, u"20031210090000"_qs, at));
  ASSERT_TRUE(station::JournalLastBlockSent(db, run, key, 3, at.addSecs(60)));
  auto frm = open();

  // The single warning names the file by day, institution code and task code and comes before any
  // question; no row of the range is deleted.
  deleteRange(0, QDate(2003, 12, 1), QDate(2003, 12, 31), {true});
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  EXPECT_TRUE(boxes.boxes[0].text.contains(u"확인필요 파일이 있어 삭제하지 않습니다"_qs));
  EXPECT_TRUE(boxes.boxes[0].text.contains(u"20031210 기관코드 1000001 업무구분 91"_qs))
      << boxes.boxes[0].text.toStdString();
  EXPECT_EQ(left(Table::kelmarin).size(), 2);
  EXPECT_EQ(left(Table::kinhistory).size(), 2);

  // Outside the file's day, and the other direction's rows, go as before.
  deleteRange(0, QDate(2003, 12, 11), QDate(2003, 12, 31), {true});
  EXPECT_EQ(boxes.boxes.last().text, kCompleted);
  EXPECT_EQ(left(Table::kelmarin), QStringList{u"20031210"_qs});
  // Kind 1 is the other direction, so the in-doubt file doesn't hold back its rows.
  deleteRange(1, QDate(2003, 12, 1), QDate(2003, 12, 31), {true});
  EXPECT_EQ(boxes.boxes.last().text, kCompleted);
  EXPECT_TRUE(left(Table::kelmarout).isEmpty());
}

TEST_F(DataDeleteWindow, DeletesNothingWhileAnotherExchangeHoldsTheStation) {
  addRows(Table::kelmarin, {u"20031210"_qs});
  addRows(Table::kinhistory, {u"20031210"_qs});
  auto frm = open();
  // Holding the station lock stands for another exchange in progress; the window checks it only
  // after the question is answered yes.
  station::StationLock held(st.root());
  ASSERT_TRUE(held.acquire());
  deleteRange(0, QDate(2003, 12, 10), QDate(2003, 12, 10), {true});
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Warning);
  EXPECT_TRUE(boxes.boxes[1].text.contains(u"이미 진행 중입니다"_qs))
      << boxes.boxes[1].text.toStdString();
  EXPECT_EQ(left(Table::kelmarin).size(), 1);
  // Once the lock is released, the same range deletes normally.
  held.release();
  deleteRange(0, QDate(2003, 12, 10), QDate(2003, 12, 10), {true});
  EXPECT_EQ(boxes.boxes.last().text, kCompleted);
  EXPECT_TRUE(left(Table::kelmarin).isEmpty());
}

TEST_F(DataDeleteWindow, DatabaseErrorGoesToTheErrorDisplayAndTheWindowStaysOpen) {
  addRows(Table::bokji, {u"20031210"_qs});
  auto frm = open();
  QSqlQuery drop(db);
  // With the history table gone, the detail rows are deleted before the history query fails.
  ASSERT_TRUE(drop.exec(u"DROP TABLE bokjihistory"_qs));
  deleteRange(3, QDate(2003, 12, 10), QDate(2003, 12, 10), {true});
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Error);
  // The error text has two lines: the window's own message first, then the database's error, which
  // names the missing table.
  QStringList lines = boxes.boxes[1].text.split(u'\n');
  ASSERT_EQ(lines.size(), 2) << boxes.boxes[1].text.toStdString();
  EXPECT_EQ(lines[0], u"행정빙킹 그룹자료를 조회할 수 없습니다."_qs);
  EXPECT_TRUE(lines[1].contains(u"bokjihistory"_qs)) << lines[1].toStdString();
  EXPECT_TRUE(left(Table::bokji).isEmpty());  // the detail deletion before the error stays done
  EXPECT_TRUE(frm->isVisible());

  // With the detail table gone too, the count query fails first, so the error is the only box and
  // no question is asked.
  ASSERT_TRUE(drop.exec(u"DROP TABLE bokji"_qs));
  deleteRange(3, QDate(2003, 12, 10), QDate(2003, 12, 10), {true});
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Error);
  lines = boxes.boxes[0].text.split(u'\n');
  ASSERT_EQ(lines.size(), 2) << boxes.boxes[0].text.toStdString();
  EXPECT_EQ(lines[0], u"행정빙킹 세부자료를 조회할 수 없습니다."_qs);
  EXPECT_TRUE(lines[1].contains(u"bokji"_qs)) << lines[1].toStdString();
  EXPECT_TRUE(frm->isVisible());
}

}  // namespace
