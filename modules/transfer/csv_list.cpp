// A CSV list read straight from its bytes: the separators, quotes and line ends are ASCII in every
// encoding taken here, so only the cells are decoded.
#include "cp949.h"
#include "transfer/account_sources.h"
#include "transfer/list_columns.h"

#include <QStringDecoder>

namespace transfer {
namespace {

// Cp949 is chosen only when the bytes are not all valid UTF-8; UTF-16 input is converted to UTF-8
// first and then read as Utf8.
enum class Encoding { Utf8, Cp949 };

// The offset of the first byte that does not belong to a well-formed UTF-8 sequence, or -1.
qsizetype FirstBadUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes C0, C1 and F5 to FF are never valid. After E0, ED, F0 and F4, the second byte is
    // held to a narrower range, which rules out overlong forms, surrogates and values above
    // U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    // A sequence cut short by the end of the bytes counts as bad at its lead byte.
    if (i + more >= n) return i;
    if (p[i + 1] < low || p[i + 1] > high) return i;
    for (int k = 2; k <= more; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
    i += more + 1;
  }
  return -1;
}

// Counts the line ends before offset, counting a CR LF pair once and a lone CR once, and returns a
// 1-based line number.
int LineAt(QByteArrayView bytes, qsizetype offset) {
  int line = 1;
  for (qsizetype i = 0; i < offset; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
      ++line;
  }
  return line;
}

bool IsAscii(QByteArrayView bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Reads the bytes in one pass. Each cell is collected raw into cell_, decoded by EndCell into
// cells_, and each row goes to builder_ in EndRow. line_ counts physical lines, including those
// inside quotes, while row_line_ is the line where the current row began.
class CsvReader {
 public:
  CsvReader(QByteArrayView bytes, Encoding encoding, int max_rows)
      : bytes_(bytes), encoding_(encoding), builder_(max_rows, ColumnNames::Numbers) {}

  AccountList Read() {
    // A refusal from ChooseSeparator is already held in builder_, so Take returns it.
    if (!ChooseSeparator()) return builder_.Take();
    const qsizetype n = bytes_.size();
    qsizetype i = 0;
    while (i < n && !builder_.refused()) {
      const char c = bytes_[i];
      if (c == '"') {
        i = QuotedCell(i + 1, false);
      } else if (c == '=' && i + 1 < n && bytes_[i + 1] == '"') {
        i = QuotedCell(i + 2, true);
      } else {
        i = PlainCell(i);
      }
      if (builder_.refused() || !EndCell()) break;
      // The last row is added even when the file does not end with a line end.
      if (i >= n) {
        EndRow();
        break;
      }
      const char end = bytes_[i];
      ++i;
      if (end == separator_) {
        // A file ending "a,b," gives three cells, the third one empty.
        if (i == n) {
          ++column_;  // a separator ends the file: one more empty cell
          EndRow();
        }
        continue;
      }
      // CR LF counts as one line end; a lone CR or a lone LF also ends a row.
      if (end == '\r' && i < n && bytes_[i] == '\n') ++i;
      ++line_;
      EndRow();
    }
    return builder_.Take();
  }

 private:
  // Tab when the first line that is not blank has a tab outside quotes, comma otherwise; a line
  // with neither but with a semicolon or bar is refused, since its columns cannot be told.
  bool ChooseSeparator() {
    // Quotes toggle, so separators inside quoted text are ignored. Blank lines before the first
    // content are skipped, but they are counted by their LF so the refusal names the right line.
    bool quoted = false;
    bool tab = false;
    bool comma = false;
    bool other = false;
    bool content = false;
    int line = 1;
    for (const char c : bytes_) {
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '\n' || c == '\r') {
        if (content) break;
        if (c == '\n') ++line;
        continue;
      }
      content = true;
      tab = tab || c == '\t';
      comma = comma || c == ',';
      other = other || c == ';' || c == '|';
    }
    separator_ = tab ? '\t' : ',';
    if (!tab && !comma && other) {
      builder_.Refuse(line, QString(),
                      QStringLiteral("칸을 나누는 글자는 쉼표(,)나 탭이어야 합니다."));
      return false;
    }
    return true;
  }

  // cell_ is limited to kMaxListCellBytes raw bytes, and going over that limit refuses the whole
  // list.
  bool Append(QByteArrayView part) {
    if (cell_.size() + part.size() > kMaxListCellBytes) {
      builder_.Refuse(line_, ColumnName(column_, ColumnNames::Numbers),
                      QStringLiteral("칸이 %1바이트를 넘습니다.").arg(kMaxListCellBytes));
      return false;
    }
    cell_.append(part);
    return true;
  }

  qsizetype PlainCell(qsizetype i) {
    const qsizetype n = bytes_.size();
    const qsizetype start = i;
    while (i < n) {
      const char c = bytes_[i];
      if (c == separator_ || c == '\n' || c == '\r') break;
      if (c == '"') {
        builder_.Refuse(line_, ColumnName(column_, ColumnNames::Numbers),
                        QStringLiteral("따옴표(\")가 칸 중간에 있습니다. 따옴표가 든 칸은 "
                                       "전체를 따옴표로 묶어야 합니다."));
        return n;
      }
      ++i;
      // Stops one byte past the limit, so Append sees an oversized part and refuses, without
      // scanning the rest of a long cell.
      if (i - start > kMaxListCellBytes) break;
    }
    Append(bytes_.sliced(start, i - start));
    return i;
  }

  // From just after an opening quote to just after its closing quote. Excel's ="0012" keeps its
  // marks, so the account is taken as the text it is.
  qsizetype QuotedCell(qsizetype i, bool text_formula) {
    const qsizetype n = bytes_.size();
    // A quote that is never closed is reported at the line where it opened, not where the bytes
    // ran out.
    const int opened = line_;
    if (text_formula && !Append("=\"")) return n;
    while (i < n) {
      const qsizetype quote = bytes_.indexOf('"', i);
      const qsizetype stop = quote < 0 ? n : quote;
      for (qsizetype k = i; k < stop; ++k)
        if (bytes_[k] == '\n' || (bytes_[k] == '\r' && (k + 1 >= n || bytes_[k + 1] != '\n')))
          ++line_;
      if (!Append(bytes_.sliced(i, stop - i))) return n;
      if (quote < 0) break;
      // A doubled quote inside quotes stands for one literal quote.
      if (quote + 1 < n && bytes_[quote + 1] == '"') {
        if (!Append("\"")) return n;
        i = quote + 2;
        continue;
      }
      if (text_formula && !Append("\"")) return n;
      i = quote + 1;
      // Text after the closing quote, as in "12"3, refuses the list, and Read stops when it sees
      // the refusal.
      if (i < n && bytes_[i] != separator_ && bytes_[i] != '\n' && bytes_[i] != '\r')
        builder_.Refuse(line_, ColumnName(column_, ColumnNames::Numbers),
                        QStringLiteral("닫는 따옴표 뒤에 글자가 있습니다."));
      return i;
    }
    builder_.Refuse(opened, ColumnName(column_, ColumnNames::Numbers),
                    QStringLiteral("따옴표가 닫히지 않았습니다."));
    return n;
  }

  // Empty cells are not stored, only counted by column_, so cells_ holds only cells with text,
  // each with its column number.
  bool EndCell() {
    if (column_ >= kMaxListCells) {
      builder_.Refuse(row_line_, ColumnName(column_, ColumnNames::Numbers),
                      QStringLiteral("한 줄에 %1칸이 넘습니다.").arg(kMaxListCells));
      return false;
    }
    if (!cell_.isEmpty()) {
      QString text;
      // Pure ASCII decodes the same way in every encoding taken here, so it needs no check against
      // the file's encoding. In a file read as CP949, each non-ASCII cell must itself be valid
      // CP949.
      if (IsAscii(cell_)) {
        text = QString::fromLatin1(cell_);
      } else if (encoding_ == Encoding::Utf8) {
        text = QString::fromUtf8(cell_);
      } else if (station::cp949::IsValid(cell_)) {
        text = station::cp949::Decode(cell_);
      } else {
        builder_.Refuse(row_line_, ColumnName(column_, ColumnNames::Numbers),
                        QStringLiteral("UTF-8로도 CP949로도 읽을 수 없는 글자가 있습니다."));
        return false;
      }
      cells_.append({column_, CellKind::Text, std::move(text)});
      cell_.clear();
    }
    ++column_;
    return true;
  }

  void EndRow() {
    builder_.AddRow(row_line_, cells_);
    cells_.clear();
    column_ = 0;
    // The next row starts on the line that the current line end led to.
    row_line_ = line_;
  }

  QByteArrayView bytes_;
  Encoding encoding_;
  ListBuilder builder_;
  char separator_ = ',';
  int line_ = 1;
  int row_line_ = 1;
  int column_ = 0;
  QByteArray cell_;
  QList<SourceCell> cells_;
};

AccountList Refused(int line, const QString& what) {
  AccountList list;
  list.refusal = ListRefusal{line, QString(), what};
  return list;
}

}  // namespace

