// The first sheet of an .xlsx workbook, read as a stream: the zip container through minizip, each
// XML part fed to QXmlStreamReader a piece at a time. Only the shared strings are kept whole, in
// one buffer and bounded, since cells refer to them by number.
#include "transfer/account_sources.h"
#include "transfer/list_columns.h"

#include <minizip/unzip.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <functional>

namespace transfer {
namespace {

// Limits on decompressed bytes read from one part. Small parts are styles, the workbook and its
// relationships.
constexpr qint64 kMaxSheetBytes = 512LL * 1024 * 1024;
constexpr qint64 kMaxSmallPartBytes = 16LL * 1024 * 1024;
constexpr qint64 kMaxSharedStringsPartBytes = 256LL * 1024 * 1024;
// These cap the shared strings that are kept: total UTF-8 bytes and the number of strings.
constexpr qsizetype kMaxSharedStringBytes = 32LL * 1024 * 1024;
constexpr qsizetype kMaxSharedStrings = 4'000'000;
constexpr int kMaxStyles = 65'536;
// The largest row number and column count a sheet may have, used to validate row numbers and cell
// references.
constexpr int kSheetRows = 1'048'576;
constexpr int kSheetColumns = 16'384;
constexpr int kChunkBytes = 64 * 1024;

// Thrown to end the reading of a workbook: the text says what is wrong.
struct Broken {
  // line is the sheet row the failure belongs to, 0 when it is tied to no row; column stays empty
  // when no cell is named.
  int line = 0;
  QString column;
  QString what;
};

[[noreturn]] void Fail(const QString& what) { throw Broken{0, QString(), what}; }

// Control characters of a damaged part are named, not printed.
QString Damaged(const QString& part, const QString& why) {
  // Characters below 0x20 are shown as code points, so a newline appears as "U+000a".
  QString shown;
  for (const QChar c : why)
    shown += c.unicode() < 0x20 ? QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                : QString(c);
  return QStringLiteral("엑셀(.xlsx) 파일이 손상되었거나 읽을 수 없습니다 (%1: %2).")
      .arg(part, shown);
}

// Owns the minizip handle and closes it in the destructor, also while a Broken exception unwinds.
// Copying is deleted so the handle is closed only once.
class ZipArchive {
 public:
  // If the open fails, zip_ stays null. Callers must check isOpen before any other call.
  explicit ZipArchive(const QString& path) : zip_(unzOpen64(QFile::encodeName(path).constData())) {}
  ~ZipArchive() {
    if (zip_) unzClose(zip_);
  }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool isOpen() const { return zip_ != nullptr; }
  // On success the located entry becomes the current file, which stream depends on before calling
  // unzOpenCurrentFile.
  bool has(const QByteArray& name) { return unzLocateFile(zip_, name.constData(), 0) == UNZ_OK; }

