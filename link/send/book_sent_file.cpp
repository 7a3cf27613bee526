/*
 * Marks one sent file as booked in the station database inside a single transaction. Its data rows
 * get Send_recv 1 and result code 97, and its single history row gets Status 2. When the sent
 * file's trailer can be read, a summary row is inserted unless one already exists. BookSentFile
 * runs these steps in that order, then the optional journal step, then the commit; any failure
 * goes through the fail lambda, which rolls back and returns a Booking that lists what failed.
 */
#include "send/book_sent_file.h"

#include "send/send_trade.h"
#include "send/send_trailer.h"
#include "tables.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vanlink {
namespace {

QString Yyyymmdd(const QDate& day) {
  // Zero-padded month and day give eight digits for any four-digit year.
  return QString::asprintf("%d%02d%02d", day.year(), day.month(), day.day());
}

QByteArray Hhnnss(const QTime& time) {
  // Six digits, hours first, used for the booking's send_end_time and the summary row's end time.
  return QString::asprintf("%02d%02d%02d", time.hour(), time.minute(), time.second()).toLatin1();
}

// The summary row of the file, found the way the receive side finds it again.
std::optional<bool> SummaryRowExists(const QSqlDatabase& db, station::Table summary,
                                     const SentFile& file, const QString& code, QString* error) {
  auto query = station::SelectWhere(db, summary, {QStringLiteral("trade_dt")},
                                    {{QStringLiteral("trade_dt"), file.trade_date},
                                     {QStringLiteral("trade_gubun"), code},
                                     {QStringLiteral("Gikwan_code"), file.institution_code}},
                                    QString(), error);
  if (!query) return std::nullopt;
  // next() is true when at least one row matches; a failed select gives no value, so the caller
  // can tell an error from an absent row.
  return query->next();
}

station::SqlResult InsertSummaryRow(const QSqlDatabase& db, station::Table summary,
                                    const SentFile& file, const QString& code, const QString& today,
                                    const QByteArray& end_time, const SendTrailerTotals& totals) {
  const bool numbered = summary == station::Table::transdsp;
  QVariantList values{file.trade_date,
                      code,
                      file.institution_code,
                      today,
                      QString::fromLatin1(file.send_start_time),
                      QString::fromLatin1(end_time),
                      QStringLiteral(" "),
                      QStringLiteral(" "),
                      QStringLiteral(" ")};
  for (const QByteArray& total : totals) values << QString::fromLatin1(total);
  // After the nine leading values and the trailer totals, the numbered summary table takes four
  // zero columns and the other table six.
  for (int i = 0; i < (numbered ? 4 : 6); ++i) values << QStringLiteral("0");
  return station::InsertByPosition(db, summary, values);
}

// Rows of the file: its trade date and institution code, and a trade code compared on its first
// two characters, as the send list reads it, so a code an outside module stored padded ("91 ")
// still names its file.
station::SqlResult UpdateFileRows(const QSqlDatabase& db, station::Table table,
                                  const station::Assignments& set, const QString& code_column,
                                  const SentFile& file, const QString& code) {
  QStringList parts;
  // Each assignment becomes "column = ?" and its value is bound first, so the SET values come
  // before the three WHERE values in binding order.
  for (const station::ColumnValue& a : set) parts << a.column + QStringLiteral(" = ?");
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("UPDATE ") + station::TableName(table) +
                     QStringLiteral(" SET ") + parts.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE Trade_dt = ? AND Gikwan_code = ? AND SUBSTR(") +
                     code_column + QStringLiteral(", 1, 2) = ?")))
    return {false, query.lastError().text(), 0};
  for (const station::ColumnValue& a : set) query.addBindValue(a.value);
  query.addBindValue(file.trade_date);
  query.addBindValue(file.institution_code);
  query.addBindValue(code);
  if (!query.exec()) return {false, query.lastError().text(), 0};
  // rows_affected lets the caller check how many rows the update hit, which the history step
  // requires to be exactly one.
  return {true, QString(), query.numRowsAffected()};
}

QString HistoryRowsText(station::Table table, int rows) {
  // Zero rows and more than one row get different texts, and the table name leads so the message
  // shows which table held the rows.
  return QStringLiteral("%1: %2")
      .arg(station::TableName(table))
      .arg(rows == 0
               ? QStringLiteral("송신대기 이력 행이 없습니다 (0건)")
               : QStringLiteral("이 파일의 이력 행이 %1건입니다 (1건이어야 합니다)").arg(rows));
}

}  // namespace

