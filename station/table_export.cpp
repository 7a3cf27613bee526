/*
 * Writes a ReportTable, made of headings, text rows and the indices of numeric columns, as CSV or
 * XLSX. CSV text is built line by line, encoded as CP949 and written through QSaveFile, so the
 * target is replaced only on commit. XLSX is written by libxlsxwriter directly to the target path.
 * XlsxBytes reuses that writer in a temporary folder and reads the file back.
 */
#include "table_export.h"

#include "cp949.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace station {
namespace {

// A spreadsheet program runs a cell that begins with =, +, - or @ (or a tab or CR before one) as
// a formula; an apostrophe in front keeps it text.
QString CsvCell(const QString& cell) {
  QString text = cell;
  // For example "-5" in a text column is written as "'-5".
  if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text[0])) text.prepend(u'\'');
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  // Quotes inside are doubled: a"b becomes "a""b".
  return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

}  // namespace

QString GroupedNumber(qint64 value) {
  // Digits are grouped from the right: "1234567" gets a comma at index 4, then at 1, giving
  // "1,234,567".
  QString digits = QString::number(value < 0 ? -value : value);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return value < 0 ? u'-' + digits : digits;
}

QByteArray CsvBytes(const ReportTable& table) {
  QString text;
  // Amounts and counts go out as plain numbers, so a spreadsheet reads them as numbers.
  auto line = [&text, &table](const QStringList& cells, bool numbers) {
    QStringList out;
    for (qsizetype i = 0; i < cells.size(); ++i)
      out << (numbers && table.number_columns.contains(static_cast<int>(i))
                  ? QString(cells[i]).remove(u',')
                  : CsvCell(cells[i]));
    text += out.join(u',') + QStringLiteral("\r\n");
  };
  // Headings are always treated as text, even over numeric columns.
  line(table.headings, false);
  for (const QStringList& row : table.rows) line(row, true);
  return cp949::Encode(text);
}

bool WriteCsv(const ReportTable& table, const QString& path, QString* error) {
  QSaveFile file(path);
  const QByteArray bytes = CsvBytes(table);
  // If any step fails, the QSaveFile is never committed and is discarded, so an existing file at
  // path is left as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool WriteXlsx(const ReportTable& table, const QString& path, QString* error) {
  const QByteArray file_name = QFile::encodeName(path);
  lxw_workbook* workbook = workbook_new(file_name.constData());
  if (!workbook) {
    *error = QStringLiteral("파일을 쓸 수 없습니다: %1").arg(path);
    return false;
  }
  // Sheet names hold at most 31 characters and none of []:*?/\.
  QString sheet_name = table.title.left(31);
  // left(31) counts UTF-16 units, and each forbidden character becomes a space.
  for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'}) sheet_name.replace(bad, u' ');
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheet_name.toUtf8().constData());
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  lxw_format* grouped = workbook_add_format(workbook);
  // Numeric cells store the value and display it with thousands separators.
  format_set_num_format(grouped, "#,##0");
  for (qsizetype c = 0; c < table.headings.size(); ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                           table.headings[c].toUtf8().constData(), bold);
  for (qsizetype r = 0; r < table.rows.size(); ++r) {
    const QStringList& row = table.rows[r];
    for (qsizetype c = 0; c < row.size(); ++c) {
      // Row 0 holds the headings, so data row r goes to sheet row r + 1.
      const auto rr = static_cast<lxw_row_t>(r + 1);
      const auto cc = static_cast<lxw_col_t>(c);
      if (table.number_columns.contains(static_cast<int>(c)))
        worksheet_write_number(
            sheet, rr, cc, static_cast<double>(QString(row[c]).remove(u',').toLongLong()), grouped);
      else
        worksheet_write_string(sheet, rr, cc, row[c].toUtf8().constData(), nullptr);
    }
  }
  // The file is actually written here, and the workbook is freed whether or not the write
  // succeeds.
  const lxw_error result = workbook_close(workbook);
  if (result != LXW_NO_ERROR) {
    *error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)")
                 .arg(path, QString::fromUtf8(lxw_strerror(result)));
    return false;
  }
  return true;
}

std::optional<QByteArray> XlsxBytes(const ReportTable& table, QString* error) {
  // The temporary folder and its file are removed when dir goes out of scope, after readAll has
  // copied the bytes.
  const QTemporaryDir dir;
  if (!dir.isValid()) {
    *error = QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(dir.errorString());
    return std::nullopt;
  }
  const QString path = dir.filePath(QStringLiteral("table.xlsx"));
  if (!WriteXlsx(table, path, error)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("파일을 읽을 수 없습니다: %1 (%2)").arg(path, file.errorString());
    return std::nullopt;
  }
  return file.readAll();
}

}  // namespace station
