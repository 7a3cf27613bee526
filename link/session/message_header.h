#pragma once

#include "session/link_buffers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdio>

namespace vanlink {

// Every message starts with the same 41-character header:
//   0 kind_code, 1-4 message_type, 5-7 work_code, 8-11 sender_id, 12-15 receiver_id,
//   16-29 sent_at, 30-31 record_count, 32-38 block_no, 39-40 response_code,
// and most bodies open with the direction_flag at 41. Codes are cut to their width by "%.4s" and
// not filled up, so a short code shifts the rest of the message.
inline constexpr std::size_t kHeaderSize = 41;

// "yyyymmddhhnnss" of the local date and time, ended by a zero byte.
using DateTimeText = std::array<char, 15>;
DateTimeText FormatDateTimeText(const QDateTime& at);

// Formats a message text into the zero-filled buffer and returns its length. The text is cut where
// the buffer ends, always leaving a zero byte behind it.
std::size_t FormatMessage(MessageBuffer& buffer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The length of the text in a buffer: up to its first zero byte.
std::size_t TextLength(const MessageBuffer& buffer);
// The text in a buffer, up to its first zero byte.
QByteArrayView TextOf(const MessageBuffer& buffer);

// Writes "yyyymmdd" of the date into the start of a zero-filled field.
template <std::size_t N>
void PutDateText(std::array<char, N>& field, const QDate& date) {
  static_assert(N > 8);
  field.fill(0);
  std::snprintf(field.data(), field.size(), "%04d%02d%02d", date.year() % 10000, date.month(),
                date.day());
}

// Tests of fixed positions of a decrypted message.
bool MessageTypeAndWorkCodeAre(const MessageBuffer& message, const char (&sevenCharacters)[8]);
bool ResponseAccepted(const MessageBuffer& message);   // response_code "00"
QString ResponseCodeOf(const MessageBuffer& message);  // response_code, 2 characters
// sent_at as a local date and time; invalid when the 14 characters are no date and time.
QDateTime SentAtOf(const MessageBuffer& message);
bool DirectionFlagIs(const MessageBuffer& message, char flag);
int RecordCount(const MessageBuffer& message);  // record_count as a number

// The width "%.4s" gives a code in the header: at most 4 bytes, no filling.
std::size_t HeaderCodeWidth(const QByteArray& code);

}  // namespace vanlink
