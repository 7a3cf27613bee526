/*
 * Finds the trailer record of a send file and reads its eight totals from fixed fields whose
 * places depend on the station's layout. ReadSendTrailer scans the file line by line and stops at
 * the first record that IsTrailerRecord accepts by its mark. ParseSendTrailer then reads each
 * field with FieldNumber and applies the layout's corrections.
 */
#include "send/send_trailer.h"

#include <QFile>

namespace vanlink {
namespace {

// A field's zero-based start in the record and its width in bytes.
struct Field {
  qsizetype pos;
  qsizetype width;
};

// Where totals 1 to 8 lie in each layout.
constexpr std::array<Field, 8> kNumbered{
    {{2, 6}, {8, 12}, {20, 6}, {26, 12}, {38, 6}, {44, 12}, {56, 6}, {62, 12}}};
// These places are not in ascending order: total 5 starts at 27, before total 3 at 45.
constexpr std::array<Field, 8> kLettered{
    {{9, 6}, {15, 12}, {45, 6}, {51, 12}, {27, 6}, {33, 12}, {63, 5}, {68, 10}}};

}  // namespace

TrailerLayout TrailerLayoutFor(QByteArrayView firm_kind) {
  return firm_kind == QByteArrayView("1") ? TrailerLayout::Numbered : TrailerLayout::Lettered;
}

qint64 FieldNumber(QByteArrayView record, qsizetype pos, qsizetype width) {
  if (pos >= record.size()) return 0;
  // A field cut short by the record's end is read as far as it goes, and a start at or past the
  // end gives 0.
  const QByteArrayView field = record.sliced(pos, std::min(width, record.size() - pos));
  qsizetype i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  // The sign must come right after the spaces, so "  -12x" gives -12 and " 1-2" gives 1.
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  qint64 value = 0;  // at most 12 digits: far inside 64 bits
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = value * 10 + (field[i] - '0');
  return negative ? -value : value;
}

bool IsTrailerRecord(QByteArrayView record, TrailerLayout layout) {
  return layout == TrailerLayout::Numbered ? record.startsWith("33") : record.startsWith("E");
}

SendTrailerTotals ParseSendTrailer(QByteArrayView record, TrailerLayout layout, int trade_code) {
  const auto& fields = layout == TrailerLayout::Numbered ? kNumbered : kLettered;
  std::array<qint64, 8> numbers{};
  for (std::size_t i = 0; i < fields.size(); ++i)
    numbers[i] = FieldNumber(record, fields[i].pos, fields[i].width);
  // A lettered total 1 field of "000012" becomes 10.
  if (layout == TrailerLayout::Lettered) numbers[0] -= 2;
  if (layout == TrailerLayout::Numbered && trade_code != 1) numbers[6] = numbers[7] = 0;
  SendTrailerTotals totals;
  for (std::size_t i = 0; i < numbers.size(); ++i) totals[i] = QByteArray::number(numbers[i]);
  return totals;
}

std::optional<SendTrailerTotals> ReadSendTrailer(const QString& path, TrailerLayout layout,
                                                 int trade_code) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  while (!file.atEnd()) {
    QByteArray record = file.readLine();
    // The line ending is cut off before the mark is checked and the fields are read.
    if (record.endsWith('\n')) record.chop(1);
    if (record.endsWith('\r')) record.chop(1);
    if (IsTrailerRecord(record, layout)) return ParseSendTrailer(record, layout, trade_code);
  }
  return std::nullopt;
}

}  // namespace vanlink
