#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>

#include "message_fields.h"

// The messages the host sends, laid out at the positions the station reads.
namespace vanhost {

// A reply of 64 characters: the request's header with sender and receiver swapped, the reply's
// type, time and response code, then the direction flag and 22 blanks.
QByteArray FormatReply(const MessageHeader& request, char flag, QByteArrayView type,
                       QByteArrayView code, const QDateTime& at);

// 0620/100: record_count = number of entries, block_no = the message's number in the list, 23
// blanks, then the 41-character entries.
QByteArray FormatListMessage(const MessageHeader& request, const QList<QByteArray>& entries,
                             const QDateTime& at, int block_no = 1);

struct DataMessage {
  char kind_code = '3';
  QByteArray type = QByteArrayLiteral("0730");
  QByteArray sender;   // the file's sender
  QByteArray station;  // the receiving station
  int block_no = 1;
  int record_length = 80;
  QList<QByteArray> records;  // each recordLength characters
};

// type/100, "R" at 41, the record length at 42-44, 19 blanks, the records from 64 on.
QByteArray FormatDataMessage(const DataMessage& message, const QDateTime& at);

// 0800/800 from VVAN: block_no = data messages sent, "R", 22 blanks, the record count at 64-69.
QByteArray FormatIndividualEnd(const QByteArray& station, int messages, int records,
                               const QDateTime& at);

}  // namespace vanhost
