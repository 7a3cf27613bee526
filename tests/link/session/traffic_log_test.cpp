#include "session/traffic_log.h"
#include "cp949.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <csignal>

using namespace vanlink;

namespace {

const QDateTime kAt(QDate(2026, 12, 16), QTime(9, 8, 7));

QByteArray LogOf(const TempStation& st, const QDate& day) {
  return st.readBytes(st.root().logDayFile(day).mid(st.root().path().size() + 1));
}

LogWrite append(const TempStation& st, const QDateTime& at, int kind, QByteArrayView sender,
                QByteArrayView receiver, int size, QByteArrayView text) {
  return AppendTrafficRecord(QFile::encodeName(st.root().path()), at, kind, sender, receiver, size,
                             text);
}

}  // namespace

TEST(TrafficLog, RecordsOfBothKindsInCp949WithCrLf) {
  TempStation st;
  const QByteArray station = station::cp949::Encode(u"가맹점");
  const QByteArray opening = station::cp949::Encode(u"개시전문(변환전)");
  EXPECT_EQ(append(st, kAt, kLogData, station, opening, 84, "message text"), LogWrite::Written);
  // An event record ignores the labels and the size it is given.
  EXPECT_EQ(append(st, kAt, kLogEvent, "x", "y", 77, "Read count = [1]  Read Continue.."),
            LogWrite::Written);
  EXPECT_EQ(append(st, kAt, 2, station, opening, 1, "never"), LogWrite::NothingToWrite);

  const QByteArray expected = "D[090807][SIZE:084][" + station + "->" + opening +
                              "][message text]\r\n"
                              "A[090807][Read count = [1]  Read Continue..]\r\n";
  EXPECT_EQ(LogOf(st, kAt.date()), expected);
}

TEST(TrafficLog, SizeTakesAsManyDigitsAsItNeeds) {
  TempStation st;
  const QByteArray text(1024, 'm');
  append(st, kAt, kLogData, "a", "b", 1024, text);
  append(st, kAt, kLogData, "VOREL", "b", 0, "");
  const QList<QByteArray> lines = LogOf(st, kAt.date()).split('\n');
  EXPECT_EQ(lines[0], "D[090807][SIZE:1024][a->b][" + text + "]\r");
  EXPECT_EQ(lines[1], "D[090807][SIZE:000][VOREL->b][]\r");
}

// Text is written up to its first zero byte, as the log always has.
TEST(TrafficLog, TextEndsAtItsFirstZeroByte) {
  TempStation st;
  append(st, kAt, kLogData, "a", "b", 5, QByteArrayView("ab\0cd", 5));
  EXPECT_EQ(LogOf(st, kAt.date()), QByteArray("D[090807][SIZE:005][a->b][ab]\r\n"));
}

TEST(TrafficLog, MonthFolderAndDayFileAreMadeWhenMissing) {
  TempStation st;
  append(st, kAt, kLogEvent, {}, {}, 0, "first");
  append(st, kAt.addDays(1), kLogEvent, {}, {}, 0, "next day");
  append(st, kAt.addDays(16), kLogEvent, {}, {}, 0, "next month");
  EXPECT_TRUE(QFile::exists(st.path(QStringLiteral("log/202612/16.log"))));
  EXPECT_TRUE(QFile::exists(st.path(QStringLiteral("log/202612/17.log"))));
  EXPECT_TRUE(QFile::exists(st.path(QStringLiteral("log/202701/01.log"))));
  EXPECT_EQ(LogOf(st, kAt.date()), QByteArray("A[090807][first]\r\n"));
}

TEST(TrafficLog, UnopenableFileIsReported) {
  TempStation st;
  // A folder where the day file should be cannot be opened for appending.
  QDir().mkpath(st.path(QStringLiteral("log/202612/16.log")));
  EXPECT_EQ(append(st, kAt, kLogEvent, {}, {}, 0, "lost"), LogWrite::CannotOpen);
}

namespace {

// Files of this process may grow to `limit` bytes while it lives; a write past it fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
  bool ok_ = false;
};

}  // namespace

// A record the file cannot take whole is taken back: "Write Error." stands in its place, and the
// records before it stay as they were.
TEST(TrafficLog, PartlyWrittenRecordGivesWayToWriteError) {
  TempStation st;
  ASSERT_EQ(append(st, kAt, kLogEvent, {}, {}, 0, "before"), LogWrite::Written);
  const QByteArray before = LogOf(st, kAt.date());
  LogWrite outcome;
  {
    FileSizeLimit limit(static_cast<rlim_t>(before.size() + 40));
    ASSERT_TRUE(limit.ok());
    outcome = append(st, kAt, kLogData, "S", "R", 100, QByteArray(100, 'x'));
  }
  EXPECT_EQ(outcome, LogWrite::WriteError);
  EXPECT_EQ(LogOf(st, kAt.date()), before + "Write Error.\r\n");
}
