/*
 * Runs the 거래처등록 dialog: a grid of institutions read from the station database and a form for
 * adding, changing, deleting and closing one. Reload fills shown_ and the grid from
 * registers::ListInstitutions; picking a row calls ShowInstitution, which reads the record afresh
 * into the form and sets editing_existing_. NewInstitution clears the form and that flag, and
 * SaveInstitution uses the flag to choose between AddInstitution and UpdateInstitution. After each
 * change the list is reread and the record reshown, so grid and form follow what the database now
 * holds.
 */
#include "custreg/customer_window.h"

#include "registers/trade_names.h"
#include "transfer/prepare_transfer.h"
#include "windows/module_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace modules {
namespace {

// Names the six grid columns in the order of the header labels and of each row's cells in Reload.
enum Column { kCodeColumn, kNameColumn, kSideColumn, kTradeColumn, kContactColumn, kStateColumn };

// Turns a stored yyyyMMdd date into yyyy-MM-dd for the grid, e.g. 20261217 becomes 2026-12-17;
// text that does not parse gives an invalid QDate and so an empty string.
QString ShownDate(const QString& yyyymmdd) {
  return QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"))
      .toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// Controls are built first, then FillTradeCodes, Reload and NewInstitution run in that order, so
// the trade combo holds the first direction's codes and the form starts empty for a new entry.
TCustRegFrm::TCustRegFrm(QSqlDatabase db, station::TransferLayout layout,
                         station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), db_(std::move(db)), layout_(layout), boxes_(boxes) {
  setObjectName(QStringLiteral("TCustRegFrm"));
  setWindowTitle(QStringLiteral("거래처등록"));
  ApplyModuleLook(this);

  StringGrid1 = NamedControl<QTableWidget>(this, QStringLiteral("StringGrid1"),
                                           QStringLiteral("거래처 목록"));
  StringGrid1->setColumnCount(6);
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("기관코드"), QStringLiteral("거래처명"),
                                          QStringLiteral("구분"), QStringLiteral("업무구분"),
                                          QStringLiteral("연락처"), QStringLiteral("상태")});
  StringGrid1->verticalHeader()->setVisible(false);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // The row is checked against shown_ because the grid can report -1 or a row outside the list
  // while it is cleared or refilled.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0 && row < shown_.size()) ShowInstitution(shown_[row].code);
  });
  CheckBox1 = NamedControl<QCheckBox>(this, QStringLiteral("CheckBox1"),
                                      QStringLiteral("해지된 거래처도 보기"));
  CheckBox1->setText(CheckBox1->accessibleName());
  // Toggling rereads the list with or without the closed institutions.
  connect(CheckBox1, &QCheckBox::toggled, this, &TCustRegFrm::Reload);

  Edit1 = NamedControl<QLineEdit>(this, QStringLiteral("Edit1"), QStringLiteral("기관코드"));
  // The longest code the field takes comes from the station's transfer layout.
  Edit1->setMaxLength(station::InstitutionCodeWidth(layout_));
  Edit2 = NamedControl<QLineEdit>(this, QStringLiteral("Edit2"), QStringLiteral("거래처명"));
  Edit2->setMaxLength(registers::kMaxInstitutionName);
  ComboBox1 = NamedControl<QComboBox>(this, QStringLiteral("ComboBox1"), QStringLiteral("구분"));
  // Each direction item carries the enum's int value as its data; Entered and ShowInstitution go
  // through that value, not the item index.
  ComboBox1->addItem(station::DirectionName(station::Direction::Deposit),
                     static_cast<int>(station::Direction::Deposit));
  ComboBox1->addItem(station::DirectionName(station::Direction::Withdrawal),
                     static_cast<int>(station::Direction::Withdrawal));
  ComboBox2 =
      NamedControl<QComboBox>(this, QStringLiteral("ComboBox2"), QStringLiteral("업무구분"));
  // Changing the direction refills the trade codes, since each trade code belongs to one
  // direction.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TCustRegFrm::FillTradeCodes);
  Edit3 = NamedControl<QLineEdit>(this, QStringLiteral("Edit3"), QStringLiteral("연락처"));
  Edit3->setMaxLength(registers::kMaxContact);
  Edit4 = NamedControl<QLineEdit>(this, QStringLiteral("Edit4"), QStringLiteral("메모"));
  Edit4->setMaxLength(registers::kMaxMemo);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("기관코드"), Edit1);
  form->addRow(QStringLiteral("거래처명"), Edit2);
  form->addRow(QStringLiteral("구분"), ComboBox1);
  form->addRow(QStringLiteral("업무구분"), ComboBox2);
  form->addRow(QStringLiteral("연락처"), Edit3);
  form->addRow(QStringLiteral("메모"), Edit4);

  BitBtn1 = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("신규"));
  BitBtn2 = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("저장"));
  BitBtn3 = NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("삭제"));
  BitBtn4 = NamedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("해지"));
  BitBtn5 = NamedButton(this, QStringLiteral("BitBtn5"), QStringLiteral("닫기"));
  connect(BitBtn1, &QPushButton::clicked, this, &TCustRegFrm::NewInstitution);
  connect(BitBtn2, &QPushButton::clicked, this, &TCustRegFrm::SaveInstitution);
  connect(BitBtn3, &QPushButton::clicked, this, &TCustRegFrm::DeleteInstitution);
  connect(BitBtn4, &QPushButton::clicked, this, &TCustRegFrm::ToggleClosed);
  connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5}) buttons->addWidget(b);

  auto* top = new QVBoxLayout(this);
  top->addWidget(StringGrid1, 1);
  top->addWidget(CheckBox1);
  top->addLayout(form);
  top->addLayout(buttons);
  resize(720, 560);
  FillTradeCodes();
  Reload();
  NewInstitution();
}

