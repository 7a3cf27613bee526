#include "hq/refused_chart.h"

#include "hq/html_page.h"
#include "table_export.h"

#include <QHash>
#include <algorithm>

namespace hq {

QString RefusedChartSvg(const QList<RefusedDay>& days, QDate from, QDate to) {
  constexpr int kWidth = 720, kHeight = 200, kLeft = 90, kBottom = 24, kTop = 12;
  QHash<QDate, qint64> amounts;
  for (const RefusedDay& d : days) amounts[d.day] += d.amount;
  const qint64 span = from.daysTo(to) + 1;
  if (span <= 0) return {};
  qint64 most = 0;
  for (QDate d = from; d <= to; d = d.addDays(1)) most = std::max(most, amounts.value(d));
  const double plot_height = kHeight - kBottom - kTop;
  const double slot = static_cast<double>(kWidth - kLeft) / static_cast<double>(span);
  QString svg = QStringLiteral(
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                    "viewBox=\"0 0 %1 %2\" role=\"img\" aria-label=\"일자별 불능금액\">"
                    "<title>일자별 불능금액 %3 ~ %4</title>")
                    .arg(kWidth)
                    .arg(kHeight)
                    .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
  svg += QStringLiteral(
             "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#888\"/>"
             "<text x=\"%4\" y=\"%5\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">%6</text>"
             "<text x=\"%4\" y=\"%2\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">0</text>")
             .arg(kLeft)
             .arg(kHeight - kBottom)
             .arg(kWidth)
             .arg(kLeft - 6)
             .arg(kTop + 10)
             .arg(station::GroupedNumber(most));
  int n = 0;
  // A label under every bar would overlap beyond a fortnight.
  const qint64 label_every = std::max<qint64>(1, span / 14);
  for (QDate d = from; d <= to; d = d.addDays(1), ++n) {
    const qint64 amount = amounts.value(d);
    const double x = kLeft + n * slot + slot * 0.15;
    const double h =
        most > 0 ? plot_height * static_cast<double>(amount) / static_cast<double>(most) : 0.0;
    if (amount > 0)
      svg += QStringLiteral(
                 "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#c0392b\">"
                 "<title>%5 %6원</title></rect>")
                 .arg(x, 0, 'f', 1)
                 .arg(kHeight - kBottom - h, 0, 'f', 1)
                 .arg(slot * 0.7, 0, 'f', 1)
                 .arg(h, 0, 'f', 1)
                 .arg(d.toString(Qt::ISODate), Escaped(station::GroupedNumber(amount)));
    if (n % label_every == 0)
      svg += QStringLiteral(
                 "<text x=\"%1\" y=\"%2\" font-size=\"10\" text-anchor=\"middle\" "
                 "fill=\"#444\">%3</text>")
                 .arg(x + slot * 0.35, 0, 'f', 1)
                 .arg(kHeight - 8)
                 .arg(d.toString(QStringLiteral("MM-dd")));
  }
  return svg + QStringLiteral("</svg>");
}

}  // namespace hq
