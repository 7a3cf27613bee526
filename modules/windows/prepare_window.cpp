/*
 * The dialog that writes a bulk deposit or withdrawal transfer file: institution code, trade code
 * and transfer date above a grid of account lines. The lines live in AccountLinesModel and are
 * shown through AccountLinesFilter. Edits, removals and group loads re-run CheckLines, which
 * stores the result in checked_, marks faults in the model and updates the totals; a file import
 * does that checking in its background task. SaveTransferFile checks the request, the lines, the
 * trade date and any existing file, in that order, before transfer::SaveTransfer. UseGroups turns
 * the window into the group variant, and unsaved_ lets reject ask before unsaved lines are lost.
 */
#include "windows/prepare_window.h"

#include "depgroup/group_source.h"
#include "registers/institutions.h"
#include "registers/trade_names.h"
#include "tables.h"
#include "transfer/account_sources.h"
#include "transfer/report_table.h"
#include "widgets/date_field.h"
#include "widgets/grid_keys.h"
#include "windows/account_cell_delegate.h"
#include "windows/account_lines_filter.h"
#include "windows/account_lines_model.h"
#include "windows/background_work.h"
#include "windows/module_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace modules {
namespace {

// Gives the window title its first word, chosen by direction; UseGroups reuses it.
QString Title(station::Direction direction) {
  return direction == station::Direction::Deposit ? QStringLiteral("대량입금")
                                                  : QStringLiteral("대량출금");
}

}  // namespace

