#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

namespace station {

// Every table the programs touch. A statement names a table only through this list.
enum class Table {
  kinhistory,
  kouthistory,
  kelmarin,
  kelmarout,
  transdsp,
  center_transdsp,
  trade,
  holyday,
  apt,
  bokji,
  apthistory,
  bokjihistory,
  // The branch's registers (institutions, account groups): never deleted as old data.
  institution,
  account_group,
  account_group_member,
};

QString TableName(Table table);

// Column names come from the code, never from outside input; each is checked to be a plain name.
struct ColumnValue {
  QString column;
  QVariant value;
};
using Conditions = QList<ColumnValue>;  // all equal, joined by AND
using Assignments = QList<ColumnValue>;

struct SqlResult {
  bool ok = false;
  QString error;
  int rows_affected = 0;
};

// Selects the columns of the rows matching the conditions, in the table's natural order unless an
// order column is given. The query is positioned before the first row.
std::optional<QSqlQuery> SelectWhere(const QSqlDatabase& db, Table table,
                                     const QStringList& columns, const Conditions& where,
                                     const QString& orderBy = QString(), QString* error = nullptr);

SqlResult UpdateWhere(const QSqlDatabase& db, Table table, const Assignments& set,
                      const Conditions& where);

// Values in the table's column order; the statement names no columns.
SqlResult InsertByPosition(const QSqlDatabase& db, Table table, const QVariantList& values);
SqlResult InsertByColumn(const QSqlDatabase& db, Table table, const Assignments& values);

SqlResult DeleteWhere(const QSqlDatabase& db, Table table, const Conditions& where);

// Rows whose trade_dt lies in [from, to], both yyyymmdd and compared as text.
std::optional<qint64> CountTradeDateRange(const QSqlDatabase& db, Table table, const QString& from,
                                          const QString& to, QString* error = nullptr);
SqlResult DeleteTradeDateRange(const QSqlDatabase& db, Table table, const QString& from,
                               const QString& to);

}  // namespace station
