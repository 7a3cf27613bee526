#pragma once

#include "registers/register_result.h"
#include "trade_codes.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// 서비스등록: the Korean names of the station's trade codes, kept in the table `trade` and shown
// in every list, the prepare windows and the viewer. The codes themselves and their sides are
// fixed by what the station can send.
namespace registers {

inline constexpr int kMaxTradeName = 30;

struct TradeEntry {
  QString code;
  station::Direction direction = station::Direction::Deposit;
  QString name;  // empty when the table has none for it
};

// Every code the station sends, in the station's order, with its name from the table.
std::optional<QList<TradeEntry>> ListTradeNames(const QSqlDatabase& db, QString* error = nullptr);

// The names in the table, by code.
QHash<QString, QString> TradeNames(const QSqlDatabase& db);

// "91 급여이체", or the bare code when it has no name.
QString TradeLabel(const QString& code, const QHash<QString, QString>& names);

RegisterResult SaveTradeName(const QSqlDatabase& db, const QString& code, const QString& name);

}  // namespace registers
