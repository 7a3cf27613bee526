#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

namespace vanlink {

// The two trailer layouts of a transfer file: numbered (mark "33", stations whose "도람구분" is
// "1") and lettered (mark "E", every other station).
enum class TrailerLayout { Numbered, Lettered };
TrailerLayout TrailerLayoutFor(QByteArrayView firm_kind);

// Total 1 to total 8 as texts of exact decimal numbers, without leading zeros.
using SendTrailerTotals = std::array<QByteArray, 8>;

// The number a fixed field spells: leading spaces skipped, an optional sign, digits up to the
// first other character; an empty field is 0.
qint64 FieldNumber(QByteArrayView record, qsizetype pos, qsizetype width);

bool IsTrailerRecord(QByteArrayView record, TrailerLayout layout);

// The totals of a trailer record. In the numbered layout totals 7 and 8 count only for trade
// code 01; in the lettered layout total 1 is the file's record count minus 2.
SendTrailerTotals ParseSendTrailer(QByteArrayView record, TrailerLayout layout, int trade_code);

// Reads the send file line by line up to its first trailer record; nothing when the file cannot
// be opened or has no trailer.
std::optional<SendTrailerTotals> ReadSendTrailer(const QString& path, TrailerLayout layout,
                                                 int trade_code);

}  // namespace vanlink
