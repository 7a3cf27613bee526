#pragma once

#include "station_root.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace station {

// What the alias "kelmarfb" stands for. database.ini in the station root names the engine:
//
//   [kelmarfb]
//   driver=QSQLITE            ; or QPSQL for a chain's central database
//   database=db/kelmarfb.db   ; a file (relative to the root) or a database name
//   host=... port=... user=... password=...   ; server engines only
//
// Without database.ini the alias is the SQLite file db/kelmarfb.db below the root.
struct DatabaseAlias {
  QString driver = QStringLiteral("QSQLITE");
  QString database;
  QString host;
  int port = 0;
  QString user;
  QString password;
};

inline constexpr char kStationAlias[] = "kelmarfb";

DatabaseAlias ResolveAlias(const StationRoot& root);

// Opens (or reuses) the named connection on the station database. SQLite is put in WAL mode with a
// busy timeout, since both programs and outside tools share the file. On failure the error names
// the database.
enum class OpenMode { ExistingOnly, CreateFile };

std::optional<QSqlDatabase> OpenStationDatabase(const StationRoot& root,
                                                const QString& connectionName,
                                                QString* error = nullptr,
                                                OpenMode mode = OpenMode::ExistingOnly);

// Creates every missing table and index of the station; existing tables and rows stay as they are.
bool CreateStationSchema(QSqlDatabase& db, QString* error = nullptr);

}  // namespace station
