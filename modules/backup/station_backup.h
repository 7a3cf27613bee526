#pragma once

#include "backup/backup_manifest.h"
#include "station_root.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// One archive of a station and its way back: the database taken as one consistent snapshot, the
// settings, send/, recv/, log/ and temp/, with a manifest of checksums that is verified after
// writing and before anything is restored. Both run under the station lock, so no send run, receive
// run, prepare or deletion changes the station half-way. The window of databak and
// `kelmar-station backup|restore` are thin callers of these functions.
namespace backup {

struct BackupOptions {
  // How long to wait for an exchange under way to end; zero: refuse at once.
  std::chrono::milliseconds lock_wait{0};
  QString program;  // written into the archive: the program and version that made it
};

struct BackupResult {
  bool ok = false;
  QString text;     // what was made, or why not, as the clerk reads it
  QString archive;  // the archive written
  BackupInfo info;
  int files = 0;  // files in the archive besides the manifest
};

// "kelmarfb-AB12-20261217-093000.tar.gz"; a station without a usable code is "station".
QString ArchiveFileName(const QString& station, const QDateTime& when);

// `target` is the archive's path, or a folder (one that exists, or a name ending in '/') in which
// the archive gets ArchiveFileName. An existing archive is never written over.
BackupResult BackupStation(const station::StationRoot& root, const QString& target,
                           const BackupOptions& options);

// The archives named by ArchiveFileName in `folder`, newest first (full paths).
QStringList StationArchives(const QString& folder);
// Deletes all but the newest `keep` of them; the deleted, for the report.
QStringList PruneArchives(const QString& folder, int keep);

struct VerifyResult {
  bool ok = false;
  QString text;
  BackupInfo info;
  int files = 0;
};

// Reads the whole archive and checks every file against SHA256SUMS: no file missing, none
// unlisted, none changed, only names a station archive holds.
VerifyResult VerifyArchive(const QString& archive);

enum class RestoreOutcome {
  Restored,
  BadArchive,    // checksums, names or the database snapshot do not hold
  OtherStation,  // made by another station (VAN code) and not allowed
  StationBusy,   // an exchange holds the station lock, or a program has the database open
  Declined,      // the question was answered no
  Failed,        // the station's files could not be written; what was there is kept aside
};

struct RestoreOptions {
  bool other_station = false;  // take an archive of another VAN code
  // The question before anything is changed: the archive's info and the station's own VAN code.
  std::function<bool(const BackupInfo& archive, const QString& station)> confirm;
};

struct RestoreResult {
  RestoreOutcome outcome = RestoreOutcome::Failed;
  QString text;
  BackupInfo info;
  QString aside;  // the folder holding the station as it was before the restore
};

// The question put before a restore, naming the archive's station and time and what happens.
QString RestoreQuestion(const BackupInfo& archive, const QString& station);

// Puts the station back as the archive holds it. The current settings, folders and database file
// are first moved into restore-aside-<time>/ in the station folder; nothing is deleted.
RestoreResult RestoreStation(const station::StationRoot& root, const QString& archive,
                             const RestoreOptions& options);

}  // namespace backup
