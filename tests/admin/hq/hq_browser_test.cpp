// kelmar-hq in Debian's chromium (headless, driven through chromedriver): a chain of two stations
// on a real PostgreSQL server, made by the chain's own set-up; one station runs its evening send
// and morning receive against the VAN host simulator, the other leaves its files waiting and one
// of them in doubt. The head office signs in (a wrong password first), reads the chain today, a
// station, a file's refused accounts and the files in doubt, and downloads an export.
//
// HQ_SCREENSHOTS=FOLDER keeps a picture of each page there (the README's come from this test).
#include "chain_setup.h"
#include "cipher_fixture.h"
#include "cp949.h"
#include "database.h"
#include "host_process.h"
#include "hq/hq_users.h"
#include "postgres_server.h"
#include "sql_rows.h"
#include "table_export.h"
#include "waiting_transfers.h"
#include "web_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>
#include <memory>

namespace {

// Runs the chain end to end: a PostgreSQL server with the chain schema, a VAN host simulator, two
// stations with their own database roles, and the built vanlink and kelmar-hq programs, then
// drives a browser over kelmar-hq's pages. SetUp starts the server, the chain, the host and then
// the stations, in that order, because each station's files need the host's port and the database
// port. StartHq runs later, inside the test, once the stations' rows exist. TableRows, MarkedRows
// and RowOf turn page HTML into cell text, which is compared with figures queried straight from a
// station's own tables.
const QString kUserPassword = u"head office 2026"_qs;
// Given to the hq role through InitChain's callback and written into kelmar-hq's settings; the log
// check at the end looks for it.
const QString kHqRolePassword = u"HqRole2026x"_qs;

// One station of the chain: its lower-case code names both its schema and its database role,
// folder holds the station's files, and db is the connection opened from that folder's
// database.ini.
struct ChainStation {
  QString code;  // schema and role
  std::unique_ptr<TempStation> folder;
  QSqlDatabase db;
};

// The text of each cell of each table row of a page, tags dropped.
QList<QStringList> TableRows(const QString& html) {
  // Non-greedy matches with DotMatchesEverything, so a row or cell that spans lines ends at its
  // own closing tag, not at the last one on the page.
  static const QRegularExpression row(u"<tr[^>]*>(.*?)</tr>"_qs,
                                      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression cell(u"<td[^>]*>(.*?)</td>"_qs,
                                       QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag(u"<[^>]*>"_qs);
  QList<QStringList> rows;
  for (auto r = row.globalMatch(html); r.hasNext();) {
    QStringList cells;
    const QString inner = r.next().captured(1);
    for (auto c = cell.globalMatch(inner); c.hasNext();)
      cells << c.next().captured(1).remove(tag).replace(u"&amp;"_qs, u"&"_qs);
    // Header rows made only of th cells give no td matches and are dropped, so the row counts
    // below are data rows only.
    if (!cells.isEmpty()) rows << cells;
  }
  return rows;
}

// The first cell of each row the page marks (a station that did not run).
QStringList MarkedRows(const QString& html) {
  // Matches only the exact attribute text class="marked"; a row with more classes than that would
  // not count.
  static const QRegularExpression row(u"<tr class=\"marked\">(.*?)</tr>"_qs,
                                      QRegularExpression::DotMatchesEverythingOption);
  QStringList firsts;
  for (auto r = row.globalMatch(html); r.hasNext();)
    firsts << TableRows(u"<tr>"_qs + r.next().captured(1) + u"</tr>"_qs).value(0).value(0);
  return firsts;
}

// Returns the first row whose first cell equals first, or an empty list, so the size assertions
// that follow fail instead of indexing out of range.
QStringList RowOf(const QList<QStringList>& rows, const QString& first) {
  for (const QStringList& r : rows)
    if (r.value(0) == first) return r;
  return {};
}

// Binds port 0 so the system picks a free loopback port, and frees it when probe is destroyed at
// return, so kelmar-hq can bind it next.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class HqBrowser : public ::testing::Test {
 protected:
  // An ASSERT failing here stops the test before its body runs, and TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(pg_.start()) << pg_.error().toStdString();
    QString error;
    ASSERT_TRUE(pg_.createDatabase(u"kelmar"_qs, &error)) << error.toStdString();
    admin_ = pg_.connect(u"hq-admin"_qs, u"kelmar"_qs, &error);
    ASSERT_TRUE(admin_.isOpen()) << error.toStdString();
    // The callback answers InitChain's password prompt for the hq role.
    const auto init = chain::InitChain(admin_, [](QString*) { return kHqRolePassword; });
    ASSERT_TRUE(init.ok) << init.error.toStdString();

    QString key;
    InstallCipher(host_folder_, &key);
    // The registry lists C001 and C002 with the same VAN passwords that MakeStation writes into
    // each station's config.ini.
    host_folder_.writeBytes(u"host/registry.ini"_qs, "[stations]\r\nC001=pass1\r\nC002=pass2\r\n");
    host_ = std::make_unique<vanhost_test::HostProcess>(key, host_folder_.path(u"host"_qs));
    // --clock gives the simulator the current time in yyyyMMddHHmmss form, so its dates agree with
    // the stations' today.
    ASSERT_TRUE(
        host_->start({u"--clock"_qs, QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_qs)}));
    for (int i = 1; i <= 2; ++i) MakeStation(i);
  }

