/*
 * Picks the first day of an unattended receive's list. It takes the earliest send date, no more
 * than kMaxReceiveDays back, of a row in either summary table that has no receive date; with no
 * such row, yesterday.
 */
#include "console/receive_from_date.h"

#include <QSqlQuery>

namespace vanlink::console {

QDate DefaultReceiveFrom(const QSqlDatabase& db, const QDate& today) {
  const QDate yesterday = today.addDays(-1);
  // Formatted as yyyyMMdd text, so the >= filter compares it with send_dt as text.
  const QString floor = today.addDays(-kMaxReceiveDays).toString(QStringLiteral("yyyyMMdd"));
  QDate from = yesterday;
  // Both summary tables: which one a station books into depends on its firm kind.
  for (const char* table : {"transdsp", "center_transdsp"}) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT MIN(send_dt) FROM %1 WHERE send_dt >= ? AND "
                                 "(Recv_dt IS NULL OR TRIM(Recv_dt) = '')")
                      .arg(QString::fromLatin1(table)));
    query.addBindValue(floor);
    if (!query.exec() || !query.next()) continue;
    const QDate oldest =
        QDate::fromString(query.value(0).toString().left(8), QStringLiteral("yyyyMMdd"));
    if (oldest.isValid() && oldest < from) from = oldest;
  }
  return from;
}

}  // namespace vanlink::console
