/*
 * Exercises the main link window end to end, built over a temporary station with recorded message
 * boxes and a manual clock. ShownWindow builds and shows the window, finds controls by object
 * name, and collects the visible notice windows from the application's top-level widgets. Tests
 * check the first state of the controls, that buttons reach the session, that notices are
 * non-modal with separate lifetimes, and how the grids place titles and size columns. They also
 * check the ten-byte password limit and settling a file in doubt from the popup menu, verified
 * against the database. Session grid rows count the title as row 0, while the widget's row 0 is
 * the first data row.
 */
#include "window/tmainfrm.h"
#include "clock.h"
#include "recording_message_boxes.h"
#include "send_journal.h"
#include "tables.h"
#include "temp_station.h"
#include "window/tmsgboxfrm.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTest>

using vanlink::TMainFrm;
using vanlink::TMsgBoxFrm;

namespace {

// The link window on a fresh station with its settings and database, shown offscreen.
struct ShownWindow {
  // The settings, link config and database are written before the window is constructed, so it
  // finds them at its station root.
  ShownWindow() {
    station.writeConfigIni({{QStringLiteral("VOREL_CODE"), QStringLiteral("AB12")},
                            {QStringLiteral("VOREL_PASS"), QStringLiteral("pw")},
                            {QStringLiteral("은행코드"), QStringLiteral("0880")},
                            {QStringLiteral("도람구분"), QStringLiteral("1")}});
    station.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("29998"));
    station.createDatabase(QStringLiteral("window-test-setup"));
    // boxes and clock are declared before frm, so they outlive the window that refers to them.
    frm = std::make_unique<TMainFrm>(station.root(), boxes, clock);
    frm->show();
  }
  ~ShownWindow() {
    // The window is destroyed first, then any notice still visible is deleted, so notices left by
    // one test do not show up in a later test's scan.
    frm.reset();
    for (TMsgBoxFrm* notice : notices()) delete notice;
  }

  // Scans the application's top-level widgets rather than the window's children, because notices
  // are separate windows. Hidden notices are skipped, so a notice that has closed no longer
  // counts.
  static QList<TMsgBoxFrm*> notices() {
    QList<TMsgBoxFrm*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* notice = qobject_cast<TMsgBoxFrm*>(w); notice && notice->isVisible())
        found << notice;
    return found;
  }
  // A notice's message is read from its Panel2 label.
  static QStringList noticeTexts() {
    QStringList texts;
    for (TMsgBoxFrm* n : notices()) texts << n->Panel2->text();
    return texts;
  }

  template <typename T>
  T* control(const char* name) {
    return frm->findChild<T*>(QString::fromLatin1(name));
  }

  TempStation station;
  RecordingMessageBoxes boxes;
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
  std::unique_ptr<TMainFrm> frm;
};

}  // namespace

