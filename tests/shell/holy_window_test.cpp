/*
 * Drives THolyFrm, which registers and deletes rows of the holyday table, against a database
 * created in a temporary station. The fixture seeds rows directly, opens the window and caches its
 * date picker, description edit, grid and two buttons. It then reads the table back in date order,
 * in the same "date description" form as the grid rows, so the two can be compared. Tests cover
 * opening, registering, replacing a row after a double click, the 30-byte description limit,
 * deleting by the grid row, answering no, and a database error.
 */
#include "HolySrc.h"
#include "cp949.h"
#include "recording_message_boxes.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <memory>

using Kind = RecordingMessageBoxes::Kind;

namespace {

class HolyWindow : public ::testing::Test {
 protected:
  // Every test starts from a new database, so the only stored rows are the ones the test adds.
  void SetUp() override { db = st.createDatabase(); }

  void addRow(const QString& date, const QString& content) {
    // Inserts go straight to the table. An ASSERT in a void helper only leaves the helper, so the
    // calling test keeps running after a failed insert.
    ASSERT_TRUE(station::InsertByColumn(db, station::Table::holyday,
                                        {{u"HolyDate"_qs, date}, {u"Content"_qs, content}})
                    .ok);
  }

  // The table's rows in date order, "yyyymmdd content".
  QStringList stored() const {
    QStringList rows;
    QSqlQuery q(db);
    // EXPECT is used because ASSERT cannot appear in a function that returns a value; on failure
    // the list comes back empty.
    EXPECT_TRUE(q.exec(u"SELECT HolyDate, Content FROM holyday ORDER BY HolyDate"_qs));
    while (q.next()) rows << q.value(0).toString() + u' ' + q.value(1).toString();
    return rows;
  }

  // Seed rows before calling, since the tests expect the grid to list them straight after. The
  // cached pointers belong to the most recently opened window and dangle once that window is
  // destroyed.
  std::unique_ptr<THolyFrm> open() {
    auto frm = std::make_unique<THolyFrm>(st.root(), boxes);
    frm->show();
    picker = frm->findChild<QDateEdit*>(u"DateTimePicker1"_qs);
    edit = frm->findChild<QLineEdit*>(u"Edit1"_qs);
    grid = frm->findChild<QTableWidget*>(u"DBGrid1"_qs);
    apply = frm->findChild<QPushButton*>(u"Button1"_qs);
    remove = frm->findChild<QPushButton*>(u"Button3"_qs);
    return frm;
  }

  QStringList gridRows() const {
    QStringList rows;
    // Joins column 0 (date) and column 1 (description) the same way stored() does, so the two
    // lists compare directly.
    for (int r = 0; r < grid->rowCount(); ++r)
      rows << grid->item(r, 0)->text() + u' ' + grid->item(r, 1)->text();
    return rows;
  }

