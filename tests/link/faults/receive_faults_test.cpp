// A receive run broken by the VAN host at every step, and an import the database refuses: every
// record already written stays in its temp file, nothing is booked before the run is over, and a
// later run fetches and books every file once.
#include "console/unattended_run.h"
#include "link_test_station.h"
#include "result_lines.h"
#include "tables.h"
#include "van_entries.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <functional>

using namespace result_lines;
using station::Table;
using vanlink::LinkGrid;
using vanlink::LinkSessionTestAccess;

namespace {

const QString kImportDone = QStringLiteral("수신 작업이 완료되었습니다.");

struct ResultFile {
  QByteArray sender;
  QByteArray serial;
  Table table;
  QString institution;
  QByteArray account;
  QList<QByteArray> records;
  QString tempName() const {
    return QString::fromLatin1(sender + "_20261201_" + serial) + QStringLiteral(".txt");
  }
};

QList<QByteArray> Lines(const QByteArray& bytes) {
  QList<QByteArray> lines;
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

class ReceiveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    t_.station.writeBytes(u"recv/.keep"_qs, {});
    db_ = t_.station.createDatabase(u"faults-fixture"_qs);
    files_ = {{"BK01", "001", Table::kelmarin, u"1000001"_qs, "1100000000000001", {}},
              {"BK02", "002", Table::kelmarout, u"2000002"_qs, "2200000000000001", {}}};
    for (ResultFile& f : files_) {
      const QByteArray trade = f.table == Table::kelmarin ? "91" : "92";
      f.records = {NumberedHeader("261201", trade, f.institution.toLatin1()),
                   NumberedAccount(f.account, "000000001000", "0", "00"),
                   NumberedTrailer("000001", "000000001000", "000000", "000000000000")};
      ASSERT_TRUE(station::InsertByColumn(db_, f.table,
                                          {{u"Trade_dt"_qs, u"20261201"_qs},
                                           {u"Gikwan_code"_qs, f.institution},
                                           {u"Trade_code"_qs, QString::fromLatin1(trade)},
                                           {u"Temp_account"_qs, QString::fromLatin1(f.account)},
                                           {u"Amount"_qs, u"000000001000"_qs},
                                           {u"Send_recv"_qs, u"1"_qs},
                                           {u"result_code"_qs, u"97"_qs},
                                           {u"result_gubun"_qs, u" "_qs}})
                      .ok);
      SeedVanEntry(t_.station, {.id = QString::fromLatin1(f.serial),
                                .sender = f.sender,
                                .business = f.table == Table::kelmarin ? "300" : "200",
                                .serial = f.serial,
                                .records = f.records,
                                .kind = "R"});
    }
  }

  // Connects, lists from 2026-12-01 and receives every waiting file; true once the run is over
  // and the host has seen the connection end (or, with `until_box`, once a box was shown).
  bool ReceiveRun(const QStringList& host_args, bool until_box = false,
                  const std::function<void()>& before_receive = {}) {
    const int closes_before = Closes();
    t_.boxes.boxes.clear();
    if (!t_.startHost(host_args)) return false;
    t_.makeSession();
    if (!t_.connectLink() || !t_.openBusinessDay()) return false;
    vanlink::LinkSession& s = t_.session();
    t_.ui.from_date = QDate(2026, 12, 1);
    s.DateTimePicker1Change();
    s.FlatButton3Click();
    if (!LinkTestStation::waitUntil([&] {
          return LinkSessionTestAccess::awaited_reply(s) == vanlink::AwaitedReply::ListAcknowledged;
        }))
      return false;
    if (before_receive) before_receive();
    s.FlatButton4Click();
    return LinkTestStation::waitUntil([&] {
      if (until_box) return !t_.boxes.boxes.isEmpty();
      return s.socket().state() == QAbstractSocket::UnconnectedState && Closes() > closes_before &&
             !LinkSessionTestAccess::WaitTimer(s).isActive() &&
             !LinkSessionTestAccess::SendTimer(s).isActive() &&
             !LinkSessionTestAccess::NextTimer(s).isActive();
    });
  }

  int Closes() const {
    return static_cast<int>(t_.transcript().filter(QRegularExpression(u"^CLOSE"_qs)).size());
  }

  QStringList Detail(const ResultFile& f) {
    QSqlQuery q(db_);
    q.prepare(u"SELECT result_gubun, result_code FROM "_qs + station::TableName(f.table) +
              u" WHERE Temp_account = ?"_qs);
    q.addBindValue(QString::fromLatin1(f.account));
    if (!q.exec() || !q.next()) return {};
    return {q.value(0).toString(), q.value(1).toString()};
  }