Booking BookSentFile(const QSqlDatabase& db, const station::StationRoot& root, const SentFile& file,
                     const station::Clock& clock, const BookingJournalStep& journal) {
  Booking booking;
  const QString today = Yyyymmdd(clock.now().date());
  const QString code = TwoDigitTradeCode(file.trade_code);
  const auto kind = TradeKindOf(file.trade_code);
  // A copy of the handle names the same connection; transaction, rollback and commit go through it
  // while the statements use db.
  QSqlDatabase connection = db;
  // fail rolls back, records the step text when one is given, sets the database's text, and clears
  // summary_inserted because a rolled-back insert did not stay.
  const auto fail = [&](const QString& step_text, const QString& error) {
    connection.rollback();
    if (!step_text.isEmpty()) booking.failures << step_text;
    booking.database_error = error;
    booking.failures << QString::fromUtf8(kNothingBookedText) + QStringLiteral(" (") + error +
                            QStringLiteral(")");
    booking.summary_inserted = false;
    return booking;
  };
  // An unknown trade code fails before any transaction starts, so there is nothing to roll back
  // and database_error stays empty.
  if (!kind) {
    booking.failures << QString::fromUtf8(kDataUpdateFailedText);
    return booking;
  }
  if (!connection.transaction()) return fail({}, connection.lastError().text());

  const station::SqlResult data =
      UpdateFileRows(db, kind->data_table,
                     {{QStringLiteral("Send_recv"), QStringLiteral("1")},
                      {QStringLiteral("result_code"), QStringLiteral("97")}},
                     QStringLiteral("Trade_code"), file, code);
  if (!data.ok) return fail(QString::fromUtf8(kDataUpdateFailedText), data.error);

  // The booking is of exactly one waiting file: no history row means another program changed it,
  // two mean the rows cannot tell which of them left, and either way nothing is booked.
  const station::SqlResult history =
      UpdateFileRows(db, kind->history_table, {{QStringLiteral("Status"), QStringLiteral("2")}},
                     QStringLiteral("Trade_gubun"), file, code);
  if (!history.ok) return fail(QString::fromUtf8(kHistoryUpdateFailedText), history.error);
  if (history.rows_affected != 1)
    return fail(QString::fromUtf8(kHistoryUpdateFailedText),
                HistoryRowsText(kind->history_table, history.rows_affected));

  // The end time is taken after the history update; it is both returned in the booking and written
  // into the summary row.
  booking.send_end_time = Hhnnss(clock.now().time());

  const auto path = root.sendFile(file.trade_date, file.institution_code);
  // No send file path or no readable trailer skips the summary row, and the booking still goes on.
  const auto totals =
      path ? ReadSendTrailer(*path, TrailerLayoutFor(file.firm_kind), file.trade_code)
           : std::nullopt;
  if (totals) {
    const station::Table summary = TrailerLayoutFor(file.firm_kind) == TrailerLayout::Numbered
                                       ? station::Table::transdsp
                                       : station::Table::center_transdsp;
    QString error;
    const auto existing = SummaryRowExists(db, summary, file, code, &error);
    if (!existing) return fail(QString::fromUtf8(kSummaryExistsText), error);
    // An existing summary row is only noted in failures and does not stop the booking, while a
    // failing select or insert rolls everything back.
    if (*existing) {
      booking.failures << QString::fromUtf8(kSummaryExistsText);
    } else {
      const station::SqlResult inserted =
          InsertSummaryRow(db, summary, file, code, today, booking.send_end_time, *totals);
      if (!inserted.ok) return fail(QString::fromUtf8(kSummaryExistsText), inserted.error);
      booking.summary_inserted = true;
    }
  }

  QString journal_error;
  // The journal step runs inside the transaction, so its failure undoes the row updates too.
  if (journal && !journal(&journal_error)) return fail({}, journal_error);
  if (!connection.commit()) return fail({}, connection.lastError().text());
  // booked is set only once the commit has succeeded.
  booking.booked = true;
  return booking;
}

}  // namespace vanlink