TEST(TMainFrm, ControlsCarryTheirNamesCaptionsAndFirstStates) {
  ShownWindow w;
  EXPECT_EQ(w.frm->windowTitle(), QStringLiteral("입출금 데이타 송/수신(TCPIP Ver. 0.6)"));
  // Showing the window must not raise any message box.
  EXPECT_TRUE(w.boxes.boxes.isEmpty());
  // Expected name, caption and enabled state per button: at the start only connect, program exit
  // and the memo clear are enabled.
  const struct {
    const char* name;
    QString caption;
    bool enabled;
  } buttons[] = {
      {"FlatButton1", u"VOREL 접속"_qs, true},         {"FlatButton9", u"업무개시"_qs, false},
      {"FlatButton5", u"연결종료"_qs, false},          {"FlatButton6", u"프로그램 종료"_qs, true},
      {"FlatButton10", u"송,수신현황 Clear"_qs, true}, {"FlatButton2", u"송신목록요청"_qs, false},
      {"FlatButton7", u"데이타 송신"_qs, false},       {"FlatButton3", u"목록 수신"_qs, false},
      {"FlatButton4", u"데이타 수신"_qs, false},       {"FlatButton8", u"패스워드변경"_qs, false},
  };
  for (const auto& b : buttons) {
    auto* button = w.control<QPushButton>(b.name);
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->text(), b.caption) << b.name;
    EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
  }
  for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
    auto* edit = w.control<QLineEdit>(name);
    ASSERT_NE(edit, nullptr) << name;
    // The edits cap input at 10 characters. The tighter ten-byte limit is checked in
    // PasswordEditsTakeTenBytes.
    EXPECT_EQ(edit->maxLength(), 10);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->text().isEmpty());
  }
  EXPECT_EQ(w.control<QDateEdit>("DateTimePicker1")->date(), QDate(2026, 12, 16));
  EXPECT_EQ(w.control<QDateEdit>("DateTimePicker2")->date(), QDate(2026, 12, 16));
  auto* kinds = w.control<QComboBox>("ComboBox1");
  // The combo box needs all five items before the fifth, at index 4, can be read.
  ASSERT_EQ(kinds->count(), 5);
  EXPECT_EQ(kinds->currentText(), QStringLiteral("A[송신+수신]"));
  EXPECT_EQ(kinds->itemText(4), QStringLiteral("B [기수신]"));
  EXPECT_EQ(w.control<QTableWidget>("StringGrid1")->columnCount(), 6);
  EXPECT_EQ(w.control<QTableWidget>("StringGrid2")->columnCount(), 10);
  EXPECT_TRUE(w.control<QTableWidget>("StringGrid1")->isVisible());
  EXPECT_FALSE(w.control<QTableWidget>("StringGrid2")->isVisible());
  EXPECT_EQ(w.control<QLabel>("Panel3")->text(), QStringLiteral("송신 Data 목록"));
  EXPECT_TRUE(w.control<QPlainTextEdit>("Memo1")->isReadOnly());
  EXPECT_EQ(w.control<QProgressBar>("ProgressBar1")->value(), 0);
  // The separator line counts as one of the five actions.
  EXPECT_EQ(w.control<QMenu>("PopupMenu1")->actions().size(), 5);  // N1, N2, a line, N5, N6
  EXPECT_EQ(w.control<QMenu>("PopupMenu2")->actions().value(1)->text(), QStringLiteral("수신불가"));
  for (const char* name : {"Panel4", "Panel6", "Panel7", "Panel8", "Panel9", "Panel11", "Panel12",
                           "Panel13", "Panel14", "Label1"})
    EXPECT_NE(w.control<QLabel>(name), nullptr) << name;

  // Showing one grid hides the other, and shownGrid reports which one is showing.
  w.frm->showGrid(vanlink::LinkGrid::StringGrid2);
  EXPECT_FALSE(w.control<QTableWidget>("StringGrid1")->isVisible());
  EXPECT_TRUE(w.control<QTableWidget>("StringGrid2")->isVisible());
  EXPECT_EQ(w.frm->shownGrid(), vanlink::LinkGrid::StringGrid2);
}

TEST(TMainFrm, ButtonsReachTheSession) {
  ShownWindow w;
  w.control<QPlainTextEdit>("Memo1")->appendPlainText(QStringLiteral("earlier"));
  // Clicking the clear button empties the memo that was filled just before.
  w.control<QPushButton>("FlatButton10")->click();
  EXPECT_TRUE(w.control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());

  // FlatButton5 starts disabled, so it is enabled by hand to reach its handler while not
  // connected.
  w.frm->setButtonEnabled(vanlink::LinkButton::FlatButton5, true);
  w.control<QPushButton>("FlatButton5")->click();
  // With no connection, the handler writes the status to Panel12, disables the button again and
  // opens one notice with the same text.
  EXPECT_EQ(w.control<QLabel>("Panel12")->text(), QStringLiteral("  현재 접속중이 아닙니다."));
  EXPECT_FALSE(w.control<QPushButton>("FlatButton5")->isEnabled());
  EXPECT_EQ(ShownWindow::noticeTexts(), QStringList{QStringLiteral("현재 접속중이 아닙니다.")});

  // The single queued answer is taken as Yes to the exit question, so the window hides.
  w.boxes.answers = {true};
  w.control<QPushButton>("FlatButton6")->click();
  EXPECT_FALSE(w.frm->isVisible());
}

