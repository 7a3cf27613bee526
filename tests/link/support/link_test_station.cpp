/*
 * An end-to-end test station. It sets a fixed clock, writes the station settings, and can start
 * the vanhost simulator, which picks its own loopback port. It then builds a LinkSession on the
 * recording window and drives it. startHost writes the port into com_cfg.ini, so it must run
 * before makeSession, whose FormShow reads that file. connectLink and openBusinessDay click a
 * button and then run the event loop until the session reports success or a failure sign. The
 * destructor destroys the session before killing the host.
 */
#include "link_test_station.h"

#include "cipher_fixture.h"
#include "cp949.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

// The clock is fixed, so dates, log file names and the host's start time can be predicted. The
// timing scales are kept to be handed to each session.
LinkTestStation::LinkTestStation(double timing_scale)
    : clock(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30))),
      timing_{timing_scale, kTestReplyScale} {}

LinkTestStation::~LinkTestStation() {
  session_.reset();
  stopHost();
}

void LinkTestStation::writeConfig(const QString& code, const QString& password, const QString& bank,
                                  const QString& firm_kind) {
  // These fields are also kept on the object, because startHost registers the station with the
  // host under these values.
  station_code = code;
  station_password = password;
  station.writeConfigIni({{QStringLiteral("VOREL_CODE"), code},
                          {QStringLiteral("VOREL_PASS"), password},
                          {QStringLiteral("은행코드"), bank},
                          {QStringLiteral("도람구분"), firm_kind}});
}

bool LinkTestStation::startHost(const QStringList& extra_args) {
  // Without config.ini, the defaults are written, so the registration below matches what the
  // session will send.
  if (!QFile::exists(station.root().configIni())) writeConfig();
  QString private_key;
  // InstallCipher fills in the private key, which the host receives through --key.
  InstallCipher(station, &private_key);
  QDir().mkpath(station.path(QStringLiteral("vanhost-data")));
  // Port 0 lets the host choose a free port, which it reports on the first line of its standard
  // output.
  QStringList args{
      QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--key"), private_key,
      QStringLiteral("--data"), station.path(QStringLiteral("vanhost-data")),
      QStringLiteral("--transcript"), station.path(QStringLiteral("transcript.txt")),
      QStringLiteral("--station"), station_code + u':' + station_password,
      // The host's clock starts where the station's stands, so openings are fresh.
      QStringLiteral("--clock"), clock.now().toString(QStringLiteral("yyyyMMddHHmmss"))};
  args << extra_args;
  host.setProgram(QStringLiteral(STATION_BUILD_DIR "/vanhost"));
  host.setArguments(args);
  host.setProcessChannelMode(QProcess::SeparateChannels);
  host.start();
  // The first line is waited for in 200 ms steps for up to 30 s. If the host exits early, its
  // standard error is kept in host_error.
  if (!host.waitForStarted(20000)) {
    host_error = host.errorString();
    return false;
  }
  QDeadlineTimer deadline(30000);
  while (!host.canReadLine()) {
    if (deadline.hasExpired() || host.state() != QProcess::Running) {
      host_error = QString::fromLocal8Bit(host.readAllStandardError());
      return false;
    }
    host.waitForReadyRead(200);
  }
  // The line must have exactly three words, starting with "listening"; the third word is the port.
  const QList<QByteArray> words = host.readLine().trimmed().split(' ');
  if (words.size() != 3 || words[0] != "listening") {
    host_error = QStringLiteral("unexpected first line of vanhost");
    return false;
  }
  // toUInt gives 0 for a word that is not a number.
  host_port = static_cast<quint16>(words[2].toUInt());
  // The session's com_cfg.ini now points at the host that was just started.
  station.writeComCfgIni(QStringLiteral("127.0.0.1"), QString::number(host_port));
  return true;
}

void LinkTestStation::stopHost() {
  // If the host never started or has already exited, there is nothing to do. Otherwise it is
  // killed, with a wait of up to 10 s.
  if (host.state() == QProcess::NotRunning) return;
  host.kill();
  host.waitForFinished(10000);
}

vanlink::LinkSession& LinkTestStation::makeSession() {
  // The database is created only when it is missing, so a test can prepare its own database first.
  if (!QFile::exists(station.root().defaultDatabaseFile()))
    station.createDatabase(QStringLiteral("link-test-setup"));
  // Assigning the new session destroys any earlier session of this station.
  session_ = std::make_unique<vanlink::LinkSession>(station.root(), ui, boxes, clock, timing_);
  session_->FormShow();
  return *session_;
}

bool LinkTestStation::connectLink() {
  session_->FlatButton1Click();
  // The socket-error status line stops the wait early instead of running into the 30 s limit. The
  // result is true only if the link is actually ready.
  return waitUntil([this] {
           return vanlink::LinkSessionTestAccess::link_ready(*session_) ||
                  ui.status_lines.contains(QStringLiteral(" Socket오류발생.. Vorel재접속 요망"));
         }) &&
         vanlink::LinkSessionTestAccess::link_ready(*session_);
}

bool LinkTestStation::openBusinessDay() {
  session_->FlatButton9Click();
  // The wait ends on an accepted opening, the opening-error memo line, or a dropped link. Only the
  // first of these counts as success.
  return waitUntil([this] {
           return vanlink::LinkSessionTestAccess::business_open(*session_) ||
                  ui.memo_history.contains(QStringLiteral("VOREL과 개시오류")) ||
                  !vanlink::LinkSessionTestAccess::link_ready(*session_);
         }) &&
         vanlink::LinkSessionTestAccess::business_open(*session_);
}

// qWait keeps processing events while it waits, so the session's timers and socket keep running
// during each 10 ms poll.
bool LinkTestStation::waitUntil(const std::function<bool()>& condition, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

QStringList LinkTestStation::transcript() const {
  // Blank lines, including the empty piece after the last newline, are skipped, and each remaining
  // line is read as UTF-8.
  const QByteArray bytes = station.readBytes(QStringLiteral("transcript.txt"));
  QStringList lines;
  for (const QByteArray& line : bytes.split('\n'))
    if (!line.isEmpty()) lines << QString::fromUtf8(line);
  return lines;
}

QByteArray LinkTestStation::todaysLog() const {
  // readBytes takes a path relative to the station folder, so the root path and its separator are
  // cut from the front of the day file's absolute path.
  return station.readBytes(
      station.root().logDayFile(clock.now().date()).mid(station.root().path().size() + 1));
}

QStringList LinkTestStation::todaysLogLines() const {
  QStringList lines;
  for (const QByteArray& line : todaysLog().split('\n'))
    if (!line.isEmpty()) lines << station::cp949::Decode(line.chopped(line.endsWith('\r') ? 1 : 0));
  return lines;
}
