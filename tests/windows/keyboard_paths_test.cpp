// Every window by keyboard alone, offscreen: Tab walks the controls in the order they are drawn
// and leaves every grid (so do Shift+Tab, Ctrl+Tab and F6); Alt+Down and F4 open a date field's
// calendar and change nothing else; Escape over unsaved accounts asks first; 행 추가 puts the
// cursor into the new line.
#include "DataDeleteSrc.h"
#include "HolySrc.h"
#include "clock.h"
#include "widgets/date_field.h"
#include "windows/history_window.h"
#include "transfer/prepare_transfer.h"
#include "windows/prepare_window.h"
#include "recording_message_boxes.h"
#include "tables.h"
#include "temp_station.h"
#include "window/tmainfrm.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTest>

// Lets googletest print QString operands of failed assertions as their text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// Processes events in 10 ms steps; the final check lets a condition met right at the deadline
// count.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(10);
  return done();
}

class KeyboardPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's station gets config files, a holiday on 2026-12-25 for the calendar test, and
    // one saved three-account deposit for the viewer to open.
    st.writeConfigIni(
        {{u"도람구분"_qs, u"1"_qs}, {u"VOREL_CODE"_qs, u"AB12"_qs}, {u"은행코드"_qs, u"0880"_qs}});
    st.writeComCfgIni(u"127.0.0.1"_qs, u"29998"_qs);
    db = st.createDatabase();
    station::InsertByColumn(db, station::Table::holyday,
                            {{u"HolyDate"_qs, u"20261225"_qs}, {u"Content"_qs, u"성탄절"_qs}});
    const QList<transfer::InputLine> lines = {{1, u"110200300001"_qs, u"1000"_qs},
                                              {2, u"110200300002"_qs, u"2000"_qs},
                                              {3, u"110200300003"_qs, u"3000"_qs}};
    const auto checked = transfer::CheckAccountLines(lines, station::TransferLayout::Numbered);
    // A failed save is a fatal failure in SetUp, so the test body does not run.
    ASSERT_TRUE(transfer::SaveTransfer(
                    st.root(), db, station::TransferLayout::Numbered,
                    {station::Direction::Deposit, u"1000001"_qs, u"91"_qs, u"20261216"_qs}, checked,
                    false)
                    .ok);
  }
  void TearDown() override {
    // The window, which was built with db, is destroyed before the fixture's handle is cleared.
    window.reset();
    db = QSqlDatabase();
  }

  // Each window with rows in its grids, shown and active.
  QWidget* Show(const char* name) {
    // Assigning window destroys whatever window an earlier call showed, so each case in a loop
    // starts fresh.
    const QString which = QString::fromLatin1(name);
    if (which == u"prepare") {
      auto w = std::make_unique<modules::TransferPrepareWindow>(st.root(), db,
                                                                station::Direction::Deposit, boxes);
      // Two added lines give the grid rows to move through.
      w->AddLine();
      w->AddLine();
      window = std::move(w);
    } else if (which == u"viewer") {
      auto w = std::make_unique<modules::TransferHistoryWindow>(db, boxes);
      // The December range covers the transfer saved in SetUp; opening it is waited for, and a
      // load still busy after five seconds gives nullptr.
      w->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 31), 0);
      w->LoadTransfers();
      w->OpenTransfer(0);
      if (!WaitFor([&] { return !w->Busy(); })) return nullptr;
      window = std::move(w);
    } else if (which == u"link") {
      auto w = std::make_unique<vanlink::TMainFrm>(st.root(), boxes, clock);
      w->setRowCount(vanlink::LinkGrid::StringGrid1, 4);
      w->setRowCount(vanlink::LinkGrid::StringGrid2, 4);
      window = std::move(w);
    } else if (which == u"holidays") {
      window = std::make_unique<THolyFrm>(st.root(), boxes);
    } else {
      // Any other name, such as "deletion", gives the data deletion window.
      window = std::make_unique<TDataDeletefrm>(st.root(), boxes);
    }
    window->show();
    QApplication::setActiveWindow(window.get());
    // Key clicks only reach the focus widget once the window is active; a timeout gives nullptr,
    // which each test asserts against.
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window.get();
  }

  // The control of the window that has the focus (a date field rather than its inner edit).
  QWidget* Focused() const {
    // Climbs to the ancestor that is a direct child of the window; nothing focused gives null.
    QWidget* w = QApplication::focusWidget();
    while (w && w->parentWidget() && w->parentWidget() != window.get()) w = w->parentWidget();
    return w;
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Keys go to whatever has the focus now, as a user's key would.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }

  TempStation st;
  QSqlDatabase db;
  RecordingMessageBoxes boxes;
  // A fixed 09:00 on 2026-12-16 for the link window.
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
  std::unique_ptr<QWidget> window;
};

