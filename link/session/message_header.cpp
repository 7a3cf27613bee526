/*
 * Builds the plain message texts in a MessageBuffer and reads fields back out of a decrypted one
 * by fixed position. The readers assume a full 41-character header, since each field sits at a
 * fixed offset. Writers zero-fill the buffer first, so the text always ends at its first zero
 * byte.
 */
#include "session/message_header.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vanlink {

DateTimeText FormatDateTimeText(const QDateTime& at) {
  const QDate d = at.date();
  const QTime t = at.time();
  char digits[64];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", d.year() % 10000, d.month(),
                d.day(), t.hour(), t.minute(), t.second());
  DateTimeText text{};
  // Only the 14 digits are copied; the last byte stays zero from the empty initialiser. `% 10000`
  // keeps the year at 4 digits.
  std::memcpy(text.data(), digits, text.size() - 1);
  return text;
}

std::size_t FormatMessage(MessageBuffer& buffer, const char* format, ...) {
  // Zero-filling first leaves every byte behind the text at zero, which is what TextLength and
  // TextOf rely on.
  buffer.fill(0);
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  if (written < 0) {
    buffer.fill(0);
    return 0;
  }
  // vsnprintf returns the length the whole text would have had, so a cut text is reported as size
  // - 1, the bytes actually held.
  return std::min(static_cast<std::size_t>(written), buffer.size() - 1);
}

std::size_t TextLength(const MessageBuffer& buffer) {
  return strnlen(buffer.data(), buffer.size());
}

QByteArrayView TextOf(const MessageBuffer& buffer) {
  return QByteArrayView(buffer.data(), static_cast<qsizetype>(TextLength(buffer)));
}

bool MessageTypeAndWorkCodeAre(const MessageBuffer& message, const char (&sevenCharacters)[8]) {
  return std::memcmp(message.data() + 1, sevenCharacters, 7) == 0;
}

bool ResponseAccepted(const MessageBuffer& message) {
  return message[39] == '0' && message[40] == '0';
}

QString ResponseCodeOf(const MessageBuffer& message) {
  return QString::fromLatin1(QByteArrayView(message.data() + 39, 2));
}

QDateTime SentAtOf(const MessageBuffer& message) {
  return QDateTime::fromString(QString::fromLatin1(QByteArrayView(message.data() + 16, 14)),
                               QStringLiteral("yyyyMMddHHmmss"));
}

bool DirectionFlagIs(const MessageBuffer& message, char flag) { return message[41] == flag; }

// Stops at the first non-digit: "07" gives 7, "7 " gives 7, " 7" gives 0.
int RecordCount(const MessageBuffer& message) {
  int value = 0;
  for (std::size_t i = 30; i < 32 && message[i] >= '0' && message[i] <= '9'; ++i)
    value = value * 10 + (message[i] - '0');
  return value;
}

// "AB" gives 2, "ABCDE" gives 4, and a code with a zero byte counts only up to it.
std::size_t HeaderCodeWidth(const QByteArray& code) {
  return strnlen(code.constData(), std::min<std::size_t>(4, static_cast<std::size_t>(code.size())));
}

}  // namespace vanlink
