#pragma once

#include "message_boxes.h"
#include "station_root.h"
#include "transfer/report_table.h"
#include "transfer/transfer_rows.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QComboBox;
class QPrinter;
class QPushButton;
class QTableView;
class QTableWidget;

namespace station {
class DateField;
}

namespace modules {

class AccountResultsModel;
class BackgroundWork;

// 파일송수신내역조회: the transfers of a date range and direction with their states and result
// counts; one chosen transfer's accounts with the bank's result code of each and its meaning.
// Reading a file's accounts, exports and printing run off the window's thread.
class TransferHistoryWindow final : public QDialog {
  Q_OBJECT

 public:
  TransferHistoryWindow(QSqlDatabase db, station::MessageBoxes& boxes, QWidget* parent = nullptr);
  ~TransferHistoryWindow() override;

  // Where an export or a PDF goes; a file dialog unless a test sets another. Empty: cancelled.
  std::function<QString(const QString& filter)> ask_save_path;

  void SetRange(const QDate& from, const QDate& to, int direction_index);
  void LoadTransfers();
  // Reads the row's accounts; the grid shows them when they are read.
  void OpenTransfer(int row);
  bool Busy() const;
  const QList<transfer::TransferSummary>& transfers() const { return transfers_; }

  station::ReportTable ListTable() const;
  station::ReportTable AccountsTable() const;  // of the open transfer; empty when none
  void ExportList(bool workbook);
  void ExportAccounts(bool workbook);
  void PrintToPdf();

 private:
  // A report of the open file's accounts, or of the list when none is open; for a long file the
  // clerk is asked first whether a summary will do. Empty when the clerk gave up.
  std::optional<station::ReportTable> ReportToPrint(QPrinter& printer);
  void Export(std::function<station::ReportTable()> table, bool workbook);
  void Print();
  void ShowList();
  void ShowBusy(bool busy);

  QSqlDatabase db_;
  station::MessageBoxes& boxes_;
  QList<transfer::TransferSummary> transfers_;
  int open_row_ = -1;
  int reading_row_ = -1;
  AccountResultsModel* accounts_;

  station::DateField* DateTimePicker1;  // from
  station::DateField* DateTimePicker2;  // to
  QComboBox* ComboBox1;                 // 전체 / 입금 / 출금
  QTableWidget* StringGrid1;            // transfers
  QTableView* StringGrid2;              // accounts of the open transfer
  BackgroundWork* work_;
  QList<QPushButton*> buttons_;
};

void RunHistoryModule();

}  // namespace modules
