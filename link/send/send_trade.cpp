/*
 * Maps a trade code, given as a number or as text, to the header character and tables that
 * station::FindTradeCode finds for it, and converts codes between their number and two-digit text
 * forms.
 */
#include "send/send_trade.h"

#include "trade_codes.h"

namespace vanlink {
namespace {

std::optional<TradeKind> KindOf(const station::TradeCode* code) {
  if (!code) return std::nullopt;
  return TradeKind{station::KindCodeOf(code->direction), code->data_table, code->history_table};
}

}  // namespace

std::optional<TradeKind> TradeKindOf(int trade_code) {
  return KindOf(station::FindTradeCode(trade_code));
}

std::optional<TradeKind> TradeKindOf(QStringView trade_code) {
  const QStringView head = trade_code.left(2);
  // Only two leading digits are looked up: "7" or "A1" give nothing, while "70X" is looked up as
  // "70".
  if (head.size() != 2 || !head[0].isDigit() || !head[1].isDigit()) return std::nullopt;
  return KindOf(station::FindTradeCode(head));
}
int TradeCodeValue(QStringView trade_code) {
  // A known code counts by its first two characters, as it is compared everywhere else.
  if (TradeKindOf(trade_code)) return trade_code.left(2).toInt();
  // Any other text counts as a plain number once trimmed, so " 99 " gives 99 and "abc" gives -1.
  bool ok = false;
  const int value = trade_code.trimmed().toInt(&ok);
  return ok ? value : -1;
}

// Pads to two digits, so 1 gives "01"; a value of three or more digits keeps all of them.
QString TwoDigitTradeCode(int trade_code) {
  return QStringLiteral("%1").arg(trade_code, 2, 10, QLatin1Char('0'));
}

}  // namespace vanlink
