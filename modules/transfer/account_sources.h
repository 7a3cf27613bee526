#pragma once

#include "transfer/account_lines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reading the accounts of a transfer file from a CSV file (CP949 or UTF-8) or an .xlsx workbook.
namespace transfer {

// One row of a table with its line (CSV) or row number (sheet), 1-based.
struct SourceRow {
  int line = 0;
  QStringList cells;
};

// UTF-8 when the bytes are valid UTF-8 (a byte order mark is dropped), CP949 otherwise.
QString DecodeText(const QByteArray& bytes);

// Comma-separated (or tab-separated, when the first line has tabs and no commas), with quoted
// fields as spreadsheets write them.
QList<SourceRow> ParseCsv(const QString& text);

// The first sheet of an .xlsx workbook; nullopt with the reason when it cannot be read.
std::optional<QList<SourceRow>> ReadXlsxRows(const QString& path, QString* error);

// Which columns hold the account and the amount. A first row that names them (계좌번호, 금액,
// account, amount, ...) is a heading: it gives the columns and is skipped. Without one the first
// column is the account and the second the amount.
QList<InputLine> AccountLinesFromRows(const QList<SourceRow>& rows);

// A .csv or .xlsx file by its suffix.
std::optional<QList<InputLine>> ReadAccountsFile(const QString& path, QString* error);

}  // namespace transfer
