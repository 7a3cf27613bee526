// vanlink --send and --receive as a scheduler runs them, in this process: the console window,
// the real flows and timers, the VAN host simulator over loopback, and the exit status of each
// way a run can end.
#include "console/unattended_run.h"
#include "console/receive_from_date.h"
#include "link_test_station.h"
#include "station_lock.h"
#include "van_host_cipher.h"
#include "waiting_transfers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSqlQuery>
#include <functional>

using vanlink::console::RunKind;
using vanlink::console::RunStatus;
using vanlink::console::UnattendedOptions;

namespace {

const QDate kToday(2026, 12, 16);

// Each file holds its header, its account records and its trailer.
int SentRecords(const QList<WaitingTransfer>& files) {
  int records = 0;
  for (const WaitingTransfer& w : files) records += w.records + 2;
  return records;
}

class UnattendedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    t_.writeConfig();
    db_ = t_.station.createDatabase(u"console-fixture"_qs);
  }

  RunStatus Run(RunKind kind, const std::function<void(UnattendedOptions&)>& adjust = {},
                const vanlink::console::ShownTextFilter& rewrite_shown = {}) {
    UnattendedOptions options;
    options.kind = kind;
    if (adjust) adjust(options);
    output_.clear();
    QTextStream out(&output_);
    return vanlink::console::RunUnattended(t_.station.root(), options, t_.clock, out,
                                           vanlink::LinkTiming{0.5}, rewrite_shown);
  }

  QStringList Lines() const { return output_.split(u'\n', Qt::SkipEmptyParts); }

  // The run records, as written: kind, mode, outcome, the step that decided it, files and
  // records sent and received, and whether the row has its end.
  QList<QStringList> RunRows() const {
    return SqlRows(db_,
                   u"SELECT kind, mode, outcome, ended_in, files_sent, records_sent,"
                   u" files_received, records_received, ended_at IS NOT NULL"
                   u" FROM link_runs ORDER BY rowid"_qs);
  }
  std::string Output() const { return output_.toStdString(); }

  // The host's list of the station's files, as the simulator keeps them.
  int HostEntries(const QByteArray& role) const {
    int n = 0;
    for (const QFileInfo& f :
         QDir(t_.station.path(u"vanhost-data/entries"_qs)).entryInfoList({u"*.ini"_qs})) {
      QFile file(f.filePath());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains("role=" + role)) ++n;
    }
    return n;
  }

  LinkTestStation t_{0.5};
  QSqlDatabase db_;
  QString output_;
};

