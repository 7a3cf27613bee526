#include "trade_codes.h"

namespace station {
namespace {

constexpr TradeCode kTradeCodes[] = {
    {"91", Direction::Deposit, '3', Table::kelmarin, Table::kinhistory},
    {"70", Direction::Deposit, '3', Table::kelmarin, Table::kinhistory},
    {"80", Direction::Deposit, '3', Table::kelmarin, Table::kinhistory},
    {"92", Direction::Withdrawal, '2', Table::kelmarout, Table::kouthistory},
    {"01", Direction::Withdrawal, '2', Table::kelmarout, Table::kouthistory},
};

}  // namespace

std::span<const TradeCode> TradeCodes() { return kTradeCodes; }

const TradeCode* FindTradeCode(QByteArrayView code) {
  if (code.size() < 2) return nullptr;
  for (const TradeCode& t : kTradeCodes)
    if (code[0] == t.code[0] && code[1] == t.code[1]) return &t;
  return nullptr;
}

const TradeCode* FindTradeCode(QStringView code) {
  if (code.size() < 2 || code[0].unicode() > 127 || code[1].unicode() > 127) return nullptr;
  const char head[2] = {static_cast<char>(code[0].unicode()), static_cast<char>(code[1].unicode())};
  return FindTradeCode(QByteArrayView(head, 2));
}

const TradeCode* FindTradeCode(int code) {
  if (code < 0 || code > 99) return nullptr;
  const char digits[2] = {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
  return FindTradeCode(QByteArrayView(digits, 2));
}

QString DirectionName(Direction direction) {
  return direction == Direction::Deposit ? QStringLiteral("입금") : QStringLiteral("출금");
}

Table DataTableOf(Direction direction) {
  return direction == Direction::Deposit ? Table::kelmarin : Table::kelmarout;
}

Table HistoryTableOf(Direction direction) {
  return direction == Direction::Deposit ? Table::kinhistory : Table::kouthistory;
}

}  // namespace station
