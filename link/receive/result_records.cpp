/*
 * Parses the two result file layouts at fixed byte positions. ResultLineReader hands out lines in
 * pieces of at most kResultLinePiece bytes without line ends. ReadResultHeader consumes the first
 * line, or the first two in the lettered layout. The import then classifies each further line by
 * its leading characters with IsAccountRecord and IsTrailer, and cuts its fields with
 * ParseAccountRecord or ParseTrailer.
 */
#include "receive/result_records.h"

#include "receive/message_fields.h"
#include "trade_codes.h"

namespace vanlink::receive {
namespace {

QByteArray Field(QByteArrayView line, qsizetype pos, qsizetype width) {
  return FieldAt(line, pos, width).toByteArray();
}

std::optional<QByteArray> ResultKindForFlag(QByteArrayView flag) {
  // Lettered files flag the result kind with a letter that maps to the digit the result_gubun
  // column holds; any other flag gives no kind, and the import then leaves that column alone.
  if (flag == "X") return QByteArrayLiteral("0");
  if (flag == "Y") return QByteArrayLiteral("1");
  if (flag == "Z") return QByteArrayLiteral("9");
  return std::nullopt;
}

}  // namespace

ResultLayout LayoutForFirmKind(QByteArrayView firm_kind) {
  return firm_kind == "1" ? ResultLayout::Numbered : ResultLayout::Lettered;
}

bool ResultLineReader::next(QByteArray* line, qint64* consumed) {
  // The buffer is one byte longer than a piece because QIODevice::readLine reads at most maxSize -
  // 1 bytes and writes a terminating zero.
  const qint64 read = device_.readLine(buffer_, sizeof buffer_);
  if (read <= 0) return false;
  if (consumed) *consumed = read;
  qint64 length = read;
  // LF and then CR are stripped from the end, so CRLF and LF endings both give the bare text; a
  // piece cut in the middle of a line keeps all its bytes.
  if (length > 0 && buffer_[length - 1] == '\n') --length;
  if (length > 0 && buffer_[length - 1] == '\r') --length;
  *line = QByteArray(buffer_, length);
  return true;
}

ResultFileHeader ReadResultHeader(ResultLineReader& reader, ResultLayout layout) {
  ResultFileHeader header;
  QByteArray first;
  reader.next(&first);
  if (layout == ResultLayout::Numbered) {
    header.trade_date = Field(first, 4, 6);
    header.trade_code = Field(first, 17, 2);
    header.institution_code = Field(first, 19, 7);
  } else {
    header.institution_code = Field(first, 3, 8);
    header.trade_date = Field(first, 13, 6);
    QByteArray second;
    reader.next(&second);
    // In the lettered layout the trade code sits in the second line, which this call consumes, so
    // booking starts reading after it only because ImportFile reopens the file.
    header.trade_code = Field(second, 54, 2);
  }
  return header;
}

std::optional<station::Table> DataTableForTradeCode(QByteArrayView trade_code) {
  // The whole field is the code here: "9" or "911" books nowhere.
  const station::TradeCode* code =
      trade_code.size() == 2 ? station::FindTradeCode(trade_code) : nullptr;
  if (!code) return std::nullopt;
  return code->data_table;
}

bool IsAccountRecord(QByteArrayView line, ResultLayout layout) {
  return layout == ResultLayout::Numbered ? line.startsWith("22") : line.startsWith("D");
}

bool IsTrailer(QByteArrayView line, ResultLayout layout) {
  return layout == ResultLayout::Numbered ? line.startsWith("33") : line.startsWith("E");
}

AccountResult ParseAccountRecord(QByteArrayView line, ResultLayout layout) {
  AccountResult record;
  if (layout == ResultLayout::Numbered) {
    record.account = Field(line, 11, 16);
    record.amount = Field(line, 27, 12);
    record.result_kind = Field(line, 39, 1);
    record.result_code = Field(line, 40, 2);
  } else {
    record.account = Field(line, 13, 15);
    record.amount = Field(line, 34, 10);
    record.result_kind = ResultKindForFlag(FieldAt(line, 68, 1));
    record.result_code = Field(line, 69, 2);
  }
  return record;
}

TrailerTotals ParseTrailer(QByteArrayView line, ResultLayout layout) {
  TrailerTotals totals;
  if (layout == ResultLayout::Numbered) {
    // Four totals from positions 20 to 55, in the order the numbered trailer statement binds them
    // after the three times.
    totals.values = {Field(line, 20, 6), Field(line, 26, 12), Field(line, 38, 6),
                     Field(line, 44, 12)};
  } else {
    // Member accepted, center accepted, total refused: the order the summary row takes them in.
    totals.values = {Field(line, 45, 6),  Field(line, 51, 12), Field(line, 27, 6),
                     Field(line, 33, 12), Field(line, 63, 5),  Field(line, 68, 10)};
  }
  return totals;
}

}  // namespace vanlink::receive
