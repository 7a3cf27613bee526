/*
 * Runs the two first-release schema scripts from the source tree on the given connection, one
 * statement at a time. It stops at the first file or SQL error and, when `error` is given, puts
 * that error's text in it.
 */
#include "first_release_station.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

bool MakeFirstReleaseTables(QSqlDatabase& db, QString* error) {
  for (const char* name : {"001_tables.sql", "002_indexes.sql"}) {
    QFile file(QStringLiteral(STATION_SOURCE_DIR "/tests/station/first_release/") +
               QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
      if (error) *error = file.fileName() + QStringLiteral(": ") + file.errorString();
      return false;
    }
    QStringList lines;
    // Whole-line "--" comments are dropped before splitting on ';', so a semicolon inside one
    // cannot cut a statement. Empty pieces, such as the one after the final ';', are skipped.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
      if (!line.trimmed().startsWith(QStringLiteral("--"))) lines << line;
    QSqlQuery query(db);
    for (const QString& statement : lines.join(u'\n').split(u';')) {
      if (statement.trimmed().isEmpty()) continue;
      if (!query.exec(statement)) {
        if (error) *error = query.lastError().text();
        return false;
      }
    }
  }
  return true;
}
