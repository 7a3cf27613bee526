#pragma once

#include "tables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <optional>

// The two layouts of the banks' result files and the records the import books from them.
// Positions are byte positions within one line; fields are taken as they stand.
namespace vanlink::receive {

// "도람구분" "1" selects the numbered layout for the whole station, every other value the
// lettered one.
enum class ResultLayout { Numbered, Lettered };
ResultLayout LayoutForFirmKind(QByteArrayView firm_kind);

// A read takes at most this many characters; a longer line is read in pieces.
inline constexpr qint64 kResultLinePiece = 89;

// Reads a result file line by line, each piece without its line end.
class ResultLineReader {
 public:
  explicit ResultLineReader(QIODevice& device) : device_(device) {}
  // False at the end of the file. `consumed` is the number of bytes the read took.
  bool next(QByteArray* line, qint64* consumed = nullptr);

 private:
  QIODevice& device_;
  char buffer_[kResultLinePiece + 1] = {};
};

struct ResultFileHeader {
  QByteArray trade_date;  // yymmdd
  QByteArray trade_code;  // two digits
  QByteArray institution_code;
};

// Reads the header from the first line (and, in the lettered layout, the trade code from the
// second).
ResultFileHeader ReadResultHeader(ResultLineReader& reader, ResultLayout layout);

// The data table a trade code books into; none for a code outside the five.
std::optional<station::Table> DataTableForTradeCode(QByteArrayView trade_code);

struct AccountResult {
  QByteArray account;
  QByteArray amount;
  std::optional<QByteArray> result_kind;  // none: a lettered flag other than X, Y, Z
  QByteArray result_code;
};

struct TrailerTotals {
  // Numbered layout: accepted count and amount, refused count and amount.
  // Lettered layout: member accepted, center accepted, total refused (count and amount each).
  QList<QByteArray> values;
};

bool IsAccountRecord(QByteArrayView line, ResultLayout layout);
bool IsTrailer(QByteArrayView line, ResultLayout layout);
AccountResult ParseAccountRecord(QByteArrayView line, ResultLayout layout);
TrailerTotals ParseTrailer(QByteArrayView line, ResultLayout layout);

}  // namespace vanlink::receive
