#include "transfer/report_table.h"

#include "cp949.h"
#include "transfer/result_codes.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QSaveFile>

namespace transfer {
namespace {

// A spreadsheet program runs a cell that begins with =, +, - or @ (or a tab or CR before one) as
// a formula; an apostrophe in front keeps it text.
QString CsvCell(const QString& cell) {
  QString text = cell;
  if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text[0])) text.prepend(u'\'');
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString ShownDate(const QString& yyyymmdd) {
  if (yyyymmdd.size() != 8) return yyyymmdd;
  return yyyymmdd.left(4) + u'-' + yyyymmdd.mid(4, 2) + u'-' + yyyymmdd.mid(6, 2);
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

QString GroupedNumber(qint64 value) {
  QString digits = QString::number(value < 0 ? -value : value);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return value < 0 ? u'-' + digits : digits;
}

ReportTable TransferListTable(const QList<TransferSummary>& transfers) {
  ReportTable t;
  t.title = QStringLiteral("파일송수신내역");
  t.headings = {QStringLiteral("구분"),     QStringLiteral("이체일자"), QStringLiteral("업무구분"),
                QStringLiteral("업무명"),   QStringLiteral("기관코드"), QStringLiteral("상태"),
                QStringLiteral("의뢰건수"), QStringLiteral("의뢰금액"), QStringLiteral("정상건수"),
                QStringLiteral("정상금액"), QStringLiteral("불능건수"), QStringLiteral("불능금액")};
  t.number_columns = {6, 7, 8, 9, 10, 11};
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

QList<int> AccountNumberColumns() { return {kAccountLineColumn, kAccountAmountColumn}; }

QString AccountCell(const AccountResultRow& a, int n, int column) {
  switch (column) {
    case kAccountLineColumn:
      return GroupedNumber(n);
    case 1:
      return a.account.trimmed();
    case kAccountAmountColumn:
      return GroupedNumber(a.amount.trimmed().toLongLong());
    case 3:
      return a.result_kind.trimmed();
    case 4:
      return a.result_code.trimmed();
    case 5:
      return !a.has_result ? QStringLiteral("결과없음")
             : a.refused   ? QStringLiteral("불능")
                           : QStringLiteral("정상");
    case 6:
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
  int n = 0;
  for (const AccountResultRow& a : accounts) {
    ++n;
    QStringList row;
    row.reserve(kAccountColumnCount);
    for (int c = 0; c < kAccountColumnCount; ++c) row << AccountCell(a, n, c);
    t.rows.append(std::move(row));
  }
  return t;
}

bool WriteCsv(const ReportTable& table, const QString& path, QString* error) {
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
  line(table.headings, false);
  for (const QStringList& row : table.rows) line(row, true);
  QSaveFile file(path);
  const QByteArray bytes = station::cp949::Encode(text);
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
  for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'}) sheet_name.replace(bad, u' ');
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheet_name.toUtf8().constData());
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  lxw_format* grouped = workbook_add_format(workbook);
  format_set_num_format(grouped, "#,##0");
  for (qsizetype c = 0; c < table.headings.size(); ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                           table.headings[c].toUtf8().constData(), bold);
  for (qsizetype r = 0; r < table.rows.size(); ++r) {
    const QStringList& row = table.rows[r];
    for (qsizetype c = 0; c < row.size(); ++c) {
      const auto rr = static_cast<lxw_row_t>(r + 1);
      const auto cc = static_cast<lxw_col_t>(c);
      if (table.number_columns.contains(static_cast<int>(c)))
        worksheet_write_number(
            sheet, rr, cc, static_cast<double>(QString(row[c]).remove(u',').toLongLong()), grouped);
      else
        worksheet_write_string(sheet, rr, cc, row[c].toUtf8().constData(), nullptr);
    }
  }
  const lxw_error result = workbook_close(workbook);
  if (result != LXW_NO_ERROR) {
    *error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)")
                 .arg(path, QString::fromUtf8(lxw_strerror(result)));
    return false;
  }
  return true;
}

QString ReportHtml(const ReportTable& table) {
  QString html = QStringLiteral(
                     "<h3>%1</h3><table border=\"1\" cellspacing=\"0\" "
                     "cellpadding=\"3\"><tr>")
                     .arg(Escaped(table.title));
  for (const QString& h : table.headings) html += QStringLiteral("<th>%1</th>").arg(Escaped(h));
  html += QStringLiteral("</tr>");
  for (const QStringList& row : table.rows) {
    html += QStringLiteral("<tr>");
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
