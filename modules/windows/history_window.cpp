/*
 * The transfer history dialog. A search over a date range and direction fills the upper grid from
 * transfer::ListTransfers on the window's thread. Choosing a row reads that file's accounts in a
 * BackgroundWork task through a cloned connection, and the lower grid shows them through
 * AccountResultsModel. Exports and printing build a ReportTable from transfers_ and the open
 * accounts, then write it in a background task; while any task runs, ShowBusy disables every
 * action button except Close. open_row_ names the transfer the lower grid shows and reading_row_
 * the one being read, so both are reset whenever the list is replaced.
 */
#include "windows/history_window.h"

#include "widgets/date_field.h"
#include "widgets/grid_keys.h"
#include "windows/account_results_model.h"
#include "windows/background_work.h"
#include "windows/module_look.h"
#include "windows/report_pages.h"

#include <QAtomicInt>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace modules {
namespace {

// A report longer than this is asked about before it is printed.
constexpr int kPagesWithoutQuestion = 20;

// Makes a grid display-only, selecting one whole row at a time, and passes it to
// station::LeaveGridByTab, as the prepare window does for its grid.
void ReadOnlyGrid(QAbstractItemView* grid) {
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  station::LeaveGridByTab(grid);
}

// Appends "." and the suffix only when the path does not already end in it, compared without case:
// "list.CSV" stays as it is, "list" becomes "list.csv" and "list.txt" becomes "list.txt.csv".
QString WithSuffix(QString path, const QString& suffix) {
  if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0) path += u'.' + suffix;
  return path;
}

// A connection of the task's own to the window's database: a connection serves one thread.
struct TaskConnection {
  // Each task gets its own connection name: the window's connection name, "-task-" and a
  // process-wide counter. For example, the third task cloned from "module-history" is
  // "module-history-task-2", because fetchAndAddRelaxed returns the value before the increment.
  // cloneDatabase only copies the settings; the task opens the clone itself.
  explicit TaskConnection(const QString& of) {
    static QAtomicInt next;
    name = QStringLiteral("%1-task-%2").arg(of).arg(next.fetchAndAddRelaxed(1));
    db = QSqlDatabase::cloneDatabase(of, name);
  }
  // The handle is dropped before removeDatabase, because removing a connection that a QSqlDatabase
  // object still refers to leaves it in use.
  ~TaskConnection() {
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  QString name;
  QSqlDatabase db;
};

// Handed from the read task back to the window's thread: rows are set only on success, otherwise
// error holds the reason.
struct ReadResult {
  std::optional<QList<transfer::AccountResultRow>> rows;
  QString error;
};

// Only the PDF task sets cancelled; the export and print tasks leave it false.
struct WriteResult {
  bool ok = false;
  bool cancelled = false;
  QString error;
};

}  // namespace