// layout_ comes from the station root in the initializer list. The body then uses it for the code
// field's width and for the lines model.
TransferPrepareWindow::TransferPrepareWindow(station::StationRoot root, QSqlDatabase db,
                                             station::Direction direction,
                                             station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      root_(std::move(root)),
      db_(std::move(db)),
      direction_(direction),
      boxes_(boxes),
      layout_(transfer::StationLayout(root_)) {
  setObjectName(direction == station::Direction::Deposit ? QStringLiteral("TMassDepFrm")
                                                         : QStringLiteral("TMassWdrFrm"));
  setWindowTitle(Title(direction) + QStringLiteral(" 이체파일 작성"));
  ApplyModuleLook(this);

  Edit1 = NamedControl<QLineEdit>(this, QStringLiteral("Edit1"), QStringLiteral("기관코드"));
  // The code field's length is fixed by the layout. ShowInstitution looks a code up only once it
  // reaches that full length.
  Edit1->setMaxLength(station::InstitutionCodeWidth(layout_));
  Label1 = NamedControl<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("거래처명"));
  // Completion offers the registered codes for this direction. If they cannot be read, value_or
  // gives an empty list and the field simply has no suggestions.
  QStringList offered;
  for (const registers::Institution& i : registers::ListInstitutions(db_, direction_, false)
                                             .value_or(QList<registers::Institution>()))
    offered << i.code;
  auto* completer = new QCompleter(offered, Edit1);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  Edit1->setCompleter(completer);
  ComboBox1 =
      NamedControl<QComboBox>(this, QStringLiteral("ComboBox1"), QStringLiteral("업무구분"));
  DateTimePicker1 = NamedControl<station::DateField>(this, QStringLiteral("DateTimePicker1"),
                                                     QStringLiteral("이체일자"));
  DateTimePicker1->setDate(QDate::currentDate());
  DateTimePicker1->MarkHolidays(station::RegisteredHolidays(db_));
  // Trade codes are filled before any code is typed, so ShowInstitution always has items to choose
  // among.
  FillTradeCodes();

  auto* institution = new QHBoxLayout;
  institution->addWidget(Edit1);
  institution->addWidget(Label1, 1);
  connect(Edit1, &QLineEdit::textChanged, this, &TransferPrepareWindow::ShowInstitution);
  form_ = new QFormLayout;
  form_->addRow(QStringLiteral("기관코드"), institution);
  form_->addRow(QStringLiteral("업무구분"), ComboBox1);
  form_->addRow(QStringLiteral("이체일자"), DateTimePicker1);

  lines_ = new AccountLinesModel(layout_, this);
  shown_lines_ = new AccountLinesFilter(this);
  shown_lines_->setSourceModel(lines_);
  StringGrid1 =
      NamedControl<QTableView>(this, QStringLiteral("StringGrid1"), QStringLiteral("계좌 목록"));
  StringGrid1->setModel(shown_lines_);
  StringGrid1->setItemDelegate(
      new AccountCellDelegate(AccountLinesModel::kAmountColumn, StringGrid1));
  StringGrid1->verticalHeader()->setVisible(false);
  StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  StringGrid1->setSortingEnabled(true);
  // With sorting enabled, column -1 keeps the lines in model order until the clerk clicks a
  // heading.
  StringGrid1->sortByColumn(-1, Qt::AscendingOrder);
  // AnyKeyPressed lets the clerk start typing into a cell without opening it first.
  StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Up to 999,999 lines, 12-digit accounts and amounts to the trailer's 12 digits fit.
  const QFontMetrics metrics = StringGrid1->fontMetrics();
  StringGrid1->setColumnWidth(AccountLinesModel::kLineColumn,
                              metrics.horizontalAdvance(QStringLiteral("9999999")) + 16);
  StringGrid1->setColumnWidth(AccountLinesModel::kAccountColumn,
                              metrics.horizontalAdvance(QStringLiteral("12345678901234567")) + 16);
  StringGrid1->setColumnWidth(AccountLinesModel::kAmountColumn,
                              metrics.horizontalAdvance(QStringLiteral("999,999,999,999")) + 16);
  station::LeaveGridByTab(StringGrid1);
  // Every edit marks the lines unsaved and re-checks all of them, so the fault marks and Panel1's
  // totals follow each change.
  connect(lines_, &AccountLinesModel::lineEdited, this, [this] {
    unsaved_ = true;
    CheckLines();
  });

  CheckBox1 = NamedControl<QCheckBox>(this, QStringLiteral("CheckBox1"), QStringLiteral("오류만"));
  CheckBox1->setText(QStringLiteral("오류만"));
  connect(CheckBox1, &QCheckBox::toggled, shown_lines_, &AccountLinesFilter::SetFaultsOnly);
  Panel1 = NamedControl<QLabel>(this, QStringLiteral("Panel1"), QStringLiteral("합계"));
  BitBtn1 = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("파일 불러오기"));
  BitBtn2 = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("행 추가"));
  BitBtn3 = NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("행 삭제"));
  BitBtn4 = NamedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("검사"));
  BitBtn5 = NamedButton(this, QStringLiteral("BitBtn5"), QStringLiteral("저장"));
  BitBtn6 = NamedButton(this, QStringLiteral("BitBtn6"), QStringLiteral("닫기"));
  BitBtn9 = NamedButton(this, QStringLiteral("BitBtn9"), QStringLiteral("다음 오류(F8)"));
  // F8 works anywhere in the window and does the same as BitBtn9.
  auto* next_fault = new QShortcut(QKeySequence(Qt::Key_F8), this);
  connect(next_fault, &QShortcut::activated, this, &TransferPrepareWindow::GoToNextFault);
  work_ = new BackgroundWork(this);
  connect(work_, &BackgroundWork::busyChanged, this, &TransferPrepareWindow::ShowBusy);

  // Can be replaced in tests like the history window's ask_save_path. An empty path means
  // cancelled, and nothing is imported.
  ask_import_path = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("계좌 파일 불러오기"), QString(),
                                        QStringLiteral("계좌 파일 (*.csv *.xlsx)"));
  };
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    const QString path = ask_import_path();
    if (!path.isEmpty()) ImportAccountsFile(path);
  });
  connect(BitBtn2, &QPushButton::clicked, this, &TransferPrepareWindow::AddLine);
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    // The grid shows the filter's rows, so the current index is mapped back to the model before
    // removal. With no current cell, nothing is removed.
    const QModelIndex current = shown_lines_->mapToSource(StringGrid1->currentIndex());
    if (!current.isValid()) return;
    lines_->RemoveLine(current.row());
    unsaved_ = true;
    CheckLines();
  });
  connect(BitBtn4, &QPushButton::clicked, this, &TransferPrepareWindow::CheckLines);
  connect(BitBtn5, &QPushButton::clicked, this, &TransferPrepareWindow::SaveTransferFile);
  connect(BitBtn6, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn9, &QPushButton::clicked, this, &TransferPrepareWindow::GoToNextFault);

  // Drawn as read: the fields, the accounts, what to do with them, the totals. Tab follows.
  auto* grid_tools = new QHBoxLayout;
  grid_tools->addWidget(CheckBox1);
  grid_tools->addWidget(BitBtn9);
  grid_tools->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
    buttons->addWidget(b);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form_);
  top->addWidget(StringGrid1, 1);
  top->addLayout(grid_tools);
  top->addLayout(buttons);
  top->addWidget(Panel1);
  top->addWidget(work_);
  QWidget* const reading_order[] = {Edit1,     ComboBox1, DateTimePicker1, StringGrid1,
                                    CheckBox1, BitBtn9,   BitBtn1,         BitBtn2,
                                    BitBtn3,   BitBtn4,   BitBtn5,         BitBtn6};
  for (std::size_t i = 1; i < std::size(reading_order); ++i)
    setTabOrder(reading_order[i - 1], reading_order[i]);
  resize(640, 560);
  // Checking the empty list once fills Panel1 with zero totals from the start.
  CheckLines();
}

