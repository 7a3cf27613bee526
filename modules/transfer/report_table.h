#pragma once

#include "table_export.h"
#include "transfer/transfer_rows.h"

#include <QList>
#include <QString>
#include <QStringList>

// The transfer list and one file's accounts as tables of text, the way the viewer shows them and
// the exports (station/table_export.h) and printouts write them.
namespace transfer {

station::ReportTable TransferListTable(const QList<TransferSummary>& transfers);
station::ReportTable TransferAccountsTable(const TransferSummary& transfer,
                                           const QList<AccountResultRow>& accounts);

// One file's accounts, cell by cell, for a grid that draws only what it shows. The line
// number column counts from 1 in the file's order.
enum AccountColumn : int {
  kAccountLineColumn = 0,        // 순번
  kAccountNumberColumn = 1,      // 계좌번호
  kAccountAmountColumn = 2,      // 금액
  kAccountResultKindColumn = 3,  // 결과구분
  kAccountResultCodeColumn = 4,  // 결과코드
  kAccountOutcomeColumn = 5,     // 처리결과
  kAccountMeaningColumn = 6,     // 결과내용
  kAccountColumnCount = 7,
};
QStringList AccountHeadings();
QList<int> AccountNumberColumns();
QString AccountCell(const AccountResultRow& account, int n, int column);
QString AccountsTitle(const TransferSummary& transfer);

// An HTML table for Qt's text document (printing and PDF).
QString ReportHtml(const station::ReportTable& table);

}  // namespace transfer
