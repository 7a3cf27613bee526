#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A throwaway PostgreSQL server for one test program: Debian's server binaries on a temporary data
// folder, listening on a free loopback port only. The server refuses to run as root, so under root
// it runs as `nobody` on a data folder that user owns. Everything is stopped and removed when the
// object goes; should the test program die first, the server is told to quit with it.
//
//   PostgresServer pg;
//   ASSERT_TRUE(pg.start()) << pg.error().toStdString();
//   QString error;
//   ASSERT_TRUE(pg.createDatabase(u"station_a"_qs, &error)) << error.toStdString();
//   station.writeBytes(u"database.ini"_qs, pg.databaseIni(u"station_a"_qs));
class PostgresServer {
 public:
  // The tests run many servers at once and keep each small; a benchmark gives the size a real
  // server would have.
  explicit PostgresServer(QString shared_buffers = QStringLiteral("16MB"));
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Runs initdb and the server and waits until it accepts connections. False with error() telling
  // what failed (binaries missing, initdb or server output) when it cannot.
  bool start();
  // The server stopped and started again on its data, as after the machine's restart but for the
  // system's file cache: its shared memory starts empty. A new port; the password stays.
  bool restart();
  void stop();
  bool isRunning() const;
  const QString& error() const { return error_; }

  QString host() const { return QStringLiteral("127.0.0.1"); }
  int port() const { return port_; }
  QString user() const { return QStringLiteral("station"); }
  QString password() const { return password_; }
  QString maintenanceDatabase() const { return QStringLiteral("postgres"); }

  // A new empty database; names are lower-case letters, digits and '_' only.
  bool createDatabase(const QString& name, QString* error = nullptr);

  // database.ini for a station on the named database, CR LF lines as the station writes them.
  QByteArray databaseIni(const QString& database) const;

  // A QPSQL connection on the named database, opened; the caller removes it by name.
  QSqlDatabase connect(const QString& connectionName, const QString& database,
                       QString* error = nullptr) const;

 private:
  bool fail(const QString& why);
  bool runAsServerUser(const QString& program, const QStringList& arguments, QString* output);
  QStringList asServerUser(const QString& program, const QStringList& arguments) const;
  bool launch();
  void stopProcess();
  bool waitUntilAccepting();

  QString error_;
  QString shared_buffers_;
  QString bin_dir_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> server_;
  int port_ = 0;
  QString password_;
  bool as_nobody_ = false;
};
