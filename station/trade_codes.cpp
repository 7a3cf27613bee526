/*
 * Holds the five trade codes, each with its direction, data table, history table and default name,
 * and answers lookups on that one array. The FindTradeCode overloads narrow their input to two
 * characters and all end in the byte version. The direction helpers map a Direction to the clerk's
 * word, the VAN's codes and the two tables, agreeing with the tables each entry carries.
 */
#include "trade_codes.h"

namespace station {
namespace {

constexpr TradeCode kTradeCodes[] = {
    {"91", Direction::Deposit, Table::kelmarin, Table::kinhistory, "일반입금"},
    {"70", Direction::Deposit, Table::kelmarin, Table::kinhistory, "급여입금"},
    {"80", Direction::Deposit, Table::kelmarin, Table::kinhistory, "연금입금"},
    {"92", Direction::Withdrawal, Table::kelmarout, Table::kouthistory, "일반출금"},
    {"01", Direction::Withdrawal, Table::kelmarout, Table::kouthistory, "자동이체출금"},
};

}  // namespace

std::span<const TradeCode> TradeCodes() { return kTradeCodes; }

// For each code, looks for a trade row with that code and inserts one only when none is found. It
// returns false at the first failed read or insert; rows already added for earlier codes remain.
bool AddMissingTradeNames(const QSqlDatabase& db, QString* error) {
  for (const TradeCode& t : kTradeCodes) {
    const QString code = QString::fromLatin1(t.code);
    auto present = SelectWhere(db, Table::trade, {QStringLiteral("trade_code")},
                               {{QStringLiteral("trade_code"), code}}, QString(), error);
    if (!present) return false;
    if (present->next()) continue;
    const SqlResult added =
        InsertByColumn(db, Table::trade,
                       {{QStringLiteral("trade_code"), code},
                        {QStringLiteral("trade_name"), QString::fromUtf8(t.name)}});
    if (!added.ok) {
      if (error) *error = added.error;
      return false;
    }
  }
  return true;
}

// Only the first two bytes count, so "911234" finds the entry for "91". A shorter input gives
// nullptr.
const TradeCode* FindTradeCode(QByteArrayView code) {
  if (code.size() < 2) return nullptr;
  for (const TradeCode& t : kTradeCodes)
    if (code[0] == t.code[0] && code[1] == t.code[1]) return &t;
  return nullptr;
}

const TradeCode* FindTradeCode(QStringView code) {
  // A non-ASCII character in either of the first two places cannot match a code, so it gives
  // nullptr.
  if (code.size() < 2 || code[0].unicode() > 127 || code[1].unicode() > 127) return nullptr;
  const char head[2] = {static_cast<char>(code[0].unicode()), static_cast<char>(code[1].unicode())};
  return FindTradeCode(QByteArrayView(head, 2));
}

const TradeCode* FindTradeCode(int code) {
  // Writes the number as two digits. 1 becomes "01" and finds the withdrawal entry; 7 becomes "07"
  // and finds nothing. Negatives and numbers above 99 give nullptr.
  if (code < 0 || code > 99) return nullptr;
  const char digits[2] = {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
  return FindTradeCode(QByteArrayView(digits, 2));
}

QString DirectionName(Direction direction) {
  return direction == Direction::Deposit ? QStringLiteral("입금") : QStringLiteral("출금");
}

Direction DirectionOfName(QStringView name) {
  return name == DirectionName(Direction::Deposit) ? Direction::Deposit : Direction::Withdrawal;
}

char KindCodeOf(Direction direction) { return direction == Direction::Deposit ? '3' : '2'; }

QByteArray BusinessCodeOf(Direction direction) {
  return direction == Direction::Deposit ? QByteArrayLiteral("300") : QByteArrayLiteral("200");
}

// An empty business code reads as a withdrawal.
Direction DirectionOfBusiness(QByteArrayView business) {
  return !business.isEmpty() && business.front() == KindCodeOf(Direction::Deposit)
             ? Direction::Deposit
             : Direction::Withdrawal;
}

Table DataTableOf(Direction direction) {
  return direction == Direction::Deposit ? Table::kelmarin : Table::kelmarout;
}

Table HistoryTableOf(Direction direction) {
  return direction == Direction::Deposit ? Table::kinhistory : Table::kouthistory;
}

}  // namespace station
