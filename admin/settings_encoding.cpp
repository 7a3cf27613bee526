/*
 * Tells UTF-8 settings from CP949: a byte order mark decides at once, otherwise clean decoding
 * plus one Hangul syllable.
 */
#include "settings_encoding.h"

#include <QStringDecoder>

namespace admin {

bool IsUtf8Settings(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return true;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) return false;
  for (const QChar c : text)
    if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) return true;
  return false;
}

}  // namespace admin