  // For i = 1 this makes station c001 with role password Station1pw, VAN code C001 and VAN
  // password pass1, which matches the host registry line.
  void MakeStation(int i) {
    ChainStation s{u"c00%1"_qs.arg(i), std::make_unique<TempStation>(), {}};
    const QString password = u"Station%1pw"_qs.arg(i);
    const auto added = chain::AddStation(admin_, s.code, [&](QString*) { return password; });
    ASSERT_TRUE(added.ok) << added.error.toStdString();
    InstallCipher(*s.folder);
    s.folder->writeConfigIni({{u"VOREL_CODE"_qs, s.code.toUpper()},
                              {u"VOREL_PASS"_qs, u"pass%1"_qs.arg(i)},
                              {u"은행코드"_qs, u"0880"_qs},
                              {u"도람구분"_qs, u"1"_qs}});
    s.folder->writeComCfgIni(u"127.0.0.1"_qs, QString::number(host_->port()));
    // database.ini points the station at the test server, with both user and schema set to the
    // station code and the password that AddStation gave the role.
    s.folder->writeBytes(u"database.ini"_qs,
                         u"[kelmarfb]\r\ndriver=QPSQL\r\ndatabase=kelmar\r\nhost=127.0.0.1\r\n"
                         u"port=%1\r\nuser=%2\r\npassword=%3\r\nschema=%2\r\n"_qs.arg(pg_.port())
                             .arg(s.code, password)
                             .toLatin1());
    QString error;
    const auto db = station::OpenStationDatabase(s.folder->root(), s.code, &error);
    ASSERT_TRUE(db) << error.toStdString();
    s.db = *db;
    // Each station folder gets its own copy of vanlink, which RunVanlink starts from there.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(STATION_BUILD_DIR "/vanlink"), s.folder->path(u"vanlink"_qs)));
    stations_.push_back(std::move(s));
  }

