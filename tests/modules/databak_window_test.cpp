// 자료백업: the window backs up and restores through the station's boxes, and the program the
// shell's menu starts comes up on its own.
#include "databak/backup_window.h"
#include "program_stays_up.h"
#include "recording_message_boxes.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

TEST(DataBakWindow, BacksUpThenRestoresTheChosenArchiveAfterTheQuestion) {
  TempStation st;
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}});
  // The connection that createDatabase returns is closed at once, so the test holds no connection
  // while the window works.
  st.createDatabase().close();
  RecordingMessageBoxes boxes;
  databak::TDataBakFrm window(st.root(), boxes);
  window.show();
  auto* grid = window.findChild<QTableWidget*>(u"StringGrid1"_qs);
  // A fresh station has no archives, so the grid starts empty.
  ASSERT_EQ(grid->rowCount(), 0);

  // BitBtn1 makes a backup. Exactly one information box must follow, and its text is printed if
  // the check fails.
  QTest::mouseClick(window.findChild<QPushButton*>(u"BitBtn1"_qs), Qt::LeftButton);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, RecordingMessageBoxes::Kind::Information)
      << boxes.boxes[0].text.toStdString();
  ASSERT_EQ(grid->rowCount(), 1);
  // The new archive's name starts with kelmarfb and the branch code AB12 from config.ini.
  EXPECT_TRUE(grid->item(0, 0)->text().startsWith(u"kelmarfb-AB12-"_qs));

  // config.ini is overwritten with junk so the restore can be seen bringing back AB12.
  st.writeBytes(u"config.ini"_qs, "damaged");
  auto* restore = window.findChild<QPushButton*>(u"BitBtn2"_qs);
  QTest::mouseClick(restore, Qt::LeftButton);  // answered no
  // The question names the branch whose backup would be restored.
  EXPECT_EQ(boxes.boxes.last().kind, RecordingMessageBoxes::Kind::Question);
  EXPECT_TRUE(boxes.boxes.last().text.contains(u"AB12 지점의"_qs))
      << boxes.boxes.last().text.toStdString();
  // Declining leaves the damaged bytes in place.
  EXPECT_EQ(st.readBytes(u"config.ini"_qs), "damaged");
  // A queued yes answers the next question, so this restore runs and config.ini holds AB12 again.
  boxes.answers = {true};
  QTest::mouseClick(restore, Qt::LeftButton);
  EXPECT_EQ(boxes.boxes.last().kind, RecordingMessageBoxes::Kind::Information)
      << boxes.boxes.last().text.toStdString();
  EXPECT_TRUE(st.readBytes(u"config.ini"_qs).contains("AB12"));
}

TEST(DataBakProgram, ComesUpOverTheStationTheShellNamesAndStaysUp) {
  TempStation st;
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}});
  // Adjacent string literals join, so u"" followed by STATION_BUILD_DIR and "/databak" forms one
  // UTF-16 literal before _qs turns it into a QString.
  ExpectProgramStaysUp(u"" STATION_BUILD_DIR "/databak"_qs, st.path());
}

}  // namespace
