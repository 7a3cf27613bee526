/*
 * Turns transfer summaries and one file's account results into station::ReportTable values holding
 * only display strings, and renders any such table as HTML. TransferListTable builds one row per
 * transfer. TransferAccountsTable fills its rows through AccountCell, the same per-cell function a
 * grid can call on its own, so the grid and the exports show the same text. ReportHtml escapes the
 * title, every heading and every cell, and right-aligns the columns listed in number_columns.
 */
#include "transfer/report_table.h"

#include "transfer/result_codes.h"

namespace transfer {

using station::GroupedNumber;
using station::ReportTable;

namespace {

// Only a string of exactly eight characters is split, and its digits are not checked: "12345678"
// becomes "1234-56-78". Any other length, including an empty string, comes back unchanged.
QString ShownDate(const QString& yyyymmdd) {
  if (yyyymmdd.size() != 8) return yyyymmdd;
  return yyyymmdd.left(4) + u'-' + yyyymmdd.mid(4, 2) + u'-' + yyyymmdd.mid(6, 2);
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

ReportTable TransferListTable(const QList<TransferSummary>& transfers) {
  ReportTable t;
  t.title = QStringLiteral("파일송수신내역");
  t.headings = {QStringLiteral("구분"),     QStringLiteral("이체일자"), QStringLiteral("업무구분"),
                QStringLiteral("업무명"),   QStringLiteral("기관코드"), QStringLiteral("상태"),
                QStringLiteral("의뢰건수"), QStringLiteral("의뢰금액"), QStringLiteral("정상건수"),
                QStringLiteral("정상금액"), QStringLiteral("불능건수"), QStringLiteral("불능금액")};
  // These indexes are the last six headings, the counts and amounts, which ReportHtml
  // right-aligns. They must move with the headings if the heading order changes.
  t.number_columns = {6, 7, 8, 9, 10, 11};
  // Cells go in the same order as the twelve headings above, so a cell's position is its heading
  // index.
  for (const TransferSummary& s : transfers)
    t.rows.append({station::DirectionName(s.direction), ShownDate(s.trade_date), s.trade_code,
                   s.trade_name, s.institution_code, TransferStateName(s.state),
                   GroupedNumber(s.requested_count), GroupedNumber(s.requested_amount),
                   GroupedNumber(s.accepted_count), GroupedNumber(s.accepted_amount),
                   GroupedNumber(s.refused_count), GroupedNumber(s.refused_amount)});
  return t;
}

QStringList AccountHeadings() {
  return {QStringLiteral("순번"),     QStringLiteral("계좌번호"), QStringLiteral("금액"),
          QStringLiteral("결과구분"), QStringLiteral("결과코드"), QStringLiteral("처리결과"),
          QStringLiteral("결과내용")};
}

// Only the line number and the amount are right-aligned; the account number stays left-aligned
// like text.
QList<int> AccountNumberColumns() { return {kAccountLineColumn, kAccountAmountColumn}; }

// n is the 1-based line number the caller counts. A column outside the enum yields an empty
// string.
QString AccountCell(const AccountResultRow& a, int n, int column) {
  switch (column) {
    case kAccountLineColumn:
      return GroupedNumber(n);
    case kAccountNumberColumn:
      return a.account.trimmed();
    case kAccountAmountColumn:
      // The amount is stored as text. It is trimmed and parsed, and text that does not parse as a
      // number gives 0, so it shows as "0".
      return GroupedNumber(a.amount.trimmed().toLongLong());
    case kAccountResultKindColumn:
      return a.result_kind.trimmed();
    case kAccountResultCodeColumn:
      return a.result_code.trimmed();
    // has_result is tested first, so a row with no result shows the no-result label whatever
    // refused holds.
    case kAccountOutcomeColumn:
      return !a.has_result ? QStringLiteral("결과없음")
             : a.refused   ? QStringLiteral("불능")
                           : QStringLiteral("정상");
    case kAccountMeaningColumn:
      return ResultMeaning(a.has_result, a.result_code);
  }
  return {};
}

QString AccountsTitle(const TransferSummary& transfer) {
  return QStringLiteral("이체내역 %1 %2 %3")
      .arg(ShownDate(transfer.trade_date), transfer.institution_code, transfer.trade_code);
}

ReportTable TransferAccountsTable(const TransferSummary& transfer,
                                  const QList<AccountResultRow>& accounts) {
  ReportTable t;
  t.title = AccountsTitle(transfer);
  t.headings = AccountHeadings();
  t.number_columns = AccountNumberColumns();
  t.rows.reserve(accounts.size());
  // n counts from 1 in the order of accounts, which is the order the detail query returned.
  int n = 0;
  for (const AccountResultRow& a : accounts) {
    ++n;
    QStringList row;
    row.reserve(kAccountColumnCount);
    // Each row gets kAccountColumnCount cells in enum order, so a cell's index equals its
    // AccountColumn value and matches AccountNumberColumns.
    for (int c = 0; c < kAccountColumnCount; ++c) row << AccountCell(a, n, c);
    t.rows.append(std::move(row));
  }
  return t;
}

QString ReportHtml(const station::ReportTable& table) {
  QString html = QStringLiteral(
                     "<h3>%1</h3><table border=\"1\" cellspacing=\"0\" "
                     "cellpadding=\"3\"><tr>")
                     .arg(Escaped(table.title));
  for (const QString& h : table.headings) html += QStringLiteral("<th>%1</th>").arg(Escaped(h));
  html += QStringLiteral("</tr>");
  for (const QStringList& row : table.rows) {
    html += QStringLiteral("<tr>");
    // Each cell index is looked up in number_columns, so a row longer than the headings still gets
    // an alignment for each cell.
    for (qsizetype c = 0; c < row.size(); ++c) {
      const bool number = table.number_columns.contains(static_cast<int>(c));
      html += QStringLiteral("<td align=\"%1\">%2</td>")
                  .arg(number ? QStringLiteral("right") : QStringLiteral("left"), Escaped(row[c]));
    }
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

}  // namespace transfer