// The window does not load the list itself; RunHistoryModule calls LoadTransfers after
// construction, and SetRange can change the search first.
TransferHistoryWindow::TransferHistoryWindow(QSqlDatabase db, station::MessageBoxes& boxes,
                                             QWidget* parent)
    : QDialog(parent), db_(std::move(db)), boxes_(boxes) {
  setObjectName(QStringLiteral("TXferLogFrm"));
  setWindowTitle(QStringLiteral("파일송수신내역조회"));
  ApplyModuleLook(this);

  DateTimePicker1 = NamedControl<station::DateField>(this, QStringLiteral("DateTimePicker1"),
                                                     QStringLiteral("시작일자"));
  DateTimePicker2 = NamedControl<station::DateField>(this, QStringLiteral("DateTimePicker2"),
                                                     QStringLiteral("종료일자"));
  // Holidays are read once from the window's database, and both date fields mark the same set.
  const QMap<QDate, QString> holidays = station::RegisteredHolidays(db_);
  for (station::DateField* d : {DateTimePicker1, DateTimePicker2}) d->MarkHolidays(holidays);
  // The default search runs from 30 days before today to 30 days after, so it covers 61 days
  // counting today.
  DateTimePicker1->setDate(QDate::currentDate().addDays(-30));
  DateTimePicker2->setDate(QDate::currentDate().addDays(30));
  ComboBox1 = NamedControl<QComboBox>(this, QStringLiteral("ComboBox1"), QStringLiteral("구분"));
  // Index 0 searches both directions. LoadTransfers maps index 1 to deposit and index 2 to
  // withdrawal, so the order of these items matters.
  ComboBox1->addItems({QStringLiteral("전체"), QStringLiteral("입금"), QStringLiteral("출금")});
  QPushButton* search = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("조회"));

  StringGrid1 = NamedControl<QTableWidget>(this, QStringLiteral("StringGrid1"),
                                           QStringLiteral("송수신 목록"));
  ReadOnlyGrid(StringGrid1);
  StringGrid1->verticalHeader()->setVisible(false);
  accounts_ = new AccountResultsModel(this);
  StringGrid2 =
      NamedControl<QTableView>(this, QStringLiteral("StringGrid2"), QStringLiteral("계좌별 결과"));
  StringGrid2->setModel(accounts_);
  ReadOnlyGrid(StringGrid2);
  StringGrid2->verticalHeader()->setVisible(false);
  // Rows are the font's height plus 6 pixels, so the row height follows the module font set by
  // ApplyModuleLook.
  StringGrid2->verticalHeader()->setDefaultSectionSize(StringGrid2->fontMetrics().height() + 6);
  StringGrid2->horizontalHeader()->setStretchLastSection(true);
  // A file's accounts are read again only when another file is chosen, not another cell of it.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previous_row) {
            if (row != previous_row) OpenTransfer(row);
          });

  QPushButton* list_csv = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("목록 CSV"));
  QPushButton* list_xlsx =
      NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("목록 엑셀"));
  QPushButton* file_csv = NamedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("상세 CSV"));
  QPushButton* file_xlsx =
      NamedButton(this, QStringLiteral("BitBtn5"), QStringLiteral("상세 엑셀"));
  QPushButton* print = NamedButton(this, QStringLiteral("BitBtn6"), QStringLiteral("인쇄"));
  QPushButton* pdf = NamedButton(this, QStringLiteral("BitBtn7"), QStringLiteral("PDF 저장"));
  QPushButton* close = NamedButton(this, QStringLiteral("BitBtn8"), QStringLiteral("닫기"));
  // Close is left out of buttons_, so the window can still be closed while a task runs.
  buttons_ = {search, list_csv, list_xlsx, file_csv, file_xlsx, print, pdf};
  // BackgroundWork is also a widget, placed in the layout under the grids. Its busyChanged signal
  // drives ShowBusy.
  work_ = new BackgroundWork(this);
  connect(work_, &BackgroundWork::busyChanged, this, &TransferHistoryWindow::ShowBusy);

  // The filter is passed through to the dialog. An empty return means the clerk cancelled, and
  // Export and PrintToPdf then do nothing.
  ask_save_path = [this](const QString& filter) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("저장"), QString(), filter);
  };
  connect(search, &QPushButton::clicked, this, &TransferHistoryWindow::LoadTransfers);
  connect(list_csv, &QPushButton::clicked, this, [this] { ExportList(false); });
  connect(list_xlsx, &QPushButton::clicked, this, [this] { ExportList(true); });
  connect(file_csv, &QPushButton::clicked, this, [this] { ExportAccounts(false); });
  connect(file_xlsx, &QPushButton::clicked, this, [this] { ExportAccounts(true); });
  connect(print, &QPushButton::clicked, this, &TransferHistoryWindow::Print);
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
  top->addWidget(work_);
  top->addLayout(buttons);
  // Tab follows the layout top to bottom and left to right. setTabOrder chains neighbouring pairs,
  // so these 13 widgets take 12 calls.
  QWidget* const reading_order[] = {
      DateTimePicker1, DateTimePicker2, ComboBox1, search, StringGrid1, StringGrid2, list_csv,
      list_xlsx,       file_csv,        file_xlsx, print,  pdf,         close};
  for (std::size_t i = 1; i < std::size(reading_order); ++i)
    setTabOrder(reading_order[i - 1], reading_order[i]);
  resize(980, 640);
}

