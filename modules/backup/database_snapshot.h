#pragma once

#include "station_root.h"

#include <QString>
#include <optional>

// The station's SQLite database as a backup takes it and a restore checks it.
namespace backup {

// Writes one consistent copy of the station database to `path` (VACUUM INTO: a single read
// transaction, so a booking is in it whole or not at all while the programs keep working) and
// checks the copy's integrity. The copy's path, or nullopt with the reason.
std::optional<QString> TakeDatabaseSnapshot(const station::StationRoot& root, const QString& path,
                                            QString* error);

// True when the file is an SQLite database whose integrity check passes.
bool CheckDatabaseFile(const QString& path, QString* error);

// True while another process has the SQLite database open: every connection in WAL mode keeps a
// read lock on the shared-memory file's "DMS" byte for as long as it is open.
bool DatabaseInUse(const QString& path);

}  // namespace backup
