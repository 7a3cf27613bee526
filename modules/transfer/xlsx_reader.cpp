// Reads the first sheet of an .xlsx workbook: the zip container through minizip, the sheet's XML
// through QXmlStreamReader.
#include "transfer/account_sources.h"

#include <minizip/unzip.h>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace transfer {
namespace {

// The parts of a workbook are small; anything larger is not a sheet of accounts.
constexpr qint64 kMaxPartBytes = 256LL * 1024 * 1024;

class ZipArchive {
 public:
  explicit ZipArchive(const QString& path) : zip_(unzOpen64(QFile::encodeName(path).constData())) {}
  ~ZipArchive() {
    if (zip_) unzClose(zip_);
  }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool isOpen() const { return zip_ != nullptr; }

  std::optional<QByteArray> part(const QByteArray& name) {
    if (unzLocateFile(zip_, name.constData(), 0) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > static_cast<quint64>(kMaxPartBytes))
      return std::nullopt;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(info.uncompressed_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
      const int n = unzReadCurrentFile(
          zip_, bytes.data() + filled,
          static_cast<unsigned>(qMin<qsizetype>(bytes.size() - filled, 1 << 20)));
      if (n <= 0) break;
      filled += n;
    }
    const bool whole = unzCloseCurrentFile(zip_) == UNZ_OK && filled == bytes.size();
    if (!whole) return std::nullopt;
    return bytes;
  }

 private:
  unzFile zip_;
};

QStringList SharedStrings(const QByteArray& xml) {
  QStringList strings;
  QXmlStreamReader reader(xml);
  QString current;
  bool in_item = false;
  bool in_phonetic = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      if (reader.name() == u"si") {
        in_item = true;
        current.clear();
      } else if (reader.name() == u"rPh") {
        in_phonetic = true;
      } else if (reader.name() == u"t" && in_item && !in_phonetic) {
        current += reader.readElementText();
      }
    } else if (reader.isEndElement()) {
      if (reader.name() == u"si") {
        strings.append(current);
        in_item = false;
      } else if (reader.name() == u"rPh") {
        in_phonetic = false;
      }
    }
  }
  return strings;
}

// "xl/worksheets/sheet1.xml" for the workbook's first sheet.
QByteArray FirstSheetPart(ZipArchive& zip) {
  const QByteArray fallback = "xl/worksheets/sheet1.xml";
  const auto workbook = zip.part("xl/workbook.xml");
  const auto rels = zip.part("xl/_rels/workbook.xml.rels");
  if (!workbook || !rels) return fallback;
  QString id;
  QXmlStreamReader wb(*workbook);
  while (!wb.atEnd() && id.isEmpty()) {
    wb.readNext();
    if (wb.isStartElement() && wb.name() == u"sheet") {
      for (const QXmlStreamAttribute& a : wb.attributes())
        if (a.name() == u"id") id = a.value().toString();
    }
  }
  QXmlStreamReader rel(*rels);
  while (!rel.atEnd()) {
    rel.readNext();
    if (rel.isStartElement() && rel.name() == u"Relationship" &&
        rel.attributes().value(QStringLiteral("Id")) == id) {
      QString target = rel.attributes().value(QStringLiteral("Target")).toString();
      if (target.startsWith(u'/')) return target.mid(1).toUtf8();
      return "xl/" + target.toUtf8();
    }
  }
  return fallback;
}

int ColumnIndex(QStringView ref) {
  int column = 0;
  for (const QChar c : ref) {
    if (c < u'A' || c > u'Z') break;
    column = column * 26 + (c.unicode() - u'A' + 1);
  }
  return column - 1;
}

// Spreadsheets keep numbers as decimal text; whole numbers come back without exponent or ".0".
QString NumberText(const QString& value) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (ok && (value.contains(u'E') || value.contains(u'e') || value.contains(u'.')) &&
      number == static_cast<double>(static_cast<qint64>(number)) && qAbs(number) < 1e18)
    return QString::number(static_cast<qint64>(number));
  return value;
}

QList<SourceRow> SheetRows(const QByteArray& xml, const QStringList& shared) {
  QList<SourceRow> rows;
  QXmlStreamReader reader(xml);
  SourceRow row;
  int next_row = 1;
  int column = -1;
  QString type;
  QString value;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      if (reader.name() == u"row") {
        bool ok = false;
        const int number = reader.attributes().value(QStringLiteral("r")).toInt(&ok);
        row = SourceRow{ok ? number : next_row, {}};
      } else if (reader.name() == u"c") {
        const auto ref = reader.attributes().value(QStringLiteral("r"));
        column = ref.isEmpty() ? static_cast<int>(row.cells.size()) : ColumnIndex(ref);
        type = reader.attributes().value(QStringLiteral("t")).toString();
        value.clear();
      } else if (reader.name() == u"v" || reader.name() == u"t") {
        value += reader.readElementText();
      }
    } else if (reader.isEndElement()) {
      if (reader.name() == u"c" && column >= 0 && column < 1024) {
        QString text = value;
        if (type == u"s")
          text = shared.value(value.toInt());
        else if (type.isEmpty() || type == u"n")
          text = NumberText(value);
        while (row.cells.size() <= column) row.cells.append(QString());
        row.cells[column] = text;
      } else if (reader.name() == u"row") {
        next_row = row.line + 1;
        rows.append(std::move(row));
        row = SourceRow{};
      }
    }
  }
  return rows;
}

}  // namespace

std::optional<QList<SourceRow>> ReadXlsxRows(const QString& path, QString* error) {
  ZipArchive zip(path);
  if (!zip.isOpen()) {
    *error = QStringLiteral("엑셀(.xlsx) 파일을 읽을 수 없습니다: %1").arg(path);
    return std::nullopt;
  }
  const auto strings = zip.part("xl/sharedStrings.xml");
  const auto sheet = zip.part(FirstSheetPart(zip));
  if (!sheet) {
    *error = QStringLiteral("엑셀(.xlsx) 파일에 시트가 없습니다: %1").arg(path);
    return std::nullopt;
  }
  return SheetRows(*sheet, strings ? SharedStrings(*strings) : QStringList());
}

}  // namespace transfer