// Notices are not modal: two open at once, each closing after its own lifetime.
TEST(TMainFrm, TwoNoticesCloseEachAfterItsOwnTime) {
  ShownWindow w;
  // The two notices are given different lifetimes, so the first one closes while the second is
  // still open.
  w.frm->session().ShowNotice(QStringLiteral("first"), 1);
  w.frm->session().ShowNotice(QStringLiteral("second"), 3);
  // Polls for up to 5000 ms until both notices are visible at once.
  QTRY_COMPARE_WITH_TIMEOUT(ShownWindow::noticeTexts().size(), 2, 5000);
  for (TMsgBoxFrm* n : ShownWindow::notices()) {
    EXPECT_EQ(n->windowTitle(), QStringLiteral("Message"));
    EXPECT_FALSE(n->isModal());
  }
  // Generous timeouts leave time for the shorter notice to close, then the longer one.
  QTRY_COMPARE_WITH_TIMEOUT(ShownWindow::noticeTexts(), QStringList{QStringLiteral("second")},
                            20000);
  QTRY_VERIFY_WITH_TIMEOUT(ShownWindow::notices().isEmpty(), 20000);
}

namespace {

// The clerk's longest values of each column of the two grids.
const QStringList kSendLongest = {u"송신대기"_qs, u"급여이체(입금)"_qs, u"99999999"_qs,
                                  u"20261217"_qs, u"999,999"_qs,        u"9,999,999,999,999"_qs};
// Ten values, one per column of StringGrid2. kSendLongest has six, matching StringGrid1.
const QStringList kReceiveLongest = {u"수신대기"_qs, u"미수신"_qs, u"BK01"_qs,   u"출금"_qs,
                                     u"20261217"_qs, u"235959"_qs, u"235959"_qs, u"999999"_qs,
                                     u"999"_qs,      u"9999"_qs};

// A grid whose session rows 1..rows hold the longest values.
void FillGrid(TMainFrm& frm, vanlink::LinkGrid grid, const QStringList& values, int rows) {
  // Row 0 is the title row in the session's numbering, so holding `rows` data rows needs rows + 1.
  // For example, 300 data rows gives a row count of 301.
  frm.setRowCount(grid, rows + 1);
  for (int row = 1; row <= rows; ++row)
    for (int column = 0; column < values.size(); ++column)
      frm.setCellText(grid, column, row, values[column]);
}

}  // namespace

// The title row is the grid's header: it stays in sight while a long list scrolls to its last row
// by keyboard, and a click on it selects nothing.
TEST(TMainFrm, GridTitlesStayInSightAndAreNeverARow) {
  ShownWindow w;
  // Mode 0 prepares the send list on StringGrid1. The column-width test uses mode 1 for
  // StringGrid2.
  w.frm->session().PrepareListGrid(0);
  FillGrid(*w.frm, vanlink::LinkGrid::StringGrid1, kSendLongest, 300);
  vanlink::TitledGrid* grid = w.frm->StringGrid1;
  // The session counts 301 rows, but the widget holds only 300, because the title lives in the
  // header and not in a row.
  EXPECT_EQ(w.frm->rowCount(vanlink::LinkGrid::StringGrid1), 301);
  EXPECT_EQ(grid->rowCount(), 300);
  // Session row 0 still reads back as the title, and the header's sixth item shows the amount
  // title.
  EXPECT_EQ(w.frm->cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 0),
            u"송신상태"_qs);
  EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), u"이체금액"_qs);

  // A right click on the header must not open the row popup, and the left click after it must
  // select nothing.
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::RightButton, {},
                    QPoint(grid->columnViewportPosition(0) + 5, 5));
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(grid->columnViewportPosition(0) + 5, 5));
  EXPECT_FALSE(w.frm->PopupMenu1->isVisible());
  EXPECT_FALSE(grid->selectionModel()->hasSelection());
  // Clicking the header must leave the title unchanged.
  EXPECT_EQ(w.frm->cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 0),
            u"송신상태"_qs);

  grid->setFocus();
  // Clicking a cell in widget row 0 gives the grid a current index, so Ctrl+End then has a place
  // to move from.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, 1)).center());
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  // Widget row 299 is the last of the 300 data rows, which is session row 300.
  EXPECT_EQ(grid->currentRow(), 299);
  const QRect last = grid->visualRect(grid->model()->index(299, 0));
  // The last row must lie wholly inside the viewport while the header stays visible.
  EXPECT_TRUE(grid->viewport()->rect().contains(last)) << last.y();
  EXPECT_TRUE(grid->horizontalHeader()->isVisible());
  EXPECT_EQ(w.frm->cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 0),
            u"송신상태"_qs);
}

