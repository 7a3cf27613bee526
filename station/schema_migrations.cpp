#include "schema_migrations.h"

#include "database.h"
#include "station_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

// Resources of a static library are registered by name; this must stand outside any namespace.
static void InitStationSchemaResource() { Q_INIT_RESOURCE(station_schema); }

namespace station {
namespace {

// A program that opens a station whose schema is behind waits this long for an exchange under way
// to end before it gives up.
constexpr auto kMigrationLockWait = std::chrono::seconds(10);

// A table every release has made: a database without it and without schema_version holds no
// station at all.
constexpr char kFirstStationTable[] = "kinhistory";

// The scripts by their numbers.
QMap<int, QString> SchemaScripts() {
  InitStationSchemaResource();
  static const QRegularExpression numbered(QStringLiteral("^(\\d+)_\\w+\\.sql$"));
  QMap<int, QString> scripts;
  const QDir dir(QStringLiteral(":/station/sql"));
  for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    const auto match = numbered.match(name);
    if (match.hasMatch()) scripts.insert(match.captured(1).toInt(), name);
  }
  return scripts;
}

QString ScriptText(const QString& name) {
  QFile file(QStringLiteral(":/station/sql/") + name);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Splits a script at the semicolons that end its statements; the scripts hold no semicolon
// inside a statement. Comment lines ("--") are dropped.
QStringList StatementsOf(const QString& script) {
  QStringList statements;
  QString current;
  for (const QString& line : script.split(u'\n')) {
    if (line.trimmed().startsWith(QStringLiteral("--"))) continue;
    current += line + u'\n';
    if (line.trimmed().endsWith(u';')) {
      statements << current.trimmed();
      current.clear();
    }
  }
  if (!current.trimmed().isEmpty()) statements << current.trimmed();
  return statements;
}

bool IsPostgres(const QSqlDatabase& db) { return db.driverName() == QStringLiteral("QPSQL"); }

QString ThisProgram() {
  return QCoreApplication::instance()
             ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
             : QString();
}

// `table` is one of our fixed names.
bool HasTable(const QSqlDatabase& db, QLatin1StringView table, bool* has, QString* error) {
  QSqlQuery query(db);
  // On PostgreSQL the name resolves through the search path, which is the station's schema alone.
  const bool ok =
      IsPostgres(db) ? query.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(table))
                     : query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                 "WHERE type = 'table' AND name = '%1'")
                                      .arg(table));
  if (!ok || !query.next()) {
    if (error) *error = query.lastError().text();
    return false;
  }
  *has = query.value(0).toBool();
  return true;
}

bool ApplyScript(QSqlDatabase& db, int number, const QString& name, bool createVersionTable,
                 bool ownTransaction, QString* error) {
  const QString script = ScriptText(name);
  if (script.isEmpty()) {
    if (error) *error = QStringLiteral("schema script %1 missing").arg(name);
    return false;
  }
  if (ownTransaction && !db.transaction()) {
    if (error) *error = db.lastError().text();
    return false;
  }
  QSqlQuery query(db);
  const auto fail = [&] {
    const QSqlError why = query.lastError();
    if (ownTransaction) db.rollback();
    if (!error) return false;
    // insufficient_privilege: a chain station's own role may read and write its tables only.
    if (IsPostgres(db) && why.nativeErrorCode() == QStringLiteral("42501"))
      *error = HeadOfficeMustMigrateText(name, why.text());
    else
      *error = DatabaseErrorText(
          QStringLiteral("데이타베이스를 새 버전으로 바꿀 수 없습니다. [%1]").arg(name),
          why.text());
    return false;
  };
  QStringList statements;
  if (createVersionTable)
    statements << QStringLiteral(
                      "CREATE TABLE IF NOT EXISTS %1 (version INTEGER NOT NULL PRIMARY KEY, "
                      "script TEXT NOT NULL, applied_at TEXT NOT NULL, program TEXT)")
                      .arg(QLatin1StringView(kSchemaVersionTable));
  statements << StatementsOf(script);
  for (const QString& statement : statements)
    if (!query.exec(statement)) return fail();
  query.prepare(QStringLiteral("INSERT INTO %1 (version, script, applied_at, program) "
                               "VALUES (?, ?, ?, ?)")
                    .arg(QLatin1StringView(kSchemaVersionTable)));
  query.addBindValue(number);
  query.addBindValue(name);
  query.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
  query.addBindValue(ThisProgram());
  if (!query.exec()) return fail();
  if (ownTransaction && !db.commit()) {
    if (error) *error = db.lastError().text();
    db.rollback();
    return false;
  }
  return true;
}

