#pragma once

#include <QString>

namespace vanlink {

// A count or amount as the send grid shows it (pattern ",0;-,0"): rounded to a whole number,
// digits grouped by three with ",", a leading "-" when negative, "0" for zero.
QString FormatGroupedNumber(double value);

}  // namespace vanlink