// Every column takes its longest value whole in the grid's font, with room to spare on both sides.
TEST(TMainFrm, GridColumnsHoldTheirLongestValues) {
  ShownWindow w;
  const struct {
    vanlink::LinkGrid grid;
    // Mode passed to PrepareListGrid: 0 for the send grid, 1 for the receive grid.
    int mode;
    const QStringList& values;
  } grids[] = {{vanlink::LinkGrid::StringGrid1, 0, kSendLongest},
               {vanlink::LinkGrid::StringGrid2, 1, kReceiveLongest}};
  for (const auto& g : grids) {
    w.frm->session().PrepareListGrid(g.mode);
    // Three rows of the longest values give the grid content to size each column by.
    FillGrid(*w.frm, g.grid, g.values, 3);
    vanlink::TitledGrid* grid =
        g.grid == vanlink::LinkGrid::StringGrid1 ? w.frm->StringGrid1 : w.frm->StringGrid2;
    const QFontMetrics data(grid->font());
    const QFontMetrics titles(grid->horizontalHeader()->font());
    for (int column = 0; column < g.values.size(); ++column) {
      // Each column must be at least 8 pixels wider than its longest value, measured in the data
      // font.
      EXPECT_GE(grid->columnWidth(column), data.horizontalAdvance(g.values[column]) + 8)
          << g.mode << " " << column;
      // The title also has to fit with the same margin, measured in the header's font. The title
      // text is read as session row 0.
      EXPECT_GE(grid->columnWidth(column),
                titles.horizontalAdvance(w.frm->cellText(g.grid, column, 0)) + 8)
          << g.mode << " " << column;
    }
  }
}

