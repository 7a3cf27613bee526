// The send grid in the link window: cell alignment, selection, the popup items and the double
// click that offers them.
#include "window/send_grid.h"
#include "clock.h"
#include "recording_message_boxes.h"
#include "tables.h"
#include "temp_station.h"
#include "window/tmainfrm.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QTest>

using vanlink::LinkGrid;

namespace {

// A clerk's double click: the first click of it presses the button before the double click comes.
void DoubleClick(QWidget* viewport, QPoint at) {
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

// A window over a station with two waiting kinhistory files, G1 and G2. The constructor loads the
// list, so the grid starts with the heading and two rows. No host listens, since loading the list
// needs only the database.
struct SendGridWindow {
  SendGridWindow() {
    station.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}, {u"도람구분"_qs, u"1"_qs}});
    station.writeComCfgIni(u"127.0.0.1"_qs, u"29998"_qs);
    const QSqlDatabase db = station.createDatabase(u"grid-test-setup"_qs);
    for (const char* code : {"G1", "G2"}) {
      station::InsertByColumn(db, station::Table::kinhistory,
                              {{u"Gikwan_code"_qs, QString::fromLatin1(code)},
                               {u"Trade_gubun"_qs, u"91"_qs},
                               {u"Trade_dt"_qs, u"20261215"_qs},
                               {u"Req_cnt"_qs, 3},
                               {u"Req_amt"_qs, 1000},
                               {u"Status"_qs, u"1"_qs}});
      station.writeBytes(u"send/202612/15/%1.dat"_qs.arg(QString::fromLatin1(code)), "x");
    }
    frm = std::make_unique<vanlink::TMainFrm>(station.root(), boxes, clock);
    frm->show();
    frm->session().FlatButton2Click();
  }

  QString status(int row) const {
    return frm->cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row);
  }
  // Grid rows count the heading as row 0, while the view's model starts at the first listed file,
  // so grid row n is model row n - 1.
  QPoint cellCentre(int row, int column = 0) const {
    return frm->StringGrid1->visualRect(frm->StringGrid1->model()->index(row - 1, column)).center();
  }
  QAction* item(const char* name) const {
    return frm->PopupMenu1->findChild<QAction*>(QString::fromLatin1(name));
  }

  TempStation station;
  RecordingMessageBoxes boxes;
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
  std::unique_ptr<vanlink::TMainFrm> frm;
};

}  // namespace

// Row 0, the heading, is centred top in every column. In a listed row, columns 4 and 5 go right
// and the rest are centred.
TEST(SendGrid, CountAndAmountAreRightAlignedEverythingElseCentred) {
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(vanlink::SendCellAlignment(column, 0), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(vanlink::SendCellAlignment(column, 1) & Qt::AlignHorizontal_Mask,
              column >= 4 ? Qt::AlignRight : Qt::AlignHCenter);
  }
  // The waiting status and even "가" offer the popup; "x" and an empty status do not.
  EXPECT_TRUE(vanlink::SendRowOffersPopup(u"송신대기"_qs));
  EXPECT_TRUE(vanlink::SendRowOffersPopup(u"가"_qs));
  EXPECT_FALSE(vanlink::SendRowOffersPopup(u"x"_qs));
  EXPECT_FALSE(vanlink::SendRowOffersPopup({}));
}

TEST(SendGrid, PopupItemsMarkTheSelectedRowOrTheFirst) {
  SendGridWindow w;
  ASSERT_EQ(w.frm->rowCount(LinkGrid::StringGrid1), 3);
  ASSERT_NE(w.item("N1"), nullptr);
  ASSERT_NE(w.item("N2"), nullptr);

  // With no row selected, the items act on row 1.
  w.item("N2")->trigger();  // nothing selected yet
  EXPECT_EQ(w.status(1), u"송신불가"_qs);

  // A click in row 2 selects it for the items that follow.
  QTest::mouseClick(w.frm->StringGrid1->viewport(), Qt::LeftButton, {}, w.cellCentre(2, 3));
  w.item("N2")->trigger();
  EXPECT_EQ(w.status(2), u"송신불가"_qs);
  w.item("N1")->trigger();
  EXPECT_EQ(w.status(2), u"송신대기"_qs);

  w.frm->session().FlatButton2Click();  // a new load forgets the marks
  EXPECT_EQ(w.status(1), u"송신대기"_qs);
}

TEST(SendGrid, DoubleClickOffersThePopupOnlyOnAListedRow) {
  SendGridWindow w;
  DoubleClick(w.frm->StringGrid1->viewport(), w.cellCentre(1));
  EXPECT_TRUE(w.frm->PopupMenu1->isVisible());
  w.frm->PopupMenu1->hide();

  // ClearGrids empties every status. One trade cell then gets text, so the double click lands on a
  // row that has content but no status, and no popup shows.
  w.frm->session().ClearGrids();
  w.frm->setCellText(LinkGrid::StringGrid1, vanlink::kSendTradeColumn, 1,
                     u"x"_qs);  // a cell to aim at
  ASSERT_EQ(w.status(1), QString());
  DoubleClick(w.frm->StringGrid1->viewport(), w.cellCentre(1, 1));
  EXPECT_FALSE(w.frm->PopupMenu1->isVisible());
}