TransferHistoryWindow::~TransferHistoryWindow() = default;

bool TransferHistoryWindow::Busy() const { return work_->Busy(); }

void TransferHistoryWindow::ShowBusy(bool busy) {
  for (QPushButton* b : buttons_) b->setEnabled(!busy);
}

// direction_index follows ComboBox1's order (0 all, 1 deposit, 2 withdrawal). Nothing is searched
// until LoadTransfers is called.
void TransferHistoryWindow::SetRange(const QDate& from, const QDate& to, int direction_index) {
  DateTimePicker1->setDate(from);
  DateTimePicker2->setDate(to);
  ComboBox1->setCurrentIndex(direction_index);
}

// Dates go to the query as yyyyMMdd. If the query fails, the old list and the open accounts stay
// as they were; the state is reset only after a successful read.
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
  // Any running task is cancelled before the list it was started from is replaced.
  work_->Cancel();
  transfers_ = *found;
  // Both markers return to -1, so AccountsTable, ExportAccounts and ReportToPrint treat no
  // transfer as open. A row with the same number in the new list can then be read again.
  open_row_ = -1;
  reading_row_ = -1;
  accounts_->SetAccounts({});
  ShowList();
}

// The grid is filled from the same ReportTable the list export writes, so the screen and the files
// share headings and text.
void TransferHistoryWindow::ShowList() {
  const station::ReportTable table = ListTable();
  // Signals stay blocked while the grid is cleared and refilled. Otherwise currentCellChanged
  // would fire and OpenTransfer would start reading rows that are only being set up.
  const QSignalBlocker quiet(StringGrid1);
  StringGrid1->clear();
  StringGrid1->setColumnCount(static_cast<int>(table.headings.size()));
  StringGrid1->setHorizontalHeaderLabels(table.headings);
  StringGrid1->setRowCount(static_cast<int>(table.rows.size()));
  for (int r = 0; r < table.rows.size(); ++r) {
    // Files with refused accounts stand out in red.
    const bool refused = transfers_[r].refused_count > 0;
    for (int c = 0; c < table.rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(table.rows[r][c]);
      if (table.number_columns.contains(c))
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (refused) item->setForeground(QColor(200, 0, 0));
      StringGrid1->setItem(r, c, item);
    }
  }
  StringGrid1->resizeColumnsToContents();
}

void TransferHistoryWindow::OpenTransfer(int row) {
  // A row outside the list is ignored, for example -1 when the grid has no current cell. So is a
  // second request for the row already being read.
  if (row < 0 || row >= transfers_.size() || row == reading_row_) return;
  reading_row_ = row;
  // The summary is copied and only the connection name is captured, so the task touches neither
  // transfers_ nor db_ from its thread.
  const transfer::TransferSummary summary = transfers_[row];
  const QString connection = db_.connectionName();
  work_->Run<std::shared_ptr<ReadResult>>(
      QStringLiteral("계좌별 결과를 읽는 중..."),
      [summary, connection](const TaskControl&) {
        auto read = std::make_shared<ReadResult>();
        // The clone is opened, used and removed inside the task's thread; TaskConnection's
        // destructor removes it when the lambda returns.
        TaskConnection task(connection);
        if (!task.db.open())
          read->error = task.db.lastError().text();
        else
          read->rows = transfer::TransferAccounts(task.db, summary, &read->error);
        return read;
      },
      [this, row](std::shared_ptr<ReadResult> read) {
        // reading_row_ is cleared before the error check, so after a failure the same row can be
        // chosen and read again.
        reading_row_ = -1;
        if (!read->rows) {
          boxes_.error(QStringLiteral("내역을 읽을 수 없습니다.\n%1").arg(read->error));
          return;
        }
        // open_row_ changes only on success. After a failed read, the lower grid and open_row_
        // still agree on the previously open file.
        open_row_ = row;
        accounts_->SetAccounts(std::move(*read->rows));
        const QFontMetrics metrics = StringGrid2->fontMetrics();
        // Sample texts set the column widths, each plus 20 pixels: a count up to 999,999, a
        // 17-digit account, a 12-digit amount with separators, and three label texts.
        const QString widest[] = {
            QStringLiteral("999,999"),         QStringLiteral("12345678901234567"),
            QStringLiteral("999,999,999,999"), QStringLiteral("결과구분"),
            QStringLiteral("결과코드"),        QStringLiteral("결과없음")};
        for (int c = 0; c < static_cast<int>(std::size(widest)); ++c)
          StringGrid2->setColumnWidth(c, metrics.horizontalAdvance(widest[c]) + 20);
      });
}