// Where b lies in reading order after a: on a later line, or on the same line further right.
bool ReadsAfter(const QWidget* a, const QWidget* b) {
  // Both rectangles are in window coordinates, so controls under different parents compare.
  const QRect ra(a->mapTo(a->window(), QPoint()), a->size());
  const QRect rb(b->mapTo(b->window(), QPoint()), b->size());
  // A top at or below a's vertical middle counts as a later line: a with top 10 and height 20 has
  // bottom 29, so any top from 19 on is after.
  if (rb.top() >= ra.bottom() - ra.height() / 2) return true;
  // Otherwise b must overlap a's rows and start no further left than one pixel before a's right
  // edge.
  return rb.top() < ra.bottom() && rb.left() >= ra.right() - 1;
}

struct WindowCase {
  const char* window;
  QStringList grids;
  QStringList dates;
};

// Per window, the object names of its grids and date fields; the deletion window has no grid.
const WindowCase kWindows[] = {
    {"prepare", {u"StringGrid1"_qs}, {u"DateTimePicker1"_qs}},
    {"viewer",
     {u"StringGrid1"_qs, u"StringGrid2"_qs},
     {u"DateTimePicker1"_qs, u"DateTimePicker2"_qs}},
    {"link",
     {u"StringGrid1"_qs, u"StringGrid2"_qs},
     {u"DateTimePicker1"_qs, u"DateTimePicker2"_qs}},
    {"holidays", {u"DBGrid1"_qs}, {u"DateTimePicker1"_qs}},
    {"deletion", {}, {u"DateTimePicker1"_qs, u"DateTimePicker2"_qs}},
};

TEST_F(KeyboardPaths, TabWalksTheControlsInReadingOrder) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.window);
    QWidget* w = Show(c.window);
    ASSERT_TRUE(w);
    // Focuses the first visible, enabled, tab-focusable control after the window in its focus
    // chain.
    for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain())
      if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
        next->setFocus(Qt::TabFocusReason);
        break;
      }
    QWidget* first = Focused();
    ASSERT_TRUE(first);
    QList<QWidget*> walked{first};
    for (int step = 0; step < 40; ++step) {
      Press(Qt::Key_Tab);
      if (Focused() == first) break;
      // Meeting a control a second time before the first means Tab cycles without the start; the
      // control is named in the failure.
      ASSERT_FALSE(walked.contains(Focused())) << Focused()->objectName().toStdString();
      walked << Focused();
    }
    // Forty Tabs without returning to the first control also fail here.
    ASSERT_EQ(Focused(), first) << "Tab never came round";
    // Round the window once: only the step from the last control back to the first goes up.
    QStringList backwards;
    for (qsizetype i = 0; i < walked.size(); ++i) {
      // The previous control wraps round, so walked[0] is compared with the last; for A, B, C the
      // pairs are C→A, A→B and B→C, and only C→A goes up.
      const QWidget* from = walked[(i + walked.size() - 1) % walked.size()];
      if (!ReadsAfter(from, walked[i]))
        backwards << from->objectName() + u" -> "_qs + walked[i]->objectName();
    }
    EXPECT_EQ(backwards.size(), 1) << backwards.join(u", "_qs).toStdString();
  }
}