// Lists only the chosen direction's trade codes, labelled with the names stored in the database.
// The previous choice is kept when its code is still offered; otherwise findData gives -1 and
// std::max falls back to the first item.
void TCustRegFrm::FillTradeCodes() {
  const auto side = static_cast<station::Direction>(ComboBox1->currentData().toInt());
  const QString current = ComboBox2->currentData().toString();
  const QHash<QString, QString> names = registers::TradeNames(db_);
  ComboBox2->clear();
  for (const station::TradeCode& t : station::TradeCodes()) {
    if (t.direction != side) continue;
    const QString code = QString::fromLatin1(t.code);
    ComboBox2->addItem(registers::TradeLabel(code, names), code);
  }
  ComboBox2->setCurrentIndex(std::max(0, ComboBox2->findData(current)));
}

void TCustRegFrm::Reload() {
  QString error;
  // On failure the error is shown and shown_ and the grid are left as they were.
  const auto list = registers::ListInstitutions(db_, std::nullopt, CheckBox1->isChecked(), &error);
  if (!list) {
    boxes_.error(QStringLiteral("거래처 목록을 읽을 수 없습니다: %1").arg(error));
    return;
  }
  shown_ = *list;
  const QHash<QString, QString> names = registers::TradeNames(db_);
  // Blocking the grid's signals keeps clearing and refilling from firing currentCellChanged and
  // loading a record into the form half-way.
  const QSignalBlocker quiet(StringGrid1);
  StringGrid1->clearContents();
  StringGrid1->setRowCount(static_cast<int>(shown_.size()));
  for (int row = 0; row < shown_.size(); ++row) {
    const registers::Institution& i = shown_[row];
    const QStringList cells = {i.code,
                               i.name,
                               station::DirectionName(i.side),
                               registers::TradeLabel(i.trade_code, names),
                               i.contact,
                               i.closed() ? QStringLiteral("해지 %1").arg(ShownDate(i.closed_dt))
                                          : QStringLiteral("거래중")};
    for (int column = 0; column < cells.size(); ++column)
      StringGrid1->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
}

// Back to entering a new institution: the code field is editable again and delete and close are
// disabled, since they act only on a stored record.
void TCustRegFrm::NewInstitution() {
  editing_existing_ = false;
  Edit1->setEnabled(true);
  for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->clear();
  BitBtn3->setEnabled(false);
  BitBtn4->setEnabled(false);
  BitBtn4->setText(QStringLiteral("해지"));
  Edit1->setFocus();
}

// Reads the record from the database rather than from shown_, so the form shows its current state;
// an unknown code leaves the form as it was.
void TCustRegFrm::ShowInstitution(const QString& code) {
  const auto found = registers::FindInstitution(db_, code);
  if (!found) return;
  editing_existing_ = true;
  Edit1->setText(found->code);
  // The code of a stored record cannot be edited; DeleteInstitution and ToggleClosed take it from
  // this field.
  Edit1->setEnabled(false);
  Edit2->setText(found->name);
  // The direction is set first because its change signal refills ComboBox2 with that direction's
  // codes; only then can the stored trade code be found there.
  ComboBox1->setCurrentIndex(ComboBox1->findData(static_cast<int>(found->side)));
  ComboBox2->setCurrentIndex(std::max(0, ComboBox2->findData(found->trade_code)));
  Edit3->setText(found->contact);
  Edit4->setText(found->memo);
  BitBtn3->setEnabled(true);
  BitBtn4->setEnabled(true);
  BitBtn4->setText(found->closed() ? QStringLiteral("해지취소") : QStringLiteral("해지"));
}

// Collects the form's fields, trimmed, into an Institution; fields not on the form keep
// Institution's defaults.
registers::Institution TCustRegFrm::Entered() const {
  registers::Institution i;
  i.code = Edit1->text().trimmed();
  i.name = Edit2->text().trimmed();
  i.side = static_cast<station::Direction>(ComboBox1->currentData().toInt());
  i.trade_code = ComboBox2->currentData().toString();
  i.contact = Edit3->text().trimmed();
  i.memo = Edit4->text().trimmed();
  return i;
}

// editing_existing_ picks update or add. A refusal shows the register's reason and leaves what was
// typed in the form; on success the list is reread and the saved record reshown, which turns a new
// entry into an edited one.
bool TCustRegFrm::SaveInstitution() {
  const registers::Institution i = Entered();
  const registers::RegisterResult r = editing_existing_
                                          ? registers::UpdateInstitution(db_, layout_, i)
                                          : registers::AddInstitution(db_, layout_, i);
  if (!r.ok) {
    boxes_.warning(r.error);
    return false;
  }
  Reload();
  ShowInstitution(i.code);
  boxes_.information(QStringLiteral("거래처 %1(%2)이(가) 저장되었습니다.").arg(i.name, i.code));
  return true;
}

// Acts only on a stored record, and only after the clerk answers yes.
bool TCustRegFrm::DeleteInstitution() {
  if (!editing_existing_) return false;
  const QString code = Edit1->text();
  if (!boxes_.question(QStringLiteral("거래처 %1(%2)과(와) 그 그룹을 삭제하시겠습니까?")
                           .arg(Edit2->text(), code)))
    return false;
  const registers::RegisterResult r = registers::DeleteInstitution(db_, code);
  if (!r.ok) {
    boxes_.warning(r.error);
    return false;
  }
  Reload();
  NewInstitution();
  return true;
}

bool TCustRegFrm::ToggleClosed() {
  if (!editing_existing_) return false;
  // Reads the record again so the question and the new state follow its current closed flag rather
  // than the button's text.
  const auto found = registers::FindInstitution(db_, Edit1->text());
  if (!found) return false;
  const QString question =
      found->closed() ? QStringLiteral("거래처 %1(%2)과(와)의 거래를 다시 시작하시겠습니까?")
                      : QStringLiteral(
                            "거래처 %1(%2)을(를) 해지하시겠습니까? 해지된 거래처의 이체파일은 "
                            "작성할 수 없습니다.");
  if (!boxes_.question(question.arg(found->name, found->code))) return false;
  // An empty date reopens a closed institution; otherwise today's date in yyyyMMdd closes it.
  const registers::RegisterResult r = registers::SetInstitutionClosed(
      db_, found->code,
      found->closed() ? QString() : QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
  if (!r.ok) {
    boxes_.warning(r.error);
    return false;
  }
  // Ticking the checkbox after closing keeps the now closed institution in the list; when it was
  // unticked, its toggled signal already reloads once before Reload below.
  if (!found->closed()) CheckBox1->setChecked(true);
  Reload();
  ShowInstitution(found->code);
  return true;
}

// Runs the dialog modally inside RunWithStationDatabase under the name module-custreg, using the
// root, database, message boxes and parent it passes in and the station's transfer layout.
void RunCustomerModule() {
  RunWithStationDatabase(QStringLiteral("module-custreg"),
                         [](auto& root, auto& db, auto& boxes, QWidget* parent) {
                           TCustRegFrm window(db, transfer::StationLayout(root), boxes, parent);
                           window.exec();
                         });
}

}  // namespace modules
