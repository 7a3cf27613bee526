#include "windows/prepare_window.h"

#include "depgroup/group_source.h"
#include "registers/institutions.h"
#include "registers/trade_names.h"
#include "tables.h"
#include "transfer/account_sources.h"
#include "transfer/report_table.h"
#include "windows/module_look.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace modules {
namespace {

enum Column { kLineColumn, kAccountColumn, kAmountColumn, kFaultColumn };

QString Title(station::Direction direction) {
  return direction == station::Direction::Deposit ? QStringLiteral("대량입금")
                                                  : QStringLiteral("대량출금");
}

}  // namespace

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
  Edit1->setMaxLength(station::InstitutionCodeWidth(layout_));
  Label1 = NamedControl<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("거래처명"));
  QStringList offered;
  for (const registers::Institution& i : registers::ListInstitutions(db_, direction_, false)
                                             .value_or(QList<registers::Institution>()))
    offered << i.code;
  auto* completer = new QCompleter(offered, Edit1);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  Edit1->setCompleter(completer);
  ComboBox1 =
      NamedControl<QComboBox>(this, QStringLiteral("ComboBox1"), QStringLiteral("업무구분"));
  DateTimePicker1 =
      NamedControl<QDateEdit>(this, QStringLiteral("DateTimePicker1"), QStringLiteral("이체일자"));
  DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setDate(QDate::currentDate());
  FillTradeCodes();

  auto* institution = new QHBoxLayout;
  institution->addWidget(Edit1);
  institution->addWidget(Label1, 1);
  connect(Edit1, &QLineEdit::textChanged, this, &TransferPrepareWindow::ShowInstitution);
  form_ = new QFormLayout;
  form_->addRow(QStringLiteral("기관코드"), institution);
  form_->addRow(QStringLiteral("업무구분"), ComboBox1);
  form_->addRow(QStringLiteral("이체일자"), DateTimePicker1);

  StringGrid1 =
      NamedControl<QTableWidget>(this, QStringLiteral("StringGrid1"), QStringLiteral("계좌 목록"));
  StringGrid1->setColumnCount(4);
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("행"), QStringLiteral("계좌번호"),
                                          QStringLiteral("금액"), QStringLiteral("오류")});
  StringGrid1->verticalHeader()->setVisible(false);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  StringGrid1->setColumnWidth(kLineColumn, 50);
  StringGrid1->setColumnWidth(kAccountColumn, 150);
  StringGrid1->setColumnWidth(kAmountColumn, 120);
  connect(StringGrid1, &QTableWidget::cellChanged, this, [this] {
    if (!filling_) CheckLines();
  });

  Panel1 = NamedControl<QLabel>(this, QStringLiteral("Panel1"), QStringLiteral("합계"));
  BitBtn1 = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("파일 불러오기"));
  BitBtn2 = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("행 추가"));
  BitBtn3 = NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("행 삭제"));
  BitBtn4 = NamedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("검사"));
  BitBtn5 = NamedButton(this, QStringLiteral("BitBtn5"), QStringLiteral("저장"));
  BitBtn6 = NamedButton(this, QStringLiteral("BitBtn6"), QStringLiteral("닫기"));

  ask_import_path = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("계좌 파일 불러오기"), QString(),
                                        QStringLiteral("계좌 파일 (*.csv *.xlsx)"));
  };
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    const QString path = ask_import_path();
    if (!path.isEmpty()) ImportAccountsFile(path);
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    // A typed line takes the next number after every line there, so each fault finds its row.
    int next = 1;
    for (const transfer::InputLine& l : GridLines()) next = std::max(next, l.line + 1);
    const int row = StringGrid1->rowCount();
    filling_ = true;
    StringGrid1->insertRow(row);
    auto* line = new QTableWidgetItem(QString::number(next));
    line->setFlags(line->flags() & ~Qt::ItemIsEditable);
    StringGrid1->setItem(row, kLineColumn, line);
    filling_ = false;
    StringGrid1->setCurrentCell(row, kAccountColumn);
  });
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    if (StringGrid1->currentRow() < 0) return;
    StringGrid1->removeRow(StringGrid1->currentRow());
    CheckLines();
  });
  connect(BitBtn4, &QPushButton::clicked, this, &TransferPrepareWindow::CheckLines);
  connect(BitBtn5, &QPushButton::clicked, this, &TransferPrepareWindow::SaveTransferFile);
  connect(BitBtn6, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
    buttons->addWidget(b);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form_);
  top->addLayout(buttons);
  top->addWidget(StringGrid1, 1);
  top->addWidget(Panel1);
  resize(640, 560);
  CheckLines();
}

void TransferPrepareWindow::FillTradeCodes() {
  const QHash<QString, QString> names = registers::TradeNames(db_);
  for (const station::TradeCode& t : station::TradeCodes()) {
    if (t.direction != direction_) continue;
    const QString code = QString::fromLatin1(t.code);
    ComboBox1->addItem(registers::TradeLabel(code, names), code);
  }
}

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