  void doubleClickRow(int row) {
    grid->setCurrentCell(row, 1);
    // The centre of the description cell of that row is where both clicks land.
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    // The view runs the double click only on the cell the press went to.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }

  TempStation st;
  QSqlDatabase db;
  RecordingMessageBoxes boxes;
  QDateEdit* picker = nullptr;
  QLineEdit* edit = nullptr;
  QTableWidget* grid = nullptr;
  QPushButton* apply = nullptr;
  QPushButton* remove = nullptr;
};

TEST_F(HolyWindow, OpensOnTodayWithTheListInDateOrder) {
  addRow(u"20031225"_qs, u"성탄절"_qs);
  addRow(u"20030101"_qs, u"신정"_qs);
  // The date is read on both sides of open(), so a run that crosses midnight still passes.
  const QDate before = QDate::currentDate();
  auto frm = open();
  const QDate after = QDate::currentDate();

  EXPECT_EQ(frm->windowTitle(), u"공휴일 지정 화면"_qs);
  EXPECT_TRUE(picker->date() == before || picker->date() == after);
  // SelectedHolyDate gives the picker date as yyyyMMdd; for example, 2003-05-05 becomes 20030505.
  EXPECT_EQ(frm->SelectedHolyDate(), picker->date().toString(u"yyyyMMdd"_qs));
  // The rows were inserted out of order; the grid lists them by date and makes the first current.
  EXPECT_EQ(gridRows(), (QStringList{u"20030101 신정"_qs, u"20031225 성탄절"_qs}));
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), u"휴일"_qs);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), u"내 용"_qs);
  EXPECT_EQ(grid->columnWidth(0), 101);
  EXPECT_EQ(grid->columnWidth(1), 267);
  EXPECT_EQ(grid->item(0, 0)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(grid->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST_F(HolyWindow, RegistersANewDateInDateOrder) {
  addRow(u"20031225"_qs, u"성탄절"_qs);
  addRow(u"20030101"_qs, u"신정"_qs);
  auto frm = open();
  picker->setDate(QDate(2003, 5, 5));
  edit->setText(u"어린이날"_qs);
  // Row 1 is made current to show that registering ignores the grid: the picker date is stored,
  // and afterwards the current row is back at 0.
  grid->setCurrentCell(1, 0);
  // The single queued answer says yes to the confirmation question.
  boxes.answers = {true};
  apply->click();

  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Question);
  // The question shows the date with dashes (2003-05-05), while the table stores 20030505.
  EXPECT_EQ(boxes.boxes[0].text, u"2003-05-05 일자를 휴일로 등록 하시겠습니까?"_qs);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Information);
  EXPECT_EQ(boxes.boxes[1].text, u"휴일이 등록되었습니다."_qs);
  const QStringList expected{u"20030101 신정"_qs, u"20030505 어린이날"_qs, u"20031225 성탄절"_qs};
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(gridRows(), expected);
  EXPECT_EQ(grid->currentRow(), 0);
  // A registration clears the edit but leaves the picker on the registered date.
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(picker->date(), QDate(2003, 5, 5));
}

TEST_F(HolyWindow, RowPickThenRegisterReplacesTheDescriptionOfThatRow) {
  // The loop runs once with a new description and once with an empty one. An empty one is still
  // stored and shows in stored() as the date followed by a lone space.
  for (const QString& description : {u"크리스마스"_qs, QString()}) {
    SCOPED_TRACE(description.toStdString());
    // The empty condition list clears the table, so each pass starts from the same two rows, as
    // the later check for exactly two rows relies on.
    ASSERT_TRUE(station::DeleteWhere(db, station::Table::holyday, {}).ok);
    addRow(u"20030101"_qs, u"신정"_qs);
    addRow(u"20031225"_qs, u"성탄절"_qs);
    // Boxes from the previous pass are dropped so that value(0) is this pass's question.
    boxes.boxes.clear();
    auto frm = open();
    // The picker is moved off first, so that the double click can be seen to set it to the row's
    // date.
    picker->setDate(QDate(2004, 2, 2));

    doubleClickRow(1);
    EXPECT_EQ(picker->date(), QDate(2003, 12, 25));
    EXPECT_EQ(frm->SelectedHolyDate(), u"20031225"_qs);
    EXPECT_EQ(edit->text(), u"성탄절"_qs);

    edit->setText(description);
    boxes.answers = {true};
    apply->click();
    EXPECT_EQ(boxes.boxes.value(0).text, u"2003-12-25 일자를 휴일로 등록 하시겠습니까?"_qs);
    // The date stays a single row: the existing row is replaced, not duplicated.
    EXPECT_EQ(stored(), (QStringList{u"20030101 신정"_qs, u"20031225 "_qs + description}));
  }
}

TEST_F(HolyWindow, RowPickOnAnEmptyListChangesNothing) {
  auto frm = open();
  picker->setDate(QDate(2004, 2, 2));
  edit->setText(u"그대로"_qs);
  // The handler is called directly because an empty grid has no cell to click.
  frm->DBGrid1DblClick();
  EXPECT_EQ(picker->date(), QDate(2004, 2, 2));
  EXPECT_EQ(frm->SelectedHolyDate(), u"20040202"_qs);
  EXPECT_EQ(edit->text(), u"그대로"_qs);
}