TEST_F(KeyboardPaths, EveryLeavingKeyLeavesEveryGrid) {
  const std::pair<Qt::Key, Qt::KeyboardModifiers> leaving[] = {
      {Qt::Key_Tab, Qt::NoModifier},      {Qt::Key_Tab, Qt::ShiftModifier},
      {Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_Backtab, Qt::ControlModifier},
      {Qt::Key_F6, Qt::NoModifier},       {Qt::Key_F6, Qt::ShiftModifier}};
  for (const WindowCase& c : kWindows) {
    for (const QString& name : c.grids) {
      SCOPED_TRACE(std::string(c.window) + " " + name.toStdString());
      QWidget* w = Show(c.window);
      ASSERT_TRUE(w);
      auto* grid = w->findChild<QAbstractItemView*>(name);
      ASSERT_TRUE(grid);
      // A grid may be hidden until shown, as the link window's second grid is.
      grid->show();
      ASSERT_GE(grid->model()->rowCount(), 1);
      for (const auto& [key, modifiers] : leaving) {
        grid->setFocus();
        // Each key starts inside the grid at column 1, not its first cell.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        Press(key, modifiers);
        EXPECT_NE(Focused(), grid) << QKeySequence(key | modifiers).toString().toStdString();
      }
      // Inside, the arrows move from cell to cell.
      grid->setFocus();
      grid->setCurrentIndex(grid->model()->index(0, 0));
      // From column 0, Right must reach column 1 without leaving the grid.
      Press(Qt::Key_Right);
      EXPECT_EQ(Focused(), grid);
      EXPECT_EQ(grid->currentIndex().column(), 1);
    }
  }
}

TEST_F(KeyboardPaths, DateFieldsOpenTheirCalendarAndKeepTheirDate) {
  const std::pair<Qt::Key, Qt::KeyboardModifiers> opening[] = {{Qt::Key_Down, Qt::AltModifier},
                                                               {Qt::Key_F4, Qt::NoModifier}};
  const std::pair<Qt::Key, Qt::KeyboardModifiers> inert[] = {{Qt::Key_Down, Qt::ControlModifier},
                                                             {Qt::Key_Up, Qt::ControlModifier}};
  for (const WindowCase& c : kWindows) {
    for (const QString& name : c.dates) {
      SCOPED_TRACE(std::string(c.window) + " " + name.toStdString());
      QWidget* w = Show(c.window);
      ASSERT_TRUE(w);
      auto* field = w->findChild<station::DateField*>(name);
      ASSERT_TRUE(field);
      field->setDate(QDate(2026, 12, 16));
      for (const auto& [key, modifiers] : opening) {
        field->setFocus();
        Press(key, modifiers);
        EXPECT_TRUE(field->Calendar()->isVisible());
        // The header shows the month of the field's own date.
        EXPECT_EQ(field->Calendar()->HeaderText(), u"2026년 12월"_qs);
        EXPECT_EQ(field->date(), QDate(2026, 12, 16));
        // Escape goes to the calendar's own window; hiding is then waited for.
        QTest::keyClick(field->Calendar()->window(), Qt::Key_Escape);
        EXPECT_TRUE(WaitFor([&] { return !field->Calendar()->isVisible(); }));
        EXPECT_EQ(field->date(), QDate(2026, 12, 16));
      }
      // Ctrl+Down and Ctrl+Up must leave the date as it was.
      for (const auto& [key, modifiers] : inert) {
        field->setFocus();
        Press(key, modifiers);
        EXPECT_EQ(field->date(), QDate(2026, 12, 16));
      }
      // Tab leaves the field at once, not its year, month and day one after another.
      field->setFocus();
      Press(Qt::Key_Tab);
      EXPECT_NE(Focused(), field);
    }
  }
}

TEST_F(KeyboardPaths, CalendarMarksRegisteredHolidaysAndWeekends) {
  QWidget* w = Show("prepare");
  ASSERT_TRUE(w);
  auto* calendar = w->findChild<station::DateField*>(u"DateTimePicker1"_qs)->Calendar();
  const QTextCharFormat christmas = calendar->dateTextFormat(QDate(2026, 12, 25));
  EXPECT_EQ(christmas.foreground().color(), QColor(200, 0, 0));
  EXPECT_EQ(christmas.toolTip(), u"성탄절"_qs);
  // The day before the holiday has no colour of its own.
  EXPECT_FALSE(
      calendar->dateTextFormat(QDate(2026, 12, 24)).hasProperty(QTextFormat::ForegroundBrush));
  // Sundays are red and Saturdays blue through the weekday formats.
  EXPECT_EQ(calendar->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(200, 0, 0));
  EXPECT_EQ(calendar->weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(0, 0, 200));
}

