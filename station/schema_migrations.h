#pragma once

#include "station_root.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace station {

// The station's schema grows by numbered scripts (station/sql/NNN_name.sql). Each is applied once,
// in one transaction together with its row in schema_version (version = the script's number), so a
// station made by any earlier release gains every later table in place, and a script that fails
// leaves nothing of itself behind. A database whose schema_version names a script this program
// does not know was made newer by a later release and is refused.

inline constexpr char kSchemaVersionTable[] = "schema_version";

struct SchemaState {
  QList<int> known;        // the scripts' numbers this program carries, ascending
  QList<int> recorded;     // the numbers schema_version holds, ascending
  bool versioned = false;  // schema_version exists: a station older than it has none
  bool station = false;    // versioned, or holding the tables of a station made before that
  QList<int> pending() const;
  // The highest recorded number above every known one: the database is newer than the program.
  int newerThanProgram() const;
};

// Reads what the database has applied. False with the reason when it cannot be read.
bool ReadSchemaState(const QSqlDatabase& db, SchemaState* state, QString* error = nullptr);

// Applies every script the database has not recorded, in number order, and refuses a database newer
// than the program. A plain function with no lock of its own: the caller holds the station lock or
// has the database to itself (kelmar-initdb on a new station, the head office setting up a chain's
// station as the owner of its schema). On PostgreSQL a role that may not change the schema gets a
// text saying that the head office must apply the change.
//
// Each script commits with its row on its own, unless the caller has a transaction open on the
// connection (kelmar-chain sets a station up in one): then everything is part of the caller's.
enum class SchemaTransactions { PerScript, Callers };
bool CreateStationSchema(QSqlDatabase& db, QString* error = nullptr,
                         SchemaTransactions transactions = SchemaTransactions::PerScript);

// What every program does when it opens the station database: nothing when the schema is current;
// otherwise takes the station lock (or finds it held by this process already) and applies what is
// pending. A database without any station table is refused unless the station is being made
// (OpenMode::CreateFile). Errors are the clerk's texts.
enum class OpenMode { ExistingOnly, CreateFile };
bool BringSchemaUpToDate(const StationRoot& root, QSqlDatabase& db, OpenMode mode,
                         QString* error = nullptr);

// The names of the station's tables, lower case: schema_version and those the scripts create.
QStringList StationSchemaTables();

// The clerk's texts, also checked by the tests.
QString NewerDatabaseText(int recorded, int known);
QString HeadOfficeMustMigrateText(const QString& script, const QString& detail);

}  // namespace station
