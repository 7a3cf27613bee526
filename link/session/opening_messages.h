#pragma once

#include "session/link_buffers.h"
#include "session/message_header.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <array>
#include <cstddef>

namespace vanlink {

// A built message and where its password fields lie, so the logged copy can hide them.
struct BuiltMessage {
  std::size_t length = 0;
  std::size_t password_at = 0;
  std::size_t password_width = 0;
};

// The password fields hold 10 bytes.
inline constexpr qsizetype kPasswordFieldBytes = 10;

// Whether a password typed by the clerk goes into a password field whole: every character has a
// CP949 form and the whole takes at most 10 bytes (five Hangul syllables).
bool PasswordFitsField(QStringView password);

// 10 blanks overwritten from the left by the first 10 bytes of the password, ended by a zero byte.
using PasswordField = std::array<char, 11>;
PasswordField MakePasswordField(const QByteArray& password);

// The business opening: header 0/0800/100 to "VVAN", 23 blanks, the password field, "0000000001".
BuiltMessage FormatBusinessOpening(MessageBuffer& buffer, const QByteArray& van_user_code,
                                   const DateTimeText& sent_at, const QByteArray& van_password);

// The password change: header 3/0300/100 to "VVAN", 23 blanks, the current password field and the
// new password right-aligned in 10 characters.
BuiltMessage FormatPasswordChange(MessageBuffer& buffer, const QByteArray& van_user_code,
                                  const DateTimeText& sent_at, const QByteArray& van_password,
                                  const QByteArray& new_password);

// The logged copy of a message with its password fields hidden; size and everything else stay.
QByteArrayView MaskedCopy(const MessageBuffer& message, const BuiltMessage& built,
                          MessageBuffer& copy);

}  // namespace vanlink
