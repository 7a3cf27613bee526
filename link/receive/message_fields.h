#pragma once

#include <QByteArrayView>
#include <optional>

// Reading fixed positions of a message text that came from outside: never past its end.
namespace vanlink::receive {

// The characters before the first zero byte: the length the station counts a message text by.
QByteArrayView TextBeforeZero(QByteArrayView bytes);

// The characters at [pos, pos + width) as far as the text reaches.
QByteArrayView FieldAt(QByteArrayView text, qsizetype pos, qsizetype width);

// A field of decimal digits only; anything else, or a field cut short, is not a number.
std::optional<int> DecimalField(QByteArrayView text, qsizetype pos, qsizetype width);

}  // namespace vanlink::receive
