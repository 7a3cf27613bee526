/*
 * Builds and runs the SQL statements of the station's tables from typed pieces. A Table value
 * gives the table's name, each column name passes CheckedColumn, and every value goes in through a
 * positional ? mark. Each public function prepares one statement on the given connection and binds
 * the values in the order of their marks. Writes report through SqlResult; reads report through an
 * optional and an error text. WhereClause and BindAll walk the same Conditions list in the same
 * order, which keeps each mark paired with its value.
 */
#include "tables.h"

#include <QSqlError>

namespace station {
namespace {

// A plain name is one or more ASCII letters, digits or underscores. "trade_code" and "HolyDate"
// pass; "trade-code", a name with a space and the empty name do not.
bool IsPlainName(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QChar c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_') return false;
  return true;
}

// A debug build stops on a name that is not plain. A release build puts a quoted identifier in its
// place, so the text of such a name never becomes part of a statement.
QString CheckedColumn(const QString& column) {
  Q_ASSERT_X(IsPlainName(column), "station::tables", "column name must be a plain name");
  return IsPlainName(column) ? column : QStringLiteral("\"invalid column\"");
}

// An empty list gives no WHERE at all, so an update or delete with no conditions reaches every row
// of the table. Two conditions give " WHERE a = ? AND b = ?".
QString WhereClause(const Conditions& where) {
  if (where.isEmpty()) return QString();
  QStringList parts;
  for (const ColumnValue& c : where) parts << CheckedColumn(c.column) + QStringLiteral(" = ?");
  return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Binds by position, so callers must bind in the order in which the statement's ? marks were
// written.
void BindAll(QSqlQuery& query, const QList<ColumnValue>& values) {
  for (const ColumnValue& v : values) query.addBindValue(v.value);
}

// rows_affected stays zero when the statement fails, and error stays empty when it succeeds.
SqlResult run(QSqlQuery& query) {
  SqlResult result;
  result.ok = query.exec();
  if (!result.ok) result.error = query.lastError().text();
  result.rows_affected = result.ok ? query.numRowsAffected() : 0;
  return result;
}

SqlResult PrepareFailed(const QSqlQuery& query) {
  return SqlResult{false, query.lastError().text(), 0};
}

}  // namespace

// The empty string comes back only for a value outside the enum's list.
QString TableName(Table table) {
  switch (table) {
    case Table::kinhistory:
      return QStringLiteral("kinhistory");
    case Table::kouthistory:
      return QStringLiteral("kouthistory");
    case Table::kelmarin:
      return QStringLiteral("kelmarin");
    case Table::kelmarout:
      return QStringLiteral("kelmarout");
    case Table::transdsp:
      return QStringLiteral("transdsp");
    case Table::center_transdsp:
      return QStringLiteral("center_transdsp");
    case Table::trade:
      return QStringLiteral("trade");
    case Table::holyday:
      return QStringLiteral("holyday");
    case Table::apt:
      return QStringLiteral("apt");
    case Table::bokji:
      return QStringLiteral("bokji");
    case Table::apthistory:
      return QStringLiteral("apthistory");
    case Table::bokjihistory:
      return QStringLiteral("bokjihistory");
    case Table::institution:
      return QStringLiteral("institution");
    case Table::account_group:
      return QStringLiteral("account_group");
    case Table::account_group_member:
      return QStringLiteral("account_group_member");
  }
  return QString();
}

// Example: columns {trade_code} and where {trade_code = "91"} on Table::trade give "SELECT
// trade_code FROM trade WHERE trade_code = ?" with "91" bound. On failure the result is empty, and
// the error text goes to error when one is given. On success the executed query is handed back
// unread.
std::optional<QSqlQuery> SelectWhere(const QSqlDatabase& db, Table table,
                                     const QStringList& columns, const Conditions& where,
                                     const QString& orderBy, QString* error) {
  QStringList cols;
  for (const QString& c : columns) cols << CheckedColumn(c);
  QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM ") + TableName(table) + WhereClause(where);
  if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + CheckedColumn(orderBy);
  QSqlQuery query(db);
  // PostgreSQL's driver streams a forward-only result row by row, and the next statement on the
  // connection throws the rest away with no error (the send list lost every waiting file after
  // the first when it looked up a trade name on the way); there the result is read whole.
  query.setForwardOnly(db.driverName() != u"QPSQL");
  if (!query.prepare(sql)) {
    if (error) *error = query.lastError().text();
    return std::nullopt;
  }
  BindAll(query, where);
  if (!query.exec()) {
    if (error) *error = query.lastError().text();
    return std::nullopt;
  }
  return query;
}

// The SET marks come before the WHERE marks in the statement, which is why set is bound before
// where.
SqlResult UpdateWhere(const QSqlDatabase& db, Table table, const Assignments& set,
                      const Conditions& where) {
  QStringList parts;
  for (const ColumnValue& a : set) parts << CheckedColumn(a.column) + QStringLiteral(" = ?");
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("UPDATE ") + TableName(table) + QStringLiteral(" SET ") +
                     parts.join(QStringLiteral(", ")) + WhereClause(where)))
    return PrepareFailed(query);
  BindAll(query, set);
  BindAll(query, where);
  return run(query);
}

// There is one mark per value, so the values' count and order have to match the table's columns
// for the database to take the row.
SqlResult InsertByPosition(const QSqlDatabase& db, Table table, const QVariantList& values) {
  QStringList marks;
  for (qsizetype i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("INSERT INTO ") + TableName(table) +
                     QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) +
                     QStringLiteral(")")))
    return PrepareFailed(query);
  for (const QVariant& v : values) query.addBindValue(v);
  return run(query);
}

SqlResult InsertByColumn(const QSqlDatabase& db, Table table, const Assignments& values) {
  QStringList cols;
  QStringList marks;
  for (const ColumnValue& v : values) {
    cols << CheckedColumn(v.column);
    marks << QStringLiteral("?");
  }
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("INSERT INTO ") + TableName(table) + QStringLiteral(" (") +
                     cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                     marks.join(QStringLiteral(", ")) + QStringLiteral(")")))
    return PrepareFailed(query);
  BindAll(query, values);
  return run(query);
}

SqlResult DeleteWhere(const QSqlDatabase& db, Table table, const Conditions& where) {
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("DELETE FROM ") + TableName(table) + WhereClause(where)))
    return PrepareFailed(query);
  BindAll(query, where);
  return run(query);
}

// Both ends are bound as text and both are included. A query that runs but yields no row also
// gives an empty result.
std::optional<qint64> CountTradeDateRange(const QSqlDatabase& db, Table table, const QString& from,
                                          const QString& to, QString* error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + TableName(table) +
                     QStringLiteral(" WHERE trade_dt >= ? AND trade_dt <= ?"))) {
    if (error) *error = query.lastError().text();
    return std::nullopt;
  }
  query.addBindValue(from);
  query.addBindValue(to);
  if (!query.exec() || !query.next()) {
    if (error) *error = query.lastError().text();
    return std::nullopt;
  }
  return query.value(0).toLongLong();
}

// Uses the same condition as CountTradeDateRange, so a count taken just before gives the number of
// rows this removes.
SqlResult DeleteTradeDateRange(const QSqlDatabase& db, Table table, const QString& from,
                               const QString& to) {
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("DELETE FROM ") + TableName(table) +
                     QStringLiteral(" WHERE trade_dt >= ? AND trade_dt <= ?")))
    return PrepareFailed(query);
  query.addBindValue(from);
  query.addBindValue(to);
  return run(query);
}

}  // namespace station
