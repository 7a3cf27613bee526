// The receive grid of the link window offscreen: its columns, drawing, popup items and the double
// click that opens the popup only over a row with a status.
#include "clock.h"
#include "recording_message_boxes.h"
#include "temp_station.h"
#include "window/receive_grid_delegate.h"
#include "window/tmainfrm.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

using vanlink::LinkGrid;
using vanlink::ReceiveGridDelegate;
using vanlink::TMainFrm;

namespace {

// Builds a station with config, com config and database, then shows the window and prepares the
// list grid. StringGrid2 gets three rows, and only row 1 gets a status and a kind; rows 2 and 3
// stay empty.
struct ReceiveGridWindow {
  ReceiveGridWindow() {
    station.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}, {u"도람구분"_qs, u"1"_qs}});
    station.writeComCfgIni(u"127.0.0.1"_qs, u"29998"_qs);
    station.createDatabase(u"grid-test-setup"_qs);
    frm = std::make_unique<TMainFrm>(station.root(), boxes, clock);
    frm->show();
    frm->session().PrepareListGrid(1);
    grid = frm->StringGrid2;
    frm->setRowCount(LinkGrid::StringGrid2, 3);
    frm->setCellText(LinkGrid::StringGrid2, vanlink::kRecvStatusColumn, 1, u"수신대기"_qs);
    frm->setCellText(LinkGrid::StringGrid2, vanlink::kRecvKindColumn, 1, u"수신"_qs);
  }

  // Row numbers here count from 1 like setCellText's, so model row row - 1 is clicked, in column
  // 2. The press and release come first so the view sees a full click before the double click.
  void doubleClickRow(int row) {
    const QPoint at = grid->visualRect(grid->model()->index(row - 1, 2)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  }

  TempStation station;
  RecordingMessageBoxes boxes;
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
  std::unique_ptr<TMainFrm> frm;
  vanlink::TitledGrid* grid = nullptr;
};

TEST(ReceiveGridWindow, ColumnsAndPopupItems) {
  ReceiveGridWindow w;
  // These are minimum widths, so a wider column still passes; the streamed index names the failing
  // column.
  const int widths[] = {68, 74, 82, 64, 64, 86, 91, 83, 63, 64};
  for (int c = 0; c < 10; ++c) EXPECT_GE(w.grid->columnWidth(c), widths[c]) << c;
  auto* n3 = w.frm->findChild<QAction*>(u"N3"_qs);
  auto* n4 = w.frm->findChild<QAction*>(u"N4"_qs);
  ASSERT_TRUE(n3 && n4);
  EXPECT_EQ(n3->text(), u"수신대기"_qs);
  EXPECT_EQ(n4->text(), u"수신불가"_qs);

  // Model row 0 is the row setCellText calls 1, so the actions below change the status cell
  // written in the fixture.
  w.grid->setCurrentCell(0, 3);  // the first row under the titles
  n4->trigger();
  EXPECT_EQ(w.frm->cellText(LinkGrid::StringGrid2, vanlink::kRecvStatusColumn, 1), u"수신불가"_qs);
  n3->trigger();
  EXPECT_EQ(w.frm->cellText(LinkGrid::StringGrid2, vanlink::kRecvStatusColumn, 1), u"수신대기"_qs);
}

TEST(ReceiveGridWindow, DoubleClickOpensThePopupOnlyOverAStatus) {
  ReceiveGridWindow w;
  // Row 2 has no status text, so no popup opens; row 1 has one, and qWaitFor polls for up to 5000
  // ms until the menu shows.
  w.doubleClickRow(2);
  EXPECT_FALSE(w.frm->PopupMenu2->isVisible());
  w.doubleClickRow(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.frm->PopupMenu2->isVisible(); }, 5000));
  w.frm->PopupMenu2->hide();
}

TEST(ReceiveGridWindow, TextPlacement) {
  // The cell spans x 100 to 163, so a 2 px inset puts right-aligned text at 161 and the top edge
  // at 42. Row 0 is centred in column 4, while row 1 is right-aligned in columns 4 and 5.
  const QRect cell(100, 40, 64, 20);
  EXPECT_EQ(ReceiveGridDelegate::TextAlignment(4, 0), Qt::AlignHCenter | Qt::AlignTop);
  for (int column : {4, 5}) {
    EXPECT_EQ(ReceiveGridDelegate::TextAlignment(column, 1), Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(ReceiveGridDelegate::TextRect(cell, column, 1).right(), cell.right() - 2);
  }
  EXPECT_EQ(ReceiveGridDelegate::TextAlignment(8, 1), Qt::AlignHCenter | Qt::AlignTop);
  EXPECT_EQ(ReceiveGridDelegate::TextRect(cell, 8, 1).top(), cell.top() + 2);
}

}  // namespace
