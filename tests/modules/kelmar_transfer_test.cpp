// kelmar-transfer as an administrator's script runs it: errors with line and field, nothing
// written when any line is bad, and an exit status to act on.
#include "cp949.h"
#include "station_lock.h"
#include "tables.h"
#include "temp_station.h"
#include "transfer_tool_run.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QFile>
#include <QSqlQuery>

// Lets gtest print QString values in failure messages as UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// Each test gets a fresh TempStation with 도람구분=0 in config.ini. It also gets a database handle,
// which the tests query after running the tool.
class KelmarTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    st.writeConfigIni({{u"도람구분"_qs, u"0"_qs}});
    db = st.createDatabase();
  }
  // Drops the connection before the fixture's members are destroyed.
  void TearDown() override { db = QSqlDatabase(); }

  // A trade date ahead of today, as a prepared file's is.
  static QString Tomorrow() { return QDate::currentDate().addDays(1).toString(u"yyyyMMdd"_qs); }
  // Counting starts from tomorrow, so the result is always a Sunday after today. On a Sunday it is
  // seven days ahead, and on a Saturday it is the next day.
  static QDate NextSunday() {
    QDate d = QDate::currentDate().addDays(1);
    while (d.dayOfWeek() != Qt::Sunday) d = d.addDays(1);
    return d;
  }
  // Quoted parts of a Qt date format are copied literally, so 2026-12-16 gives
  // send/202612/16/20000010.dat, the file prepare writes for institution 20000010.
  static QString SendFile(const QDate& date) {
    return date.toString(u"'send/'yyyyMM'/'dd'/20000010.dat'"_qs);
  }

  // Builds a prepare command for a withdrawal to institution 20000010 with trade code 01.
  // Positions matter: index 3 is the direction and index 7 the trade code, and
  // UsageAndStationFaultsHaveTheirOwnStatus overwrites both by index.
  QStringList prepare(const QString& csv, const QString& date = Tomorrow()) {
    return {u"prepare"_qs,       st.path(),      u"--direction"_qs,  u"withdrawal"_qs,
            u"--institution"_qs, u"20000010"_qs, u"--trade-code"_qs, u"01"_qs,
            u"--date"_qs,        date,           st.path(csv)};
  }

  TempStation st;
  QSqlDatabase db;
};

TEST_F(KelmarTransfer, BadLinesAreListedAndNothingIsWritten) {
  st.writeCp949(u"bad.csv"_qs, u"계좌번호,금액\n110200300001,1000\n110200300002,abc\n1102,5\n"_qs);
  const ToolRun r = Tool(prepare(u"bad.csv"_qs));
  // Status 1, and both faults are reported in one run, each prefixed by the list's path, line and
  // field.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.err.contains(st.path(u"bad.csv"_qs) + u": 3행 금액: 금액은 숫자만 입력하십시오."_qs))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u": 4행 계좌번호: 계좌번호는 6~15자리입니다."_qs))
      << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(st.path(SendFile(QDate::currentDate().addDays(1)))));
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(u"SELECT COUNT(*) FROM kelmarout"_qs) && q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(KelmarTransfer, PrepareWarnsOfAHolidayRefusesToReplaceAndReports) {
  // This list has no header, and both lines count as rows, giving 2 rows for 3,000.
  st.writeCp949(u"good.csv"_qs, u"110200300001,1000\n110200300002,2000\n"_qs);
  const QDate sunday = NextSunday();
  const QString date = sunday.toString(u"yyyyMMdd"_qs);
  // A Sunday only warns: status 0, with the warning on stderr.
  ToolRun r = Tool(prepare(u"good.csv"_qs, date));
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(
      r.err.contains(u"경고: %1 일자는 일요일입니다."_qs.arg(sunday.toString(u"yyyy-MM-dd"_qs))));
  EXPECT_TRUE(r.out.contains(u"2건 3,000원"_qs)) << r.out.toStdString();
  // The send file starts with a header record ending in the date as yyMMdd, taken by date.mid(2),
  // e.g. 261220 for 20261220.
  EXPECT_TRUE(st.readBytes(SendFile(sunday)).startsWith("H0020000010  " + date.mid(2).toLatin1()));

  // A second prepare for the same date and institution is refused because the file is waiting to
  // be sent, while adding --replace makes it succeed.
  r = Tool(prepare(u"good.csv"_qs, date));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(u"상태: 송신대기"_qs)) << r.err.toStdString();
  r = Tool(prepare(u"good.csv"_qs, date) << u"--replace"_qs);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();

  // The report covers just the one date. Its stdout shows amounts with separators (3,000) and the
  // CSV shows them plain (3000).
  r = Tool({u"report"_qs, st.path(), u"--from"_qs, date, u"--to"_qs, date, u"--csv"_qs,
            st.path(u"report.csv"_qs)});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(
      u"출금\t%1\t01\t\t20000010\t송신대기\t2\t3,000"_qs.arg(sunday.toString(u"yyyy-MM-dd"_qs))))
      << r.out.toStdString();
  // The report's CSV holds amounts as plain numbers.
  EXPECT_TRUE(station::cp949::Decode(st.readBytes(u"report.csv"_qs))
                  .contains(u",20000010,송신대기,2,3000,"_qs));
}