  // Feeds the part to `on_token` token by token; a missing, truncated or malformed part, or one
  // larger than max_bytes, ends the reading. on_token returns false to stop early.
  void stream(const QByteArray& name, qint64 max_bytes,
              const std::function<bool(QXmlStreamReader&)>& on_token) {
    const QString part = QString::fromUtf8(name);
    if (!has(name)) Fail(Damaged(part, QStringLiteral("없음")));
    if (unzOpenCurrentFile(zip_) != UNZ_OK) Fail(Damaged(part, QStringLiteral("열 수 없음")));
    QXmlStreamReader reader;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    bool finished = false;
    bool stopped = false;
    while (!stopped) {
      const int n = unzReadCurrentFile(zip_, chunk.data(), static_cast<unsigned>(chunk.size()));
      if (n < 0) {
        unzCloseCurrentFile(zip_);
        Fail(Damaged(part, QStringLiteral("압축을 풀 수 없음")));
      }
      // A read of 0 bytes marks the end of the entry. The tokens already buffered are still parsed
      // before the loop ends.
      finished = n == 0;
      total += n;
      // The bound counts decompressed bytes and is checked before the chunk is parsed, so an
      // oversized part is refused without parsing the excess.
      if (total > max_bytes) {
        unzCloseCurrentFile(zip_);
        Fail(Damaged(part, QStringLiteral("너무 큼")));
      }
      if (n > 0) reader.addData(chunk.first(n));
      while (!reader.atEnd()) {
        reader.readNext();
        // PrematureEndOfDocumentError only means the reader needs the next chunk; the check after
        // the loop lets it pass and treats any other error as fatal.
        if (reader.hasError()) break;
        if (!on_token(reader)) {
          stopped = true;
          break;
        }
      }
      if (stopped) break;
      if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        unzCloseCurrentFile(zip_);
        Fail(Damaged(
            part,
            QStringLiteral("XML %1줄: %2").arg(reader.lineNumber()).arg(reader.errorString())));
      }
      if (finished) break;
    }
    // Closing reports whether the entry's checksum matched once it was fully read. It is checked
    // only after the truncation test.
    const int closed = unzCloseCurrentFile(zip_);
    // A part left early by on_token is not read to its end, so neither truncation nor the checksum
    // can be judged.
    if (stopped) return;
    if (reader.tokenType() != QXmlStreamReader::EndDocument)
      Fail(Damaged(part, QStringLiteral("끝이 잘림")));
    if (closed != UNZ_OK) Fail(Damaged(part, QStringLiteral("검사합 불일치")));
  }

 private:
  unzFile zip_;
};

// Only "1" and "true" count. "0", "false" and an absent attribute are false.
bool IsTrue(QStringView value) { return value == u"1" || value == u"true"; }

// Shared strings as UTF-8 in one buffer; a string over the cell bound keeps only its mark, so a
// cell that uses it is refused while an unused one costs nothing.
class SharedStrings {
 public:
  void read(ZipArchive& zip) {
    const QByteArray name = "xl/sharedStrings.xml";
    // Without this part, size() stays 0, so any "s" cell later fails as a missing string.
    if (!zip.has(name)) return;
    // The leading 0 lets string i span offsets_[i] to offsets_[i + 1].
    offsets_.append(0);
    QString current;
    bool in_item = false;
    bool in_text = false;
    // A counter rather than a flag, so text inside phonetic runs is skipped however they nest.
    // Rich-text runs of one item are joined into one string.
    int phonetic = 0;
    zip.stream(name, kMaxSharedStringsPartBytes, [&](QXmlStreamReader& r) {
      if (r.isStartElement()) {
        if (r.name() == u"si") {
          in_item = true;
          current.clear();
        } else if (r.name() == u"rPh") {
          ++phonetic;
        } else if (r.name() == u"t" && in_item && phonetic == 0) {
          in_text = true;
        }
      } else if (r.isCharacters() && in_text) {
        // Text stops growing once it passes the bound in UTF-16 units. append then measures the
        // UTF-8 and marks the string too long.
        if (current.size() <= kMaxListCellBytes) current += r.text();
      } else if (r.isEndElement()) {
        if (r.name() == u"t") {
          in_text = false;
        } else if (r.name() == u"rPh") {
          --phonetic;
        } else if (r.name() == u"si") {
          append(current);
          in_item = false;
        }
      }
      return true;
    });
  }

  qsizetype size() const { return offsets_.isEmpty() ? 0 : offsets_.size() - 1; }
  bool tooLong(qsizetype i) const { return too_long_.contains(i); }
  // No bounds check here: callers first test the index against size() and tooLong.
  QString at(qsizetype i) const {
    return QString::fromUtf8(
        QByteArrayView(bytes_).sliced(offsets_[i], offsets_[i + 1] - offsets_[i]));
  }

 private:
  // A too-long string keeps no bytes, so its start and end offsets are equal. Example: "ab" then
  // "c" give bytes "abc" and offsets [0,2,3]; a too-long third string makes them [0,2,3,3] and
  // marks index 2.
  void append(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > kMaxListCellBytes)
      too_long_.insert(size());
    else
      bytes_ += utf8;
    if (bytes_.size() > kMaxSharedStringBytes || size() >= kMaxSharedStrings)
      Fail(QStringLiteral("엑셀 파일의 공유 문자열이 너무 많습니다."));
    // The offsets fit in quint32 because the buffer is capped at kMaxSharedStringBytes above.
    offsets_.append(static_cast<quint32>(bytes_.size()));
  }

