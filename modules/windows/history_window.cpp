#include "windows/history_window.h"

#include "windows/module_look.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace modules {
namespace {

QTableWidget* ReadOnlyGrid(QWidget* parent, const QString& name, const QString& caption) {
  auto* grid = NamedControl<QTableWidget>(parent, name, caption);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setVisible(false);
  return grid;
}

}  // namespace

TransferHistoryWindow::TransferHistoryWindow(QSqlDatabase db, station::MessageBoxes& boxes,
                                             QWidget* parent)
    : QDialog(parent), db_(std::move(db)), boxes_(boxes) {
  setObjectName(QStringLiteral("TXferLogFrm"));
  setWindowTitle(QStringLiteral("파일송수신내역조회"));
  ApplyModuleLook(this);

  DateTimePicker1 =
      NamedControl<QDateEdit>(this, QStringLiteral("DateTimePicker1"), QStringLiteral("시작일자"));
  DateTimePicker2 =
      NamedControl<QDateEdit>(this, QStringLiteral("DateTimePicker2"), QStringLiteral("종료일자"));
  for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
  }
  DateTimePicker1->setDate(QDate::currentDate().addDays(-30));
  DateTimePicker2->setDate(QDate::currentDate().addDays(30));
  ComboBox1 = NamedControl<QComboBox>(this, QStringLiteral("ComboBox1"), QStringLiteral("구분"));
  ComboBox1->addItems({QStringLiteral("전체"), QStringLiteral("입금"), QStringLiteral("출금")});

  StringGrid1 = ReadOnlyGrid(this, QStringLiteral("StringGrid1"), QStringLiteral("송수신 목록"));
  StringGrid2 = ReadOnlyGrid(this, QStringLiteral("StringGrid2"), QStringLiteral("계좌별 결과"));
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int row) { OpenTransfer(row); });

  QPushButton* search = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("조회"));
  QPushButton* list_csv = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("목록 CSV"));
  QPushButton* list_xlsx =
      NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("목록 엑셀"));
  QPushButton* file_csv = NamedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("상세 CSV"));
  QPushButton* file_xlsx =
      NamedButton(this, QStringLiteral("BitBtn5"), QStringLiteral("상세 엑셀"));
  QPushButton* print = NamedButton(this, QStringLiteral("BitBtn6"), QStringLiteral("인쇄"));
  QPushButton* pdf = NamedButton(this, QStringLiteral("BitBtn7"), QStringLiteral("PDF 저장"));
  QPushButton* close = NamedButton(this, QStringLiteral("BitBtn8"), QStringLiteral("닫기"));

  ask_save_path = [this](const QString& filter) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("저장"), QString(), filter);
  };
  connect(search, &QPushButton::clicked, this, &TransferHistoryWindow::LoadTransfers);
  connect(list_csv, &QPushButton::clicked, this, [this] { Export(ListTable(), false); });
  connect(list_xlsx, &QPushButton::clicked, this, [this] { Export(ListTable(), true); });
  connect(file_csv, &QPushButton::clicked, this, [this] { Export(AccountsTable(), false); });
  connect(file_xlsx, &QPushButton::clicked, this, [this] { Export(AccountsTable(), true); });
  connect(print, &QPushButton::clicked, this, [this] {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintReport(open_row_ >= 0 ? AccountsTable() : ListTable(), printer);
  });
  connect(pdf, &QPushButton::clicked, this, &TransferHistoryWindow::PrintToPdf);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* range = new QHBoxLayout;
  range->addWidget(new QLabel(QStringLiteral("이체일자"), this));
  range->addWidget(DateTimePicker1);
  range->addWidget(new QLabel(QStringLiteral("~"), this));
  range->addWidget(DateTimePicker2);
  range->addWidget(ComboBox1);
  range->addWidget(search);
  range->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {list_csv, list_xlsx, file_csv, file_xlsx, print, pdf, close})
    buttons->addWidget(b);
  auto* top = new QVBoxLayout(this);
  top->addLayout(range);
  top->addWidget(StringGrid1, 1);
  top->addWidget(StringGrid2, 1);
  top->addLayout(buttons);
  resize(980, 640);
}

void TransferHistoryWindow::SetRange(const QDate& from, const QDate& to, int direction_index) {
  DateTimePicker1->setDate(from);
  DateTimePicker2->setDate(to);
  ComboBox1->setCurrentIndex(direction_index);
}

