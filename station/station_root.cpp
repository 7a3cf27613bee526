#include "station_root.h"

#include <QCoreApplication>
#include <QDir>

namespace station {

bool isSafePathComponent(QStringView component) {
  if (component.isEmpty()) return false;
  if (component.contains(u'/') || component.contains(u'\\') || component.contains(u':'))
    return false;
  if (component.contains(QStringLiteral(".."))) return false;
  if (component.contains(QChar(0))) return false;
  return true;
}

StationRoot::StationRoot(QString dir) : root_(QDir::cleanPath(std::move(dir))) {}

StationRoot StationRoot::installed() {
#ifdef KELMARFB_ROOT
  return StationRoot(QStringLiteral(KELMARFB_ROOT));
#else
  return StationRoot(QCoreApplication::applicationDirPath());
#endif
}

QString StationRoot::file(const QString& name) const { return root_ + u'/' + name; }

QString StationRoot::defaultDatabaseFile() const {
  return root_ + QStringLiteral("/db/kelmarfb.db");
}

std::optional<QString> StationRoot::sendFile(const QString& tradeDate,
                                             const QString& institutionCode) const {
  const QString month = tradeDate.left(6);
  const QString day = tradeDate.mid(6);
  if (!isSafePathComponent(month) || !isSafePathComponent(day) ||
      !isSafePathComponent(institutionCode))
    return std::nullopt;
  return root_ + QStringLiteral("/send/") + month + u'/' + day + u'/' + institutionCode +
         QStringLiteral(".dat");
}

QString StationRoot::tempDir() const { return root_ + QStringLiteral("/temp"); }

std::optional<QString> StationRoot::tempFile(const QString& baseName) const {
  if (!isSafePathComponent(baseName)) return std::nullopt;
  return tempDir() + u'/' + baseName + QStringLiteral(".txt");
}

std::optional<QString> StationRoot::receiveArchiveDir(const QString& yy, const QString& mm,
                                                      const QString& dd) const {
  if (!isSafePathComponent(yy) || !isSafePathComponent(mm) || !isSafePathComponent(dd))
    return std::nullopt;
  return root_ + QStringLiteral("/recv/20") + yy + mm + u'/' + dd;
}

std::optional<QString> StationRoot::receiveArchiveFile(const QString& yy, const QString& mm,
                                                       const QString& dd,
                                                       const QString& institutionCode) const {
  const auto dir = receiveArchiveDir(yy, mm, dd);
  if (!dir || !isSafePathComponent(institutionCode)) return std::nullopt;
  return *dir + u'/' + institutionCode + QStringLiteral(".dat");
}

QString StationRoot::logDir() const { return root_ + QStringLiteral("/log"); }

QString StationRoot::logMonthDir(const QDate& day) const {
  return logDir() + u'/' + day.toString(QStringLiteral("yyyyMM"));
}

QString StationRoot::logDayFile(const QDate& day) const {
  return logMonthDir(day) + u'/' + day.toString(QStringLiteral("dd")) + QStringLiteral(".log");
}

}  // namespace station
