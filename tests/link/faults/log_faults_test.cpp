// The traffic log on a device that is full, and a log folder that cannot be made: the link goes
// on, or tells the clerk and closes, but never crashes.
#include "link_test_station.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Every record of the day's log fails with "No space left on device": the records are lost, the
// link works on without a word.
TEST(LogFaults, FullDeviceUnderTheLogLeavesTheLinkWorking) {
  LinkTestStation t;
  const QString log = t.station.root().logDayFile(t.clock.now().date());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
  ASSERT_TRUE(QFile::link(u"/dev/full"_qs, log));
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  t.makeSession();
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());
  EXPECT_TRUE(t.boxes.boxes.isEmpty()) << t.boxes.texts().join(u'\n').toStdString();
  EXPECT_EQ(t.ui.close_requests, 0);
}

// A file stands where the log folder belongs: the first record cannot be written, which the
// clerk is told before the window closes.
TEST(LogFaults, LogFolderThatCannotBeMadeIsToldAndClosesTheWindow) {
  LinkTestStation t;
  t.station.writeBytes(u"log"_qs, "not a folder");
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  t.makeSession();
  t.session().FlatButton1Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] { return t.ui.close_requests > 0; }));
  ASSERT_FALSE(t.boxes.boxes.isEmpty());
  EXPECT_EQ(t.boxes.boxes[0].text,
            u"Log 파일을 찾을 수 없습니다!!\n프로그램을 종료하겠습니다!!"_qs);
  EXPECT_EQ(t.station.readBytes(u"log"_qs), QByteArray("not a folder"));
}

}  // namespace
