#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A table of text as the station's lists show it, and the exports every program writes of one:
// the modules' viewers and registers, kelmar-transfer's report and the head office's pages.
namespace station {

struct ReportTable {
  QString title;
  QStringList headings;
  QList<QStringList> rows;
  QList<int> number_columns;  // right-aligned; written as numbers to a workbook
};

// "1,234,567"
QString GroupedNumber(qint64 value);

// CSV in CP949 with CR LF line ends, as the station's other shared files. Numbers go out plain;
// a text that a spreadsheet program would run as a formula gets an apostrophe in front.
QByteArray CsvBytes(const ReportTable& table);
bool WriteCsv(const ReportTable& table, const QString& path, QString* error);

// One sheet named after the title.
bool WriteXlsx(const ReportTable& table, const QString& path, QString* error);
// The same workbook as bytes (made in a temporary file, which is removed).
std::optional<QByteArray> XlsxBytes(const ReportTable& table, QString* error);

}  // namespace station
