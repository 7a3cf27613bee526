#pragma once

#include "station_root.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh station folder for one test. Files are written as given (bytes) or converted to CP949
// (text), so fixtures look like the ones outside tools write.
class TempStation {
 public:
  TempStation();
  ~TempStation();  // closes and removes the connections createDatabase opened

  const station::StationRoot& root() const { return root_; }
  QString path(const QString& relative = QString()) const;

  void writeBytes(const QString& relative, const QByteArray& bytes) const;
  void writeCp949(const QString& relative, const QString& text) const;  // lines end in CR LF
  QByteArray readBytes(const QString& relative) const;

  // config.ini with section "지점" and com_cfg.ini with section "TCP/IP".
  void writeConfigIni(const QList<std::pair<QString, QString>>& keys) const;
  void writeComCfgIni(const QString& address, const QString& port) const;

  // Creates the station database with every table and returns an open connection to it.
  QSqlDatabase createDatabase(const QString& connectionName = QStringLiteral("test")) const;

 private:
  QTemporaryDir dir_;
  station::StationRoot root_;
  mutable QStringList connections_;
};