TEST_F(UnattendedRun, EveningSendAndMorningReceiveBookEveryFile) {
  const QList<WaitingTransfer> day = DayOfTransfers().mid(0, 3) + DayOfTransfers().mid(4);
  for (const WaitingTransfer& w : day) AddWaitingTransfer(t_.station, db_, kToday, w);
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();

  ASSERT_EQ(Run(RunKind::Send), RunStatus::Done) << Output();
  EXPECT_EQ(HostEntries("sent"), 4);
  EXPECT_EQ(SqlRows(db_,
                    u"SELECT DISTINCT Status FROM kinhistory UNION "
                    u"SELECT DISTINCT Status FROM kouthistory"_qs),
            QList<QStringList>{{u"2"_qs}});
  // A line per request and per file, and the summary naming every file.
  EXPECT_EQ(Lines().filter(u"] 송신요청 전문 송신"_qs).size(), 4) << Output();
  EXPECT_EQ(Lines().filter(u"] 송신완료 1000001 20261216"_qs).size(), 2) << Output();
  EXPECT_TRUE(Lines().contains(u"[10:20:30] ---- 송신 결과 ----"_qs)) << Output();
  EXPECT_TRUE(Lines().contains(u"[10:20:30] 송신한 파일 4건, 레코드 %1건"_qs.arg(SentRecords(day))))
      << Output();
  EXPECT_TRUE(Lines().last().endsWith(u"종료코드 0: 완료 (데이타 송신 완료)"_qs)) << Output();
  EXPECT_EQ(t_.todaysLogLines().filter(u"[가맹점->VOREL(전체종료요청전문)]"_qs).size(), 1);
  const QString sent_records = QString::number(SentRecords(day));
  const QStringList send_row{u"send"_qs,   u"unattended"_qs, u"done"_qs, u"send"_qs, u"4"_qs,
                             sent_records, u"0"_qs,          u"0"_qs,    u"1"_qs};
  EXPECT_EQ(RunRows(), QList<QStringList>{send_row});

  // The next morning: every result file fetched and booked into the rows it answers.
  t_.clock.set(QDateTime(kToday.addDays(1), QTime(7, 30)));
  t_.stopHost();  // the host's clock starts again where the station's stands
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();
  ASSERT_EQ(Run(RunKind::Receive), RunStatus::Done) << Output();
  EXPECT_EQ(Lines().filter(u"] 수신완료 "_qs).size(), 8) << Output();
  // Each result file answers a sent file record for record.
  EXPECT_TRUE(Lines().contains(u"[07:30:00] 수신한 파일 4건, 레코드 %1건"_qs.arg(SentRecords(day))))
      << Output();
  EXPECT_EQ(SqlRows(db_,
                    u"SELECT COUNT(*) FROM kelmarin WHERE result_code NOT IN ('00', '07') "
                    u"UNION ALL SELECT COUNT(*) FROM kelmarout WHERE result_code NOT IN "
                    u"('00', '07')"_qs),
            (QList<QStringList>{{u"0"_qs}, {u"0"_qs}}));
  EXPECT_EQ(SqlRows(db_, u"SELECT COUNT(*) FROM kelmarin WHERE result_code = '07'"_qs),
            QList<QStringList>{{u"3"_qs}});
  // The list and the receive run, which ended in the import of what it fetched.
  const QStringList list_row{u"list"_qs, u"unattended"_qs, u"done"_qs, u"list"_qs, u"0"_qs,
                             u"0"_qs,    u"0"_qs,          u"0"_qs,    u"1"_qs};
  const QStringList receive_row{u"receive"_qs, u"unattended"_qs, u"done"_qs,
                                u"import"_qs,  u"0"_qs,          u"0"_qs,
                                u"4"_qs,       sent_records,     u"1"_qs};
  EXPECT_EQ(RunRows(), (QList<QStringList>{send_row, list_row, receive_row}));

  // Nothing is fetched or sent twice.
  ASSERT_EQ(Run(RunKind::Receive), RunStatus::Done) << Output();
  EXPECT_TRUE(Lines().last().contains(u"목록 수신: 수신을 기다리는 파일이 없습니다"_qs))
      << Output();
  ASSERT_EQ(Run(RunKind::Send), RunStatus::Done) << Output();
  EXPECT_TRUE(Lines().last().contains(u"데이타 송신: 송신을 기다리는 파일이 없습니다"_qs))
      << Output();
  EXPECT_EQ(HostEntries("sent"), 4);
  // Runs with nothing to do say so: the list, the receive run it ended, the send run.
  const auto nothing_to_do = [](const QString& kind, const QString& ended_in) {
    return QStringList{kind,     u"unattended"_qs, u"nothing_to_do"_qs,
                       ended_in, u"0"_qs,          u"0"_qs,
                       u"0"_qs,  u"0"_qs,          u"1"_qs};
  };
  EXPECT_EQ(RunRows().mid(3), (QList<QStringList>{nothing_to_do(u"list"_qs, u"list"_qs),
                                                  nothing_to_do(u"receive"_qs, u"list"_qs),
                                                  nothing_to_do(u"send"_qs, u"send"_qs)}));
}