void TransferHistoryWindow::LoadTransfers() {
  std::optional<station::Direction> direction;
  if (ComboBox1->currentIndex() == 1) direction = station::Direction::Deposit;
  if (ComboBox1->currentIndex() == 2) direction = station::Direction::Withdrawal;
  QString error;
  const auto found = transfer::ListTransfers(
      db_, DateTimePicker1->date().toString(QStringLiteral("yyyyMMdd")),
      DateTimePicker2->date().toString(QStringLiteral("yyyyMMdd")), direction, &error);
  if (!found) {
    boxes_.error(QStringLiteral("내역을 읽을 수 없습니다.\n%1").arg(error));
    return;
  }
  transfers_ = *found;
  open_row_ = -1;
  accounts_.clear();
  StringGrid2->clear();
  StringGrid2->setRowCount(0);
  StringGrid2->setColumnCount(0);
  QList<int> with_refusals;
  for (int i = 0; i < transfers_.size(); ++i)
    if (transfers_[i].refused_count > 0) with_refusals << i;
  ShowTable(StringGrid1, ListTable(), with_refusals);
}

void TransferHistoryWindow::OpenTransfer(int row) {
  if (row < 0 || row >= transfers_.size()) return;
  QString error;
  const auto rows = transfer::TransferAccounts(db_, transfers_[row], &error);
  if (!rows) {
    boxes_.error(QStringLiteral("내역을 읽을 수 없습니다.\n%1").arg(error));
    return;
  }
  open_row_ = row;
  accounts_ = *rows;
  QList<int> refused;
  for (int i = 0; i < accounts_.size(); ++i)
    if (accounts_[i].refused) refused << i;
  ShowTable(StringGrid2, AccountsTable(), refused);
}

transfer::ReportTable TransferHistoryWindow::ListTable() const {
  return transfer::TransferListTable(transfers_);
}

transfer::ReportTable TransferHistoryWindow::AccountsTable() const {
  if (open_row_ < 0) return {};
  return transfer::TransferAccountsTable(transfers_[open_row_], accounts_);
}

void TransferHistoryWindow::ShowTable(QTableWidget* grid, const transfer::ReportTable& table,
                                      const QList<int>& marked) {
  grid->setUpdatesEnabled(false);
  grid->clear();
  grid->setColumnCount(static_cast<int>(table.headings.size()));
  grid->setHorizontalHeaderLabels(table.headings);
  grid->setRowCount(static_cast<int>(table.rows.size()));
  for (int r = 0; r < table.rows.size(); ++r) {
    for (int c = 0; c < table.rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(table.rows[r][c]);
      if (table.number_columns.contains(c))
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Refused accounts, and files with refused accounts, stand out in red.
      if (marked.contains(r)) item->setForeground(QColor(200, 0, 0));
      grid->setItem(r, c, item);
    }
  }
  grid->resizeColumnsToContents();
  grid->setUpdatesEnabled(true);
}

void TransferHistoryWindow::Export(const transfer::ReportTable& table, bool workbook) {
  if (table.headings.isEmpty()) {
    boxes_.warning(QStringLiteral("먼저 이체파일을 선택하십시오."));
    return;
  }
  QString path = ask_save_path(workbook ? QStringLiteral("엑셀 파일 (*.xlsx)")
                                        : QStringLiteral("CSV 파일 (*.csv)"));
  if (path.isEmpty()) return;
  const QString suffix = workbook ? QStringLiteral("xlsx") : QStringLiteral("csv");
  if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0) path += u'.' + suffix;
  QString error;
  const bool ok =
      workbook ? transfer::WriteXlsx(table, path, &error) : transfer::WriteCsv(table, path, &error);
  if (ok)
    boxes_.information(QStringLiteral("저장되었습니다.\n%1").arg(path));
  else
    boxes_.error(error);
}

void TransferHistoryWindow::PrintToPdf() {
  QString path = ask_save_path(QStringLiteral("PDF 파일 (*.pdf)"));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
    path += QStringLiteral(".pdf");
  if (WriteReportPdf(open_row_ >= 0 ? AccountsTable() : ListTable(), path))
    boxes_.information(QStringLiteral("저장되었습니다.\n%1").arg(path));
  else
    boxes_.error(QStringLiteral("파일을 쓸 수 없습니다: %1").arg(path));
}

void PrintReport(const transfer::ReportTable& table, QPrinter& printer) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("NanumGothic"), 8));
  document.setHtml(transfer::ReportHtml(table));
  document.print(&printer);
}

bool WriteReportPdf(const transfer::ReportTable& table, const QString& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setPageOrientation(QPageLayout::Landscape);
  PrintReport(table, printer);
  return QFileInfo(path).size() > 0;
}

void RunHistoryModule() {
  RunWithStationDatabase(QStringLiteral("module-history"),
                         [](auto&, auto& db, auto& boxes, QWidget* parent) {
                           TransferHistoryWindow window(db, boxes, parent);
                           window.LoadTransfers();
                           window.exec();
                         });
}

}  // namespace modules
