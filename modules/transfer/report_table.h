#pragma once

#include "transfer/transfer_rows.h"

#include <QList>
#include <QString>
#include <QStringList>

// The transfer list and one file's accounts as tables of text, the way the viewer shows them and
// the exports and printouts write them.
namespace transfer {

struct ReportTable {
  QString title;
  QStringList headings;
  QList<QStringList> rows;
  QList<int> number_columns;  // right-aligned; written as numbers to a workbook
};

ReportTable TransferListTable(const QList<TransferSummary>& transfers);
ReportTable TransferAccountsTable(const TransferSummary& transfer,
                                  const QList<AccountResultRow>& accounts);

// One file's accounts, cell by cell, for a grid that draws only what it shows. The line
// number column counts from 1 in the file's order.
inline constexpr int kAccountLineColumn = 0;
inline constexpr int kAccountAmountColumn = 2;
inline constexpr int kAccountColumnCount = 7;
QStringList AccountHeadings();
QList<int> AccountNumberColumns();
QString AccountCell(const AccountResultRow& account, int n, int column);
QString AccountsTitle(const TransferSummary& transfer);

// "1,234,567"
QString GroupedNumber(qint64 value);

// CSV in CP949 with CR LF line ends, as the station's other shared files.
bool WriteCsv(const ReportTable& table, const QString& path, QString* error);
// One sheet named after the title.
bool WriteXlsx(const ReportTable& table, const QString& path, QString* error);
// An HTML table for Qt's text document (printing and PDF).
QString ReportHtml(const ReportTable& table);

}  // namespace transfer