void TransferPrepareWindow::UseGroups() {
  const bool deposit = direction_ == station::Direction::Deposit;
  setObjectName(deposit ? QStringLiteral("TDepGroupFrm") : QStringLiteral("TWdrGroupFrm"));
  setWindowTitle(Title(direction_) + QStringLiteral(" 그룹 이체파일 작성"));
  groups_ = new GroupSource(db_, layout_, direction_, this);
  form_->insertRow(1, QStringLiteral("그룹"), groups_);
  BitBtn1->setText(QStringLiteral("금액 불러오기"));
  BitBtn1->setAccessibleName(BitBtn1->text());
  connect(groups_, &GroupSource::GroupChosen, this, &TransferPrepareWindow::LoadChosenGroup);
  ShowInstitution();
}

void TransferPrepareWindow::LoadChosenGroup() {
  QString error;
  const auto lines = groups_->GroupLines(&error);
  if (!lines) {
    boxes_.warning(error);
    return;
  }
  FillGrid(*lines);
  CheckLines();
}

QList<transfer::InputLine> TransferPrepareWindow::GridLines() const {
  QList<transfer::InputLine> lines;
  lines.reserve(StringGrid1->rowCount());
  auto text = [this](int row, int column) {
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    return item ? item->text() : QString();
  };
  for (int row = 0; row < StringGrid1->rowCount(); ++row) {
    bool ok = false;
    const int line = text(row, kLineColumn).toInt(&ok);
    lines.append({ok ? line : row + 1, text(row, kAccountColumn), text(row, kAmountColumn)});
  }
  return lines;
}

void TransferPrepareWindow::FillGrid(const QList<transfer::InputLine>& lines) {
  filling_ = true;
  StringGrid1->setUpdatesEnabled(false);
  StringGrid1->clearContents();
  StringGrid1->setRowCount(static_cast<int>(lines.size()));
  for (int row = 0; row < lines.size(); ++row) {
    auto* line = new QTableWidgetItem(QString::number(lines[row].line));
    line->setFlags(line->flags() & ~Qt::ItemIsEditable);
    StringGrid1->setItem(row, kLineColumn, line);
    StringGrid1->setItem(row, kAccountColumn, new QTableWidgetItem(lines[row].account));
    StringGrid1->setItem(row, kAmountColumn, new QTableWidgetItem(lines[row].amount));
  }
  StringGrid1->setUpdatesEnabled(true);
  filling_ = false;
}

void TransferPrepareWindow::ImportAccountsFile(const QString& path) {
  QString error;
  const auto lines =
      groups_ ? groups_->AmountsFromFile(path, &error) : transfer::ReadAccountsFile(path, &error);
  if (!lines) {
    boxes_.warning(error);
    return;
  }
  FillGrid(*lines);
  CheckLines();
}

void TransferPrepareWindow::CheckLines() {
  checked_ = transfer::CheckAccountLines(GridLines(), layout_);
  ShowFaults();
}

void TransferPrepareWindow::ShowFaults() {
  filling_ = true;
  QHash<int, const transfer::CheckedLine*> by_line;
  for (const transfer::CheckedLine& l : checked_.lines) by_line.insert(l.input.line, &l);
  const QList<transfer::InputLine> lines = GridLines();
  for (int row = 0; row < StringGrid1->rowCount(); ++row) {
    const transfer::CheckedLine* l = by_line.value(lines[row].line);
    const bool bad = l && l->fault != transfer::LineFault::None;
    QString text;
    if (bad) {
      text = transfer::FaultField(l->fault) + QStringLiteral(": ") +
             transfer::FaultText(l->fault, layout_);
      if (l->fault == transfer::LineFault::DuplicateAccount)
        text += QStringLiteral(" (%1행과 같음)").arg(l->duplicate_of);
    }
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (bad) item->setForeground(QColor(200, 0, 0));
    StringGrid1->setItem(row, kFaultColumn, item);
  }
  filling_ = false;
  QString totals = QStringLiteral("건수 %1   합계금액 %2원   오류 %3건")
                       .arg(checked_.lines.size() - checked_.fault_count)
                       .arg(transfer::GroupedNumber(checked_.total_amount))
                       .arg(checked_.fault_count);
  if (checked_.file_fault) totals += QStringLiteral("   ") + *checked_.file_fault;
  Panel1->setText(totals);
}

transfer::TransferRequest TransferPrepareWindow::Request() const {
  return {direction_, Edit1->text().trimmed(), ComboBox1->currentData().toString(),
          DateTimePicker1->date().toString(QStringLiteral("yyyyMMdd"))};
}

bool TransferPrepareWindow::SaveTransferFile() {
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
  if (const auto warning = transfer::TradeDateWarning(db_, request.trade_date))
    if (!boxes_.question(*warning + QStringLiteral("\n그래도 이체파일을 작성하시겠습니까?")))
      return false;
  const transfer::ExistingTransfer existing =
      transfer::FindExistingTransfer(root_, db_, request.trade_date, request.institution_code);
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
    if (result.refused)
      boxes_.warning(result.error);
    else
      boxes_.error(result.error);
    return false;
  }
  boxes_.information(QStringLiteral("이체파일이 작성되었습니다.\n%1\n%2건  %3원")
                         .arg(result.path)
                         .arg(result.count)
                         .arg(transfer::GroupedNumber(result.total_amount)));
  return true;
}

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
                           QString error;
                           if (!registers::EnsureRegisterTables(db, &error)) {
                             boxes.error(error);
                             return;
                           }
                           TransferPrepareWindow window(root, db, direction, boxes, parent);
                           window.UseGroups();
                           window.exec();
                         });
}

}  // namespace modules
