/*
 * Turns a double into the send grid's grouped text; NaN and infinities give an empty string.
 */
#include "send/number_format.h"

#include <cmath>

namespace vanlink {

QString FormatGroupedNumber(double value) {
  if (!std::isfinite(value)) return QString();
  const double rounded = std::round(value);  // halves away from zero
  if (rounded == 0) return QStringLiteral("0");
  const QString digits = QString::number(std::fabs(rounded), 'f', 0);
  QString grouped;
  grouped.reserve(digits.size() + digits.size() / 3 + 1);
  if (rounded < 0) grouped += u'-';
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it, so 1234567
    // gives 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace vanlink