TransferPrepareWindow::~TransferPrepareWindow() = default;

// Only trade codes of this window's direction are added. Each item keeps the code as its data,
// which Request and ShowInstitution match on; the visible label comes from TradeLabel with the
// registered names.
void TransferPrepareWindow::FillTradeCodes() {
  const QHash<QString, QString> names = registers::TradeNames(db_);
  for (const station::TradeCode& t : station::TradeCodes()) {
    if (t.direction != direction_) continue;
    const QString code = QString::fromLatin1(t.code);
    ComboBox1->addItem(registers::TradeLabel(code, names), code);
  }
}

// Shows the institution's name, with a closed mark when it is closed. If the institution belongs
// to this direction, its trade code is selected; otherwise the label names the direction it
// belongs to. A code shorter than the full width clears the label. In group mode, the group source
// is told the found code, or an empty one.
void TransferPrepareWindow::ShowInstitution() {
  const QString code = Edit1->text().trimmed();
  const auto found =
      code.size() == Edit1->maxLength() ? registers::FindInstitution(db_, code) : std::nullopt;
  QString shown;
  if (found) {
    shown = found->name;
    if (found->closed()) shown += QStringLiteral(" (해지)");
    if (found->side == direction_)
      ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(found->trade_code)));
    else
      shown += QStringLiteral(" (%1 거래처)").arg(station::DirectionName(found->side));
  }
  Label1->setText(shown);
  if (groups_) groups_->ShowGroupsOf(found ? found->code : QString());
}

// Must be called after construction and before exec. The group row is inserted at form row 1,
// after the institution, and the import button then loads amounts only. ShowInstitution runs again
// so the new group source sees a code typed earlier.
void TransferPrepareWindow::UseGroups() {
  const bool deposit = direction_ == station::Direction::Deposit;
  setObjectName(deposit ? QStringLiteral("TDepGroupFrm") : QStringLiteral("TWdrGroupFrm"));
  setWindowTitle(Title(direction_) + QStringLiteral(" 그룹 이체파일 작성"));
  groups_ = new GroupSource(db_, layout_, direction_, this);
  form_->insertRow(1, QStringLiteral("그룹"), groups_);
  BitBtn1->setText(QStringLiteral("금액 불러오기"));
  BitBtn1->setAccessibleName(BitBtn1->text());
  connect(groups_, &GroupSource::GroupChosen, this, &TransferPrepareWindow::LoadChosenGroup);
  // The group is chosen right after the institution, as it is drawn.
  setTabOrder(Edit1, groups_);
  setTabOrder(groups_, ComboBox1);
  ShowInstitution();
}

void TransferPrepareWindow::LoadChosenGroup() {
  QString error;
  const auto lines = groups_->GroupLines(&error);
  if (!lines) {
    boxes_.warning(error);
    return;
  }
  // The fault-only filter is turned off so every loaded line is visible.
  CheckBox1->setChecked(false);
  lines_->SetLines(*lines);
  unsaved_ = true;
  CheckLines();
}

bool TransferPrepareWindow::Busy() const { return work_->Busy(); }

