#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace station {

// A name that came from outside (an institution code, a serial number, a date from the VAN host)
// may become one component of a path only when it is not empty, holds no path or drive separator
// and is not a way up ("..").
bool isSafePathComponent(QStringView component);

// The folder the station works in. Both programs use the same root; every path below it keeps the
// names the station has always used.
class StationRoot {
 public:
  explicit StationRoot(QString dir);

  // KELMARFB_ROOT when the build fixed one, otherwise the folder of the running program.
  static StationRoot installed();

  const QString& path() const { return root_; }
  QString file(const QString& name) const;  // a file directly in the root

  QString configIni() const { return file(QStringLiteral("config.ini")); }
  QString comCfgIni() const { return file(QStringLiteral("com_cfg.ini")); }
  QString databaseIni() const { return file(QStringLiteral("database.ini")); }
  QString defaultDatabaseFile() const;  // db/kelmarfb.db

  // send/yyyymm/dd/<code>.dat for a trade date "yyyymmdd": the first six characters name the month
  // folder, the rest the day folder.
  std::optional<QString> sendFile(const QString& tradeDate, const QString& institutionCode) const;

  QString tempDir() const;
  std::optional<QString> tempFile(const QString& baseName) const;  // temp/<baseName>.txt

  // recv/20yymm/dd/<code>.dat
  std::optional<QString> receiveArchiveDir(const QString& yy, const QString& mm,
                                           const QString& dd) const;
  std::optional<QString> receiveArchiveFile(const QString& yy, const QString& mm, const QString& dd,
                                            const QString& institutionCode) const;

  QString logDir() const;
  QString logMonthDir(const QDate& day) const;  // log/yyyymm
  QString logDayFile(const QDate& day) const;   // log/yyyymm/dd.log

 private:
  QString root_;
};

}  // namespace station
