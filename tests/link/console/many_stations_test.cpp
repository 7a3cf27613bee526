// A chain's evening and morning: many station folders run `vanlink --send` at the same time
// against one VAN host simulator that knows thousands of stations, then `vanlink --receive`, each
// with its own SQLite file or its own schema of one central PostgreSQL database. Every file of
// every station is stored once at the host, and every result is booked in the rows of the station
// that sent it, none in another's.
#include "cipher_fixture.h"
#include "console/unattended_run.h"
#include "host_process.h"
#include "postgres_server.h"
#include "waiting_transfers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <memory>
#include <vector>

namespace {

constexpr int kStations = 8;
constexpr int kRegisteredStations = 3000;

QString Code(int i) { return u"C%1"_qs.arg(i, 3, 10, QLatin1Char('0')); }

struct ChainStation {
  std::unique_ptr<TempStation> folder;
  QSqlDatabase db;
  QString code;
  QList<WaitingTransfer> transfers;
};

enum class Engine { SQLite, PostgreSQL };

class ManyStations : public ::testing::TestWithParam<Engine> {
 protected:
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (GetParam() == Engine::PostgreSQL) {
      if (!server_) {
        server_ = new PostgresServer;
        QString error;
        if (!server_->start() || !server_->createDatabase(u"chain"_qs, &error))
          server_error_ = server_->error() + error;
      }
      ASSERT_TRUE(server_error_.isEmpty()) << server_error_.toStdString();
    }
    QString key;
    InstallCipher(host_folder_, &key);
    const QString data = host_folder_.path(u"host"_qs);
    QByteArray registry = "[stations]\r\n";
    for (int i = 0; i < kRegisteredStations; ++i)
      registry += Code(i).toLatin1() + "=pass" + QByteArray::number(i) + "\r\n";
    host_folder_.writeBytes(u"host/registry.ini"_qs, registry);
    host_ = std::make_unique<vanhost_test::HostProcess>(key, data);
    // The programs run on the system clock, and so does the host's.
    ASSERT_TRUE(
        host_->start({u"--clock"_qs, QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_qs)}));
  }

  void MakeStations(const QDate& day) {
    for (int i = 0; i < kStations; ++i) {
      ChainStation s{std::make_unique<TempStation>(), {}, Code(i), {}};
      InstallCipher(*s.folder);
      s.folder->writeConfigIni({{u"VOREL_CODE"_qs, s.code},
                                {u"VOREL_PASS"_qs, u"pass%1"_qs.arg(i)},
                                {u"은행코드"_qs, u"0880"_qs},
                                {u"도람구분"_qs, u"1"_qs}});
      s.folder->writeComCfgIni(u"127.0.0.1"_qs, QString::number(host_->port()));
      if (GetParam() == Engine::PostgreSQL) {
        // Each station in a schema of its own, made by the station's own tool.
        s.folder->writeBytes(u"database.ini"_qs, server_->databaseIni(u"chain"_qs) + "schema=" +
                                                     s.code.toLower().toLatin1() + "\r\n");
        QProcess initdb;
        initdb.start(QStringLiteral(STATION_BUILD_DIR "/kelmar-initdb"), {s.folder->path()});
        ASSERT_TRUE(initdb.waitForFinished(60000));
        ASSERT_EQ(initdb.exitCode(), 0) << initdb.readAllStandardError().toStdString();
      }
      s.db = s.folder->createDatabase(u"chain-%1"_qs.arg(i));
      const QString n = QString::number(i).rightJustified(3, u'0');
      // Two files of one history table: a program reading a table must not lose the rest of
      // it to a statement it runs on the way (PostgreSQL's driver would).
      s.transfers = {{u"91"_qs, u"1"_qs + n + u"001"_qs, 14 + i},
                     {u"92"_qs, u"2"_qs + n + u"002"_qs, 3},
                     {u"91"_qs, u"3"_qs + n + u"003"_qs, 2}};
      for (const WaitingTransfer& w : s.transfers) AddWaitingTransfer(*s.folder, s.db, day, w);
      ASSERT_TRUE(
          QFile::copy(QStringLiteral(STATION_BUILD_DIR "/vanlink"), s.folder->path(u"vanlink"_qs)));
      stations_.push_back(std::move(s));
    }
  }

  // Starts the program in every station folder at once and waits for them all.
  void RunAll(const QStringList& arguments) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const ChainStation& s : stations_) {
      auto p = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.remove(u"DISPLAY"_qs);
      env.insert(u"KELMARFB_ROOT"_qs, s.folder->path());
      p->setProcessEnvironment(env);
      p->start(s.folder->path(u"vanlink"_qs), arguments);
      runs.push_back(std::move(p));
    }
    progress_.clear();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      ASSERT_TRUE(runs[i]->waitForFinished(180000)) << stations_[i].code.toStdString();
      progress_ << QString::fromUtf8(runs[i]->readAllStandardError());
      EXPECT_EQ(runs[i]->exitCode(), 0) << stations_[i].code.toStdString() << '\n'
                                        << progress_.last().toStdString();
    }
  }

  // The host's entries of a station and role, as "date serial fetched" texts.
  QStringList HostEntries(const QString& code, const QByteArray& role) const {
    QStringList found;
    const QDir entries(host_folder_.path(u"host/entries"_qs));
    for (const QFileInfo& f : entries.entryInfoList({u"*.ini"_qs})) {
      QFile file(f.filePath());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray text = file.readAll();
      if (text.contains("station=" + code.toLatin1() + "\r\n") && text.contains("role=" + role))
        found << f.fileName();
    }
    return found;
  }

  static PostgresServer* server_;
  static QString server_error_;
  TempStation host_folder_;
  std::unique_ptr<vanhost_test::HostProcess> host_;
  std::vector<ChainStation> stations_;
  QStringList progress_;  // standard error of each station's last run
};

