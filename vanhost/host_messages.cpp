#include "host_messages.h"

namespace vanhost {
namespace {

QByteArray Digits(qint64 value, qsizetype width) {
  return QByteArray::number(value).rightJustified(width, '0').right(width);
}

}  // namespace

QByteArray FormatReply(const MessageHeader& request, char flag, QByteArrayView type,
                       QByteArrayView code, const QDateTime& at) {
  MessageHeader r = request;
  r.messageType = type.toByteArray();
  r.senderId = request.receiverId;
  r.receiverId = request.senderId;
  r.sentAt = at;
  r.responseCode = code.toByteArray();
  return FormatHeader(r) + flag + QByteArray(22, ' ');
}

QByteArray FormatListMessage(const MessageHeader& request, const QList<QByteArray>& entries,
                             const QDateTime& at, int block_no) {
  MessageHeader h = request;
  h.messageType = QByteArrayLiteral("0620");
  h.senderId = request.receiverId;
  h.receiverId = request.senderId;
  h.sentAt = at;
  h.recordCount = static_cast<int>(entries.size());
  h.blockNo = block_no;
  h.responseCode = QByteArrayLiteral("00");
  QByteArray message = FormatHeader(h) + QByteArray(23, ' ');
  for (const QByteArray& entry : entries) message += entry;
  return message;
}

QByteArray FormatDataMessage(const DataMessage& m, const QDateTime& at) {
  MessageHeader h;
  h.kindCode = m.kindCode;
  h.messageType = m.type;
  h.workCode = QByteArrayLiteral("100");
  h.senderId = m.sender;
  h.receiverId = m.station;
  h.sentAt = at;
  h.recordCount = static_cast<int>(m.records.size());
  h.blockNo = m.blockNo;
  QByteArray message = FormatHeader(h) + 'R' + Digits(m.recordLength, 3) + QByteArray(19, ' ');
  for (const QByteArray& record : m.records) message += record;
  return message;
}

QByteArray FormatIndividualEnd(const QByteArray& station, int messages, int records,
                               const QDateTime& at) {
  MessageHeader h;
  h.kindCode = '0';
  h.messageType = QByteArrayLiteral("0800");
  h.workCode = QByteArrayLiteral("800");
  h.senderId = QByteArrayLiteral("VVAN");
  h.receiverId = station;
  h.sentAt = at;
  h.blockNo = messages;
  return FormatHeader(h) + 'R' + QByteArray(22, ' ') + Digits(records, 6);
}

}  // namespace vanhost
