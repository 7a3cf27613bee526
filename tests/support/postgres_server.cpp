/*
 * Runs a throwaway PostgreSQL server for tests. start() finds the newest installed server
 * binaries, makes a temporary folder, and runs initdb with a random password. It then calls
 * launch(), which starts postgres on a free loopback port and waits for a connection to open. If
 * the port was taken, launch() tries a new one. Every child process runs through setpriv, which
 * sends it SIGINT if the test process dies and, under root, runs it as the user nobody. stop()
 * ends the server and deletes the folder; restart() keeps the data and launches again.
 */
#include "postgres_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <QCollator>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// The time limit for initdb and for the server to start accepting connections, and how many ports
// launch() tries.
constexpr int kStartSeconds = 60;
constexpr int kPortAttempts = 5;

// The newest server version installed by Debian's postgresql packages.
QString ServerBinDir() {
  // Numeric collation sorts "9" before "16", so walking the list in reverse tries the highest
  // version first. A version folder missing initdb or postgres is skipped.
  QDir lib(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCollator numeric;
  numeric.setNumericMode(true);
  std::sort(versions.begin(), versions.end(), numeric);
  for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
    const QString bin = lib.filePath(*it + QStringLiteral("/bin"));
    if (QFile::exists(bin + QStringLiteral("/initdb")) &&
        QFile::exists(bin + QStringLiteral("/postgres")))
      return bin;
  }
  return QString();
}

// A loopback port nobody listens on right now. Another process may take it before the server
// binds it; start() then picks a new one.
int FreeLoopbackPort() {
  // Binding to port 0 lets the kernel pick a port, which getsockname then reads back. The socket
  // is closed before returning. Any failure gives 0.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

QString ReadTail(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const qint64 size = file.size();
  // Only the last 4000 bytes are kept, which is enough for the final error lines of a log.
  if (size > 4000) file.seek(size - 4000);
  return QString::fromUtf8(file.readAll()).trimmed();
}

// A lower-case letter followed by at most 62 lower-case letters, digits or underscores, which
// keeps the name within PostgreSQL's 63-character identifier limit. Because it needs no quoting,
// it can be pasted into CREATE DATABASE.
bool IsDatabaseName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
  return pattern.match(name).hasMatch();
}

}  // namespace

PostgresServer::PostgresServer(QString shared_buffers)
    : shared_buffers_(std::move(shared_buffers)) {}

PostgresServer::~PostgresServer() { stop(); }

// Stores the message, prefixed, and tears down the server and the folder, so a failed start leaves
// nothing running. It returns false so that callers can write `return fail(...)`.
bool PostgresServer::fail(const QString& why) {
  error_ = QStringLiteral("PostgreSQL test server: ") + why;
  stop();
  return false;
}

QStringList PostgresServer::asServerUser(const QString& program,
                                         const QStringList& arguments) const {
  // setpriv execs the program in its own process, so the parent-death signal reaches the server
  // itself: a fast shutdown when the test program dies without stopping it.
  QStringList command{QStringLiteral("--pdeathsig"), QStringLiteral("INT")};
  // Under root, the child takes nobody's user and group ids and drops its supplementary groups.
  if (as_nobody_) {
    const passwd* nobody = ::getpwnam("nobody");
    command << QStringLiteral("--reuid=%1").arg(nobody->pw_uid)
            << QStringLiteral("--regid=%1").arg(nobody->pw_gid) << QStringLiteral("--clear-groups");
  }
  // The "--" ends setpriv's own options, so none of the program's arguments are taken as options
  // for setpriv.
  command << QStringLiteral("--") << program << arguments;
  return command;
}

bool PostgresServer::runAsServerUser(const QString& program, const QStringList& arguments,
                                     QString* output) {
  QProcess process;
  // stdout and stderr are merged, so `output` carries the program's error text.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(dir_->path());
  process.start(QStringLiteral("setpriv"), asServerUser(program, arguments));
  const bool finished = process.waitForFinished(kStartSeconds * 1000);
  *output = QString::fromUtf8(process.readAll()).trimmed();
  if (!finished) {
    process.kill();
    process.waitForFinished();
    *output = QStringLiteral("did not finish in time: ") + *output;
    return false;
  }
  // A crash or a non-zero exit is a failure. `output` keeps the program's own text unless setpriv
  // itself never started.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    if (process.error() == QProcess::FailedToStart)
      *output = QStringLiteral("setpriv could not be started: ") + process.errorString();
    return false;
  }
  return true;
}

