/*
 * Builds every path of a station by joining names onto two cleaned roots: the program folder and
 * the station folder. installed() gathers the running program's folder, KELMARFB_ROOT, the pointer
 * file and the package's program folder, and hands them to locate(), which picks the station
 * folder. Builders that take names from outside return nullopt when IsSafePathComponent rejects
 * any piece. Those pieces therefore never carry a separator or "..".
 */
#include "station_root.h"

#include "host_key_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

bool IsSafePathComponent(QStringView component) {
  if (component.isEmpty()) return false;
  // Slash, backslash and colon are all rejected, so neither separator nor a drive prefix gets
  // through.
  if (component.contains(u'/') || component.contains(u'\\') || component.contains(u':'))
    return false;
  // Any "..", not only a whole component, is rejected: "a..b" fails too.
  if (component.contains(QStringLiteral(".."))) return false;
  if (component.contains(QChar(0))) return false;
  return true;
}

// root_ is set from program_, which is declared first and is already cleaned, so both name one
// folder.
StationRoot::StationRoot(QString dir) : program_(QDir::cleanPath(dir)), root_(program_) {}

StationRoot::StationRoot(QString programDir, QString stationDir)
    : program_(QDir::cleanPath(std::move(programDir))),
      root_(QDir::cleanPath(std::move(stationDir))) {}

StationRoot StationRoot::installed() {
  const QString testPointer = qEnvironmentVariable(kTestPointerVariable);
  // Canonical paths let a program started through a link still match the package folder. A package
  // folder that does not exist canonicalizes to empty, which locate treats as not packaged.
  return locate(QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath(),
                qEnvironmentVariable(kRootVariable),
                testPointer.isEmpty() ? systemPointerFile() : testPointer,
                QFileInfo(QStringLiteral(KELMARFB_PROGRAM_FOLDER)).canonicalFilePath());
}

StationRoot StationRoot::locate(const QString& programDir, const QString& rootVariable,
                                const QString& pointerFile, const QString& packageProgramDir) {
  // A relative KELMARFB_ROOT is resolved against the current working directory.
  if (!rootVariable.isEmpty()) return StationRoot(programDir, QDir(rootVariable).absolutePath());
  const bool packaged = !packageProgramDir.isEmpty() &&
                        QDir::cleanPath(programDir) == QDir::cleanPath(packageProgramDir);
  QFile pointer(pointerFile);
  if (packaged && pointer.open(QIODevice::ReadOnly | QIODevice::Text)) {
    // Only the first line is read. A relative or empty name falls through to the program folder.
    const QString named = QString::fromUtf8(pointer.readLine()).trimmed();
    if (!named.isEmpty() && QDir::isAbsolutePath(named)) return StationRoot(programDir, named);
  }
  return StationRoot(programDir);
}

QString StationRoot::file(const QString& name) const { return root_ + u'/' + name; }

QString StationRoot::programFile(const QString& name) const { return program_ + u'/' + name; }

QString StationRoot::hostPublicKey() const {
  return QFile::decodeName(
      vr_rsa_seed::HostPublicKeyPath(QFile::encodeName(program_).toStdString()).c_str());
}

QString StationRoot::shellAsset(const QString& name) const {
  const QString own = file(name);
  // The station folder's copy wins whenever a file of that name exists there.
  return QFileInfo::exists(own) ? own : programFile(name);
}

QString StationRoot::defaultDatabaseFile() const {
  return root_ + QStringLiteral("/db/kelmarfb.db");
}

std::optional<QString> StationRoot::sendFile(const QString& tradeDate,
                                             const QString& institutionCode) const {
  // "12345678" gives month folder "123456" and day folder "78". A string of six characters or
  // fewer leaves the day empty, which the check rejects.
  const QString month = tradeDate.left(6);
  const QString day = tradeDate.mid(6);
  if (!IsSafePathComponent(month) || !IsSafePathComponent(day) ||
      !IsSafePathComponent(institutionCode))
    return std::nullopt;
  return root_ + QStringLiteral("/send/") + month + u'/' + day + u'/' + institutionCode +
         QStringLiteral(".dat");
}

QString StationRoot::tempDir() const { return root_ + QStringLiteral("/temp"); }

std::optional<QString> StationRoot::tempFile(const QString& baseName) const {
  if (!IsSafePathComponent(baseName)) return std::nullopt;
  return tempDir() + u'/' + baseName + QStringLiteral(".txt");
}

std::optional<QString> StationRoot::receiveArchiveDir(const QString& yy, const QString& mm,
                                                      const QString& dd) const {
  if (!IsSafePathComponent(yy) || !IsSafePathComponent(mm) || !IsSafePathComponent(dd))
    return std::nullopt;
  // Only yy gets the "20" prefix; yy and mm join into one folder name and dd is a second level
  // below it.
  return root_ + QStringLiteral("/recv/20") + yy + mm + u'/' + dd;
}

std::optional<QString> StationRoot::receiveArchiveFile(const QString& yy, const QString& mm,
                                                       const QString& dd,
                                                       const QString& institutionCode) const {
  // The directory checks run first; the code is then checked on its own.
  const auto dir = receiveArchiveDir(yy, mm, dd);
  if (!dir || !IsSafePathComponent(institutionCode)) return std::nullopt;
  return *dir + u'/' + institutionCode + QStringLiteral(".dat");
}

QString StationRoot::logDir() const { return root_ + QStringLiteral("/log"); }

QString StationRoot::logMonthDir(const QDate& day) const {
  // For an invalid date, toString gives empty text, so the month folder name is empty.
  return logDir() + u'/' + day.toString(QStringLiteral("yyyyMM"));
}

QString StationRoot::logDayFile(const QDate& day) const {
  return logMonthDir(day) + u'/' + day.toString(QStringLiteral("dd")) + QStringLiteral(".log");
}

}  // namespace station
