/*
 * Holds the text check, the database message and the all-or-none delete that the register files
 * share.
 */
#include "registers/register_result.h"

#include <QSqlError>

namespace registers {

bool IsPlainText(const QString& text, int max) {
  // Length counts UTF-16 units, and leading or trailing whitespace fails the check instead of
  // being trimmed.
  if (text.size() > max || text != text.trimmed()) return false;
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      return false;
  return true;
}

QString DatabaseFault(const QString& detail) {
  return QStringLiteral("데이타베이스에 기록할 수 없습니다: %1").arg(detail);
}

RegisterResult DeleteTogether(const QSqlDatabase& db, std::initializer_list<station::Table> tables,
                              const station::Conditions& where) {
  // The copy shares db's connection, and a failed delete or commit rolls back so no table is left
  // half deleted.
  QSqlDatabase connection = db;
  if (!connection.transaction()) return Refused(DatabaseFault(connection.lastError().text()));
  for (const station::Table table : tables) {
    const station::SqlResult r = station::DeleteWhere(db, table, where);
    if (!r.ok) {
      connection.rollback();
      return Refused(DatabaseFault(r.error));
    }
  }
  if (!connection.commit()) {
    const QString fault = connection.lastError().text();
    connection.rollback();
    return Refused(DatabaseFault(fault));
  }
  return Done();
}

}  // namespace registers
