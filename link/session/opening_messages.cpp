/*
 * Builds the two messages that carry the VAN password and records where their password fields lie.
 * Each builder pads the current password with MakePasswordField and writes the text with
 * FormatMessage. It then returns a BuiltMessage whose position comes from PasswordFieldStart.
 * MaskedCopy uses that position and width to star the fields in a copy for the traffic log,
 * leaving the message itself untouched.
 */
#include "session/opening_messages.h"

#include "cp949.h"

#include <algorithm>
#include <cstring>

namespace vanlink {
namespace {

constexpr char kReceiverVan[] = "VVAN";

// The password field starts behind the header and 23 blanks; the header is 41 characters only
// when the station code has its full 4 characters.
std::size_t PasswordFieldStart(const QByteArray& van_user_code) {
  // Tracing the format, the fields run as follows: the 8 fixed characters, the code, "VVAN", 14
  // date digits, "00000000100" and 23 blanks. A 4-character code gives 37 + 4 + 23 = 64; a
  // 2-character code gives 62.
  return kHeaderSize - 4 + HeaderCodeWidth(van_user_code) + 23;
}

}  // namespace

bool PasswordFitsField(QStringView password) {
  const QByteArray bytes = station::cp949::Encode(password);
  // Decoding the bytes back and comparing them rejects a password containing characters that CP949
  // encoding does not return unchanged.
  return bytes.size() <= kPasswordFieldBytes && station::cp949::Decode(bytes) == password;
}

PasswordField MakePasswordField(const QByteArray& password) {
  PasswordField field{};
  std::memset(field.data(), ' ', 10);
  // Copies up to the first zero byte, at most 10 bytes. For example, "abc" gives "abc" followed by
  // 7 blanks, and byte 10 stays zero.
  std::memcpy(field.data(), password.constData(),
              std::min<std::size_t>(10, strnlen(password.constData(), password.size())));
  return field;
}

BuiltMessage FormatBusinessOpening(MessageBuffer& buffer, const QByteArray& van_user_code,
                                   const DateTimeText& sent_at, const QByteArray& van_password) {
  const PasswordField field = MakePasswordField(van_password);
  const std::size_t length =
      FormatMessage(buffer, "00800100%.4s%.4s%14s00000000100                       %s0000000001",
                    van_user_code.constData(), kReceiverVan, sent_at.data(), field.data());
  // The width of 10 covers only the padded current password; the trailing "0000000001" is not
  // masked.
  return {length, PasswordFieldStart(van_user_code), 10};
}

BuiltMessage FormatPasswordChange(MessageBuffer& buffer, const QByteArray& van_user_code,
                                  const DateTimeText& sent_at, const QByteArray& van_password,
                                  const QByteArray& new_password) {
  const PasswordField field = MakePasswordField(van_password);
  const std::size_t length =
      FormatMessage(buffer, "30300100%.4s%.4s%14s00000000100                       %s%10s",
                    van_user_code.constData(), kReceiverVan, sent_at.data(), field.data(),
                    new_password.constData());
  // A new password longer than 10 bytes widens its field.
  return {length, PasswordFieldStart(van_user_code),
          10 + std::max<std::size_t>(10, strnlen(new_password.constData(), new_password.size()))};
}

QByteArrayView MaskedCopy(const MessageBuffer& message, const BuiltMessage& built,
                          MessageBuffer& copy) {
  copy = message;
  // Clamping to the length keeps the stars inside the text. When the field starts at or behind the
  // end, nothing is starred.
  const std::size_t end = std::min(built.password_at + built.password_width, built.length);
  if (built.password_at < end)
    std::memset(copy.data() + built.password_at, '*', end - built.password_at);
  return QByteArrayView(copy.data(), static_cast<qsizetype>(built.length));
}

}  // namespace vanlink