// The state of a database this program may work on; false with the clerk's text when it cannot be
// read or a later release made it.
bool ReadUsableState(const QSqlDatabase& db, SchemaState* state, QString* error) {
  QString why;
  if (!ReadSchemaState(db, state, &why)) {
    if (error)
      *error =
          DatabaseErrorText(QStringLiteral("데이타베이스의 스키마 버전을 읽을 수 없습니다."), why);
    return false;
  }
  if (const int newer = state->newerThanProgram()) {
    if (error) *error = NewerDatabaseText(newer, state->known.last());
    return false;
  }
  return true;
}

}  // namespace

QList<int> SchemaState::pending() const {
  QList<int> missing;
  for (const int number : known)
    if (!recorded.contains(number)) missing << number;
  return missing;
}

int SchemaState::newerThanProgram() const {
  const int highest_known = known.isEmpty() ? 0 : known.last();
  return !recorded.isEmpty() && recorded.last() > highest_known ? recorded.last() : 0;
}

bool ReadSchemaState(const QSqlDatabase& db, SchemaState* state, QString* error) {
  *state = SchemaState{};
  state->known = SchemaScripts().keys();
  if (!HasTable(db, QLatin1StringView(kSchemaVersionTable), &state->versioned, error)) return false;
  if (!state->versioned)
    return HasTable(db, QLatin1StringView(kFirstStationTable), &state->station, error);
  state->station = true;
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT version FROM %1 ORDER BY version")
                      .arg(QLatin1StringView(kSchemaVersionTable)))) {
    if (error) *error = query.lastError().text();
    return false;
  }
  while (query.next()) state->recorded << query.value(0).toInt();
  return true;
}

bool CreateStationSchema(QSqlDatabase& db, QString* error, SchemaTransactions transactions) {
  SchemaState state;
  if (!ReadUsableState(db, &state, error)) return false;
  // A station made before the version table has every table of its release already; the scripts
  // of that time create only what is missing, so they run again harmlessly and are recorded.
  bool createVersionTable = !state.versioned;
  const QMap<int, QString> scripts = SchemaScripts();
  for (const int number : state.pending()) {
    if (!ApplyScript(db, number, scripts.value(number), createVersionTable,
                     transactions == SchemaTransactions::PerScript, error))
      return false;
    createVersionTable = false;
  }
  return true;
}

bool BringSchemaUpToDate(const StationRoot& root, QSqlDatabase& db, OpenMode mode, QString* error) {
  SchemaState state;
  if (!ReadUsableState(db, &state, error)) return false;
  if (state.pending().isEmpty()) return true;
  // An empty file or schema is no station: a database lost and made again empty must not pass
  // for a new station, whose tables only kelmar-initdb and kelmar-station init make.
  if (!state.station && mode != OpenMode::CreateFile) {
    if (error)
      *error = DatabaseErrorText(
          QStringLiteral("데이타베이스에 지점의 테이블이 없습니다. [%1]").arg(db.databaseName()),
          QStringLiteral("kelmar-station init 또는 kelmar-initdb로 만드십시오."));
    return false;
  }
  // An unattended run or a backup holds the lock when it opens the database; the change is then
  // made under its lock.
  std::optional<StationLock> lock;
  if (!StationLockHeldInThisProcess(root)) {
    lock.emplace(root);
    if (!lock->acquire(kMigrationLockWait)) {
      if (error)
        *error = QStringLiteral(
                     "데이타베이스를 이 프로그램의 버전으로 바꿔야 하지만 지점 잠금을 걸 수 "
                     "없습니다.\n%1")
                     .arg(lock->errorText());
      return false;
    }
  }
  return CreateStationSchema(db, error);
}

QStringList StationSchemaTables() {
  static const QRegularExpression create(QStringLiteral("^CREATE TABLE (?:IF NOT EXISTS )?(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  QStringList tables{QString::fromLatin1(kSchemaVersionTable)};
  for (const QString& name : SchemaScripts())
    for (const QString& statement : StatementsOf(ScriptText(name))) {
      const auto match = create.match(statement);
      if (match.hasMatch()) tables << match.captured(1).toLower();
    }
  return tables;
}

QString NewerDatabaseText(int recorded, int known) {
  return QStringLiteral(
             "이 지점의 데이타베이스는 이 프로그램보다 새 버전에서 만들어졌습니다 (스키마 %1, "
             "이 프로그램은 %2까지). 프로그램을 새 버전으로 바꾼 뒤에 여십시오.")
      .arg(recorded)
      .arg(known);
}

QString HeadOfficeMustMigrateText(const QString& script, const QString& detail) {
  return DatabaseErrorText(
      QStringLiteral("이 지점의 데이타베이스 사용자에게는 테이블을 만들 권한이 없습니다. 본사에서 "
                     "이 지점의 스키마를 새 버전(%1)으로 바꿔야 합니다 (kelmar-chain upgrade).")
          .arg(script),
      detail);
}

}  // namespace station
