#pragma once

#include "tables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <span>

// The five trade codes the station sends and books. The send path, the result import and the
// file builder modules all read this one table; a code outside it is neither prepared, sent nor
// booked.
namespace station {

enum class Direction { Deposit, Withdrawal };

struct TradeCode {
  char code[3];         // two digits, as stored and compared: "91", "01", ...
  Direction direction;  // deposit side or withdrawal side
  Table data_table;     // one row per account record
  Table history_table;  // one row per file
  const char* name;     // the name a new station's table trade gets (UTF-8)
};

std::span<const TradeCode> TradeCodes();

// Gives table trade a row for each of the five codes that has none, so a new station's grids show
// a name for every trade; rows a station already has keep their names.
bool AddMissingTradeNames(const QSqlDatabase& db, QString* error);

// Compared on the first two characters; nullptr for a code outside the table.
const TradeCode* FindTradeCode(QStringView code);
const TradeCode* FindTradeCode(QByteArrayView code);
const TradeCode* FindTradeCode(int code);

// What a clerk reads for a direction: "입금" or "출금".
QString DirectionName(Direction direction);
// Read back from what a clerk reads: "입금" a deposit, anything else a withdrawal.
Direction DirectionOfName(QStringView name);

// How the VAN spells a direction. The kind code is the first header character of the send
// request, the data blocks and the receive request: '3' deposit, '2' withdrawal. The business code
// of a list entry or receive request is "300" or "200"; one is read by its first character, '3'
// a deposit and anything else a withdrawal.
char KindCodeOf(Direction direction);
QByteArray BusinessCodeOf(Direction direction);
Direction DirectionOfBusiness(QByteArrayView business);
Table DataTableOf(Direction direction);
Table HistoryTableOf(Direction direction);

}  // namespace station