  QList<QList<QByteArray>> Archived() {
    QList<QList<QByteArray>> files;
    QDirIterator it(t_.station.root().path() + u"/recv"_qs, {u"*.dat"_qs}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly)) files << Lines(file.readAll());
    }
    return files;
  }

  QStringList TempFiles() const {
    return QDir(t_.station.root().tempDir()).entryList(QDir::Files, QDir::Name);
  }

  QList<QByteArray> TempRecords(const ResultFile& f) const {
    return Lines(t_.station.readBytes(u"temp/"_qs + f.tempName()));
  }

  // Every file booked once: its result set, its records archived once, nothing left in temp.
  void ExpectEverythingBookedOnce() {
    const QList<QList<QByteArray>> archived = Archived();
    for (const ResultFile& f : files_) {
      SCOPED_TRACE(f.tempName().toStdString());
      EXPECT_EQ(Detail(f), (QStringList{u"0"_qs, u"00"_qs}));
      EXPECT_EQ(archived.count(f.records), 1);
    }
    EXPECT_EQ(TempFiles(), QStringList());
  }

  LinkTestStation t_;
  QSqlDatabase db_;
  QList<ResultFile> files_;
};

// On the first connection: 1 the opening, 2 the list inquiry, 3 its acknowledgement, then the
// receive requests, data acknowledgements and individual-end answers of both files, and the total
// end last (10). Which of them comes when depends on the timers, so the checks hold for any order.
class BrokenReceive : public ReceiveFaults,
                      public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(BrokenReceive, KeepsWhatWasWrittenAndTheNextRunBooksEverythingOnce) {
  const auto& [option, request] = GetParam();
  ASSERT_TRUE(ReceiveRun({QString::fromLatin1(option), QString::number(request)}))
      << t_.host_error.toStdString() << '\n'
      << t_.ui.status_lines.join(u'\n').toStdString();

  const bool imported = t_.ui.noticeTexts().contains(kImportDone);
  const QList<QList<QByteArray>> archived = Archived();
  for (const ResultFile& f : files_) {
    SCOPED_TRACE(f.tempName().toStdString());
    const bool booked = Detail(f) == QStringList{u"0"_qs, u"00"_qs};
    EXPECT_EQ(booked, imported);
    EXPECT_EQ(archived.count(f.records), booked ? 1 : 0);
    // A temp file holds the file's records from its start, as far as they came.
    const QList<QByteArray> kept = TempRecords(f);
    EXPECT_EQ(kept, f.records.mid(0, kept.size()));
    const bool answered =
        !t_.transcript()
             .filter(QRegularExpression(u"^C2S 00810800AB12"_qs + QString::fromLatin1(f.sender)))
             .isEmpty();
    if (answered && !booked) {
      EXPECT_EQ(kept, f.records);
    }
  }

  t_.stopHost();
  ASSERT_TRUE(ReceiveRun({})) << t_.ui.status_lines.join(u'\n').toStdString();
  if (!imported) {
    EXPECT_TRUE(t_.ui.noticeTexts().contains(kImportDone));
    ExpectEverythingBookedOnce();
  }
}

INSTANTIATE_TEST_SUITE_P(HostFaults, BrokenReceive,
                         ::testing::Values(std::pair{"--refuse-at", 4}, std::pair{"--silent-at", 4},
                                           std::pair{"--drop-at", 4}, std::pair{"--refuse-at", 5},
                                           std::pair{"--silent-at", 5}, std::pair{"--drop-at", 5},
                                           std::pair{"--drop-at", 6}, std::pair{"--refuse-at", 7},
                                           std::pair{"--silent-at", 7}, std::pair{"--drop-at", 7},
                                           std::pair{"--refuse-at", 8}, std::pair{"--silent-at", 8},
                                           std::pair{"--drop-at", 8}, std::pair{"--drop-at", 9},
                                           std::pair{"--refuse-at", 10},
                                           std::pair{"--silent-at", 10},
                                           std::pair{"--drop-at", 10}));