TEST_F(HolyWindow, DescriptionIsCutToThirtyBytesOnACharacterBoundary) {
  // '가' takes two bytes in CP949, so twenty of them make 40 bytes.
  const QString twentySyllables = QString(20, QChar(u'가'));
  // Whole characters are kept up to 30 bytes. From 40 bytes, 15 syllables remain (30 bytes). After
  // a leading one-byte 'A', a fifteenth syllable would reach 31 bytes, so only 14 remain. Thirty
  // ASCII letters fit exactly.
  const struct {
    QString typed;
    QString kept;
  } cases[] = {
      {twentySyllables, QString(15, QChar(u'가'))},                      // 40 bytes
      {u"A"_qs + twentySyllables, u"A"_qs + QString(14, QChar(u'가'))},  // 41 bytes, 29 kept
      {QString(30, QChar(u'x')), QString(30, QChar(u'x'))},
  };
  // One window serves all cases. Each case registers the same date, so it replaces the row of the
  // case before, and the table holds one row.
  auto frm = open();
  for (const auto& c : cases) {
    picker->setDate(QDate(2003, 10, 3));
    edit->setText(c.typed);
    boxes.answers = {true};
    apply->click();
    EXPECT_EQ(stored(), QStringList{u"20031003 "_qs + c.kept});
    // mid(9) drops the eight-digit date and the space, leaving only the stored description.
    EXPECT_LE(station::cp949::Encode(stored().value(0).mid(9)).size(), 30);
  }
}

TEST_F(HolyWindow, DeletionAsksForTheCurrentGridRowNotThePickerDate) {
  addRow(u"20030101"_qs, u"신정"_qs);
  addRow(u"20031225"_qs, u"성탄절"_qs);
  auto frm = open();
  picker->setDate(QDate(2004, 2, 2));
  edit->setText(u"남는 글"_qs);
  // The grid row and the picker now disagree on purpose; the question shows that deletion follows
  // the grid row.
  grid->setCurrentCell(1, 0);
  boxes.answers = {true};
  remove->click();

  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[0].text, u"2003-12-25 일자를 휴일에서 삭제 하시겠습니까?"_qs);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Information);
  EXPECT_EQ(boxes.boxes[1].text, u"휴일이 삭제되었습니다."_qs);
  EXPECT_EQ(stored(), QStringList{u"20030101 신정"_qs});
  EXPECT_EQ(gridRows(), QStringList{u"20030101 신정"_qs});
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_TRUE(edit->text().isEmpty());
  // Deleting clears the edit but leaves the picker where it was.
  EXPECT_EQ(picker->date(), QDate(2004, 2, 2));
}

TEST_F(HolyWindow, DeletingFromAnEmptyListWarns) {
  auto frm = open();
  // With no rows, the click warns and asks nothing.
  remove->click();
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  EXPECT_EQ(boxes.boxes[0].text, u"삭제할 자료가 없습니다."_qs);
}

TEST_F(HolyWindow, AnsweringNoChangesNothing) {
  addRow(u"20031225"_qs, u"성탄절"_qs);
  auto frm = open();
  picker->setDate(QDate(2003, 12, 25));
  edit->setText(u"바뀐 글"_qs);
  // Two "no" answers are queued, one for each of the two questions.
  boxes.answers = {false, false};
  apply->click();
  remove->click();

  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Question);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Question);
  EXPECT_EQ(stored(), QStringList{u"20031225 성탄절"_qs});
  // Declining leaves the typed description in the edit.
  EXPECT_EQ(edit->text(), u"바뀐 글"_qs);
}

TEST_F(HolyWindow, DatabaseErrorGoesToTheErrorDisplayAndTheWindowStaysOpen) {
  auto frm = open();
  QSqlQuery drop(db);
  // Dropping the table after the window has loaded makes the next insert fail.
  ASSERT_TRUE(drop.exec(u"DROP TABLE holyday"_qs));
  picker->setDate(QDate(2003, 12, 25));
  edit->setText(u"성탄절"_qs);
  boxes.answers = {true};
  apply->click();

  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Error);
  // The error text has two lines: a fixed message, then the database's own error, which names the
  // table.
  const QStringList lines = boxes.boxes[1].text.split(u'\n');
  ASSERT_EQ(lines.size(), 2) << boxes.boxes[1].text.toStdString();
  EXPECT_EQ(lines[0], u"휴일을 등록할 수 없습니다."_qs);
  EXPECT_TRUE(lines[1].contains(u"holyday"_qs)) << lines[1].toStdString();
  EXPECT_TRUE(frm->isVisible());
  // A failed register keeps the typed description, unlike a successful one.
  EXPECT_EQ(edit->text(), u"성탄절"_qs);
}

}  // namespace