  QByteArray bytes_;
  QList<quint32> offsets_;
  QSet<qsizetype> too_long_;
};

// Built-in number formats that show a date or a time.
bool IsDateFormatId(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// A format code shows a date or time when it has a date or time letter outside quotes, escapes
// and brackets ([Red], [$-412]); elapsed times in brackets ([h], [mm]) count too.
bool IsDateFormatCode(const QString& code) {
  QString bare = code;
  // "General" is removed first because its letter e would otherwise count as a date letter.
  bare.replace(QStringLiteral("General"), QString(), Qt::CaseInsensitive);
  bool quoted = false;
  for (qsizetype i = 0; i < bare.size(); ++i) {
    const QChar c = bare[i].toLower();
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      // An unclosed bracket ends the test as not a date. "[hh]" and "[mm]" count as elapsed time;
      // "[Red]" and "[$-412]" are skipped.
      const qsizetype end = bare.indexOf(u']', i);
      if (end < 0) return false;
      const QString inside = bare.mid(i + 1, end - i - 1).toLower();
      if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
          (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
        return true;
      i = end;
    } else if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's' || c == u'e' ||
               c == u'g') {
      return true;
    }
  }
  return false;
}

// For each cell style (the s of a cell), whether it shows a date or time.
QList<bool> DateStyles(ZipArchive& zip) {
  // The list is indexed by each xf's position inside cellXfs, which is what a cell's s attribute
  // refers to. xf elements elsewhere are ignored. A workbook without this part yields an empty
  // list.
  QList<bool> dates;
  const QByteArray name = "xl/styles.xml";
  if (!zip.has(name)) return dates;
  QHash<int, bool> custom;
  bool in_cell_xfs = false;
  zip.stream(name, kMaxSmallPartBytes, [&](QXmlStreamReader& r) {
    if (r.isStartElement()) {
      if (r.name() == u"numFmt") {
        custom.insert(
            r.attributes().value(QStringLiteral("numFmtId")).toInt(),
            IsDateFormatCode(r.attributes().value(QStringLiteral("formatCode")).toString()));
      } else if (r.name() == u"cellXfs") {
        in_cell_xfs = true;
      } else if (r.name() == u"xf" && in_cell_xfs) {
        if (dates.size() >= kMaxStyles)
          Fail(Damaged(QString::fromUtf8(name), QStringLiteral("서식이 너무 많음")));
        const int id = r.attributes().value(QStringLiteral("numFmtId")).toInt();
        // A custom numFmt with the same id replaces the built-in meaning. Only numFmt elements
        // read before this xf are known.
        dates.append(custom.contains(id) ? custom.value(id) : IsDateFormatId(id));
      }
    } else if (r.isEndElement() && r.name() == u"cellXfs") {
      in_cell_xfs = false;
    }
    return true;
  });
  return dates;
}

// The part of the workbook's first sheet, "xl/worksheets/sheet1.xml" as a rule.
QByteArray FirstSheetPart(ZipArchive& zip) {
  // Only the first sheet element is used, and on_token returns false to stop the stream there.
  QString id;
  QString state;
  zip.stream("xl/workbook.xml", kMaxSmallPartBytes, [&](QXmlStreamReader& r) {
    if (!r.isStartElement() || r.name() != u"sheet") return true;
    for (const QXmlStreamAttribute& a : r.attributes()) {
      // The attribute is matched by local name, so the relationship id is found whatever namespace
      // prefix it carries.
      if (a.name() == u"id") id = a.value().toString();
      if (a.name() == u"state") state = a.value().toString();
    }
    return false;
  });
  if (id.isEmpty()) Fail(Damaged(QStringLiteral("xl/workbook.xml"), QStringLiteral("시트 없음")));
  // A hidden first sheet is refused rather than reading another sheet in its place.
  if (state == u"hidden" || state == u"veryHidden")
    Fail(QStringLiteral("첫 시트가 숨겨져 있습니다. 계좌 목록을 첫 시트에 두고 보이게 하십시오."));
  QString target;
  zip.stream("xl/_rels/workbook.xml.rels", kMaxSmallPartBytes, [&](QXmlStreamReader& r) {
    if (!r.isStartElement() || r.name() != u"Relationship" ||
        r.attributes().value(QStringLiteral("Id")) != id)
      return true;
    target = r.attributes().value(QStringLiteral("Target")).toString();
    return false;
  });
  if (target.isEmpty())
    Fail(Damaged(QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("시트 없음")));
  // An absolute target drops its leading slash, and a relative one is resolved under "xl/":
  // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
  if (target.startsWith(u'/')) return target.mid(1).toUtf8();
  return "xl/" + target.toUtf8();
}