station::ReportTable TransferHistoryWindow::ListTable() const {
  return transfer::TransferListTable(transfers_);
}

// Built from the model's current accounts, so it matches what the lower grid shows.
station::ReportTable TransferHistoryWindow::AccountsTable() const {
  if (open_row_ < 0) return {};
  return transfer::TransferAccountsTable(transfers_[open_row_], accounts_->Accounts());
}

// The table is built now, on the window's thread, and copied into the callable. The task then
// writes the list as it stood at the click.
void TransferHistoryWindow::ExportList(bool workbook) {
  const station::ReportTable table = ListTable();
  Export([table] { return table; }, workbook);
}

// The summary and accounts are copied here, so the task thread builds the table from its own
// copies and not from transfers_ or the model.
void TransferHistoryWindow::ExportAccounts(bool workbook) {
  if (open_row_ < 0) {
    boxes_.warning(QStringLiteral("먼저 이체파일을 선택하십시오."));
    return;
  }
  const transfer::TransferSummary summary = transfers_[open_row_];
  const QList<transfer::AccountResultRow> accounts = accounts_->Accounts();
  Export([summary, accounts] { return transfer::TransferAccountsTable(summary, accounts); },
         workbook);
}

// Asks for a path, appends the format's suffix, then writes in a background task that shows a
// success or error box when it ends. A cancelled dialog writes nothing.
void TransferHistoryWindow::Export(std::function<station::ReportTable()> table, bool workbook) {
  // No second task starts while one runs. The buttons are also disabled then, so this check guards
  // direct calls.
  if (Busy()) return;
  const QString suffix = workbook ? QStringLiteral("xlsx") : QStringLiteral("csv");
  QString path = ask_save_path(workbook ? QStringLiteral("엑셀 파일 (*.xlsx)")
                                        : QStringLiteral("CSV 파일 (*.csv)"));
  if (path.isEmpty()) return;
  path = WithSuffix(path, suffix);
  work_->Run<std::shared_ptr<WriteResult>>(
      QStringLiteral("저장하는 중..."),
      [table, path, workbook](const TaskControl&) {
        auto result = std::make_shared<WriteResult>();
        // The table callable runs here, in the task's thread.
        const station::ReportTable made = table();
        result->ok = workbook ? station::WriteXlsx(made, path, &result->error)
                              : station::WriteCsv(made, path, &result->error);
        return result;
      },
      [this, path](std::shared_ptr<WriteResult> result) {
        if (result->ok)
          boxes_.information(QStringLiteral("저장되었습니다.\n%1").arg(path));
        else
          boxes_.error(result->error);
      });
}