bool PostgresServer::start() {
  if (isRunning()) return true;
  error_.clear();
  bin_dir_ = ServerBinDir();
  if (bin_dir_.isEmpty())
    return fail(QStringLiteral(
        "no server binaries below /usr/lib/postgresql (scripts/setup installs postgresql)"));

  // PostgreSQL will not run as root, so under root the server runs as nobody.
  as_nobody_ = ::geteuid() == 0;
  const passwd* nobody = as_nobody_ ? ::getpwnam("nobody") : nullptr;
  if (as_nobody_ && !nobody)
    return fail(QStringLiteral("running as root and there is no user nobody to run the server"));

  // Under root the folder must be reachable by nobody, so it lives in /tmp whatever TMPDIR says.
  const QString parent = as_nobody_ ? QStringLiteral("/tmp") : QDir::tempPath();
  // QTemporaryDir replaces the XXXXXX with random characters.
  dir_ = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/kelmarfb-pg-XXXXXX"));
  if (!dir_->isValid()) return fail(QStringLiteral("no temporary folder: ") + dir_->errorString());
  if (as_nobody_ &&
      ::chown(QFile::encodeName(dir_->path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
    return fail(QStringLiteral("cannot give %1 to nobody").arg(dir_->path()));

  // A random 64-bit number written in base 36, at most 13 characters long.
  password_ = QString::number(QRandomGenerator::system()->generate64(), 36);
  const QString passwordFile = dir_->filePath(QStringLiteral("password"));
  {
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(password_.toUtf8() + '\n') <= 0)
      return fail(QStringLiteral("cannot write %1").arg(passwordFile));
  }
  if (as_nobody_ &&
      ::chown(QFile::encodeName(passwordFile).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
    return fail(QStringLiteral("cannot give %1 to nobody").arg(passwordFile));

  QString output;
  const QString data = dir_->filePath(QStringLiteral("data"));
  // Scram authentication means every connection needs the password. `--no-sync` skips flushing the
  // new cluster to disk.
  if (!runAsServerUser(bin_dir_ + QStringLiteral("/initdb"),
                       {QStringLiteral("--pgdata=") + data, QStringLiteral("--username=") + user(),
                        QStringLiteral("--pwfile=") + passwordFile,
                        QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--encoding=UTF8"),
                        QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                       &output))
    return fail(QStringLiteral("initdb failed: ") + output);
  // The password file is removed once initdb has read it; connections use `password_` instead.
  QFile::remove(passwordFile);
  return launch();
}

bool PostgresServer::restart() {
  // restart() needs the data folder that start() made.
  if (!dir_) return fail(QStringLiteral("restart before start"));
  stopProcess();
  return launch();
}

bool PostgresServer::launch() {
  const QString data = dir_->filePath(QStringLiteral("data"));
  // Each attempt uses a fresh port and its own log file, server-1.log and so on, so logs from
  // earlier attempts are kept.
  for (int attempt = 1; attempt <= kPortAttempts; ++attempt) {
    port_ = FreeLoopbackPort();
    if (port_ == 0) return fail(QStringLiteral("no free loopback port"));
    const QString log = dir_->filePath(QStringLiteral("server-%1.log").arg(attempt));
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->setStandardOutputFile(log);
    server_->setWorkingDirectory(dir_->path());
    // Loopback TCP only; no socket file in a shared folder. The data is thrown away afterwards,
    // so durability settings are off to keep the tests quick.
    server_->start(
        QStringLiteral("setpriv"),
        asServerUser(bin_dir_ + QStringLiteral("/postgres"),
                     {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(port_),
                      QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"),
                      QStringLiteral("-c"), QStringLiteral("unix_socket_directories="),
                      QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                      QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                      QStringLiteral("shared_buffers=") + shared_buffers_, QStringLiteral("-c"),
                      // A chain's stations at once, each program with its own connection.
                      QStringLiteral("max_connections=300")}));
    // This only confirms that setpriv started; whether the server itself is up is decided by
    // waitUntilAccepting.
    if (!server_->waitForStarted())
      return fail(QStringLiteral("setpriv could not be started: ") + server_->errorString());
    if (waitUntilAccepting()) return true;
    const QString serverLog = ReadTail(log);
    // Only a server that exited after failing to bind tries again. Any other failure, or the last
    // attempt, fails with the log tail appended to the wait's error.
    const bool portTaken = !isRunning() && serverLog.contains(QStringLiteral("could not bind"));
    if (!portTaken || attempt == kPortAttempts)
      return fail(error_.isEmpty() ? QStringLiteral("server did not start:\n") + serverLog
                                   : error_ + u'\n' + serverLog);
    server_.reset();
  }
  return false;
}

bool PostgresServer::waitUntilAccepting() {
  error_.clear();
  const QDeadlineTimer deadline(kStartSeconds * 1000);
  // The port is part of the probe's connection name, so two servers do not share a Qt connection
  // name.
  const QString probe = QStringLiteral("postgres-server-probe-%1").arg(port_);
  QString lastError;
  while (!deadline.hasExpired()) {
    // waitForFinished(100) paces the loop. It returns true if the server exits, and in that case
    // launch() reads the log.
    if (server_->state() == QProcess::NotRunning || server_->waitForFinished(100)) return false;
    {
      QSqlDatabase db = connect(probe, maintenanceDatabase(), &lastError);
      const bool open = db.isOpen();
      db.close();
      // The handle is cleared before removeDatabase, so no QSqlDatabase still refers to the
      // connection when it is removed.
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(probe);
      if (open) return true;
    }
  }
  error_ = QStringLiteral("server did not accept connections within %1 s on port %2: %3")
               .arg(kStartSeconds)
               .arg(port_)
               .arg(lastError);
  return false;
}

bool PostgresServer::isRunning() const {
  return server_ && server_->state() != QProcess::NotRunning;
}

void PostgresServer::stop() {
  stopProcess();
  // Resetting `dir_` deletes the temporary folder together with the cluster data.
  dir_.reset();
}

void PostgresServer::stopProcess() {
  if (server_) {
    if (isRunning()) {
      // SIGINT is the server's fast shutdown: open sessions are ended, not waited for.
      ::kill(static_cast<pid_t>(server_->processId()), SIGINT);
      // The server gets 30 s to shut down after SIGINT; after that it is killed.
      if (!server_->waitForFinished(30000)) {
        server_->kill();
        server_->waitForFinished();
      }
    }
    server_.reset();
  }
}

bool PostgresServer::createDatabase(const QString& name, QString* error) {
  // The name check must pass first, because the name is pasted into the SQL text.
  if (!IsDatabaseName(name)) {
    if (error) *error = QStringLiteral("not a test database name: ") + name;
    return false;
  }
  const QString connection = QStringLiteral("postgres-server-admin-%1").arg(port_);
  bool created = false;
  {
    QSqlDatabase db = connect(connection, maintenanceDatabase(), error);
    if (db.isOpen()) {
      QSqlQuery query(db);
      // The name is checked above; CREATE DATABASE takes no bound identifier.
      created = query.exec(QStringLiteral("CREATE DATABASE ") + name);
      if (!created && error) *error = query.lastError().text();
      db.close();
    }
  }
  // Called after the block ends, so the QSqlDatabase inside it has already been destroyed.
  QSqlDatabase::removeDatabase(connection);
  return created;
}

// Builds a database.ini for this server, with CRLF line endings, carrying host, port, user and
// password so a station can reach it through QPSQL.
QByteArray PostgresServer::databaseIni(const QString& database) const {
  return QStringLiteral(
             "[kelmarfb]\r\ndriver=QPSQL\r\ndatabase=%1\r\nhost=%2\r\nport=%3\r\nuser=%4\r\n"
             "password=%5\r\n")
      .arg(database, host())
      .arg(port_)
      .arg(user(), password_)
      .toUtf8();
}

// Registers the connection under `connectionName` and returns it even when it fails to open, so
// callers check isOpen() and must call removeDatabase themselves. connect_timeout caps each
// attempt at 5 s.
QSqlDatabase PostgresServer::connect(const QString& connectionName, const QString& database,
                                     QString* error) const {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
  db.setHostName(host());
  db.setPort(port_);
  db.setUserName(user());
  db.setPassword(password_);
  db.setDatabaseName(database);
  db.setConnectOptions(QStringLiteral("connect_timeout=5"));
  if (!db.open() && error) *error = db.lastError().text();
  return db;
}
