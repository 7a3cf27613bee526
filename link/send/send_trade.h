#pragma once

#include "tables.h"

#include <QStringView>
#include <optional>

namespace vanlink {

// What a trade code fixes for sending and booking: the first header character of its send
// request and data blocks, and the data and history tables its file is booked in.
struct TradeKind {
  char kind_code;
  station::Table data_table;
  station::Table history_table;
};

// The five trade codes the station sends, compared on their first two characters. Any other code
// has no header character and no tables, so such a file is never sent.
std::optional<TradeKind> TradeKindOf(QStringView trade_code);
std::optional<TradeKind> TradeKindOf(int trade_code);

// The decimal value kept per send-list row; -1 when the code is not a number.
int TradeCodeValue(QStringView trade_code);

// "01", "70", ...: how a trade code is compared and stored in the tables.
QString TwoDigitTradeCode(int trade_code);

}  // namespace vanlink
