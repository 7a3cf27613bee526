#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Files shared with outside tools and everything on the wire are CP949 bytes; widgets and the
// database hold text. These convert at that edge.
namespace station::cp949 {

// Bytes that are not valid CP949 decode to U+FFFD; decoding never fails.
QString Decode(QByteArrayView bytes);

// True when every byte sequence is a CP949 character.
bool IsValid(QByteArrayView bytes);

// Characters CP949 cannot hold are written as '?'.
QByteArray Encode(QStringView text);

// The longest prefix of the text whose CP949 form takes at most maxBytes, never cutting a
// two-byte character in half.
QString TruncateToBytes(QStringView text, qsizetype maxBytes);

}  // namespace station::cp949