// "B3" as column 1 and row 3; false when it is not a cell reference.
bool CellReference(QStringView ref, int* column, int* row) {
  // Letters are read in bijective base 26: "AB" gives 1*26+2 = 28, so column 27 counting from 0.
  // Only upper-case letters are read, and growth stops once the limit is passed so the value
  // cannot overflow.
  qsizetype i = 0;
  int c = 0;
  while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && c <= kSheetColumns)
    c = c * 26 + (ref[i++].unicode() - u'A' + 1);
  if (i == 0 || c > kSheetColumns) return false;
  bool ok = false;
  const int r = ref.sliced(i).toInt(&ok);
  // When no digits follow, toInt fails and the test stops before ref[i] is read. A leading sign is
  // refused because toInt would accept one.
  if (!ok || ref[i] == u'+' || ref[i] == u'-' || r < 1 || r > kSheetRows) return false;
  *column = c - 1;
  *row = r;
  return true;
}

// Streams the sheet as a state machine. Cells of one row are collected, then handed to the
// ListBuilder as one row; any structural fault throws Broken with the current row number.
class SheetReader {
 public:
  SheetReader(const SharedStrings& shared, const QList<bool>& date_styles, int max_rows)
      : shared_(shared), date_styles_(date_styles), builder_(max_rows, ColumnNames::Letters) {}

  void read(ZipArchive& zip, const QByteArray& part) {
    part_ = QString::fromUtf8(part);
    zip.stream(part, kMaxSheetBytes, [this](QXmlStreamReader& r) { return token(r); });
    // Hidden rows with values refuse the list only after the whole sheet is read, so the message
    // can list them. At most 20 are named: 23 such rows show 20 numbers and " 외 3개".
    if (!hidden_rows_.isEmpty()) {
      QStringList numbers;
      for (qsizetype i = 0; i < hidden_rows_.size() && i < 20; ++i)
        numbers << QString::number(hidden_rows_[i]);
      QString rows = numbers.join(QStringLiteral(", "));
      if (hidden_rows_.size() > 20)
        rows += QStringLiteral(" 외 %1개").arg(hidden_rows_.size() - 20);
      builder_.Refuse(hidden_rows_[0], QString(),
                      QStringLiteral("숨겨진 행(필터로 가려진 행 포함)에 값이 있습니다: %1행. "
                                     "보이는 행만 보내도록 숨기기를 풀거나 지운 후 다시 "
                                     "불러오십시오.")
                          .arg(rows));
    }
  }

  AccountList take() { return builder_.Take(); }

 private:
  [[noreturn]] void bad(const QString& why) const {
    throw Broken{row_, QString(), Damaged(part_, why)};
  }