// Monday morning's run lists from Friday, the oldest send date still without a result, not from
// Sunday; once booked, the next run lists from yesterday again.
TEST_F(UnattendedRun, MorningReceiveListsFromTheOldestSendWithoutResult) {
  const QDate friday(2026, 12, 11);
  const QDate monday(2026, 12, 14);
  AddWaitingTransfer(t_.station, db_, friday, DayOfTransfers().first());
  t_.clock.set(QDateTime(friday, QTime(18, 30)));
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();
  ASSERT_EQ(Run(RunKind::Send), RunStatus::Done) << Output();
  EXPECT_EQ(vanlink::console::DefaultReceiveFrom(db_, monday), friday);

  t_.clock.set(QDateTime(monday, QTime(7, 30)));
  t_.stopHost();
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();
  ASSERT_EQ(Run(RunKind::Receive), RunStatus::Done) << Output();
  EXPECT_EQ(Lines().filter(u"] 수신완료 "_qs).size(), 2) << Output();  // progress and summary
  EXPECT_EQ(SqlRows(db_,
                    u"SELECT COUNT(*) FROM (SELECT Recv_dt FROM transdsp UNION ALL SELECT Recv_dt "
                    u"FROM center_transdsp) WHERE Recv_dt = '20261214'"_qs),
            QList<QStringList>{{u"1"_qs}});
  EXPECT_EQ(vanlink::console::DefaultReceiveFrom(db_, monday), monday.addDays(-1));

  // A result that never came is looked for up to 31 days back, no further.
  ASSERT_TRUE(QSqlQuery(db_).exec(
      u"INSERT INTO transdsp (trade_dt, trade_gubun, Gikwan_code, send_dt, Recv_dt) VALUES "
      u"('20261211', '70', '1999999', '20261211', '')"_qs));
  EXPECT_EQ(vanlink::console::DefaultReceiveFrom(db_, friday.addDays(31)), friday);
  EXPECT_EQ(vanlink::console::DefaultReceiveFrom(db_, friday.addDays(32)), friday.addDays(31));
}

// Each cause of each exit status, with what the summary's last line says.
struct ExitCase {
  const char* name;
  RunKind kind;
  std::function<void(LinkTestStation&, QSqlDatabase&)> prepare;
  QStringList host_args;  // {"none"}: no host listens on the port
  RunStatus status;
  const char* last_line_part;
  // The run's record, the last row of link_runs: kind, outcome, the step that decided it and
  // the host's code or the local cause where there is one; "" when the run leaves none (a fault
  // found before the first exchange).
  const char* run_record;
  // After the host has started: startHost installs the cipher library and the key pair.
  std::function<void(LinkTestStation&)> after_start = nullptr;
};

class UnattendedExit : public UnattendedRun, public ::testing::WithParamInterface<ExitCase> {
 protected:
  RunStatus RunCase(const vanlink::console::ShownTextFilter& rewrite_shown = {}) {
    const ExitCase& c = GetParam();
    if (c.prepare) c.prepare(t_, db_);
    if (c.host_args == QStringList{u"none"_qs}) {
      EXPECT_TRUE(t_.startHost()) << t_.host_error.toStdString();
      t_.stopHost();
    } else {
      EXPECT_TRUE(t_.startHost(c.host_args)) << t_.host_error.toStdString();
    }
    if (c.after_start) c.after_start(t_);
    return Run(c.kind, {}, rewrite_shown);
  }
};

TEST_P(UnattendedExit, EndsWithItsStatus) {
  const ExitCase& c = GetParam();
  EXPECT_EQ(RunCase(), c.status) << Output();
  const QList<QStringList> last_run =
      db_.isOpen() ? SqlRows(db_,
                             u"SELECT kind || ' ' || outcome || ' ' || ended_in ||"
                             u" coalesce(' ' || host_code, ' ' || cause, '') FROM link_runs"
                             u" WHERE mode = 'unattended' ORDER BY rowid DESC LIMIT 1"_qs)
                   : QList<QStringList>{};
  EXPECT_EQ(last_run.value(0).value(0).toStdString(), c.run_record);
  ASSERT_FALSE(Lines().isEmpty());
  EXPECT_TRUE(Lines().last().contains(QString::fromUtf8(c.last_line_part))) << Output();
  EXPECT_TRUE(Lines().last().contains(u"종료코드 %1"_qs.arg(int(c.status)))) << Output();
}

// The run decides on what the session reports, never on what it shows: with every text of the
// session's notices, status lines, log lines and boxes rewritten, each cause ends the same.
TEST_P(UnattendedExit, SameStatusWhateverTheSessionSays) {
  int rewritten = 0;
  const auto rewrite = [&rewritten](const QString& text) {
    ++rewritten;
    return u"문구 %1 (%2자)"_qs.arg(rewritten).arg(text.size());
  };
  EXPECT_EQ(RunCase(rewrite), GetParam().status) << Output();
  EXPECT_GT(rewritten, 0);
  EXPECT_TRUE(Lines().last().contains(u"종료코드 %1"_qs.arg(int(GetParam().status)))) << Output();
}

