/*
 * Converts amount texts between bare digits and comma-grouped thousands, for display, for storage
 * and while typing. A text that is not all digits once commas are dropped comes back unchanged.
 * Outer spaces are also dropped, except while typing.
 */
#include "windows/grouped_amount.h"

namespace modules {
namespace {

bool DigitsOnly(const QString& text) {
  // An empty text counts as not digits, so it passes through unchanged.
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QString Grouped(const QString& digits) {
  QString out = digits;
  // E.g. "1234567": i = 4 gives "1234,567", then i = 1 gives "1,234,567".
  for (qsizetype i = out.size() - 3; i > 0; i -= 3) out.insert(i, u',');
  return out;
}

}  // namespace

QString GroupedAmountText(const QString& amount) {
  const QString digits = QString(amount.trimmed()).remove(u',');
  return DigitsOnly(digits) ? Grouped(digits) : amount;
}

QString UngroupedAmount(const QString& amount) {
  const QString digits = QString(amount.trimmed()).remove(u',');
  return DigitsOnly(digits) ? digits : amount;
}

TypedAmount GroupWhileTyping(const QString& text, int cursor) {
  const QString digits = QString(text).remove(u',');
  if (!DigitsOnly(digits)) return {text, cursor};
  // The cursor is placed after as many digits as stood before it; e.g. "12345" with the cursor at
  // 4 has 4 digits before it, and the walk over "12,345" stops at 5.
  const auto digits_before = QString(text.left(cursor)).remove(u',').size();
  const QString grouped = Grouped(digits);
  qsizetype seen = 0;
  int at = 0;
  while (at < grouped.size() && seen < digits_before) {
    if (grouped[at] != u',') ++seen;
    ++at;
  }
  return {grouped, at};
}

}  // namespace modules
