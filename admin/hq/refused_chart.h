#pragma once

#include "hq/chain_rows.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hq {

// Refused amounts per day from `from` to `to` as bars, drawn on the server as inline SVG (days
// without a row are drawn as zero). Presentation attributes only, no style, so the pages' content
// security policy holds.
QString RefusedChartSvg(const QList<RefusedDay>& days, QDate from, QDate to);

}  // namespace hq
