#pragma once

#include <QByteArrayView>

namespace admin {

// True for a settings file saved as UTF-8 (a Linux editor's default) rather than CP949: it starts
// with the UTF-8 byte order mark, or it is valid UTF-8 holding Hangul.
bool IsUtf8Settings(QByteArrayView bytes);

}  // namespace admin
