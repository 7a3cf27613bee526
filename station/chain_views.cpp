#include "chain_views.h"

#include "tables.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace station {
namespace {

// Every table of a station, in the order of the schema scripts; the send journal is the link
// program's own table and has no entry among the tables the programs share.
constexpr char kSendJournalTable[] = "send_journal";
constexpr Table kChainTables[] = {
    Table::kinhistory,  Table::kouthistory,   Table::kelmarin,
    Table::kelmarout,   Table::transdsp,      Table::center_transdsp,
    Table::trade,       Table::holyday,       Table::apt,
    Table::bokji,       Table::apthistory,    Table::bokjihistory,
    Table::institution, Table::account_group, Table::account_group_member,
};

// Only one station remakes the views at a time; the others wait for it in their transaction.
constexpr qint64 kViewsLock = 0x6b656c6d6172;  // any constant the station's programs share

bool Run(QSqlQuery& query, const QString& sql, QString* error) {
  if (query.exec(sql)) return true;
  if (error) *error = QStringLiteral("%1: %2").arg(sql.left(120), query.lastError().text());
  return false;
}

}  // namespace

bool IsStationSchemaName(QStringView name) {
  static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
  return plain.match(name).hasMatch() && name != QLatin1StringView(kChainSchema) &&
         !name.startsWith(QLatin1StringView("pg_"));
}

bool CreateChainViews(const QSqlDatabase& db, int* stations, QString* error) {
  QSqlDatabase connection = db;
  if (!connection.transaction()) {
    if (error) *error = connection.lastError().text();
    return false;
  }
  QSqlQuery query(connection);
  const auto fail = [&] {
    connection.rollback();
    return false;
  };
  query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
  query.addBindValue(kViewsLock);
  if (!query.exec()) {
    if (error) *error = query.lastError().text();
    return fail();
  }
  // A station schema is one that holds the first station table; a view takes the schemas that
  // hold its table.
  if (!query.exec(QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables "
                                 "WHERE table_type = 'BASE TABLE' ORDER BY table_schema"))) {
    if (error) *error = query.lastError().text();
    return fail();
  }
  QStringList schemas;
  QSet<std::pair<QString, QString>> held;
  while (query.next()) {
    const QString schema = query.value(0).toString();
    if (!IsStationSchemaName(schema)) continue;
    held.insert({schema, query.value(1).toString()});
    if (query.value(1).toString() == TableName(kChainTables[0])) schemas << schema;
  }
  QStringList names;
  for (const Table table : kChainTables) names << TableName(table);
  names << QString::fromLatin1(kSendJournalTable);
  const QString chain = QString::fromLatin1(kChainSchema);
  if (!Run(query, QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(chain), error))
    return fail();
  for (const QString& name : names) {
    if (!Run(query, QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(chain, name), error))
      return fail();
    QStringList parts;
    for (const QString& schema : schemas)
      if (held.contains({schema, name}))
        parts << QStringLiteral("SELECT '%1'::text AS station, * FROM %1.%2").arg(schema, name);
    if (parts.isEmpty()) continue;
    if (!Run(query,
             QStringLiteral("CREATE VIEW %1.%2 AS %3")
                 .arg(chain, name, parts.join(QStringLiteral(" UNION ALL "))),
             error))
      return fail();
  }
  if (!connection.commit()) {
    if (error) *error = connection.lastError().text();
    return fail();
  }
  if (stations) *stations = int(schemas.size());
  return true;
}

}  // namespace station
