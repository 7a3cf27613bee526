#pragma once

#include "transfer/report_table.h"

class QPagedPaintDevice;

namespace modules {

class TaskControl;

// Printing a report table page by page on a printer or a PDF file: the title and the column
// headings on every page, the rows in the table's order, "n / N" at the foot of each page.
struct ReportPaging {
  int rows_per_page = 1;
  int pages = 1;
};
ReportPaging PageReport(const station::ReportTable& table, QPagedPaintDevice& device);

// A landscape A4 PDF of that many pages takes about this many bytes.
qint64 EstimatedPdfBytes(int pages);

// Writes every page, reporting each to the control; false when the clerk cancelled or the device
// could not be painted on.
bool WriteReportPages(const station::ReportTable& table, QPagedPaintDevice& device,
                      const TaskControl& control);

// What a summary report keeps of a file's accounts: the totals in its title and only the refused
// accounts as rows.
station::ReportTable SummaryReport(const transfer::TransferSummary& transfer,
                                   const QList<transfer::AccountResultRow>& accounts);

}  // namespace modules
