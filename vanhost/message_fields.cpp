/*
 * Reads and writes the fixed-position fields of a message: fields are cut out by position, digit
 * fields are checked and converted, and the 41-character header is built from, or parsed into, a
 * MessageHeader. FormatHeader and ReadHeader share one layout: kind at 0, type 1-4, work code 5-7,
 * sender 8-11, receiver 12-15, date-time 16-29, record count 30-31, block number 32-38 and
 * response code 39-40.
 */
#include "message_fields.h"

namespace vanhost {
namespace {

// Cuts a longer value or pads a shorter one with blanks on the right; "AB" at width 4 gives "AB
// ".
QByteArray Fixed(const QByteArray& value, qsizetype width) {
  return value.leftJustified(width, ' ', true);
}

// Zero-fills on the left; with truncation on, a value wider than the field keeps its leftmost
// digits, so 123 at width 2 gives "12".
QByteArray Digits(qint64 value, qsizetype width) {
  return QByteArray::number(value).rightJustified(width, '0', true);
}

}  // namespace

QByteArray FieldAt(const QByteArray& text, qsizetype pos, qsizetype width) {
  if (pos >= text.size()) return {};
  return text.mid(pos, width);
}

std::optional<qint64> DigitsField(const QByteArray& text, qsizetype pos, qsizetype width) {
  const QByteArray field = FieldAt(text, pos, width);
  // A field cut short by the end of the text is rejected rather than read as a smaller number.
  if (field.size() != width) return std::nullopt;
  qint64 value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

QByteArray MessageCode(const QByteArray& text) { return FieldAt(text, 1, 7); }

QByteArray DateTimeText(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

QByteArray FormatHeader(const MessageHeader& header) {
  QByteArray out;
  out.reserve(kHeaderSize);
  out += header.kind_code;
  out += Fixed(header.message_type, 4);
  out += Fixed(header.work_code, 3);
  out += Fixed(header.sender_id, 4);
  out += Fixed(header.receiver_id, 4);
  out += DateTimeText(header.sent_at);
  out += Digits(header.record_count, 2);
  out += Digits(header.block_no, 7);
  out += Fixed(header.response_code, 2);
  return out;
}

std::optional<MessageHeader> ReadHeader(const QByteArray& text) {
  if (text.size() < kHeaderSize) return std::nullopt;
  const auto sentAt = DigitsField(text, 16, 14);
  const auto records = DigitsField(text, 30, 2);
  const auto block = DigitsField(text, 32, 7);
  // Positions 1-7 (type and work code) must be digits too, although they are kept as text.
  if (!DigitsField(text, 1, 7) || !sentAt || !records || !block) return std::nullopt;
  MessageHeader h;
  h.kind_code = text[0];
  h.message_type = FieldAt(text, 1, 4);
  h.work_code = FieldAt(text, 5, 3);
  h.sender_id = FieldAt(text, 8, 4);
  h.receiver_id = FieldAt(text, 12, 4);
  // All-digit text that is no real date gives an invalid QDateTime here, not nullopt.
  h.sent_at = QDateTime::fromString(QString::fromLatin1(FieldAt(text, 16, 14)),
                                    QStringLiteral("yyyyMMddHHmmss"));
  h.record_count = static_cast<int>(*records);
  h.block_no = static_cast<int>(*block);
  h.response_code = FieldAt(text, 39, 2);
  return h;
}

QByteArray TextUpToZero(const QByteArray& plain) {
  const qsizetype zero = plain.indexOf('\0');
  return zero < 0 ? plain : plain.left(zero);
}

}  // namespace vanhost