// The institution code, trade code, date and Close stay usable while a task runs. When the task
// ends, focus returns to the grid.
void TransferPrepareWindow::ShowBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{StringGrid1, CheckBox1, BitBtn1, BitBtn2,
                                                    BitBtn3, BitBtn4, BitBtn5, BitBtn9})
    w->setEnabled(!busy);
  if (!busy) StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TransferPrepareWindow::AddLine() {
  if (Busy()) return;
  // The fault filter is turned off first, so the new line is not filtered out and mapFromSource
  // finds its cell.
  CheckBox1->setChecked(false);
  const int row = lines_->AddLine();
  unsaved_ = true;
  const QModelIndex cell =
      shown_lines_->mapFromSource(lines_->index(row, AccountLinesModel::kAccountColumn));
  StringGrid1->setFocus(Qt::OtherFocusReason);
  StringGrid1->setCurrentIndex(cell);
  StringGrid1->scrollTo(cell);
  StringGrid1->edit(cell);
}

// Searches the shown rows in a circle, starting after the current one. With 5 rows and row 3
// current, it tries 4, 0, 1, 2 and then 3 itself. With no current cell it starts at 0, and with no
// faulty row the selection stays where it is.
void TransferPrepareWindow::GoToNextFault() {
  const int rows = shown_lines_->rowCount();
  if (rows == 0) return;
  const int from = StringGrid1->currentIndex().isValid() ? StringGrid1->currentIndex().row() : -1;
  for (int step = 1; step <= rows; ++step) {
    const int row = (from + step) % rows;
    // Faults are held by source row, so each shown row is mapped back before HasFault is asked.
    if (!lines_->HasFault(shown_lines_->mapToSource(shown_lines_->index(row, 0)).row())) continue;
    const QModelIndex cell = shown_lines_->index(row, AccountLinesModel::kFaultColumn);
    StringGrid1->setFocus(Qt::ShortcutFocusReason);
    StringGrid1->setCurrentIndex(cell);
    StringGrid1->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    return;
  }
}

namespace {

struct ReadAccounts {
  std::optional<QList<transfer::InputLine>> lines;
  QString error;
  transfer::CheckedAccounts checked;
};

}  // namespace

// In group mode the amounts file is read on the window's thread. Otherwise the file is read and
// checked in a background task against a copy of layout_, and the result replaces checked_ without
// another CheckLines.
void TransferPrepareWindow::ImportAccountsFile(const QString& path) {
  if (groups_) {
    // A group's amounts are few and are matched against the group read from the database.
    QString error;
    const auto lines = groups_->AmountsFromFile(path, &error);
    if (!lines) {
      boxes_.warning(error);
      return;
    }
    CheckBox1->setChecked(false);
    lines_->SetLines(*lines);
    unsaved_ = true;
    CheckLines();
    return;
  }
  const station::TransferLayout layout = layout_;
  work_->Run<std::shared_ptr<ReadAccounts>>(
      QStringLiteral("계좌 파일을 읽는 중..."),
      [path, layout](const TaskControl&) {
        auto read = std::make_shared<ReadAccounts>();
        read->lines = transfer::ReadAccountsFile(path, &read->error);
        if (read->lines) read->checked = transfer::CheckAccountLines(*read->lines, layout);
        return read;
      },
      [this](std::shared_ptr<ReadAccounts> read) {
        if (!read->lines) {
          boxes_.warning(read->error);
          return;
        }
        CheckBox1->setChecked(false);
        lines_->SetLines(std::move(*read->lines));
        checked_ = std::move(read->checked);
        lines_->ShowChecked(checked_);
        unsaved_ = true;
        ShowTotals();
      });
}

void TransferPrepareWindow::CheckLines() {
  checked_ = transfer::CheckAccountLines(lines_->Lines(), layout_);
  lines_->ShowChecked(checked_);
  ShowTotals();
}

void TransferPrepareWindow::ShowTotals() {
  QString totals = QStringLiteral("건수 %1   합계금액 %2원   오류 %3건")
                       .arg(checked_.lines.size() - checked_.fault_count)
                       .arg(station::GroupedNumber(checked_.total_amount))
                       .arg(checked_.fault_count);
  if (checked_.file_fault) totals += QStringLiteral("   ") + *checked_.file_fault;
  Panel1->setText(totals);
}

// Also reached by Escape and by closing the window. A running task is cancelled before the
// question, even if the clerk then chooses to stay; the question is asked only when unsaved lines
// exist.
void TransferPrepareWindow::reject() {
  if (Busy()) work_->Cancel();
  if (unsaved_ && lines_->rowCount() > 0 &&
      !boxes_.question(QStringLiteral("저장하지 않은 계좌가 있습니다.\n창을 닫으시겠습니까?")))
    return;
  QDialog::reject();
}

