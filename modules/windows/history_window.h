#pragma once

#include "message_boxes.h"
#include "station_root.h"
#include "transfer/report_table.h"
#include "transfer/transfer_rows.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QComboBox;
class QDateEdit;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace modules {

// 파일송수신내역조회: the transfers of a date range and direction with their states and result
// counts; one chosen transfer's accounts with the bank's result code of each.
class TransferHistoryWindow final : public QDialog {
  Q_OBJECT

 public:
  TransferHistoryWindow(QSqlDatabase db, station::MessageBoxes& boxes, QWidget* parent = nullptr);

  // Where an export or a PDF goes; a file dialog unless a test sets another. Empty: cancelled.
  std::function<QString(const QString& filter)> ask_save_path;

  void SetRange(const QDate& from, const QDate& to, int direction_index);
  void LoadTransfers();
  void OpenTransfer(int row);
  const QList<transfer::TransferSummary>& transfers() const { return transfers_; }

  transfer::ReportTable ListTable() const;
  transfer::ReportTable AccountsTable() const;  // of the open transfer; empty when none
  void Export(const transfer::ReportTable& table, bool workbook);
  void PrintToPdf();

 private:
  void ShowTable(QTableWidget* grid, const transfer::ReportTable& table, const QList<int>& marked);

  QSqlDatabase db_;
  station::MessageBoxes& boxes_;
  QList<transfer::TransferSummary> transfers_;
  int open_row_ = -1;
  QList<transfer::AccountResultRow> accounts_;

  QDateEdit* DateTimePicker1;  // from
  QDateEdit* DateTimePicker2;  // to
  QComboBox* ComboBox1;        // 전체 / 입금 / 출금
  QTableWidget* StringGrid1;   // transfers
  QTableWidget* StringGrid2;   // accounts of the open transfer
};

// Prints the table on the printer (a print dialog's choice or a PDF file).
void PrintReport(const transfer::ReportTable& table, QPrinter& printer);
bool WriteReportPdf(const transfer::ReportTable& table, const QString& path);

void RunHistoryModule();

}  // namespace modules
