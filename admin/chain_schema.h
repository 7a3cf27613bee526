#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The head office's schema "chain" on a chain's central PostgreSQL database (admin/chain_sql/):
// the summary tables the head office reads, kept by triggers on every station's tables inside the
// station's own transactions, and the functions behind those triggers.
namespace chain {

inline constexpr char kChainSchema[] = "chain";
// Owns the chain schema, every station's schema and tables, and the trigger functions; nobody
// logs in as it. A station's role is not a member, so it can neither drop a trigger nor alter a
// table.
inline constexpr char kOwnerRole[] = "kelmar_chain";
// The head office's login: reads the chain schema and every station's tables, writes nothing.
inline constexpr char kHeadOfficeRole[] = "kelmar_hq";

// Runs the chain schema script on the connection as it stands (kelmar-chain runs it as the owner
// role, in the chain schema it has made). Safe to run again: tables stay, functions are replaced.
bool ApplyChainSchema(const QSqlDatabase& db, QString* error);

// The statements that (re)make the summary triggers on the tables of the station's schema;
// with_runs when its tables include link_runs.
QStringList SummaryTriggerStatements(const QString& station, bool with_runs);

// Whether the station's schema has the link program's run records (link_runs).
std::optional<bool> HasRunRecords(const QSqlDatabase& db, const QString& station, QString* error);

// Whether every summary trigger its tables call for is in place; false when one is missing (its
// tables then may hold rows the summary has not seen), nullopt when the catalog cannot be read.
std::optional<bool> HasSummaryTriggers(const QSqlDatabase& db, const QString& station,
                                       QString* error);

}  // namespace chain