  void RunVanlink(const ChainStation& s, const QStringList& arguments) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the test's environment minus DISPLAY, plus KELMARFB_ROOT set to this
    // station's folder.
    env.remove(u"DISPLAY"_qs);
    env.insert(u"KELMARFB_ROOT"_qs, s.folder->path());
    run.setProcessEnvironment(env);
    run.start(s.folder->path(u"vanlink"_qs), arguments);
    // Allows up to three minutes for a send or receive against the simulator; a nonzero exit shows
    // vanlink's standard error.
    ASSERT_TRUE(run.waitForFinished(180000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  }

  // kelmar-hq as the package runs it: its settings file, its user list, the read-only role.
  void StartHq() {
    QString error;
    // The user file must exist before kelmar-hq starts, because the settings name it.
    ASSERT_TRUE(
        hq::SetUserPassword(hq_folder_.filePath(u"hq-users"_qs), u"kim"_qs, kUserPassword, &error))
        << error.toStdString();
    hq_port_ = FreePort();
    QFile settings(hq_folder_.filePath(u"hq.ini"_qs));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The settings give the hq role's URL with its password, the user file and the free port.
    settings.write(
        u"[hq]\ndatabase=postgresql://kelmar_hq:%1@127.0.0.1:%2/kelmar\n"
        u"users=%3\nlisten=127.0.0.1:%4\n"_qs.arg(kHqRolePassword)
            .arg(pg_.port())
            .arg(hq_folder_.filePath(u"hq-users"_qs))
            .arg(hq_port_)
            .toUtf8());
    settings.close();
    // StartHq returns once kelmar-hq writes anything to standard error, within 20 seconds. The
    // rest stays buffered for the log check at the end of the test.
    hq_.setProcessChannelMode(QProcess::SeparateChannels);
    hq_.setReadChannel(QProcess::StandardError);
    hq_.start(QStringLiteral(STATION_BUILD_DIR "/kelmar-hq"),
              {u"--settings"_qs, settings.fileName()});
    ASSERT_TRUE(hq_.waitForReadyRead(20000)) << hq_.readAllStandardError().toStdString();
  }

  QString Page(const QString& path) { return u"http://127.0.0.1:%1%2"_qs.arg(hq_port_).arg(path); }

  void Picture(WebDriver& browser, const QString& name) {
    const QByteArray png = browser.Screenshot();
    // A PNG file starts with byte 0x89 followed by PNG; anything else shows the driver's error.
    EXPECT_TRUE(png.startsWith("\x89PNG")) << browser.error().toStdString();
    // Pictures go to HQ_SCREENSHOTS if it is set, or else into the fixture's temporary folder,
    // which is deleted with it.
    const QString folder = qEnvironmentVariable("HQ_SCREENSHOTS", hq_folder_.path());
    QFile file(QDir(folder).filePath(u"hq-%1.png"_qs.arg(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
    file.write(png);
  }

  void TearDown() override {
    // The test stops kelmar-hq itself to read its log; this covers runs that ended before that
    // point.
    if (hq_.state() == QProcess::Running) {
      hq_.terminate();
      hq_.waitForFinished(10000);
    }
  }

  // Members are destroyed in reverse order, so hq_ and the stations go before the host and the
  // database server.
  PostgresServer pg_;
  QSqlDatabase admin_;
  TempStation host_folder_;
  std::unique_ptr<vanhost_test::HostProcess> host_;
  std::vector<ChainStation> stations_;
  QTemporaryDir hq_folder_;
  QProcess hq_;
  quint16 hq_port_ = 0;
};

TEST_F(HqBrowser, ADayOfTwoStationsAsTheHeadOfficeSeesIt) {
  const QDate today = QDate::currentDate();
  const ChainStation& sender = stations_[0];
  const ChainStation& idle = stations_[1];
  // Three files wait at the sender: two of kind 91 and one of kind 92, with 12, 4 and 7 records.
  for (const WaitingTransfer& w :
       {WaitingTransfer{u"91"_qs, u"1001001"_qs, 12}, WaitingTransfer{u"92"_qs, u"2001002"_qs, 4},
        WaitingTransfer{u"91"_qs, u"3001003"_qs, 7}})
    AddWaitingTransfer(*sender.folder, sender.db, today, w);
  // A send followed by a receive of kind R, so each of the sender's files ends with its results.
  RunVanlink(sender, {u"--send"_qs});
  RunVanlink(sender, {u"--receive"_qs, u"--kind"_qs, u"R"_qs});
  // The idle station gets two kind-91 files and no run, so they stay waiting.
  for (const WaitingTransfer& w :
       {WaitingTransfer{u"91"_qs, u"4002001"_qs, 3}, WaitingTransfer{u"91"_qs, u"5002002"_qs, 5}})
    AddWaitingTransfer(*idle.folder, idle.db, today, w);
  // The second one's last block left and its answer never came, as the send journal keeps it.
  const QString now = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_qs);
  // A send_journal row for 5002002 with the request answered and the last block sent, but no
  // answer time for that block; %1 is now and %2 is today's trade date.
  QSqlQuery doubt(idle.db);
  ASSERT_TRUE(doubt.exec(
      u"INSERT INTO send_journal (run_id, run_started_at, trade_dt, "
      u"trade_gubun, gikwan_code, record_count, request_sent_at, "
      u"request_answered_at, last_block_sent_at) VALUES ('r1', '%1', '%2', "
      u"'91', '5002002', 5, '%1', '%1', '%1')"_qs.arg(now, today.toString(u"yyyyMMdd"_qs))))
      << doubt.lastError().text().toStdString();

  // What the station's own rows say the bank refused.
  const QList<QStringList> refused =
      SqlRows(sender.db,
              u"SELECT COUNT(*), COALESCE(SUM(CAST(Amount AS BIGINT)), 0) FROM (SELECT Amount "
              u"FROM kelmarin WHERE result_code <> '00' UNION ALL SELECT Amount FROM kelmarout "
              u"WHERE result_code <> '00') r"_qs);
  // The expected refused count and amount are the station's kelmarin and kelmarout rows with a
  // result code other than 00, formatted with GroupedNumber so they match the page text.
  ASSERT_EQ(refused.size(), 1);
  const QString refused_count = station::GroupedNumber(refused[0][0].toLongLong());
  const QString refused_amount = station::GroupedNumber(refused[0][1].toLongLong());
  // A zero count would make the refused-account checks below prove nothing.
  ASSERT_NE(refused[0][0], u"0"_qs) << "the simulator refuses some accounts";

  StartHq();
  QTemporaryDir downloads;
  WebDriver browser;
  // The browser saves downloads into the downloads folder, which is where the export is looked
  // for.
  ASSERT_TRUE(browser.Start(downloads.path())) << browser.error().toStdString();

  // Without a session every page leads to the sign-in; a wrong password is refused.
  ASSERT_TRUE(browser.Open(Page(u"/chain"_qs))) << browser.error().toStdString();
  EXPECT_TRUE(browser.Url().endsWith(u"/login"_qs)) << browser.Url().toStdString();
  Picture(browser, u"login"_qs);
  ASSERT_TRUE(browser.Type(u"input[name=user]"_qs, u"kim"_qs)) << browser.error().toStdString();
  // One digit off from the real password.
  ASSERT_TRUE(browser.Type(u"input[name=password]"_qs, u"head office 2025"_qs));
  ASSERT_TRUE(browser.ClickToOpen(u"button[type=submit]"_qs)) << browser.error().toStdString();
  EXPECT_TRUE(browser.Source().contains(u"사용자나 비밀번호가 맞지 않습니다."_qs));
  // Opening another page right after the refusal must still land on the sign-in page.
  ASSERT_TRUE(browser.Open(Page(u"/doubt"_qs)));
  EXPECT_TRUE(browser.Url().endsWith(u"/login"_qs)) << "a refused sign-in opens no session";

  ASSERT_TRUE(browser.Type(u"input[name=user]"_qs, u"kim"_qs));
  ASSERT_TRUE(browser.Type(u"input[name=password]"_qs, kUserPassword));
  ASSERT_TRUE(browser.ClickToOpen(u"button[type=submit]"_qs)) << browser.error().toStdString();
  EXPECT_TRUE(browser.Url().endsWith(u"/chain"_qs)) << browser.Url().toStdString();

  // The chain today: the sender's three files have their results, the other's wait, one in doubt.
  const QList<QStringList> chain = TableRows(browser.Source());
  const QStringList c001 = RowOf(chain, u"c001"_qs), c002 = RowOf(chain, u"c002"_qs);
  // At least 12 cells, so the indexes up to 11 below are in range; cells 1 to 6 hold the counts,
  // the last two being the refused count and amount.
  ASSERT_GE(c001.size(), 12) << browser.Source().toStdString();
  EXPECT_EQ(c001.mid(1, 6),
            (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"3"_qs, refused_count, refused_amount}));
  ASSERT_GE(c002.size(), 12);
  EXPECT_EQ(c002.mid(1, 6), (QStringList{u"1"_qs, u"1"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}));
  // The sender's unattended send and receive as its run records tell them; the other station
  // has none and is marked.
  const QString today_shown = today.toString(Qt::ISODate);
  EXPECT_TRUE(c001[7].startsWith(today_shown)) << c001.join(u',').toStdString();
  EXPECT_EQ(c001[8], u"정상"_qs);
  EXPECT_TRUE(c001[9].startsWith(today_shown)) << c001.join(u',').toStdString();
  EXPECT_EQ(c001[10], u"정상"_qs);
  EXPECT_EQ(c001[11], u"실행"_qs);
  EXPECT_EQ(c002.mid(7, 5),
            (QStringList{QString(), u"기록없음"_qs, QString(), u"기록없음"_qs, u"미실행"_qs}));
  // Only c002, which has no run records, is marked.
  EXPECT_EQ(MarkedRows(browser.Source()), QStringList{u"c002"_qs});
  Picture(browser, u"chain"_qs);

  // The sender's page and its first file's refused accounts.
  ASSERT_TRUE(browser.ClickToOpen(u"a[href^=\"/station?code=c001\"]"_qs));
  const QList<QStringList> files = TableRows(browser.Source());
  ASSERT_EQ(files.size(), 3) << browser.Source().toStdString();
  for (const QStringList& f : files)
    EXPECT_EQ(f.value(4), u"결과수신"_qs) << f.join(u',').toStdString();
  Picture(browser, u"station"_qs);
  const QStringList first = files[0];
  // The first link in the table opens the first file's refused accounts; cell 9 of that file's row
  // gives how many rows the page must have, each with a result code other than 00.
  ASSERT_TRUE(browser.ClickToOpen(u"table a"_qs));
  const QList<QStringList> accounts = TableRows(browser.Source());
  EXPECT_EQ(accounts.size(), first.value(9).toInt()) << browser.Source().toStdString();
  for (const QStringList& a : accounts) EXPECT_NE(a.value(3), u"00"_qs);
  Picture(browser, u"file"_qs);

  // The file in doubt, and its export downloaded.
  ASSERT_TRUE(browser.Open(Page(u"/doubt"_qs)));
  // Exactly one file is in doubt: c002's 5002002 of kind 91, shown with today's ISO date.
  const QList<QStringList> doubts = TableRows(browser.Source());
  ASSERT_EQ(doubts.size(), 1) << browser.Source().toStdString();
  EXPECT_EQ(doubts[0].mid(0, 6), (QStringList{u"c002"_qs, u"입금"_qs, today.toString(Qt::ISODate),
                                              u"5002002"_qs, u"91"_qs, u"확인필요"_qs}));
  Picture(browser, u"doubt"_qs);
  ASSERT_TRUE(browser.Click(u"p.export a"_qs));
  const QString csv = downloads.filePath(u"doubt-%1.csv"_qs.arg(today.toString(Qt::ISODate)));
  // The link starts a download rather than a page, so the file is polled for up to 100 times at
  // 100 ms, ten seconds in all.
  for (int i = 0; i < 100 && !QFile::exists(csv); ++i) QThread::msleep(100);
  QFile exported(csv);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly))
      << QDir(downloads.path()).entryList().join(u' ').toStdString();
  // The export is CP949, so it is decoded before the header and the c002 row are matched; that
  // row's seventh field is the file's 5 records.
  const QString text = station::cp949::Decode(exported.readAll());
  EXPECT_TRUE(text.startsWith(u"지점,구분,이체일자,기관코드,업무구분,상태"_qs))
      << text.toStdString();
  EXPECT_TRUE(
      text.contains(u"c002,입금,%1,5002002,91,확인필요,5,"_qs.arg(today.toString(Qt::ISODate))))
      << text.toStdString();

  // The chain's refused amounts per day, drawn on the server.
  ASSERT_TRUE(browser.Open(Page(u"/refused"_qs)));
  // Today's row on the refused page must carry the same count and amount, and a rect element shows
  // the chart is drawn into the page.
  EXPECT_EQ(RowOf(TableRows(browser.Source()), today.toString(Qt::ISODate)),
            (QStringList{today.toString(Qt::ISODate), refused_count, refused_amount}));
  EXPECT_TRUE(browser.Source().contains(u"<rect "_qs));
  Picture(browser, u"refused"_qs);

  // Nothing kelmar-hq logged holds a password.
  hq_.terminate();
  // kelmar-hq is stopped so its whole standard error can be read. The log must record the refused
  // sign-in by user name and contain neither user password nor the role password.
  ASSERT_TRUE(hq_.waitForFinished(10000));
  const QString log = QString::fromUtf8(hq_.readAllStandardError());
  EXPECT_TRUE(log.contains(u"sign-in refused for kim"_qs)) << log.toStdString();
  for (const QString& secret : {kUserPassword, u"head office 2025"_qs, kHqRolePassword})
    EXPECT_FALSE(log.contains(secret)) << log.toStdString();
}

}  // namespace
