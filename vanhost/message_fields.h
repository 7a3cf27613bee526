#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

// The 41-character header every message starts with, read and written at its fixed positions.
namespace vanhost {

inline constexpr qsizetype kHeaderSize = 41;
inline constexpr qsizetype kBodyStart = 64;  // message data after the header, flag and 22 blanks
inline constexpr qsizetype kMessageSize = 1024;

// The bytes at [pos, pos + width) of a message text; shorter when the text ends before.
QByteArray FieldAt(const QByteArray& text, qsizetype pos, qsizetype width);

// A field of decimal digits only (no blanks, no sign); nullopt otherwise.
std::optional<qint64> DigitsField(const QByteArray& text, qsizetype pos, qsizetype width);

// "0800100": message type and work code, positions 1-7.
QByteArray MessageCode(const QByteArray& text);

struct MessageHeader {
  char kind_code = '0';
  QByteArray message_type;  // 4 digits
  QByteArray work_code;     // 3 digits
  QByteArray sender_id;     // 4 characters
  QByteArray receiver_id;   // 4 characters
  QDateTime sent_at;
  int record_count = 0;
  int block_no = 1;
  QByteArray response_code = QByteArrayLiteral("00");
};

// Parses the header; nullopt when the text is shorter or a field that must be digits is not.
std::optional<MessageHeader> ReadHeader(const QByteArray& text);

// "yyyymmddhhnnss"
QByteArray DateTimeText(const QDateTime& at);

// The 41 header characters; codes are cut or blank-filled to their width, numbers zero-filled.
QByteArray FormatHeader(const MessageHeader& header);

// A message text cut at its first zero byte.
QByteArray TextUpToZero(const QByteArray& plain);

}  // namespace vanhost
