#include "send_trade.h"

namespace vanlink {

std::optional<TradeKind> TradeKindOf(int trade_code) {
  using station::Table;
  switch (trade_code) {
    case 91:
    case 70:
    case 80:
      return TradeKind{'3', Table::kelmarin, Table::kinhistory};
    case 92:
    case 1:
      return TradeKind{'2', Table::kelmarout, Table::kouthistory};
    default:
      return std::nullopt;
  }
}

std::optional<TradeKind> TradeKindOf(QStringView trade_code) {
  const QStringView head = trade_code.left(2);
  if (head.size() != 2 || !head[0].isDigit() || !head[1].isDigit() || head[0].unicode() > 127 ||
      head[1].unicode() > 127)
    return std::nullopt;
  return TradeKindOf(head.toInt());
}

int TradeCodeValue(QStringView trade_code) {
  // A known code counts by its first two characters, as it is compared everywhere else.
  if (TradeKindOf(trade_code)) return trade_code.left(2).toInt();
  bool ok = false;
  const int value = trade_code.trimmed().toInt(&ok);
  return ok ? value : -1;
}

QString TwoDigitTradeCode(int trade_code) {
  return QStringLiteral("%1").arg(trade_code, 2, 10, QLatin1Char('0'));
}

}  // namespace vanlink
