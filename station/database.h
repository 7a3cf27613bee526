#pragma once

#include "schema_migrations.h"
#include "station_root.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace station {

// What the alias "kelmarfb" stands for. database.ini in the station root names the engine:
//
//   [kelmarfb]
//   driver=QSQLITE            ; or QPSQL for a chain's central database
//   database=db/kelmarfb.db   ; a file (relative to the root) or a database name
//   host=... port=... user=... password=...   ; server engines only
//   sslmode=verify-full sslrootcert=ca.pem    ; PostgreSQL connection options, see below
//   schema=st_ab12            ; QPSQL only: the station's tables live in this schema of a chain's
//                             ; central database (every statement runs there)
//
// Without database.ini the alias is the SQLite file db/kelmarfb.db below the root.
struct DatabaseAlias {
  QString driver = QStringLiteral("QSQLITE");
  QString database;
  QString host;
  int port = 0;
  QString user;
  QString password;
  // PostgreSQL's own connection options present in database.ini, in the order of
  // kPostgresOptionKeys; file names relative to the station folder are made absolute.
  QList<std::pair<QString, QString>> options;
  QString schema;
};

// The PostgreSQL options database.ini may carry, passed to the driver as they stand:
// sslmode (disable, allow, prefer, require, verify-ca, verify-full), sslrootcert (the CA
// certificates the server's certificate is checked against), sslcert and sslkey (the station's
// client certificate and key), sslcrl, connect_timeout (seconds).
inline constexpr const char* kPostgresOptionKeys[] = {"sslmode",     "sslcert", "sslkey",
                                                      "sslrootcert", "sslcrl",  "connect_timeout"};

// The options as the driver takes them ("key=value;key=value"), or nullopt with the reason when a
// value is not one the driver can take safely.
std::optional<QString> PostgresConnectOptions(const DatabaseAlias& alias, QString* error = nullptr);

inline constexpr char kStationAlias[] = "kelmarfb";

// A database failure as the clerk is shown it: what could not be done, in the station's words, and
// on a second line the driver's detail for whoever looks into it.
QString DatabaseErrorText(const QString& message, const QString& detail);

DatabaseAlias ResolveAlias(const StationRoot& root);

// Opens (or reuses) the named connection on the station database. SQLite is put in WAL mode with a
// busy timeout, since both programs and outside tools share the file. With a schema, the
// connection's search path is that schema alone (CreateFile makes it when missing). On failure
// the error (a DatabaseErrorText) names the database.
//
// The first opening of a connection brings the station's schema up to this program's version
// (BringSchemaUpToDate): a station made by an earlier release gains the later tables here, and a
// database made by a later release is refused.
std::optional<QSqlDatabase> OpenStationDatabase(const StationRoot& root,
                                                const QString& connectionName,
                                                QString* error = nullptr,
                                                OpenMode mode = OpenMode::ExistingOnly);

// The same connection without looking at the schema: for the station lock's own connection, which
// the schema change itself waits on.
std::optional<QSqlDatabase> ConnectStationDatabase(const StationRoot& root,
                                                   const QString& connectionName,
                                                   QString* error = nullptr,
                                                   OpenMode mode = OpenMode::ExistingOnly);

}  // namespace station
