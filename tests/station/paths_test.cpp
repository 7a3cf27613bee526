#include "station_root.h"

#include <gtest/gtest.h>

using station::StationRoot;

TEST(StationPaths, BuildsTheStationTree) {
  const StationRoot root(QStringLiteral("/st"));
  EXPECT_EQ(root.configIni(), QStringLiteral("/st/config.ini"));
  EXPECT_EQ(root.comCfgIni(), QStringLiteral("/st/com_cfg.ini"));
  EXPECT_EQ(root.sendFile(QStringLiteral("20031215"), QStringLiteral("1234567")).value(),
            QStringLiteral("/st/send/200312/15/1234567.dat"));
  EXPECT_EQ(root.tempFile(QStringLiteral("007")).value(), QStringLiteral("/st/temp/007.txt"));
  EXPECT_EQ(root.receiveArchiveFile(QStringLiteral("03"), QStringLiteral("12"),
                                    QStringLiteral("15"), QStringLiteral("AB12345"))
                .value(),
            QStringLiteral("/st/recv/200312/15/AB12345.dat"));
  EXPECT_EQ(root.logDayFile(QDate(2026, 3, 7)), QStringLiteral("/st/log/202603/07.log"));
}

TEST(StationPaths, RefusesComponentsThatLeaveTheirFolder) {
  const StationRoot root(QStringLiteral("/st"));
  for (const char* bad : {"", "../x", "..", "a/b", "a\\b", "c:x"}) {
    SCOPED_TRACE(bad);
    const QString component = QString::fromLatin1(bad);
    EXPECT_FALSE(station::isSafePathComponent(component));
    EXPECT_FALSE(root.sendFile(QStringLiteral("20031215"), component).has_value());
    EXPECT_FALSE(root.tempFile(component).has_value());
  }
  // A trade date too short to name a day folder gives no send file.
  EXPECT_FALSE(root.sendFile(QStringLiteral("200312"), QStringLiteral("1234567")).has_value());
  EXPECT_FALSE(root.sendFile(QStringLiteral("2003../"), QStringLiteral("1")).has_value());
  EXPECT_TRUE(station::isSafePathComponent(u"1234567"));
}
