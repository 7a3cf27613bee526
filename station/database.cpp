#include "database.h"

#include "ini_file.h"
#include "no_follow.h"
#include "schema_name.h"
#include "station_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace station {
namespace {

QString AliasValue(const std::optional<IniFile>& ini, QByteArrayView key) {
  if (!ini) return QString();
  return QString::fromUtf8(ini->value(kStationAlias, key).value_or(QByteArray()));
}

// Every statement of the connection then names the station's tables in its own schema. The name
// has been checked to be a plain one, since a schema cannot be bound.
bool UseSchema(QSqlDatabase& db, const QString& schema, OpenMode mode, QString* why) {
  QSqlQuery query(db);
  query.prepare(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"));
  query.addBindValue(schema);
  if (!query.exec()) {
    *why = query.lastError().text();
    return false;
  }
  // Made only when missing: a chain station's own role may not create a schema, not even one that
  // is there already.
  if (!query.next()) {
    if (mode != OpenMode::CreateFile) {
      *why = QStringLiteral("schema %1 not found (kelmar-initdb makes it)").arg(schema);
      return false;
    }
    if (!query.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))) {
      *why = query.lastError().text();
      return false;
    }
  }
  if (!query.exec(QStringLiteral("SET search_path TO %1").arg(schema))) {
    *why = query.lastError().text();
    return false;
  }
  return true;
}

}  // namespace

QString DatabaseErrorText(const QString& message, const QString& detail) {
  return detail.isEmpty() ? message : message + u'\n' + detail;
}

DatabaseAlias ResolveAlias(const StationRoot& root) {
  DatabaseAlias alias;
  const auto ini = IniFile::load(root.databaseIni());
  const QString driver = AliasValue(ini, "driver");
  if (!driver.isEmpty()) alias.driver = driver;
  alias.database = AliasValue(ini, "database");
  alias.host = AliasValue(ini, "host");
  alias.port = AliasValue(ini, "port").toInt();
  alias.user = AliasValue(ini, "user");
  alias.password = AliasValue(ini, "password");
  for (const char* key : kPostgresOptionKeys) {
    QString value = AliasValue(ini, key);
    if (value.isEmpty()) continue;
    const bool fileName = QByteArrayView(key).startsWith("ssl") && QByteArrayView(key) != "sslmode";
    if (fileName && QFileInfo(value).isRelative()) value = root.file(value);
    alias.options.append({QString::fromLatin1(key), value});
  }
  alias.schema = AliasValue(ini, "schema");
  if (alias.driver == QStringLiteral("QSQLITE")) {
    if (alias.database.isEmpty())
      alias.database = root.defaultDatabaseFile();
    else if (QFileInfo(alias.database).isRelative())
      alias.database = root.file(alias.database);
  }
  return alias;
}

std::optional<QString> PostgresConnectOptions(const DatabaseAlias& alias, QString* error) {
  static const QStringList sslModes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                    QStringLiteral("prefer"),    QStringLiteral("require"),
                                    QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
  // The driver splits the options at ';' and hands them to libpq unquoted, so a value with a
  // blank, quote, backslash or ';' would change what the other options say.
  static const QRegularExpression plainValue(QStringLiteral("^[^\\s'\"\\\\;]+$"));
  QStringList parts;
  for (const auto& [key, value] : alias.options) {
    bool valid = plainValue.match(value).hasMatch();
    if (key == u"sslmode") valid = sslModes.contains(value);
    if (key == u"connect_timeout") value.toUInt(&valid);
    if (!valid) {
      if (error)
        *error =
            QStringLiteral("database.ini: %1=%2 is not a value the driver takes").arg(key, value);
      return std::nullopt;
    }
    parts << key + u'=' + value;
  }
  return parts.join(u';');
}

