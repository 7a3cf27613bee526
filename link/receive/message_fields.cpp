/*
 * Readers for fixed positions of received text that never slice past its end: a field is clipped
 * to the text, and a number must fill its field with digits.
 */
#include "receive/message_fields.h"

namespace vanlink::receive {

QByteArrayView TextBeforeZero(QByteArrayView bytes) {
  const qsizetype zero = bytes.indexOf('\0');
  return zero < 0 ? bytes : bytes.first(zero);
}

QByteArrayView FieldAt(QByteArrayView text, qsizetype pos, qsizetype width) {
  if (pos >= text.size()) return QByteArrayView();
  return text.sliced(pos, std::min(width, text.size() - pos));
}

std::optional<int> DecimalField(QByteArrayView text, qsizetype pos, qsizetype width) {
  const QByteArrayView field = FieldAt(text, pos, width);
  // A clipped field is refused even when its digits would parse. For example, width 2 at position
  // 30 of a 31-character text yields one character and no value.
  if (field.size() != width) return std::nullopt;
  int value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace vanlink::receive
