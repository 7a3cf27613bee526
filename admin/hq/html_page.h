#pragma once

#include "table_export.h"

#include <QString>
#include <QStringList>

// The head office's pages as HTML text: one frame around every page, tables drawn from the same
// ReportTable the exports write, and nothing that needs a script.
namespace hq {

// A table as a page shows it: the export's table, with a link for the first cell of a row where
// there is one and rows to mark (a station that did not run).
struct HtmlTable {
  station::ReportTable table;
  QStringList first_cell_links;  // empty, or one URL (already encoded) per row; "" for none
  QList<bool> marked_rows;       // empty, or one per row
};

QString Escaped(const QString& text);

QString TableHtml(const HtmlTable& table);

// "CSV 내려받기" and "엑셀 내려받기" links for the page's own address with format=csv/xlsx.
QString ExportLinksHtml(const QString& path_and_query);

// The frame of a signed-in page: title, the menu, who is signed in with the sign-out button.
QString PageHtml(const QString& title, const QString& user, const QString& body);

// The sign-in form, with a message above it when there is one.
QString SignInPageHtml(const QString& message);

// A page that says what is wrong with the request and where to go from here.
QString ProblemPageHtml(const QString& title, const QString& message, bool signed_in);

// The style sheet every page links (served as /style.css: no inline style, so the pages' content
// security policy can forbid it).
QByteArray StyleSheet();

}  // namespace hq