std::optional<QSqlDatabase> OpenStationDatabase(const StationRoot& root,
                                                const QString& connectionName, QString* error,
                                                OpenMode mode) {
  if (QSqlDatabase::contains(connectionName) &&
      QSqlDatabase::database(connectionName, false).isOpen())
    return QSqlDatabase::database(connectionName, false);
  auto db = ConnectStationDatabase(root, connectionName, error, mode);
  if (db && !BringSchemaUpToDate(root, *db, mode, error)) {
    db->close();
    return std::nullopt;
  }
  return db;
}

std::optional<QSqlDatabase> ConnectStationDatabase(const StationRoot& root,
                                                   const QString& connectionName, QString* error,
                                                   OpenMode mode) {
  if (const QStringList links = StationLinks(root.path()); !links.isEmpty()) {
    if (error) *error = StationLinksText(links);
    return std::nullopt;
  }
  // A database.ini that cannot be read would silently mean the default SQLite file.
  if (const IniRead aliasFile = IniFile::read(root.databaseIni());
      aliasFile.state == IniRead::State::Unreadable) {
    if (error) *error = UnusableIniText(root.databaseIni(), aliasFile);
    return std::nullopt;
  }
  const DatabaseAlias alias = ResolveAlias(root);
  QSqlDatabase db = QSqlDatabase::contains(connectionName)
                        ? QSqlDatabase::database(connectionName, false)
                        : QSqlDatabase::addDatabase(alias.driver, connectionName);
  if (db.isOpen()) return db;
  const bool sqlite = alias.driver == QStringLiteral("QSQLITE");
  auto fail = [&](const QString& why) -> std::optional<QSqlDatabase> {
    if (error)
      *error = DatabaseErrorText(
          QStringLiteral("데이타베이스를 열 수 없습니다. [%1]").arg(alias.database),
          alias.driver + QStringLiteral(": ") + why);
    return std::nullopt;
  };
  if (!db.isValid()) return fail(QStringLiteral("드라이버가 설치되어 있지 않습니다."));
  if (!alias.schema.isEmpty()) {
    if (alias.driver != QStringLiteral("QPSQL"))
      return fail(QStringLiteral("schema= is for a QPSQL database only"));
    if (!IsStationSchemaName(alias.schema))
      return fail(QStringLiteral("schema %1 is not a plain lower-case name").arg(alias.schema));
  }
  if (sqlite) {
    const QFileInfo file(alias.database);
    if (mode == OpenMode::CreateFile) {
      if (!QDir().mkpath(file.absolutePath()))
        return fail(QStringLiteral("폴더를 만들 수 없습니다. [%1]").arg(file.absolutePath()));
      // SQLite would make the file 0644 less the mask, closed to the clerks' group; made here it
      // takes the mode every other station file gets, and its journal files follow it.
      QFile create(alias.database);
      if (!file.exists() && !create.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("파일을 만들 수 없습니다. [%1] %2")
                        .arg(alias.database, create.errorString()));
    } else if (const PathReach reach = ReachPath(alias.database); reach.reach == Reach::Denied) {
      return fail(DeniedText(alias.database));
    } else if (reach.reach != Reach::Present) {
      return fail(QStringLiteral("파일이 없습니다."));
    }
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  } else {
    db.setHostName(alias.host);
    if (alias.port > 0) db.setPort(alias.port);
    db.setUserName(alias.user);
    db.setPassword(alias.password);
    QString why;
    const auto options = PostgresConnectOptions(alias, &why);
    if (!options) return fail(why);
    db.setConnectOptions(*options);
  }
  db.setDatabaseName(alias.database);
  if (!db.open()) return fail(db.lastError().text());
  // The server's notices ("relation ... already exists, skipping" at every start) would land on
  // the standard error of every program and unattended run; warnings and errors still come.
  if (!sqlite) QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
  if (!alias.schema.isEmpty()) {
    QString why;
    if (!UseSchema(db, alias.schema, mode, &why)) {
      db.close();
      return fail(why);
    }
  }
  if (sqlite) {
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
      const QString why = pragma.lastError().text();
      db.close();
      return fail(why);
    }
  }
  return db;
}

}  // namespace station
