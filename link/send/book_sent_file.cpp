#include "book_sent_file.h"

#include "send_trade.h"
#include "send_trailer.h"
#include "tables.h"

namespace vanlink {
namespace {

QString Yyyymmdd(const QDate& day) {
  return QString::asprintf("%d%02d%02d", day.year(), day.month(), day.day());
}

QByteArray Hhnnss(const QTime& time) {
  return QString::asprintf("%02d%02d%02d", time.hour(), time.minute(), time.second()).toLatin1();
}

bool InsertSummaryRow(const QSqlDatabase& db, const SentFile& file, const QString& code,
                      const QString& today, const QByteArray& end_time,
                      const SendTrailerTotals& totals) {
  const bool numbered = TrailerLayoutFor(file.firm_kind) == TrailerLayout::Numbered;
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
  for (int i = 0; i < (numbered ? 4 : 6); ++i) values << QStringLiteral("0");
  return station::insertByPosition(
             db, numbered ? station::Table::transdsp : station::Table::center_transdsp, values)
      .ok;
}

}  // namespace

Booking BookSentFile(const QSqlDatabase& db, const station::StationRoot& root, const SentFile& file,
                     const station::Clock& clock) {
  Booking booking;
  const QString today = Yyyymmdd(clock.now().date());
  const QString code = TwoDigitTradeCode(file.trade_code);
  const auto kind = TradeKindOf(file.trade_code);

  const bool data_ok =
      kind && station::updateWhere(db, kind->data_table,
                                   {{QStringLiteral("Send_recv"), QStringLiteral("1")},
                                    {QStringLiteral("result_code"), QStringLiteral("97")}},
                                   {{QStringLiteral("Trade_dt"), file.trade_date},
                                    {QStringLiteral("Gikwan_code"), file.institution_code},
                                    {QStringLiteral("Trade_code"), code}})
                  .ok;
  if (!data_ok) booking.failures << QString::fromUtf8(kDataUpdateFailedText);

  const bool history_ok =
      kind && station::updateWhere(db, kind->history_table,
                                   {{QStringLiteral("Status"), QStringLiteral("2")}},
                                   {{QStringLiteral("Trade_dt"), file.trade_date},
                                    {QStringLiteral("Gikwan_code"), file.institution_code},
                                    {QStringLiteral("Trade_gubun"), code}})
                  .ok;
  if (!history_ok) booking.failures << QString::fromUtf8(kHistoryUpdateFailedText);

  booking.send_end_time = Hhnnss(clock.now().time());

  const auto path = root.sendFile(file.trade_date, file.institution_code);
  const auto totals =
      path ? ReadSendTrailer(*path, TrailerLayoutFor(file.firm_kind), file.trade_code)
           : std::nullopt;
  if (!totals) return booking;

  booking.summary_inserted =
      InsertSummaryRow(db, file, code, today, booking.send_end_time, *totals);
  if (!booking.summary_inserted) booking.failures << QString::fromUtf8(kSummaryExistsText);
  return booking;
}

}  // namespace vanlink