PostgresServer* ManyStations::server_ = nullptr;
QString ManyStations::server_error_;

TEST_P(ManyStations, SendThenReceiveAtOnceBookEachStationsOwnFiles) {
  const QDate today = QDate::currentDate();
  MakeStations(today);
  RunAll({u"--send"_qs});
  for (const ChainStation& s : stations_) {
    EXPECT_EQ(HostEntries(s.code, "sent").size(), 3) << s.code.toStdString();
    EXPECT_EQ(SqlRows(s.db,
                      u"SELECT Status FROM kinhistory UNION ALL "
                      u"SELECT Status FROM kouthistory"_qs),
              (QList<QStringList>{{u"2"_qs}, {u"2"_qs}, {u"2"_qs}}))
        << s.code.toStdString();
  }

  RunAll({u"--receive"_qs, u"--kind"_qs, u"R"_qs});
  for (std::size_t i = 0; i < stations_.size(); ++i) {
    const ChainStation& s = stations_[i];
    SCOPED_TRACE(progress_.value(int(i)).toStdString());
    const QStringList results = HostEntries(s.code, "result");
    EXPECT_EQ(results.size(), 3) << s.code.toStdString();
    // Every detail row of the station answered, and only its own institutions in its tables.
    EXPECT_EQ(
        SqlRows(s.db,
                u"SELECT Gikwan_code, COUNT(*) FROM kelmarin WHERE result_code IN "
                u"('00', '07') GROUP BY Gikwan_code UNION ALL SELECT Gikwan_code, "
                u"COUNT(*) FROM kelmarout WHERE result_code IN ('00', '07') GROUP "
                u"BY Gikwan_code ORDER BY 1"_qs),
        (QList<QStringList>{{s.transfers[0].institution, QString::number(s.transfers[0].records)},
                            {s.transfers[1].institution, QString::number(s.transfers[1].records)},
                            {s.transfers[2].institution, QString::number(s.transfers[2].records)}}))
        << s.code.toStdString();
    EXPECT_EQ(SqlRows(s.db,
                      u"SELECT COUNT(*) FROM kelmarin WHERE result_code NOT IN ('00', "
                      u"'07')"_qs),
              QList<QStringList>{{u"0"_qs}});
  }
  for (const QByteArray& line : host_->transcript())
    EXPECT_FALSE(line.startsWith("FAULT") || line.startsWith("UNREADABLE")) << line.constData();
  if (GetParam() != Engine::PostgreSQL) return;

  // Every station's answered rows are in its own schema, under its own name.
  QList<QStringList> expected;
  QStringList schemas;
  for (const ChainStation& s : stations_) {
    for (const WaitingTransfer& deposit : {s.transfers[0], s.transfers[2]})
      expected << QStringList{s.code.toLower(), deposit.institution,
                              QString::number(deposit.records)};
    schemas << u"SELECT '%1' AS station, gikwan_code, COUNT(*) AS n FROM %1.kelmarin WHERE "
               u"result_code IN ('00', '07') GROUP BY gikwan_code"_qs.arg(s.code.toLower());
  }
  EXPECT_EQ(SqlRows(stations_[0].db,
                    schemas.join(u" UNION ALL "_qs) + u" ORDER BY station, gikwan_code"_qs),
            expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyStations,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& param_info) {
                           return param_info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