// The public key of a key pair the host does not hold.
void ForeignPublicKey(LinkTestStation& t) {
  const QString dir = t.station.path(u"foreign-key"_qs);
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString pub = dir + u"/vanhost.pub.pem"_qs;
  std::string error;
  ASSERT_TRUE(vanhost_cipher::GenerateKeyPair(pub.toStdString(),
                                              (dir + u"/vanhost.key.pem"_qs).toStdString(), &error))
      << error;
  const QString installed = t.station.root().programFile(u"vanhost.pub.pem"_qs);
  ASSERT_TRUE(QFile::remove(installed));
  ASSERT_TRUE(QFile::copy(pub, installed));
}

void OneFile(LinkTestStation& t, QSqlDatabase& db) {
  AddWaitingTransfer(t.station, db, kToday, {u"91"_qs, u"1000001"_qs, 14});
}

void ResultWaiting(LinkTestStation& t, QSqlDatabase& db) {
  OneFile(t, db);
  UnattendedOptions send;
  QString ignored;
  QTextStream out(&ignored);
  ASSERT_TRUE(t.startHost());
  ASSERT_EQ(vanlink::console::RunUnattended(t.station.root(), send, t.clock, out,
                                            vanlink::LinkTiming{0.5}),
            RunStatus::Done)
      << ignored.toStdString();
  t.stopHost();
}