// The database refuses the import: the data table is gone, or another program holds the
// database locked. The file stays in temp unbooked, and once the database is back a later run
// books it.
TEST_F(ReceiveFaults, DroppedDataTableLeavesTheFileInTemp) {
  ASSERT_TRUE(QSqlQuery(db_).exec(u"ALTER TABLE kelmarin RENAME TO kelmarin_away"_qs));
  ASSERT_TRUE(ReceiveRun({}, true)) << t_.ui.status_lines.join(u'\n').toStdString();
  EXPECT_EQ(t_.boxes.boxes.value(0).kind, RecordingMessageBoxes::Kind::Error);
  EXPECT_FALSE(t_.ui.noticeTexts().contains(kImportDone));
  EXPECT_EQ(TempRecords(files_[0]), files_[0].records);
  EXPECT_TRUE(Archived().isEmpty() || !Archived().contains(files_[0].records));

  t_.stopHost();
  ASSERT_TRUE(QSqlQuery(db_).exec(u"ALTER TABLE kelmarin_away RENAME TO kelmarin"_qs));
  ASSERT_TRUE(ReceiveRun({})) << t_.ui.status_lines.join(u'\n').toStdString();
  ExpectEverythingBookedOnce();
}

TEST_F(ReceiveFaults, LockedDatabaseLeavesTheFilesInTemp) {
  QSqlDatabase locker = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"faults-locker"_qs);
  locker.setDatabaseName(t_.station.root().defaultDatabaseFile());
  ASSERT_TRUE(locker.open());
  const auto lock = [&] { ASSERT_TRUE(QSqlQuery(locker).exec(u"BEGIN EXCLUSIVE"_qs)); };
  ASSERT_TRUE(ReceiveRun({}, true, lock)) << t_.ui.status_lines.join(u'\n').toStdString();
  EXPECT_EQ(t_.boxes.boxes.value(0).kind, RecordingMessageBoxes::Kind::Error);
  EXPECT_FALSE(t_.ui.noticeTexts().contains(kImportDone));
  for (const ResultFile& f : files_) EXPECT_EQ(TempRecords(f), f.records);
  EXPECT_TRUE(Archived().isEmpty());

  ASSERT_TRUE(QSqlQuery(locker).exec(u"ROLLBACK"_qs));
  locker.close();
  t_.stopHost();
  ASSERT_TRUE(ReceiveRun({})) << t_.ui.status_lines.join(u'\n').toStdString();
  ExpectEverythingBookedOnce();
}

// The temp folder cannot be made (a file stands in its place): the file is not fetched, nothing
// is acknowledged, and once the folder can be made a later run fetches and books it.
TEST_F(ReceiveFaults, TempFolderThatCannotBeMadeFetchesNothing) {
  t_.station.writeBytes(u"temp"_qs, "not a folder");
  ASSERT_TRUE(ReceiveRun({})) << t_.ui.status_lines.join(u'\n').toStdString();
  EXPECT_TRUE(t_.ui.noticeTexts().contains(u"[오류] 저장할 파일을 열수없습니다."_qs));
  EXPECT_TRUE(t_.transcript().filter(QRegularExpression(u"^C2S .0710100"_qs)).isEmpty());
  EXPECT_TRUE(Archived().isEmpty());

  t_.stopHost();
  ASSERT_TRUE(QFile::remove(t_.station.path(u"temp"_qs)));
  ASSERT_TRUE(ReceiveRun({})) << t_.ui.status_lines.join(u'\n').toStdString();
  ExpectEverythingBookedOnce();
}

