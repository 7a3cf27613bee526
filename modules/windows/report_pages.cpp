/*
 * Lays a report table out on a paged device and paints it. Measure derives one Geometry from the
 * table and the device: fonts, row, title and foot heights, column widths fitted to the page and
 * rows per page. PageReport and WriteReportPages both call it, so the page count known beforehand
 * is the one painted. PaintPage draws a single page from that geometry, and SummaryReport builds
 * the table a summary prints.
 */
#include "windows/report_pages.h"

#include "windows/background_work.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace modules {
namespace {

// Rows measured for the column widths: the first ones and the last ones, since long texts (the
// largest line numbers and amounts) come last as often as first.
constexpr qsizetype kMeasuredRows = 200;
// Multiplied by the page count in EstimatedPdfBytes; nothing compares a written file with it.
constexpr qint64 kPdfBytesPerPage = 9'000;

QFont ReportFont() { return QFont(QStringLiteral("NanumGothic"), 8); }

struct Geometry {
  QFont font;
  QFont title_font;
  qreal row_height = 0;
  qreal title_height = 0;
  qreal foot_height = 0;
  QList<qreal> widths;  // of each column, filling the page's width
  int rows_per_page = 1;
};

Geometry Measure(const station::ReportTable& table, QPagedPaintDevice& device) {
  Geometry g;
  g.font = ReportFont();
  g.title_font = g.font;
  g.title_font.setBold(true);
  g.title_font.setPointSizeF(g.font.pointSizeF() * 1.4);
  const QFontMetricsF metrics(g.font, &device);
  g.row_height = metrics.height() * 1.5;
  g.title_height = QFontMetricsF(g.title_font, &device).height() * 1.8;
  g.foot_height = g.row_height * 1.5;
  const qreal page_height = device.height();
  // Room is left for the title, the foot and the heading row. On a page 1000 high with a title of
  // 50, a foot of 30 and rows of 20, (1000 − 50 − 30) / 20 gives 46 rows, less one for the
  // headings leaves 45. There is never fewer than one.
  g.rows_per_page = std::max(
      1, static_cast<int>((page_height - g.title_height - g.foot_height) / g.row_height) - 1);

  const qsizetype columns = table.headings.size();
  QList<qreal> natural(columns, 0);
  auto measure = [&](const QStringList& cells) {
    for (qsizetype c = 0; c < columns && c < cells.size(); ++c)
      natural[c] = std::max(natural[c], metrics.horizontalAdvance(cells[c]));
  };
  measure(table.headings);
  const qsizetype rows = table.rows.size();
  for (qsizetype r = 0; r < std::min(rows, kMeasuredRows); ++r) measure(table.rows[r]);
  // Starting at no less than kMeasuredRows keeps any row from being measured twice. 300 rows are
  // measured as 0–199 and then 200–299, and 1000 rows as 0–199 and then 800–999.
  for (qsizetype r = std::max(kMeasuredRows, rows - kMeasuredRows); r < rows; ++r)
    measure(table.rows[r]);
  const qreal padding = metrics.horizontalAdvance(QStringLiteral("  "));
  qreal total = 0;
  for (qreal& w : natural) total += (w += padding);
  // The padded widths are scaled in proportion to fill the device's width, so natural widths of
  // 100 and 300 on a page 800 wide become 200 and 600. With no headings the total is zero and the
  // scale stays one.
  const qreal scale = total > 0 ? device.width() / total : 1;
  for (const qreal w : natural) g.widths << w * scale;
  return g;
}

void PaintPage(QPainter& painter, const station::ReportTable& table, const Geometry& g, int page,
               int pages, const QRectF& area) {
  painter.setFont(g.title_font);
  painter.drawText(QRectF(area.left(), area.top(), area.width(), g.title_height),
                   Qt::AlignLeft | Qt::AlignVCenter, table.title);
  painter.setFont(g.font);
  const qreal pad = QFontMetricsF(g.font, painter.device()).horizontalAdvance(u' ');
  auto draw_row = [&](const QStringList& cells, qreal y, bool heading) {
    qreal x = area.left();
    for (qsizetype c = 0; c < g.widths.size(); ++c) {
      const QRectF cell(x, y, g.widths[c], g.row_height);
      painter.drawRect(cell);
      const bool number = !heading && table.number_columns.contains(static_cast<int>(c));
      const Qt::Alignment align = (heading  ? Qt::AlignHCenter
                                   : number ? Qt::AlignRight
                                            : Qt::AlignLeft) |
                                  Qt::AlignVCenter;
      // Each cell's text is inset by one space on both sides, and a row shorter than the headings
      // draws empty text in its missing cells.
      painter.drawText(cell.adjusted(pad, 0, -pad, 0), static_cast<int>(align), cells.value(c));
      x += g.widths[c];
    }
  };
  qreal y = area.top() + g.title_height;
  QFont bold = g.font;
  bold.setBold(true);
  painter.setFont(bold);
  draw_row(table.headings, y, true);
  painter.setFont(g.font);
  const qsizetype first = static_cast<qsizetype>(page) * g.rows_per_page;
  const qsizetype last = std::min(table.rows.size(), first + g.rows_per_page);
  for (qsizetype r = first; r < last; ++r) {
    y += g.row_height;
    draw_row(table.rows[r], y, false);
  }
  painter.drawText(QRectF(area.left(), area.bottom() - g.foot_height, area.width(), g.foot_height),
                   Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
}

// Ceiling division with a floor of one page, so an empty table still prints its title and
// headings. For example, 91 rows at 45 a page give (91 + 44) / 45 = 3.
int PagesOf(qsizetype rows, int rows_per_page) {
  return std::max(1, static_cast<int>((rows + rows_per_page - 1) / rows_per_page));
}

}  // namespace

ReportPaging PageReport(const station::ReportTable& table, QPagedPaintDevice& device) {
  const Geometry g = Measure(table, device);
  return {g.rows_per_page, PagesOf(table.rows.size(), g.rows_per_page)};
}

qint64 EstimatedPdfBytes(int pages) { return kPdfBytesPerPage * pages; }

bool WriteReportPages(const station::ReportTable& table, QPagedPaintDevice& device,
                      const TaskControl& control) {
  const Geometry g = Measure(table, device);
  const int pages = PagesOf(table.rows.size(), g.rows_per_page);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  QPen thin = painter.pen();
  // A zero-width pen is Qt's cosmetic pen, one device pixel wide at any resolution, so the cell
  // rules stay hairlines.
  thin.setWidthF(0);
  painter.setPen(thin);
  const QRectF area(0, 0, device.width(), device.height());
  for (int page = 0; page < pages; ++page) {
    // Checked before each page, so a page once begun is always finished. The painter is ended
    // before giving up.
    if (control.Cancelled()) {
      painter.end();
      return false;
    }
    if (page > 0 && !device.newPage()) return false;
    PaintPage(painter, table, g, page, pages, area);
    control.Report(page + 1, pages);
  }
  return painter.end();
}

station::ReportTable SummaryReport(const transfer::TransferSummary& transfer,
                                   const QList<transfer::AccountResultRow>& accounts) {
  station::ReportTable t;
  qint64 count = 0, amount = 0, accepted = 0, accepted_amount = 0, refused = 0, refused_amount = 0;
  t.headings = transfer::AccountHeadings();
  t.number_columns = transfer::AccountNumberColumns();
  // Every account counts toward the request totals, and an amount that does not parse as a whole
  // number counts as zero.
  for (qsizetype i = 0; i < accounts.size(); ++i) {
    const transfer::AccountResultRow& a = accounts[i];
    const qint64 value = a.amount.trimmed().toLongLong();
    ++count;
    amount += value;
    // Accepted needs a result that is not a refusal, so accounts still without a result count in
    // neither the accepted nor the refused totals.
    if (a.has_result && !a.refused) {
      ++accepted;
      accepted_amount += value;
    }
    if (!a.refused) continue;
    ++refused;
    refused_amount += value;
    QStringList row;
    for (int c = 0; c < transfer::kAccountColumnCount; ++c)
      row << transfer::AccountCell(a, static_cast<int>(i + 1), c);
    t.rows.append(std::move(row));
  }
  using station::GroupedNumber;
  t.title = QStringLiteral("%1 요약   의뢰 %2건 %3원   정상 %4건 %5원   불능 %6건 %7원")
                .arg(transfer::AccountsTitle(transfer), GroupedNumber(count), GroupedNumber(amount),
                     GroupedNumber(accepted), GroupedNumber(accepted_amount),
                     GroupedNumber(refused), GroupedNumber(refused_amount));
  return t;
}

}  // namespace modules
