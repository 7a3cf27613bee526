#include "hq/html_page.h"

namespace hq {
namespace {

QString Head(const QString& title) {
  return QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width\">"
             "<title>%1 - 켈마르 본사</title><link rel=\"stylesheet\" href=\"/style.css\">"
             "</head><body>")
      .arg(Escaped(title));
}

QString Menu(const QString& user) {
  return QStringLiteral(
             "<header><span class=\"brand\">켈마르 펌뱅킹 본사</span><nav>"
             "<a href=\"/chain\">지점 현황</a><a href=\"/doubt\">확인필요 파일</a>"
             "<a href=\"/refused\">일자별 불능금액</a></nav>"
             "<form method=\"post\" action=\"/logout\" class=\"who\"><span>%1</span>"
             "<button type=\"submit\">로그아웃</button></form></header>")
      .arg(Escaped(user));
}

}  // namespace

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

QString TableHtml(const HtmlTable& t) {
  const station::ReportTable& table = t.table;
  if (table.rows.isEmpty())
    return QStringLiteral("<p class=\"empty\">해당하는 자료가 없습니다.</p>");
  // Appended piece by piece: the chain's page has a row for each of 2,000 stations.
  QString html;
  html.reserve(200 + table.rows.size() * 40 * (table.headings.size() + 1));
  html += QLatin1String("<table><thead><tr>");
  for (const QString& h : table.headings)
    html += QLatin1String("<th>") + Escaped(h) + QLatin1String("</th>");
  html += QLatin1String("</tr></thead><tbody>");
  for (qsizetype r = 0; r < table.rows.size(); ++r) {
    const bool marked = r < t.marked_rows.size() && t.marked_rows[r];
    html += marked ? QLatin1String("<tr class=\"marked\">") : QLatin1String("<tr>");
    const QStringList& row = table.rows[r];
    for (qsizetype c = 0; c < row.size(); ++c) {
      html += table.number_columns.contains(static_cast<int>(c)) ? QLatin1String("<td class=\"n\">")
                                                                 : QLatin1String("<td>");
      const bool link = c == 0 && r < t.first_cell_links.size() && !t.first_cell_links[r].isEmpty();
      if (link) html += QLatin1String("<a href=\"") + Escaped(t.first_cell_links[r]) + u'"' + u'>';
      html += Escaped(row[c]);
      if (link) html += QLatin1String("</a>");
      html += QLatin1String("</td>");
    }
    html += QLatin1String("</tr>");
  }
  html += QLatin1String("</tbody></table>");
  return html;
}

QString ExportLinksHtml(const QString& path_and_query) {
  const QChar join = path_and_query.contains(u'?') ? u'&' : u'?';
  return QStringLiteral(
             "<p class=\"export\"><a href=\"%1%2format=csv\">CSV 내려받기</a>"
             "<a href=\"%1%2format=xlsx\">엑셀 내려받기</a></p>")
      .arg(Escaped(path_and_query), join);
}

QString PageHtml(const QString& title, const QString& user, const QString& body) {
  return Head(title) + Menu(user) +
         QStringLiteral("<main><h1>%1</h1>%2</main></body></html>\n").arg(Escaped(title), body);
}

QString SignInPageHtml(const QString& message) {
  const QString problem = message.isEmpty()
                              ? QString()
                              : QStringLiteral("<p class=\"problem\">%1</p>").arg(Escaped(message));
  return Head(QStringLiteral("로그인")) +
         QStringLiteral(
             "<main class=\"signin\"><h1>켈마르 펌뱅킹 본사</h1>%1"
             "<form method=\"post\" action=\"/login\">"
             "<label>사용자<input name=\"user\" autocomplete=\"username\" maxlength=\"32\" "
             "required autofocus></label>"
             "<label>비밀번호<input name=\"password\" type=\"password\" "
             "autocomplete=\"current-password\" maxlength=\"256\" required></label>"
             "<button type=\"submit\">로그인</button></form></main></body></html>\n")
             .arg(problem);
}

QString ProblemPageHtml(const QString& title, const QString& message, bool signed_in) {
  const QString next = signed_in ? QStringLiteral("<a href=\"/chain\">지점 현황으로</a>")
                                 : QStringLiteral("<a href=\"/login\">로그인</a>");
  return Head(title) + QStringLiteral(
                           "<main><h1>%1</h1><p class=\"problem\">%2</p><p>%3</p>"
                           "</main></body></html>\n")
                           .arg(Escaped(title), Escaped(message), next);
}

QByteArray StyleSheet() {
  return QByteArrayLiteral(
      "body{font-family:'NanumGothic','Nanum Gothic',sans-serif;margin:0;color:#222;"
      "background:#f6f7f9}\n"
      "header{display:flex;gap:2em;align-items:center;background:#1d3b63;color:#fff;"
      "padding:.6em 1.2em}\n"
      "header a{color:#fff;margin-right:1.2em}.brand{font-weight:bold}\n"
      ".who{margin-left:auto}.who span{margin-right:.6em}\n"
      "main{padding:1em 1.2em}h1{font-size:1.3em}\n"
      "table{border-collapse:collapse;background:#fff;font-size:.9em}\n"
      "th,td{border:1px solid #c8ced6;padding:.3em .6em;white-space:nowrap}\n"
      "th{background:#e8ecf1}td.n{text-align:right}\n"
      "tr.marked td{background:#fdecea}\n"
      ".problem{color:#a4000f;font-weight:bold}.empty{color:#666}\n"
      ".export a{margin-right:1.2em}\n"
      "form.query{margin-bottom:1em}form.query label{margin-right:1em}\n"
      ".signin{max-width:22em;margin:4em auto}.signin label{display:block;margin:.6em 0}\n"
      ".signin input{display:block;width:100%;padding:.3em}\n"
      ".summary{margin:.4em 0 1em}\n");
}

}  // namespace hq