// The code is trimmed as ShowInstitution trims it, the trade code comes from the item's data, and
// the date is sent as yyyyMMdd.
transfer::TransferRequest TransferPrepareWindow::Request() const {
  return {direction_, Edit1->text().trimmed(), ComboBox1->currentData().toString(),
          DateTimePicker1->date().toString(QStringLiteral("yyyyMMdd"))};
}

bool TransferPrepareWindow::SaveTransferFile() {
  if (Busy()) return false;
  // Lines are re-checked first, so the tests below see the grid as it stands now.
  CheckLines();
  const transfer::TransferRequest request = Request();
  if (const auto fault = transfer::CheckRequest(request, layout_)) {
    boxes_.warning(*fault);
    return false;
  }
  if (checked_.lines.isEmpty()) {
    boxes_.warning(QStringLiteral("이체할 계좌가 없습니다."));
    return false;
  }
  if (checked_.file_fault) {
    boxes_.warning(*checked_.file_fault);
    return false;
  }
  if (checked_.fault_count > 0) {
    boxes_.warning(QStringLiteral("오류가 있는 행이 %1건 있습니다. 고친 후 저장하십시오.")
                       .arg(checked_.fault_count));
    return false;
  }
  // A date ahead passes quietly, a past date needs the clerk's confirmation, and one too far off
  // is refused.
  switch (transfer::TradeDateSpanFrom(request.trade_date, QDate::currentDate())) {
    case transfer::TradeDateSpan::Ahead:
      break;
    case transfer::TradeDateSpan::Past:
      if (!boxes_.question(transfer::PastDateText(request.trade_date) +
                           QStringLiteral("\n그래도 이체파일을 작성하시겠습니까?")))
        return false;
      break;
    case transfer::TradeDateSpan::TooFar:
      boxes_.warning(transfer::TooFarDateText(request.trade_date));
      return false;
  }
  if (const auto warning = transfer::TradeDateWarning(db_, request.trade_date))
    if (!boxes_.question(*warning + QStringLiteral("\n그래도 이체파일을 작성하시겠습니까?")))
      return false;
  const transfer::ExistingTransfer existing =
      transfer::FindExistingTransfer(root_, db_, request.trade_date, request.institution_code);
  // Any existing file, whatever its state, means this save replaces it. Only states MayReplace
  // accepts reach the question.
  const bool replace = existing.state != transfer::ExistingState::None;
  if (replace && !transfer::MayReplace(existing.state)) {
    boxes_.warning(transfer::ExistingFileRefusal(request.institution_code, existing));
    return false;
  }
  if (replace && !boxes_.question(transfer::ReplaceQuestion(request.institution_code, existing)))
    return false;
  // The save looks again under the station lock: what the clerk was asked about may have been
  // sent, or another prepare may have made the file, while the question was open.
  const transfer::PrepareResult result =
      transfer::SaveTransfer(root_, db_, layout_, request, checked_, replace);
  if (!result.ok) {
    // Refused saves get a warning; other failures get an error box.
    if (result.refused)
      boxes_.warning(result.error);
    else
      boxes_.error(result.error);
    return false;
  }
  // Cleared only after a successful save, so closing then asks nothing.
  unsaved_ = false;
  boxes_.information(QStringLiteral("이체파일이 작성되었습니다.\n%1\n%2건  %3원")
                         .arg(result.path)
                         .arg(result.count)
                         .arg(station::GroupedNumber(result.total_amount)));
  return true;
}

// Both prepare modules use the same connection name; RunWithStationDatabase removes it when the
// window closes.
void RunPrepareModule(station::Direction direction) {
  RunWithStationDatabase(QStringLiteral("module-prepare"),
                         [direction](auto& root, auto& db, auto& boxes, QWidget* parent) {
                           TransferPrepareWindow window(root, db, direction, boxes, parent);
                           window.exec();
                         });
}

void RunGroupPrepareModule(station::Direction direction) {
  RunWithStationDatabase(QStringLiteral("module-prepare"),
                         [direction](auto& root, auto& db, auto& boxes, QWidget* parent) {
                           TransferPrepareWindow window(root, db, direction, boxes, parent);
                           // UseGroups must run before exec, so the window is shown already in
                           // group form.
                           window.UseGroups();
                           window.exec();
                         });
}

}  // namespace modules