// The list is returned with no question asked. A file's accounts are first paged on the given
// printer: up to 20 pages go out whole. Beyond that, a "yes" to the first question gives the
// summary, a "yes" to the second gives the whole report, and two "no" answers return nullopt, so
// nothing is printed.
std::optional<station::ReportTable> TransferHistoryWindow::ReportToPrint(QPrinter& printer) {
  if (open_row_ < 0) return ListTable();
  station::ReportTable whole = AccountsTable();
  const ReportPaging paging = PageReport(whole, printer);
  if (paging.pages <= kPagesWithoutQuestion) return whole;
  // The estimate is shown in megabytes with one decimal; for example, 2,500,000 estimated bytes
  // shows as "2.5".
  const QString size =
      QString::number(static_cast<double>(EstimatedPdfBytes(paging.pages)) / 1e6, 'f', 1);
  if (boxes_.question(QStringLiteral("%1건, 약 %2쪽(PDF 약 %3MB)입니다.\n합계와 불능 계좌만 담은 "
                                     "요약 보고서로 만드시겠습니까?")
                          .arg(station::GroupedNumber(whole.rows.size()),
                               station::GroupedNumber(paging.pages), size)))
    return SummaryReport(transfers_[open_row_], accounts_->Accounts());
  if (boxes_.question(QStringLiteral("전체 %1쪽을 모두 만드시겠습니까?")
                          .arg(station::GroupedNumber(paging.pages))))
    return whole;
  return std::nullopt;
}

void TransferHistoryWindow::PrintToPdf() {
  if (Busy()) return;
  // This printer only counts pages for ReportToPrint. The file itself is written by the QPdfWriter
  // in the task.
  QPrinter measure(QPrinter::HighResolution);
  measure.setOutputFormat(QPrinter::PdfFormat);
  measure.setPageOrientation(QPageLayout::Landscape);
  const auto table = ReportToPrint(measure);
  if (!table) return;
  QString path = ask_save_path(QStringLiteral("PDF 파일 (*.pdf)"));
  if (path.isEmpty()) return;
  path = WithSuffix(path, QStringLiteral("pdf"));
  const station::ReportTable report = *table;
  work_->Run<std::shared_ptr<WriteResult>>(
      QStringLiteral("PDF를 만드는 중..."),
      [report, path](const TaskControl& control) {
        auto result = std::make_shared<WriteResult>();
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setTitle(report.title);
        result->ok = WriteReportPages(report, writer, control);
        // Cancellation is read after WriteReportPages returns, so a write stopped part way still
        // counts as cancelled.
        result->cancelled = control.Cancelled();
        // A cancelled PDF is left unfinished: nothing of it stays.
        if (result->cancelled) QFile::remove(path);
        return result;
      },
      [this, path](std::shared_ptr<WriteResult> result) {
        // Success needs both ok and a non-empty file. A cancelled PDF is removed in the task, so
        // it ends in the error box.
        if (result->ok && QFileInfo(path).size() > 0)
          boxes_.information(QStringLiteral("저장되었습니다.\n%1").arg(path));
        else
          boxes_.error(QStringLiteral("파일을 쓸 수 없습니다: %1").arg(path));
      });
}

void TransferHistoryWindow::Print() {
  if (Busy()) return;
  // The printer is shared with the task lambda, which keeps it alive after Print returns until the
  // pages are written.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), this);
  // The print dialog comes first, so ReportToPrint counts pages with the paper and orientation the
  // clerk chose.
  if (dialog.exec() != QDialog::Accepted) return;
  const auto table = ReportToPrint(*printer);
  if (!table) return;
  const station::ReportTable report = *table;
  work_->Run<std::shared_ptr<WriteResult>>(
      QStringLiteral("인쇄하는 중..."),
      [report, printer](const TaskControl& control) {
        auto result = std::make_shared<WriteResult>();
        result->ok = WriteReportPages(report, *printer, control);
        return result;
      },
      [this](std::shared_ptr<WriteResult> result) {
        if (!result->ok) boxes_.error(QStringLiteral("인쇄할 수 없습니다."));
      });
}

// The list is loaded with the default range before the modal loop starts, so the window opens
// already filled.
void RunHistoryModule() {
  RunWithStationDatabase(QStringLiteral("module-history"),
                         [](auto&, auto& db, auto& boxes, QWidget* parent) {
                           TransferHistoryWindow window(db, boxes, parent);
                           window.LoadTransfers();
                           window.exec();
                         });
}

}  // namespace modules
