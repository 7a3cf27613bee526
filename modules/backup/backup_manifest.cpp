/*
 * Decides which names a station archive may hold, and writes and reads its two manifest files. The
 * functions work in pairs. FormatBackupInfo and ParseBackupInfo use a kind line followed by
 * key=value lines. FormatChecksums and ParseChecksums use sha256sum-style "hash, two spaces, name"
 * lines. Each parser stops at the first problem, fills *error and returns nullopt, so error must
 * point to a QString.
 */
#include "backup/backup_manifest.h"

#include "station_root.h"

#include <QRegularExpression>

namespace backup {
namespace {

constexpr char kKind[] = "kelmarfb-station-backup 1";
// The most slash-separated components a data-folder name may have: "recv/a/b.dat" has 3, and a
// name nine levels deep is refused.
constexpr int kMaxDepth = 8;

QString DatabaseWord(DatabasePart part) {
  return part == DatabasePart::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("head-office");
}

}  // namespace

QStringList StationSettingsFiles() {
  return {QStringLiteral("config.ini"),       QStringLiteral("com_cfg.ini"),
          QStringLiteral("database.ini"),     QStringLiteral("splash.jpg"),
          QStringLiteral("kelmar-title.jpg"), QStringLiteral("readme.txt")};
}

QStringList StationDataFolders() {
  return {QStringLiteral("send"), QStringLiteral("recv"), QStringLiteral("log"),
          QStringLiteral("temp")};
}

// The fixed names match exactly. Any other name must start with a data folder, and every component
// must pass IsSafePathComponent and must not be ".". A bare "send" passes as the folder entry
// itself. "db/kelmarfb.db" is accepted only by the kDatabaseName test, because "db" is not a data
// folder.
bool IsStationArchiveName(const QString& name) {
  if (name == QLatin1String(kInfoName) || name == QLatin1String(kChecksumsName) ||
      name == QLatin1String(kDatabaseName) || StationSettingsFiles().contains(name))
    return true;
  const QStringList parts = name.split(u'/');
  if (parts.size() > kMaxDepth || !StationDataFolders().contains(parts.first())) return false;
  for (const QString& part : parts)
    if (!station::IsSafePathComponent(part) || part == u".") return false;
  return true;
}

QByteArray FormatBackupInfo(const BackupInfo& info) {
  // The kind line comes first; ParseBackupInfo rejects any text whose first non-empty line is not
  // exactly this string.
  QString text = QString::fromLatin1(kKind) + u'\n';
  text += QStringLiteral("station=%1\n").arg(info.station);
  text += QStringLiteral("created=%1\n").arg(info.created.toString(Qt::ISODate));
  text += QStringLiteral("database=%1\n").arg(DatabaseWord(info.database));
  text += QStringLiteral("program=%1\n").arg(info.program);
  return text.toUtf8();
}

std::optional<BackupInfo> ParseBackupInfo(QByteArrayView text, QString* error) {
  // Blank lines are dropped, so extra newlines between entries are harmless.
  const QStringList lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
  if (lines.isEmpty() || lines.first() != QLatin1String(kKind)) {
    *error = QStringLiteral("지점 백업 파일이 아닙니다 (%1).").arg(QLatin1String(kInfoName));
    return std::nullopt;
  }
  QMap<QString, QString> values;
  // Each line is split at its first '=', so a value may itself contain '='. A line with no '=', or
  // one that begins with '=', is ignored. A repeated key keeps its last value, because
  // QMap::insert replaces.
  for (const QString& line : lines.mid(1)) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq > 0) values.insert(line.left(eq), line.mid(eq + 1));
  }
  BackupInfo info;
  info.station = values.value(QStringLiteral("station"));
  info.created = QDateTime::fromString(values.value(QStringLiteral("created")), Qt::ISODate);
  info.program = values.value(QStringLiteral("program"));
  // station and program may be missing and come back empty. The database word is checked before
  // the date, so an archive with both wrong reports the database value.
  const QString database = values.value(QStringLiteral("database"));
  if (database == DatabaseWord(DatabasePart::Sqlite))
    info.database = DatabasePart::Sqlite;
  else if (database == DatabaseWord(DatabasePart::HeadOffice))
    info.database = DatabasePart::HeadOffice;
  else {
    *error = QStringLiteral("%1의 database 값을 알 수 없습니다: %2")
                 .arg(QLatin1String(kInfoName), database);
    return std::nullopt;
  }
  if (!info.created.isValid()) {
    *error = QStringLiteral("%1에 만든 때가 없습니다.").arg(QLatin1String(kInfoName));
    return std::nullopt;
  }
  return info;
}

// QMap iterates in key order, so the same set of files always gives the same text; each line is
// "<64 hex>  <name>\n".
QByteArray FormatChecksums(const Checksums& sums) {
  QByteArray text;
  for (auto it = sums.cbegin(); it != sums.cend(); ++it)
    text += it.value() + "  " + it.key().toUtf8() + '\n';
  return text;
}

std::optional<Checksums> ParseChecksums(QByteArrayView text, QString* error) {
  // The pattern needs exactly 64 lower-case hex digits, two spaces and a non-empty name.
  // Upper-case hex, or the single-space "*name" binary form, is rejected as a bad line.
  static const QRegularExpression line(QStringLiteral("^([0-9a-f]{64})  (.+)$"));
  Checksums sums;
  for (const QString& row : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
    const auto match = line.match(row);
    // A name listed twice is an error rather than a silent overwrite. Only the first 100
    // characters of the bad row go into the message. Empty text gives an empty map and no error.
    if (!match.hasMatch() || sums.contains(match.captured(2))) {
      *error = QStringLiteral("%1의 줄이 올바르지 않습니다: %2")
                   .arg(QLatin1String(kChecksumsName), row.left(100));
      return std::nullopt;
    }
    sums.insert(match.captured(2), match.captured(1).toLatin1());
  }
  return sums;
}

}  // namespace backup
