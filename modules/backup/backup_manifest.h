#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// What a station archive says about itself. Two small text files travel in it: backup-info.txt
// (which station, when, what the database part is) and SHA256SUMS, one line per file in the form
// `sha256sum -c` reads, so an administrator can check an unpacked archive by hand.
namespace backup {

inline constexpr char kInfoName[] = "backup-info.txt";
inline constexpr char kChecksumsName[] = "SHA256SUMS";
// The station database's snapshot inside the archive, whatever file the station's alias names.
inline constexpr char kDatabaseName[] = "db/kelmarfb.db";

// The settings and pictures of the station folder an archive carries, when the station has them.
QStringList StationSettingsFiles();
// The folders whose whole content goes into an archive.
QStringList StationDataFolders();

// True for a name that may stand in a station archive: a settings file, the database snapshot,
// the two manifest files, or a relative path below one of the data folders made only of names
// that are safe path components.
bool IsStationArchiveName(const QString& name);

enum class DatabasePart {
  Sqlite,      // kDatabaseName holds the station's database
  HeadOffice,  // the database is a chain's central server, which the head office backs up
};

struct BackupInfo {
  QString station;  // "VOREL_CODE" of config.ini, empty when the station had none
  QDateTime created;
  DatabasePart database = DatabasePart::Sqlite;
  QString program;  // the program and version that wrote it
};

QByteArray FormatBackupInfo(const BackupInfo& info);
std::optional<BackupInfo> ParseBackupInfo(QByteArrayView text, QString* error);

// name -> lower-case hex SHA-256
using Checksums = QMap<QString, QByteArray>;
QByteArray FormatChecksums(const Checksums& sums);
std::optional<Checksums> ParseChecksums(QByteArrayView text, QString* error);

}  // namespace backup