  // Returns false to stop the stream as soon as the builder has refused the list.
  bool token(QXmlStreamReader& r) {
    if (r.isStartElement()) {
      const QStringView name = r.name();
      if (name == u"sheetData") {
        in_data_ = true;
      } else if (!in_data_) {
        return true;
      } else if (name == u"row") {
        startRow(r.attributes());
      } else if (name == u"c") {
        startCell(r.attributes());
      } else if (in_cell_ && name == u"v") {
        // Both <v> and an inline string's <t> collect the value. A <t> inside a phonetic run does
        // not.
        in_value_ = true;
        has_value_ = true;
      } else if (in_cell_ && name == u"f") {
        has_formula_ = true;
      } else if (in_cell_ && name == u"rPh") {
        ++phonetic_;
      } else if (in_cell_ && name == u"t" && phonetic_ == 0) {
        in_value_ = true;
        has_value_ = true;
      }
    } else if (r.isCharacters() && in_value_) {
      if (value_.size() <= kMaxListCellBytes) value_ += r.text();
    } else if (r.isEndElement() && in_data_) {
      const QStringView name = r.name();
      if (name == u"v" || name == u"t") {
        in_value_ = false;
      } else if (name == u"rPh") {
        --phonetic_;
      } else if (name == u"c") {
        endCell();
      } else if (name == u"row") {
        endRow();
      } else if (name == u"sheetData") {
        in_data_ = false;
      }
    }
    return !builder_.refused();
  }

  void startRow(const QXmlStreamAttributes& a) {
    if (in_row_) bad(QStringLiteral("행 안의 행"));
    // Without an r attribute, the row takes the number after the previous one. Row numbers must
    // strictly increase.
    int number = row_ + 1;
    if (const QStringView r = a.value(QStringLiteral("r")); !r.isEmpty()) {
      bool ok = false;
      number = r.toInt(&ok);
      if (!ok || number < 1) bad(QStringLiteral("행 번호 %1").arg(r));
    }
    if (number <= row_ || number > kSheetRows) bad(QStringLiteral("행 번호 %1").arg(number));
    row_ = number;
    in_row_ = true;
    // A row counts as hidden when flagged hidden or when its height is exactly zero.
    row_hidden_ =
        IsTrue(a.value(QStringLiteral("hidden"))) ||
        (a.hasAttribute(QStringLiteral("ht")) && a.value(QStringLiteral("ht")).toDouble() == 0.0);
    column_ = -1;
    cells_.clear();
  }

  void startCell(const QXmlStreamAttributes& a) {
    if (!in_row_ || in_cell_) bad(QStringLiteral("행 밖의 셀"));
    int column = column_ + 1;
    if (const QStringView ref = a.value(QStringLiteral("r")); !ref.isEmpty()) {
      int row = 0;
      // A cell reference must name the current row. Columns must strictly increase, as rows do.
      if (!CellReference(ref, &column, &row) || row != row_)
        bad(QStringLiteral("%1행의 셀 %2").arg(row_).arg(ref));
    }
    if (column <= column_ || column >= kSheetColumns)
      bad(QStringLiteral("%1행의 셀 순서").arg(row_));
    column_ = column;
    in_cell_ = true;
    type_ = a.value(QStringLiteral("t")).toString();
    style_ = 0;
    if (const QStringView s = a.value(QStringLiteral("s")); !s.isEmpty()) {
      bool ok = false;
      style_ = s.toInt(&ok);
      // Style 0 is accepted even when the list is empty because there is no styles part. Any other
      // style must index the list.
      if (!ok || style_ < 0 || (style_ > 0 && style_ >= date_styles_.size()))
        bad(QStringLiteral("셀 서식 %1").arg(s));
    }
    value_.clear();
    has_value_ = false;
    has_formula_ = false;
    in_value_ = false;
    phonetic_ = 0;
  }

  void refuseCell(const QString& what) {
    builder_.Refuse(row_, ColumnName(column_, ColumnNames::Letters), what);
  }