const ExitCase kExitCases[] = {
    {"NothingToSend",
     RunKind::Send,
     nullptr,
     {},
     RunStatus::Done,
     "데이타 송신: 송신을 기다리는 파일이 없습니다",
     "send nothing_to_do send"},
    {"NothingToReceive",
     RunKind::Receive,
     nullptr,
     {},
     RunStatus::Done,
     "목록 수신: 수신을 기다리는 파일이 없습니다",
     "receive nothing_to_do list 20"},
    {"SendRequestRefused",
     RunKind::Send,
     OneFile,
     {u"--refuse-at"_qs, u"2"_qs},
     RunStatus::LeftWaiting,
     "데이타 송신: VAN이 거절했습니다 (응답코드 99)",
     "send refused send 99"},
    {"DataBlockRefused",
     RunKind::Send,
     OneFile,
     {u"--refuse-at"_qs, u"3"_qs},
     RunStatus::LeftWaiting,
     "(응답코드 99)",
     "send refused send 99"},
    {"HostSilentMidFile",
     RunKind::Send,
     OneFile,
     {u"--silent-at"_qs, u"3"_qs},
     RunStatus::LeftWaiting,
     "데이타 송신: VAN의 응답이 없습니다",
     "send no_answer send"},
    {"HostDropsMidFile",
     RunKind::Send,
     OneFile,
     {u"--drop-at"_qs, u"3"_qs},
     RunStatus::LeftWaiting,
     "데이타 송신: VAN의 응답이 없습니다",
     "send no_answer send"},
    {"FileWithLongLine",
     RunKind::Send,
     [](LinkTestStation& t, QSqlDatabase& db) {
       OneFile(t, db);
       t.station.writeBytes(u"send/202612/16/1000001.dat"_qs, QByteArray(81, '1') + "\r\n");
     },
     {},
     RunStatus::LeftWaiting,
     "데이타 송신: 처리하지 못하고 남은 파일이 있습니다: 1건",
     "send in_doubt send"},
    {"ReceiveRequestRefused",
     RunKind::Receive,
     ResultWaiting,
     {u"--refuse-at"_qs, u"4"_qs},
     RunStatus::LeftWaiting,
     "데이타 수신: VAN이 거절했습니다 (응답코드 99)",
     "receive refused receive 99"},
    {"ResultCannotBeStored",
     RunKind::Receive,
     [](LinkTestStation& t, QSqlDatabase& db) {
       ResultWaiting(t, db);
       QDir(t.station.path(u"temp"_qs)).removeRecursively();
       t.station.writeBytes(u"temp"_qs, "not a folder");
     },
     {},
     RunStatus::LocalFault,
     "데이타 수신: 파일 오류",
     "receive local_fault receive disk"},
    {"NoHostListening",
     RunKind::Send,
     OneFile,
     {u"none"_qs},
     RunStatus::NoLink,
     "접속: 연결이 끊겼거나 전문을 읽을 수 없습니다",
     "send dropped connection"},
    {"KeyRefused",
     RunKind::Send,
     OneFile,
     {u"--refuse-key"_qs},
     RunStatus::NoLink,
     "VAN이 세션키를 받지 않았습니다",
     "send refused key S00002NO"},
    {"WrongPublicKey",
     RunKind::Send,
     OneFile,
     {},
     RunStatus::NoLink,
     "vanhost.pub.pem이 VAN의 공개키인지",
     "send refused key S00002NO",
     ForeignPublicKey},
    {"PublicKeyMissing",
     RunKind::Send,
     OneFile,
     {},
     RunStatus::LocalFault,
     "VAN 공개키 파일이 없습니다",
     "send local_fault key public_key_missing",
     [](LinkTestStation& t) {
       ASSERT_TRUE(QFile::remove(t.station.root().programFile(u"vanhost.pub.pem"_qs)));
     }},
    {"CipherLibraryMissing",
     RunKind::Receive,
     nullptr,
     {},
     RunStatus::LocalFault,
     "설정, 데이터베이스 또는 디스크 오류입니다",
     "receive local_fault key cipher_library",
     [](LinkTestStation& t) {
       ASSERT_TRUE(QFile::remove(t.station.root().programFile(u"libVRRsaSeed.so"_qs)));
     }},
    {"HostPortMissing",
     RunKind::Send,
     OneFile,
     {},
     RunStatus::LocalFault,
     "접속: 설정 파일을 확인하시기 바랍니다",
     "send local_fault connection settings",
     [](LinkTestStation& t) { t.station.writeComCfgIni(u"127.0.0.1"_qs, u"0"_qs); }},
    {"OpeningRefused",
     RunKind::Receive,
     nullptr,
     {u"--refuse-at"_qs, u"1"_qs},
     RunStatus::NoLink,
     "업무개시: VAN이 거절했습니다 (응답코드 99)",
     "receive refused opening 99"},
    {"HostSilentAtOpening",
     RunKind::Send,
     OneFile,
     {u"--silent-at"_qs, u"1"_qs},
     RunStatus::NoLink,
     "업무개시: VAN의 응답이 없습니다",
     "send no_answer opening"},
    {"ConfigWithoutPassword",
     RunKind::Send,
     [](LinkTestStation& t, QSqlDatabase&) {
       t.station.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}, {u"은행코드"_qs, u"0880"_qs}});
     },
     {},
     RunStatus::LocalFault,
     "설정, 데이터베이스 또는 디스크 오류입니다",
     ""},
    {"DatabaseMissing",
     RunKind::Send,
     [](LinkTestStation& t, QSqlDatabase& db) {
       db.close();
       QFile::remove(t.station.root().defaultDatabaseFile());
     },
     {},
     RunStatus::LocalFault,
     "파일이 없습니다.",
     ""},
    {"LogFolderCannotBeMade",
     RunKind::Send,
     [](LinkTestStation& t, QSqlDatabase& db) {
       OneFile(t, db);
       t.station.writeBytes(u"log"_qs, "not a folder");
     },
     {},
     RunStatus::LocalFault,
     "Log 파일을 찾을 수 없습니다!!",
     ""},
    {"ImportRefusedByDatabase",
     RunKind::Receive,
     [](LinkTestStation& t, QSqlDatabase& db) {
       ResultWaiting(t, db);
       ASSERT_TRUE(QSqlQuery(db).exec(u"ALTER TABLE kelmarin RENAME TO kelmarin_away"_qs));
     },
     {},
     RunStatus::LocalFault,
     "kelmarin",
     "receive local_fault import database"},
};

INSTANTIATE_TEST_SUITE_P(Causes, UnattendedExit, ::testing::ValuesIn(kExitCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UnattendedRun, SecondRunForTheSameStationIsRefused) {
  station::StationLock held(t_.station.root());
  ASSERT_TRUE(held.acquire());
  ASSERT_TRUE(t_.startHost());
  EXPECT_EQ(Run(RunKind::Send, [](UnattendedOptions& o) { o.wait_seconds = 0; }),
            RunStatus::LeftWaiting)
      << Output();
  EXPECT_TRUE(output_.contains(u"이미 진행 중입니다"_qs)) << Output();
  EXPECT_TRUE(t_.transcript().filter(u"CONNECT"_qs).isEmpty());
  held.release();
  EXPECT_EQ(Run(RunKind::Send), RunStatus::Done) << Output();
}

}  // namespace