// A full disk under the temp folder: a small file system of its own, mounted in a mount namespace
// of this process, which needs the right to mount (root in CI).
TEST_F(ReceiveFaults, FullDiskKeepsTheMessageUnacknowledged) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace of its own here (needs root): " << std::strerror(errno);
  const QByteArray temp = QFile::encodeName(t_.station.root().tempDir());
  ASSERT_TRUE(QDir().mkpath(t_.station.root().tempDir()));
  if (::mount("tmpfs", temp.constData(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  struct Unmount {  // when an assertion ends the test early
    const QByteArray& path;
    ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
  } unmount{temp};
  {
    QFile filler(t_.station.path(u"temp/filler"_qs));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  ASSERT_TRUE(ReceiveRun({})) << t_.ui.status_lines.join(u'\n').toStdString();
  EXPECT_TRUE(t_.ui.noticeTexts().contains(u"[오류] 수신파일을 저장할 수 없습니다."_qs))
      << t_.ui.noticeTexts().join(u'\n').toStdString();
  EXPECT_TRUE(t_.transcript().filter(QRegularExpression(u"^C2S .0710100"_qs)).isEmpty());
  EXPECT_TRUE(Archived().isEmpty());

  t_.stopHost();
  // Space again: the small file system goes, the station's own temp folder is back.
  ASSERT_EQ(::umount2(temp.constData(), MNT_DETACH), 0) << std::strerror(errno);
  ASSERT_TRUE(ReceiveRun({})) << t_.ui.status_lines.join(u'\n').toStdString();
  ExpectEverythingBookedOnce();
}

}  // namespace

// The same breaks as the evening scheduler meets them: the host lists each file only until it was
// fetched (kind E), so a file fetched but not booked is never offered again. After each broken run
// the default `vanlink --receive` books whatever the break left in temp before it fetches the
// rest: every result booked once, temp empty, and the run ends 0.
struct BrokenFetch {
  const char* option;  // "--lock-database": the database is locked during the import
  int request;
};

void PrintTo(const BrokenFetch& c, std::ostream* os) { *os << c.option << ' ' << c.request; }

class BrokenFetchThenScheduledRun : public ReceiveFaults,
                                    public ::testing::WithParamInterface<BrokenFetch> {
 protected:
  void SetUp() override {
    ReceiveFaults::SetUp();
    // Today's files, listed only while nobody fetched them: the scheduled run's own list.
    for (const ResultFile& f : files_)
      SeedVanEntry(t_.station, {.id = QString::fromLatin1(f.serial),
                                .sender = f.sender,
                                .business = f.table == Table::kelmarin ? "300" : "200",
                                .date = "20261216",
                                .serial = f.serial,
                                .records = f.records,
                                .kind = {}});
  }
};

TEST_P(BrokenFetchThenScheduledRun, BooksEveryResultOnce) {
  const BrokenFetch& c = GetParam();
  const bool lock_database = QByteArrayView(c.option) == "--lock-database";
  QSqlDatabase locker = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"fetch-locker"_qs);
  locker.setDatabaseName(t_.station.root().defaultDatabaseFile());
  ASSERT_TRUE(locker.open());
  {
    ASSERT_TRUE(t_.startHost(
        lock_database ? QStringList{}
                      : QStringList{QString::fromLatin1(c.option), QString::number(c.request)}))
        << t_.host_error.toStdString();
    t_.makeSession();
    ASSERT_TRUE(t_.connectLink() && t_.openBusinessDay());
    vanlink::LinkSession& s = t_.session();
    s.FlatButton3Click();
    // A list refused or never answered ends the broken run here.
    if (LinkTestStation::waitUntil(
            [&] {
              return LinkSessionTestAccess::awaited_reply(s) ==
                     vanlink::AwaitedReply::ListAcknowledged;
            },
            8000)) {
      if (lock_database) {
        ASSERT_TRUE(QSqlQuery(locker).exec(u"BEGIN EXCLUSIVE"_qs));
      }
      s.FlatButton4Click();
    }
    // A reply that cannot be decrypted leaves the link open with nothing pending: the clerk
    // closes it.
    LinkTestStation::waitUntil([&] {
      return s.socket().state() == QAbstractSocket::UnconnectedState || !t_.boxes.boxes.isEmpty() ||
             !t_.ui.status_lines.filter(u"복호화 오류"_qs).isEmpty();
    });
    if (s.socket().state() != QAbstractSocket::UnconnectedState) s.FlatButton5Click();
    if (lock_database) {
      EXPECT_FALSE(TempFiles().isEmpty());
      ASSERT_TRUE(QSqlQuery(locker).exec(u"ROLLBACK"_qs));
    }
  }
  locker.close();
  t_.stopHost();
  const bool left_in_temp = !TempFiles().isEmpty();

  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();
  QString output;
  QTextStream out(&output);
  vanlink::console::UnattendedOptions receive;
  receive.kind = vanlink::console::RunKind::Receive;
  EXPECT_EQ(vanlink::console::RunUnattended(t_.station.root(), receive, t_.clock, out,
                                            vanlink::LinkTiming{kTestTimingScale}),
            vanlink::console::RunStatus::Done)
      << output.toStdString();
  EXPECT_EQ(output.contains(u"이전 수신에서 반영하지 못한 파일을 반영합니다"_qs), left_in_temp)
      << output.toStdString();
  ExpectEverythingBookedOnce();
}

// On the connection: 1 the opening, 2 the list inquiry, 3 its acknowledgement, 4 the first
// receive request, 5 its data acknowledgement (the individual end answers it), then the second
// file's request, the first file's individual-end answer and the second file's acknowledgement
// in the order of the timers, and the total end (9 or 10).
std::vector<BrokenFetch> EveryBreak() {
  std::vector<BrokenFetch> cases;
  for (const char* option : {"--drop-at", "--silent-at", "--refuse-at", "--corrupt-at"})
    for (int request = 2; request <= 10; ++request) cases.push_back({option, request});
  cases.push_back({"--lock-database", 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, BrokenFetchThenScheduledRun,
                         ::testing::ValuesIn(EveryBreak()));
