/*
 * Reads and saves the names the trade table keeps for trade codes. The codes themselves come from
 * station::TradeCodes, and a name is only a label joined to a code.
 */
#include "registers/trade_names.h"

#include "tables.h"

namespace registers {

QHash<QString, QString> TradeNames(const QSqlDatabase& db) {
  QHash<QString, QString> names;
  auto query = station::SelectWhere(
      db, station::Table::trade, {QStringLiteral("trade_code"), QStringLiteral("trade_name")}, {});
  // A failed query gives an empty hash with no error reported, so labels fall back to bare codes.
  while (query && query->next())
    names.insert(query->value(0).toString(), query->value(1).toString().trimmed());
  return names;
}

std::optional<QList<TradeEntry>> ListTradeNames(const QSqlDatabase& db, QString* error) {
  auto query = station::SelectWhere(db, station::Table::trade,
                                    {QStringLiteral("trade_code"), QStringLiteral("trade_name")},
                                    {}, QString(), error);
  if (!query) return std::nullopt;
  QHash<QString, QString> names;
  while (query->next())
    names.insert(query->value(0).toString(), query->value(1).toString().trimmed());
  QList<TradeEntry> entries;
  // One entry per code in TradeCodes order; table rows for other codes are ignored, and a code
  // with no row gets an empty name.
  for (const station::TradeCode& t : station::TradeCodes()) {
    const QString code = QString::fromLatin1(t.code);
    entries.append({code, t.direction, names.value(code)});
  }
  return entries;
}

QString TradeLabel(const QString& code, const QHash<QString, QString>& names) {
  const QString name = names.value(code);
  // A stored name gives "code name"; with no name, only the code is shown.
  return name.isEmpty() ? code : code + u' ' + name;
}

RegisterResult SaveTradeName(const QSqlDatabase& db, const QString& code, const QString& name) {
  // The code must be a known trade code and exactly two characters long.
  if (!station::FindTradeCode(code) || code.size() != 2)
    return Refused(QStringLiteral("업무구분 %1은(는) 송신할 수 없는 코드입니다.").arg(code));
  if (name.isEmpty()) return Refused(QStringLiteral("업무명을 입력하십시오."));
  if (!IsPlainText(name, kMaxTradeName))
    return Refused(QStringLiteral("업무명은 한 줄로 %1자까지입니다.").arg(kMaxTradeName));
  const station::SqlResult updated =
      station::UpdateWhere(db, station::Table::trade, {{QStringLiteral("trade_name"), name}},
                           {{QStringLiteral("trade_code"), code}});
  // Updates first and inserts only when no row matched; a failed update is reported as it is,
  // without trying the insert.
  if (updated.ok && updated.rows_affected > 0) return Done();
  const station::SqlResult inserted =
      updated.ok ? station::InsertByColumn(
                       db, station::Table::trade,
                       {{QStringLiteral("trade_code"), code}, {QStringLiteral("trade_name"), name}})
                 : updated;
  if (!inserted.ok) return Refused(DatabaseFault(inserted.error));
  return Done();
}

}  // namespace registers
