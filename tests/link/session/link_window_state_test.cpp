/*
 * Tests of the link window on its own, with no host running: what the first show reads from the
 * settings and the clock, what a missing or broken setting does, the exit question, clearing the
 * log and grids, and a log folder that cannot be made. Each test builds a LinkTestStation.
 * makeSession runs FormShow, so the session has already read config.ini, com_cfg.ini and the
 * database before the checks start. Private session state is read through LinkSessionTestAccess,
 * and the window is read through the RecordingLinkUi fields.
 */
#include "link_test_station.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

using vanlink::LinkButton;
using vanlink::LinkGrid;
using Access = vanlink::LinkSessionTestAccess;
using Kind = RecordingMessageBoxes::Kind;

// The clock starts on a fixed day, so both list dates are that day, stored as eight digits. The
// list kind is the first character of the first list-kind entry, which FormShow selects. Before a
// connection, the buttons of the exchanges start disabled.
TEST(LinkWindowState, FirstShowReadsSettingsDatesAndListKind) {
  LinkTestStation t;
  t.writeConfig(QStringLiteral("ZX90"), QStringLiteral("pw"));
  t.station.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("29998"));
  auto& s = t.makeSession();
  EXPECT_TRUE(t.boxes.boxes.isEmpty());
  EXPECT_EQ(Access::van_user_code(s), QByteArray("ZX90"));
  EXPECT_EQ(Access::host_port(s), 29998);
  EXPECT_EQ(t.ui.from_date, QDate(2026, 12, 16));
  EXPECT_EQ(t.ui.to_date, QDate(2026, 12, 16));
  EXPECT_STREQ(Access::list_from_date(s).data(), "20261216");
  EXPECT_STREQ(Access::list_to_date(s).data(), "20261216");
  EXPECT_STREQ(Access::list_kind(s).data(), "A");
  EXPECT_TRUE(s.database().isOpen());
  // Journal marks and bookings reach the disk at their commit, before the next byte leaves.
  QSqlQuery synchronous(s.database());
  ASSERT_TRUE(synchronous.exec(QStringLiteral("PRAGMA synchronous")) && synchronous.next());
  EXPECT_EQ(synchronous.value(0).toInt(), 2);  // FULL
  for (LinkButton b : {LinkButton::FlatButton2, LinkButton::FlatButton7, LinkButton::FlatButton3,
                       LinkButton::FlatButton4, LinkButton::FlatButton8})
    EXPECT_FALSE(t.ui.enabled(b));
}

// With no config.ini and no com_cfg.ini, the session still opens: it shows two boxes, and the port
// stays 0.
TEST(LinkWindowState, MissingSettingsStillOpenTheWindow) {
  LinkTestStation t;
  auto& s = t.makeSession();
  EXPECT_EQ(t.boxes.boxes.size(), 2);
  EXPECT_EQ(Access::host_port(s), 0);
}

// The session is built directly rather than through makeSession. FormShow must be called inside
// EXPECT_THROW, and makeSession would call it unguarded.
TEST(LinkWindowState, DatabaseThatCannotOpenIsThrownToTheErrorDisplay) {
  LinkTestStation t;
  t.writeConfig();
  // The database path points into a folder that does not exist, so the SQLite file cannot be
  // created.
  t.station.writeBytes(QStringLiteral("database.ini"),
                       "[kelmarfb]\r\ndriver=QSQLITE\r\ndatabase=missing/none.db\r\n");
  vanlink::LinkSession s(t.station.root(), t.ui, t.boxes, t.clock);
  EXPECT_THROW(s.FormShow(), std::runtime_error);
}

TEST(LinkWindowState, DisconnectWithoutAConnectionOnlyTellsSo) {
  LinkTestStation t;
  t.writeConfig();
  auto& s = t.makeSession();
  // The records of FormShow are dropped, so the size checks below count only what the disconnect
  // click adds.
  t.ui.forgetRecords();
  s.FlatButton5Click();
  ASSERT_EQ(t.ui.notices.size(), 1);
  EXPECT_EQ(t.ui.notices[0].text, QStringLiteral("현재 접속중이 아닙니다."));
  EXPECT_EQ(t.ui.notices[0].ms, 1000);
  // The status line gets the notice text with two leading spaces, while the memo log stays
  // untouched.
  EXPECT_EQ(t.ui.status_line, QStringLiteral("  현재 접속중이 아닙니다."));
  EXPECT_TRUE(t.ui.memo_history.isEmpty());
}

