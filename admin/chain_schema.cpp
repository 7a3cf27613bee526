#include "chain_schema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// Resources of a static library are registered by name; this must stand outside any namespace.
static void InitChainSchemaResource() { Q_INIT_RESOURCE(chain_schema); }

namespace chain {
namespace {

// Tables with one row per transfer file, named by trade_dt, trade_gubun and gikwan_code.
constexpr const char* kFileTables[] = {"kinhistory", "kouthistory", "send_journal", "transdsp",
                                       "center_transdsp"};
// Tables with one row per account record; only a refused record concerns the summary.
constexpr const char* kAccountTables[] = {"kelmarin", "kelmarout"};

// The link program's run records, in the station's tables from the release that keeps them.
constexpr char kRunTable[] = "link_runs";

constexpr char kRefused[] = "%1.send_recv = '2' AND %1.result_code IS DISTINCT FROM '00'";

QString Refused(const char* row) { return QString::fromLatin1(kRefused).arg(QLatin1String(row)); }

struct Trigger {
  QString name;
  QString table;
};

QList<Trigger> Triggers(bool with_runs) {
  QList<Trigger> all;
  if (with_runs) all.append({QStringLiteral("chain_runs"), QString::fromLatin1(kRunTable)});
  for (const char* table : kFileTables)
    all.append({QStringLiteral("chain_files"), QString::fromLatin1(table)});
  for (const char* table : kAccountTables)
    for (const char* name :
         {"chain_refused_insert", "chain_refused_update", "chain_refused_delete"})
      all.append({QString::fromLatin1(name), QString::fromLatin1(table)});
  return all;
}

}  // namespace

bool ApplyChainSchema(const QSqlDatabase& db, QString* error) {
  InitChainSchemaResource();
  QFile file(QStringLiteral(":/chain/chain_sql/001_chain.sql"));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("chain schema script missing");
    return false;
  }
  // One simple query holds every statement: the functions' bodies have semicolons of their own.
  QSqlQuery query(db);
  if (!query.exec(QString::fromUtf8(file.readAll()))) {
    *error = query.lastError().text();
    return false;
  }
  return true;
}

QStringList SummaryTriggerStatements(const QString& station, bool with_runs) {
  QStringList statements;
  if (with_runs)
    statements << QStringLiteral(
                      "CREATE OR REPLACE TRIGGER chain_runs AFTER INSERT OR UPDATE OR DELETE ON "
                      "%1.%2 FOR EACH ROW EXECUTE FUNCTION chain.on_run_row()")
                      .arg(station, QLatin1String(kRunTable));
  for (const char* table : kFileTables)
    statements << QStringLiteral(
                      "CREATE OR REPLACE TRIGGER chain_files AFTER INSERT OR UPDATE OR DELETE ON "
                      "%1.%2 FOR EACH ROW EXECUTE FUNCTION chain.on_file_row()")
                      .arg(station, QLatin1String(table));
  for (const char* table : kAccountTables) {
    const QString on = QStringLiteral("%1.%2").arg(station, QLatin1String(table));
    statements << QStringLiteral(
                      "CREATE OR REPLACE TRIGGER chain_refused_insert AFTER INSERT ON %1 FOR "
                      "EACH ROW WHEN (%2) EXECUTE FUNCTION chain.on_account_row()")
                      .arg(on, Refused("NEW"))
               << QStringLiteral(
                      "CREATE OR REPLACE TRIGGER chain_refused_update AFTER UPDATE ON %1 FOR "
                      "EACH ROW WHEN ((%2) OR (%3)) EXECUTE FUNCTION chain.on_account_row()")
                      .arg(on, Refused("NEW"), Refused("OLD"))
               << QStringLiteral(
                      "CREATE OR REPLACE TRIGGER chain_refused_delete AFTER DELETE ON %1 FOR "
                      "EACH ROW WHEN (%2) EXECUTE FUNCTION chain.on_account_row()")
                      .arg(on, Refused("OLD"));
  }
  return statements;
}

std::optional<bool> HasRunRecords(const QSqlDatabase& db, const QString& station, QString* error) {
  QSqlQuery query(db);
  query.prepare(
      QStringLiteral("SELECT to_regclass(format('%I.%I', ?::text, ?::text)) IS NOT NULL"));
  query.addBindValue(station);
  query.addBindValue(QString::fromLatin1(kRunTable));
  if (!query.exec() || !query.next()) {
    *error = query.lastError().text();
    return std::nullopt;
  }
  return query.value(0).toBool();
}

std::optional<bool> HasSummaryTriggers(const QSqlDatabase& db, const QString& station,
                                       QString* error) {
  const std::optional<bool> with_runs = HasRunRecords(db, station, error);
  if (!with_runs) return std::nullopt;
  // One index lookup per trigger: the catalog of a chain of 2,000 stations is never scanned.
  QSqlQuery query(db);
  query.prepare(QStringLiteral(
      "SELECT 1 FROM pg_trigger WHERE tgrelid = to_regclass(format('%I.%I', ?::text, ?::text)) "
      "AND tgname = ?"));
  for (const Trigger& trigger : Triggers(*with_runs)) {
    query.addBindValue(station);
    query.addBindValue(trigger.table);
    query.addBindValue(trigger.name);
    if (!query.exec()) {
      *error = query.lastError().text();
      return std::nullopt;
    }
    if (!query.next()) return false;
  }
  return true;
}

}  // namespace chain
