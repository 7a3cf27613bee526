#pragma once

#include <QDate>
#include <QSqlDatabase>

namespace vanlink::console {

// How far back an unattended receive lists when no --from is given: the oldest send date of a
// file that was sent and still has no result booked (its summary row has no receive date), at
// most kMaxReceiveDays back, so Monday's run finds Friday's results; yesterday when every sent
// file has its result, or when the oldest is later.
inline constexpr int kMaxReceiveDays = 31;
QDate DefaultReceiveFrom(const QSqlDatabase& db, const QDate& today);

}  // namespace vanlink::console