TEST(LinkWindowState, ExitAsksFirst) {
  LinkTestStation t;
  t.writeConfig();
  auto& s = t.makeSession();
  t.boxes.boxes.clear();
  // Answers are used in order: the first question is declined and the window stays open; the
  // second is accepted and asks once to close.
  t.boxes.answers = {false, true};
  s.FlatButton6Click();
  EXPECT_EQ(t.ui.close_requests, 0);
  s.FlatButton6Click();
  EXPECT_EQ(t.ui.close_requests, 1);
  ASSERT_EQ(t.boxes.boxes.size(), 2);
  EXPECT_EQ(t.boxes.boxes[0].kind, Kind::Question);
  EXPECT_EQ(t.boxes.boxes[0].text, QStringLiteral("프로그램을 종료하시겠습니까?"));
}

TEST(LinkWindowState, ClearEmptiesOnlyTheMessageLog) {
  LinkTestStation t;
  t.writeConfig();
  auto& s = t.makeSession();
  // ShowStatus puts the text on the status line with one leading space. With true it also adds the
  // text to the memo, which the clear then empties.
  s.ShowStatus(QStringLiteral("line"), true);
  s.FlatButton10Click();
  EXPECT_TRUE(t.ui.memo.isEmpty());
  EXPECT_EQ(t.ui.status_line, QStringLiteral(" line"));
}

TEST(LinkWindowState, ClearGridsLeavesHeaderAndOneBlankRow) {
  LinkTestStation t;
  t.writeConfig();
  auto& s = t.makeSession();
  // A grid of one row must grow to two, and a grid of 150 rows must shrink to two.
  for (int rows : {1, 150}) {
    t.ui.setRowCount(LinkGrid::StringGrid1, rows);
    t.ui.setRowCount(LinkGrid::StringGrid2, rows);
    t.ui.setCellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 0,
                     QStringLiteral("header"));
    t.ui.setCellText(LinkGrid::StringGrid2, vanlink::kRecvFetchedColumn, 0,
                     QStringLiteral("header"));
    s.ClearGrids();
    EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid1), 2);
    EXPECT_EQ(t.ui.rowCount(LinkGrid::StringGrid2), 2);
    EXPECT_EQ(t.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, 0),
              QStringLiteral("header"));
    EXPECT_EQ(t.ui.cellText(LinkGrid::StringGrid2, vanlink::kRecvFetchedColumn, 0),
              QStringLiteral("header"));
    // Row 1 comes back blank, and row 0 keeps its header text.
    EXPECT_TRUE(t.ui.cellText(LinkGrid::StringGrid2, vanlink::kRecvFetchedColumn, 1).isEmpty());
  }
}

// The log that cannot be opened ends the program after its box.
TEST(LinkWindowState, UnwritableLogEndsTheProgram) {
  LinkTestStation t;
  t.writeConfig();
  auto& s = t.makeSession();
  // A plain file named "log" takes the place of the log folder, so the month folder cannot be
  // created under it.
  t.station.writeBytes(QStringLiteral("log"), "not a folder");
  s.WriteTrafficLog({}, {}, 0, "event", 0);
  ASSERT_FALSE(t.boxes.boxes.isEmpty());
  EXPECT_EQ(t.boxes.boxes.last().kind, Kind::Information);
  EXPECT_EQ(t.boxes.boxes.last().button, station::BoxButton::Yes);
  EXPECT_EQ(t.boxes.boxes.last().text,
            QStringLiteral("Log 파일을 찾을 수 없습니다!!\n프로그램을 종료하겠습니다!!"));
  // The information box comes first, and then exactly one request to close the window.
  EXPECT_EQ(t.ui.close_requests, 1);
}
