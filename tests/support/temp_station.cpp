/*
 * Provides a station folder inside a QTemporaryDir and writes fixture files into it by relative
 * path. Text is normalised to CR LF and encoded as CP949 before the byte writer stores it.
 * createDatabase opens the station database under a named connection and records that name, so the
 * destructor can close and unregister it.
 */
#include "temp_station.h"

#include "cp949.h"
#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

// root_ takes dir_.path(), which works only because dir_ is declared before root_.
TempStation::TempStation() : root_(dir_.path()) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
}

TempStation::~TempStation() {
  for (const QString& name : connections_) {
    // The false argument fetches the registered connection without opening it again.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
  }
}

QString TempStation::path(const QString& relative) const {
  return relative.isEmpty() ? root_.path() : root_.path() + u'/' + relative;
}

void TempStation::writeBytes(const QString& relative, const QByteArray& bytes) const {
  const QString full = path(relative);
  QDir().mkpath(QFileInfo(full).absolutePath());
  QFile file(full);
  // A short write counts as failure too, so a fixture is never left half written.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write fixture file");
}

void TempStation::writeCp949(const QString& relative, const QString& text) const {
  QString crlf = text;
  // Existing CR LF is collapsed first, so the next replace cannot produce CR CR LF.
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(u'\n', QStringLiteral("\r\n"));
  writeBytes(relative, station::cp949::Encode(crlf));
}

QByteArray TempStation::readBytes(const QString& relative) const {
  QFile file(path(relative));
  // A missing or unreadable file reads as empty bytes.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

void TempStation::writeConfigIni(const QList<std::pair<QString, QString>>& keys) const {
  QString text = QStringLiteral("[지점]\n");
  for (const auto& [key, value] : keys) text += key + u'=' + value + u'\n';
  writeCp949(QStringLiteral("config.ini"), text);
}

void TempStation::writeComCfgIni(const QString& address, const QString& port) const {
  writeCp949(QStringLiteral("com_cfg.ini"),
             QStringLiteral("[TCP/IP]\nIp Address=%1\nPort No=%2\n").arg(address, port));
}

QSqlDatabase TempStation::createDatabase(const QString& connectionName) const {
  QString error;
  auto db =
      station::OpenStationDatabase(root_, connectionName, &error, station::OpenMode::CreateFile);
  if (!db || !station::CreateStationSchema(*db, &error))
    throw std::runtime_error(error.toStdString());
  // A name is recorded only after the schema was created; a failure throws before this.
  connections_ << connectionName;
  return *db;
}