  void endCell() {
    in_cell_ = false;
    SourceCell cell{column_, CellKind::Text, QString()};
    // A formula without a cached value is kept as its own kind. A cell with neither is skipped.
    if (has_formula_ && !has_value_) {
      cell.kind = CellKind::FormulaWithoutValue;
    } else if (!has_value_) {
      return;
    } else if (type_ == u"s") {
      bool ok = false;
      // A missing or out-of-range index is a damaged file. A too-long string refuses only this
      // cell.
      const qsizetype index = value_.trimmed().toLongLong(&ok);
      if (!ok || index < 0 || index >= shared_.size())
        bad(QStringLiteral("%1 셀의 공유 문자열 %2번이 없음")
                .arg(ColumnName(column_, ColumnNames::Letters), value_.left(20)));
      if (shared_.tooLong(index)) {
        refuseCell(QStringLiteral("셀이 %1바이트를 넘습니다.").arg(kMaxListCellBytes));
        return;
      }
      cell.text = shared_.at(index);
    } else if (type_ == u"inlineStr" || type_ == u"str") {
      cell.text = value_;
    } else if (type_.isEmpty() || type_ == u"n") {
      bool ok = false;
      // The number must parse, but cell.text keeps it as written, not reformatted.
      value_.toDouble(&ok);
      if (!ok)
        bad(QStringLiteral("%1 셀의 숫자 %2")
                .arg(ColumnName(column_, ColumnNames::Letters), value_.left(20)));
      cell.kind =
          style_ < date_styles_.size() && date_styles_[style_] ? CellKind::Date : CellKind::Number;
      cell.text = value_;
    } else if (type_ == u"b") {
      // Boolean and error cells carry no text, only their kind.
      cell.kind = CellKind::Boolean;
    } else if (type_ == u"e") {
      cell.kind = CellKind::Error;
    } else if (type_ == u"d") {
      cell.kind = CellKind::Date;
    } else {
      bad(QStringLiteral("셀 종류 %1").arg(type_.left(20)));
    }
    // Whitespace-only text is dropped, so it cannot make a row look non-empty.
    if (cell.kind == CellKind::Text && cell.text.trimmed().isEmpty()) return;
    // A UTF-16 unit takes at most 3 UTF-8 bytes, so only text longer than a third of the bound is
    // encoded to measure it.
    if (cell.text.size() > kMaxListCellBytes / 3 && cell.text.toUtf8().size() > kMaxListCellBytes) {
      refuseCell(QStringLiteral("셀이 %1바이트를 넘습니다.").arg(kMaxListCellBytes));
      return;
    }
    if (column_ >= kMaxListCells) {
      refuseCell(QStringLiteral("%1열보다 오른쪽에 값이 있습니다.").arg(kMaxListCells));
      return;
    }
    cells_.append(std::move(cell));
  }

  // Rows without kept cells are skipped. Once a hidden row with values has been seen, later rows
  // are not added, because read will refuse the list anyway.
  void endRow() {
    in_row_ = false;
    if (cells_.isEmpty()) return;
    if (row_hidden_) {
      hidden_rows_.append(row_);
      return;
    }
    if (hidden_rows_.isEmpty()) builder_.AddRow(row_, cells_);
  }

  const SharedStrings& shared_;
  const QList<bool>& date_styles_;
  ListBuilder builder_;
  QString part_;
  bool in_data_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool row_hidden_ = false;
  bool has_value_ = false;
  bool has_formula_ = false;
  int phonetic_ = 0;
  int row_ = 0;
  int column_ = -1;
  int style_ = 0;
  QString type_;
  QString value_;
  QList<SourceCell> cells_;
  QList<int> hidden_rows_;
};

}  // namespace

// The workbook and relationship parts are read first to find the sheet, then the shared strings
// and styles the sheet needs, and the sheet last. Any Broken thrown on the way becomes the list's
// refusal, carrying its row and message.
AccountList ReadXlsxList(const QString& path, int max_rows) {
  AccountList list;
  try {
    ZipArchive zip(path);
    if (!zip.isOpen())
      Fail(QStringLiteral("엑셀(.xlsx) 파일이 아니거나 손상되었습니다: %1").arg(path));
    const QByteArray sheet = FirstSheetPart(zip);
    SharedStrings shared;
    shared.read(zip);
    const QList<bool> date_styles = DateStyles(zip);
    SheetReader reader(shared, date_styles, max_rows);
    reader.read(zip, sheet);
    return reader.take();
  } catch (const Broken& broken) {
    list.refusal = ListRefusal{broken.line, broken.column, broken.what};
  }
  return list;
}

}  // namespace transfer
