/*
 * Runs one statement and turns every column of every row into text, so tests compare plain string
 * lists; a failure reports the SQL and the driver's error.
 */
#include "sql_rows.h"

#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

QList<QStringList> SqlRows(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  QList<QStringList> rows;
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
    rows << row;
  }
  return rows;
}
