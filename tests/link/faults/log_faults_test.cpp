// The traffic log where it cannot be written (a link in place of the day's log, a file in place
// of the log folder): the clerk is told and the window closes, never a crash.
#include "link_test_station.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A link in place of the day's log (here to /dev/full, where every write fails) is not written
// through: the first record cannot be opened, which the clerk is told before the window closes.
// A failing write itself is the traffic log's own test (records taken back, "Write Error.").
TEST(LogFaults, LinkInPlaceOfTheDaysLogIsToldAndClosesTheWindow) {
  LinkTestStation t;
  const QString log = t.station.root().logDayFile(t.clock.now().date());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
  ASSERT_TRUE(QFile::link(u"/dev/full"_qs, log));
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  t.makeSession();
  t.session().FlatButton1Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] { return t.ui.close_requests > 0; }));
  ASSERT_FALSE(t.boxes.boxes.isEmpty());
  EXPECT_EQ(t.boxes.boxes[0].text,
            u"Log 파일을 찾을 수 없습니다!!\n프로그램을 종료하겠습니다!!"_qs);
  EXPECT_TRUE(QFileInfo(log).isSymLink());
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