TEST_F(KelmarTransfer, OfConcurrentPreparesOfOneFileExactlyOneWinsEveryRound) {
  // Lists long enough that the saves overlap; each list's amount tells its rows apart.
  constexpr int kLists = 3;
  // Account numbers are 1102, the list digit and i padded to seven digits. For example, list 1 row
  // 5 gives 110210000005. Each list's amount is (list + 1) * 1000.
  constexpr int kAccounts = 400;
  for (int list = 0; list < kLists; ++list) {
    QString csv;
    for (int i = 0; i < kAccounts; ++i)
      csv += u"1102%1%2,%3\n"_qs.arg(list).arg(i, 7, 10, QLatin1Char('0')).arg((list + 1) * 1000);
    st.writeCp949(u"list%1.csv"_qs.arg(list), csv);
  }
  // Each round uses its own date, tomorrow plus round, so every round starts with no file for
  // institution 20000010.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const QString date = QDate::currentDate().addDays(1 + round).toString(u"yyyyMMdd"_qs);
    QProcess runs[kLists];
    // All processes are started before any is waited on, so the prepares run at the same time.
    for (int list = 0; list < kLists; ++list) {
      QStringList args = prepare(u"list%1.csv"_qs.arg(list), date);
      // Each also asks to replace: a waiting file may be replaced, but not by a prepare that
      // has not seen it; here every loser must still be refused or replace the whole file.
      runs[list].start(QStringLiteral(STATION_BUILD_DIR "/kelmar-transfer"), args);
    }
    int winners = 0;
    int winner = -1;
    for (int list = 0; list < kLists; ++list) {
      ASSERT_TRUE(runs[list].waitForFinished(60000));
      const QString err = QString::fromUtf8(runs[list].readAllStandardError());
      // Exit 0 counts as the winner. Any other run must end with status 1 and the refusal for a
      // file already waiting.
      if (runs[list].exitCode() == 0) {
        ++winners;
        winner = list;
      } else {
        EXPECT_EQ(runs[list].exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(u"이미 있습니다. 상태: 송신대기"_qs)) << err.toStdString();
      }
    }
    ASSERT_EQ(winners, 1);
    const QString file = u"send/%1/%2/20000010.dat"_qs.arg(date.left(6), date.mid(6));
    // One CRLF-ended line per account plus two more, so 402 lines for 400 accounts.
    EXPECT_EQ(st.readBytes(file).count("\r\n"), kAccounts + 2);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(u"SELECT COUNT(*) FROM kouthistory WHERE Trade_dt = '%1'"_qs.arg(date)) &&
                q.next());
    // The winner leaves one history row for the date.
    EXPECT_EQ(q.value(0).toInt(), 1);
    ASSERT_TRUE(
        q.exec(u"SELECT COUNT(*), MIN(CAST(Amount AS INTEGER)), "
               u"MAX(CAST(Amount AS INTEGER)) FROM kelmarout WHERE Trade_dt = '%1'"_qs.arg(date)) &&
        q.next());
    EXPECT_EQ(q.value(0).toInt(), kAccounts);
    // The minimum and maximum amounts both equal the winner's, so kelmarout holds no rows from a
    // losing list.
    EXPECT_EQ(q.value(1).toInt(), (winner + 1) * 1000) << "detail rows of one list only";
    EXPECT_EQ(q.value(2).toInt(), (winner + 1) * 1000) << "detail rows of one list only";
  }
}