// Decides the encoding once for the whole file. A UTF-8 mark means strict UTF-8 and a UTF-16 mark
// means conversion to UTF-8; a NUL byte without a mark is refused; otherwise the file is read as
// UTF-8 when every sequence is valid and as CP949 when one is not.
AccountList ReadCsvList(const QByteArray& raw, int max_rows) {
  if (raw.size() > kMaxListFileBytes)
    return Refused(0, QStringLiteral("목록 파일이 64MiB보다 큽니다."));
  QByteArrayView bytes = raw;
  QByteArray converted;
  Encoding encoding = Encoding::Utf8;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bytes = bytes.sliced(3);
    if (const qsizetype bad = FirstBadUtf8(bytes); bad >= 0)
      return Refused(LineAt(bytes, bad),
                     QStringLiteral("UTF-8 표시(BOM)가 있지만 UTF-8로 읽을 수 없는 글자가 "
                                    "있습니다."));
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(bytes[0] == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    const QString text = utf16.decode(bytes.sliced(2));
    // An odd byte count, including the two-byte mark, cannot be UTF-16.
    if (utf16.hasError() || bytes.size() % 2 != 0)
      return Refused(0, QStringLiteral("UTF-16으로 읽을 수 없는 파일입니다."));
    converted = text.toUtf8();
    bytes = converted;
  } else if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
    return Refused(LineAt(bytes, nul),
                   QStringLiteral("텍스트 파일이 아니거나 UTF-16 표시(BOM)가 없는 UTF-16 "
                                  "파일입니다. UTF-8이나 CP949(ANSI)로 저장하십시오."));
  } else if (FirstBadUtf8(bytes) >= 0) {
    encoding = Encoding::Cp949;
  }
  return CsvReader(bytes, encoding, max_rows).Read();
}

}  // namespace transfer