TEST_F(KeyboardPaths, EscapeOverUnsavedAccountsAsksAndNoKeepsTheWindow) {
  // Nothing typed: Escape closes without a question.
  auto empty = std::make_unique<modules::TransferPrepareWindow>(st.root(), db,
                                                                station::Direction::Deposit, boxes);
  empty->show();
  // The key is sent to the window itself; no question box may be recorded.
  QTest::keyClick(empty.get(), Qt::Key_Escape);
  EXPECT_FALSE(empty->isVisible());
  EXPECT_TRUE(boxes.boxes.isEmpty());

  QWidget* w = Show("prepare");
  ASSERT_TRUE(w);
  // Unlike the bare window, this one from Show has two added lines.
  w->findChild<QWidget*>(u"Edit1"_qs)->setFocus();
  Press(Qt::Key_Escape);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, RecordingMessageBoxes::Kind::Question);
  EXPECT_EQ(boxes.boxes[0].text, u"저장하지 않은 계좌가 있습니다.\n창을 닫으시겠습니까?"_qs);
  EXPECT_TRUE(w->isVisible());  // No, the recorded answer like the box's default
  // The next recorded question is answered yes, so close() goes through.
  boxes.answers = {true};
  w->close();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(KeyboardPaths, AddLinePutsTheCursorIntoTheNewLine) {
  QWidget* w = Show("prepare");
  ASSERT_TRUE(w);
  auto* add = w->findChild<QPushButton*>(u"BitBtn2"_qs);
  add->setFocus();
  // Space presses the add button; the focus must land in a line editor of the new line.
  Press(Qt::Key_Space);
  ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()))
      << QApplication::focusWidget()->metaObject()->className();
  QTest::keyClicks(QApplication::focusWidget(), u"110200300009"_qs);
  Press(Qt::Key_Return);
  QApplication::processEvents();  // the grid takes an editor's text after the key
  auto* grid = w->findChild<QAbstractItemView*>(u"StringGrid1"_qs);
  EXPECT_EQ(Focused(), grid);
  // Show added two lines, so the new one is row 2.
  EXPECT_EQ(grid->model()->index(2, 1).data().toString(), u"110200300009"_qs);
  // The amount is grouped as it is typed, and kept as its digits.
  grid->setCurrentIndex(grid->model()->index(2, 2));
  // F2 opens an editor on the amount cell.
  Press(Qt::Key_F2);
  QTest::keyClicks(QApplication::focusWidget(), u"1234567"_qs);
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), u"1,234,567"_qs);
  Press(Qt::Key_Return);
  QApplication::processEvents();
  // The edit role holds the digits, the display role the grouped text.
  EXPECT_EQ(grid->model()->index(2, 2).data(Qt::EditRole).toString(), u"1234567"_qs);
  EXPECT_EQ(grid->model()->index(2, 2).data().toString(), u"1,234,567"_qs);
}

}  // namespace

namespace {

TEST_F(KeyboardPaths, LinkWindowAtItsDefaultSizeShowsEveryColumnAndPasswordWhole) {
  auto* w = static_cast<vanlink::TMainFrm*>(Show("link"));
  ASSERT_TRUE(w);
  w->showGrid(vanlink::LinkGrid::StringGrid2);
  const QStringList row = {u"수신대기"_qs, u"미수신"_qs, u"AB12"_qs,   u"입금"_qs, u"20261216"_qs,
                           u"093000"_qs,   u"093512"_qs, u"000012"_qs, u"001"_qs,  u"0001"_qs};
  // Fills row 1 of all ten columns; a horizontal scroll maximum of 0 means every column fits.
  for (int c = 0; c < row.size(); ++c) w->setCellText(vanlink::LinkGrid::StringGrid2, c, 1, row[c]);
  QApplication::processEvents();
  EXPECT_EQ(w->StringGrid2->horizontalScrollBar()->maximum(), 0);
  for (QLineEdit* edit : {w->Edit1, w->Edit2, w->Edit3}) {
    edit->setText(u"0123456789"_qs);
    QStyleOptionFrame option;
    option.initFrom(edit);
    // Ten password mask characters plus 8 pixels must fit the edit's contents rectangle.
    const int needed = edit->fontMetrics().horizontalAdvance(QString(
                           10, QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                              &option, edit)))) +
                       8;
    EXPECT_GE(edit->contentsRect().width(), needed) << edit->objectName().toStdString();
  }
}

}  // namespace