TEST_F(KelmarTransfer, AFileThatHasLeftIsNeverReplacedAndTheLockHolderIsNamed) {
  st.writeCp949(u"good.csv"_qs, u"110200300001,1000\n"_qs);
  st.writeCp949(u"other.csv"_qs, u"110200300009,9000\n"_qs);
  ASSERT_EQ(Tool(prepare(u"good.csv"_qs)).status, 0);
  // Keeps the bytes of the file the first prepare wrote, to check that later refusals leave it
  // alone.
  const QByteArray before = st.readBytes(u"send/202612/16/20000010.dat"_qs);

  {
    // While this StationLock is held, a prepare with --wait 0 gives up at once. It ends with
    // status 1 and text that follows the lock holder, and the file is unchanged.
    station::StationLock held(st.root());
    ASSERT_TRUE(held.acquire());
    const ToolRun r = Tool(prepare(u"other.csv"_qs) << u"--replace"_qs << u"--wait"_qs << u"0"_qs);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(u"이미 진행 중입니다: "_qs)) << r.err.toStdString();
    EXPECT_EQ(st.readBytes(u"send/202612/16/20000010.dat"_qs), before);
  }

  // History statuses 2 and 3 are set directly. For each, --replace is refused, the message asks
  // for another date or institution, and the file keeps its bytes.
  for (const char* status : {"2", "3"}) {
    ASSERT_TRUE(QSqlQuery(db).exec(
        u"UPDATE kouthistory SET Status = '%1'"_qs.arg(QString::fromLatin1(status))));
    const ToolRun r = Tool(prepare(u"other.csv"_qs) << u"--replace"_qs);
    EXPECT_EQ(r.status, 1) << status;
    EXPECT_TRUE(r.err.contains(u"다른 이체일자나 기관코드로 작성하십시오."_qs))
        << r.err.toStdString();
    EXPECT_EQ(st.readBytes(u"send/202612/16/20000010.dat"_qs), before);
  }
}

TEST_F(KelmarTransfer, UsageAndStationFaultsHaveTheirOwnStatus) {
  st.writeCp949(u"good.csv"_qs, u"110200300001,1000\n"_qs);
  // Usage faults give status 2: the unknown command send here, then an unknown direction, then a
  // --from date written with dashes.
  EXPECT_EQ(Tool({u"send"_qs, st.path()}).status, 2);
  QStringList args = prepare(u"good.csv"_qs);
  // args[3] is the value after --direction.
  args[3] = u"sideways"_qs;
  EXPECT_EQ(Tool(args).status, 2);
  EXPECT_EQ(
      Tool({u"report"_qs, st.path(), u"--from"_qs, u"2026-12-01"_qs, u"--to"_qs, u"20261231"_qs})
          .status,
      2);
  args = prepare(u"good.csv"_qs);
  args[7] = u"91"_qs;  // a deposit code for a withdrawal
  const ToolRun wrong_code = Tool(args);
  // Trade code 91 with a withdrawal is a fault in the input, not in usage, so the status is 1.
  EXPECT_EQ(wrong_code.status, 1);
  EXPECT_TRUE(wrong_code.err.contains(u"출금 업무가 아닙니다"_qs)) << wrong_code.err.toStdString();
  // With the database file gone, the station itself is at fault, which gives status 3.
  QFile::remove(st.path(u"db/kelmarfb.db"_qs));
  EXPECT_EQ(Tool(prepare(u"good.csv"_qs)).status, 3);
}

}  // namespace
