/*
 * Builds the texts the host sends. Each formatter fills a MessageHeader, lets FormatHeader lay it
 * out, and then appends the fields that follow the header at fixed widths.
 */
#include "host_messages.h"

namespace vanhost {
namespace {

// Pads with zeros to the given width and keeps only the last width digits. For example, Digits(42,
// 3) gives "042" and Digits(1234567, 6) gives "234567".
QByteArray Digits(qint64 value, qsizetype width) {
  return QByteArray::number(value).rightJustified(width, '0').right(width);
}

}  // namespace

QByteArray FormatReply(const MessageHeader& request, char flag, QByteArrayView type,
                       QByteArrayView code, const QDateTime& at) {
  // Copying the request keeps its kind code, work code, counts and block number; only the fields
  // set below change.
  MessageHeader r = request;
  r.message_type = type.toByteArray();
  r.sender_id = request.receiver_id;
  r.receiver_id = request.sender_id;
  r.sent_at = at;
  r.response_code = code.toByteArray();
  return FormatHeader(r) + flag + QByteArray(22, ' ');
}

QByteArray FormatListMessage(const MessageHeader& request, const QList<QByteArray>& entries,
                             const QDateTime& at, int block_no) {
  MessageHeader h = request;
  h.message_type = QByteArrayLiteral("0620");
  h.sender_id = request.receiver_id;
  h.receiver_id = request.sender_id;
  h.sent_at = at;
  h.record_count = static_cast<int>(entries.size());
  h.block_no = block_no;
  h.response_code = QByteArrayLiteral("00");
  QByteArray message = FormatHeader(h) + QByteArray(23, ' ');
  for (const QByteArray& entry : entries) message += entry;
  return message;
}

QByteArray FormatDataMessage(const DataMessage& m, const QDateTime& at) {
  MessageHeader h;
  h.kind_code = m.kind_code;
  h.message_type = m.type;
  h.work_code = QByteArrayLiteral("100");
  h.sender_id = m.sender;
  h.receiver_id = m.station;
  h.sent_at = at;
  h.record_count = static_cast<int>(m.records.size());
  h.block_no = m.block_no;
  // The flag 'R' is followed by the record length in three digits (80 gives "080"), then 19
  // blanks, so the records start after the header plus 23 characters.
  QByteArray message = FormatHeader(h) + 'R' + Digits(m.record_length, 3) + QByteArray(19, ' ');
  for (const QByteArray& record : m.records) message += record;
  return message;
}

QByteArray FormatIndividualEnd(const QByteArray& station, int messages, int records,
                               const QDateTime& at) {
  MessageHeader h;
  h.kind_code = '0';
  h.message_type = QByteArrayLiteral("0800");
  h.work_code = QByteArrayLiteral("800");
  h.sender_id = QByteArrayLiteral("VVAN");
  h.receiver_id = station;
  h.sent_at = at;
  // block_no carries the number of data messages sent; the record count goes at the end in six
  // digits.
  h.block_no = messages;
  return FormatHeader(h) + 'R' + QByteArray(22, ' ') + Digits(records, 6);
}

}  // namespace vanhost