// The grid takes the room of a larger window; at the first size it already shows a screenful.
TEST(TMainFrm, GridGrowsWithTheWindow) {
  ShownWindow w;
  vanlink::TitledGrid* grid = w.frm->StringGrid1;
  // Processing pending events lets the first layout settle before sizes are read.
  QTest::qWait(0);
  // The window opens at 800 by 527.
  EXPECT_EQ(w.frm->size(), QSize(800, 527));
  const int first = grid->viewport()->height();
  // With integer division, a viewport 160 pixels high passes (160 / 20 = 8) and one 159 pixels
  // high fails (159 / 20 = 7).
  EXPECT_GE(first / 20, 8) << first;
  w.frm->resize(1280, 900);
  // After the resize, the viewport must gain more than 250 pixels. It is polled because the layout
  // may only catch up after further events.
  QTRY_VERIFY_WITH_TIMEOUT(grid->viewport()->height() > first + 250, 5000);
  EXPECT_TRUE(w.frm->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Ten bytes of CP949 fill a password edit: five Hangul syllables or ten letters. Typing goes on
// character by character, as an input method commits it.
TEST(TMainFrm, PasswordEditsTakeTenBytes) {
  ShownWindow w;
  // In CP949 each Hangul syllable takes two bytes and each ASCII letter or digit one. For example,
  // 가나다ab1cd takes 3×2 bytes for the syllables plus 4 for a, b, 1 and c, which makes 10. The final
  // d would make 11, so it is dropped.
  const struct {
    QString typed;
    QString taken;
  } cases[] = {
      {u"가나다라마바사"_qs, u"가나다라마"_qs},
      {u"가나다ab1cd"_qs, u"가나다ab1c"_qs},
      {u"abcdefghijkl"_qs, u"abcdefghij"_qs},
  };
  for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
    auto* edit = w.control<QLineEdit>(name);
    for (const auto& c : cases) {
      // Each edit is cleared before each case, so the cases do not add up.
      edit->clear();
      // Inserting one character at a time makes the limit apply to each commit, not only to a
      // pasted whole.
      for (const QChar ch : c.typed) edit->insert(QString(ch));
      EXPECT_EQ(edit->text(), c.taken) << name;
    }
  }
}

// A file in doubt through the real window: listed as 확인필요, and "송신완료 처리" from the
// popup books it after the question, once.
TEST(TMainFrm, AFileInDoubtIsSettledThroughThePopup) {
  ShownWindow w;
  // Both files' rows go into the database returned here, and the final checks read the same
  // handle.
  QSqlDatabase db = w.station.createDatabase(QStringLiteral("window-doubt"));
  for (const QString& code : {u"D001"_qs, u"D002"_qs}) {
    // Both history rows start with Status "1" and a count of 3, matching the three lines in each
    // send file.
    ASSERT_TRUE(station::InsertByColumn(db, station::Table::kinhistory,
                                        {{u"Gikwan_code"_qs, code},
                                         {u"Trade_gubun"_qs, u"91"_qs},
                                         {u"Trade_dt"_qs, u"20261216"_qs},
                                         {u"Req_cnt"_qs, 3},
                                         {u"Req_amt"_qs, 300},
                                         {u"Status"_qs, u"1"_qs}})
                    .ok);
    // Send files sit under send/, then year and month, then day, then the institution code.
    w.station.writeBytes(u"send/202612/16/%1.dat"_qs.arg(code), "11\r\n22\r\n33\r\n");
  }
  // Only D002 gets journal entries: its request was answered and its last block, block 3, went
  // out. D001 has no journal, so it lists as waiting, while D002 lists as needing a check.
  const station::SendRun run = station::NewSendRun(w.clock.now());
  const station::SendFileKey key{u"20261216"_qs, u"91"_qs, u"D002"_qs};
  ASSERT_TRUE(station::JournalRequestAnswered(db, run, key, u"20261216085900"_qs, w.clock.now()));
  ASSERT_TRUE(station::JournalLastBlockSent(db, run, key, 3, w.clock.now()));

  // The list-request button starts disabled, so it is enabled before the real mouse click.
  w.control<QWidget>("FlatButton2")->setEnabled(true);
  QTest::mouseClick(w.control<QWidget>("FlatButton2"), Qt::LeftButton);
  EXPECT_EQ(w.frm->cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 1),
            u"송신대기"_qs);
  EXPECT_EQ(w.frm->cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 2),
            u"확인필요"_qs);

  vanlink::TitledGrid* grid = w.frm->StringGrid1;
  // Widget row 1 is session row 2, the row in doubt. Column 2 is clicked so the click lands on a
  // cell.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(1, 2)).center());
  // The first question is answered No and the second Yes.
  w.boxes.answers = {false, true};
  QAction* n6 = w.frm->findChild<QAction*>(u"N6"_qs);
  ASSERT_NE(n6, nullptr);
  n6->trigger();  // answered No: nothing happens
  EXPECT_EQ(w.frm->cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 2),
            u"확인필요"_qs);
  n6->trigger();
  // Each trigger asked once: the No from the first left the row in doubt, and the second box is
  // the confirmed question.
  ASSERT_EQ(w.boxes.boxes.size(), 2);
  EXPECT_TRUE(w.boxes.boxes[1].text.contains(u"송신완료로 처리하시겠습니까?"_qs));
  EXPECT_EQ(w.frm->cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 2),
            u"송신완료"_qs);
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(u"SELECT Gikwan_code, Status FROM kinhistory ORDER BY Gikwan_code"_qs));
  QStringList statuses;
  while (q.next()) statuses << q.value(0).toString() + u'=' + q.value(1).toString();
  // Only D002's status moves to "2". D001's row is untouched, and the journal no longer reports
  // the file as in doubt.
  EXPECT_EQ(statuses, (QStringList{u"D001=1"_qs, u"D002=2"_qs}));
  EXPECT_FALSE(station::SendFileInDoubt(db, key));

  // On a waiting row the popup's doubt items do nothing but say why.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, 2)).center());
  // The trigger on the waiting row asks no question, since the box count stays at two, and gives
  // only a notice saying why.
  w.frm->findChild<QAction*>(u"N5"_qs)->trigger();
  EXPECT_EQ(w.boxes.boxes.size(), 2);
  EXPECT_TRUE(
      ShownWindow::noticeTexts().contains(u"확인필요 상태의 파일만 처리할 수 있습니다."_qs));
}
