/*
 * Edits an institution's account groups. The institution combo fills the group combo, and choosing
 * a group loads its name, memo and members into the grid. Every grid edit is rechecked against the
 * transfer layout, with the count and first fault shown in Panel1. Save, delete and export work on
 * what is on screen, gathered by Entered. Signal blockers keep changes made in code from
 * retriggering SelectGroup or CheckGrid, and the first group item, with empty data, stands for a
 * new group.
 */
#include "grpreg/group_window.h"

#include "transfer/account_sources.h"
#include "transfer/prepare_transfer.h"
#include "windows/module_look.h"

#include <QComboBox>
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

// The order matches the header labels and the field order GridMembers builds each member in.
enum Column { kAccountColumn, kAmountColumn, kMemoColumn };

// The text a new group starts from in the group list.
QString NewGroupLabel() { return QStringLiteral("(새 그룹)"); }

}  // namespace

TGrpRegFrm::TGrpRegFrm(QSqlDatabase db, station::TransferLayout layout,
                       station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), db_(std::move(db)), layout_(layout), boxes_(boxes) {
  setObjectName(QStringLiteral("TGrpRegFrm"));
  setWindowTitle(QStringLiteral("그룹등록"));
  ApplyModuleLook(this);

  ComboBox1 = NamedControl<QComboBox>(this, QStringLiteral("ComboBox1"), QStringLiteral("거래처"));
  ComboBox2 = NamedControl<QComboBox>(this, QStringLiteral("ComboBox2"), QStringLiteral("그룹"));
  Edit1 = NamedControl<QLineEdit>(this, QStringLiteral("Edit1"), QStringLiteral("그룹명"));
  Edit1->setMaxLength(registers::kMaxGroupName);
  Edit2 = NamedControl<QLineEdit>(this, QStringLiteral("Edit2"), QStringLiteral("메모"));
  Edit2->setMaxLength(registers::kMaxMemo);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("거래처"), ComboBox1);
  form->addRow(QStringLiteral("그룹"), ComboBox2);
  form->addRow(QStringLiteral("그룹명"), Edit1);
  form->addRow(QStringLiteral("메모"), Edit2);

  StringGrid1 =
      NamedControl<QTableWidget>(this, QStringLiteral("StringGrid1"), QStringLiteral("계좌 목록"));
  StringGrid1->setColumnCount(3);
  StringGrid1->setHorizontalHeaderLabels(
      {QStringLiteral("계좌번호"), QStringLiteral("금액"), QStringLiteral("메모")});
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  StringGrid1->setColumnWidth(kAccountColumn, 150);
  StringGrid1->setColumnWidth(kAmountColumn, 120);
  // Each typed cell recounts and rechecks the whole grid; code that fills the grid blocks this
  // signal and calls CheckGrid once at the end.
  connect(StringGrid1, &QTableWidget::cellChanged, this, &TGrpRegFrm::CheckGrid);
  Panel1 = NamedControl<QLabel>(this, QStringLiteral("Panel1"), QStringLiteral("건수"));
  Panel1->setWordWrap(true);

  BitBtn1 = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("파일 불러오기"));
  BitBtn2 = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("행 추가"));
  BitBtn3 = NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("행 삭제"));
  BitBtn4 = NamedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("저장"));
  BitBtn5 = NamedButton(this, QStringLiteral("BitBtn5"), QStringLiteral("그룹 삭제"));
  BitBtn6 = NamedButton(this, QStringLiteral("BitBtn6"), QStringLiteral("내보내기"));
  BitBtn7 = NamedButton(this, QStringLiteral("BitBtn7"), QStringLiteral("닫기"));
  // Defaults only; a test may replace either function before clicking the buttons.
  ask_import_path = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("계좌 파일 불러오기"), QString(),
                                        QStringLiteral("계좌 파일 (*.csv *.xlsx)"));
  };
  ask_export_path = [this] {
    // The suggested name is the group name plus .csv; ExportGroup picks the format from the
    // extension finally chosen.
    return QFileDialog::getSaveFileName(this, QStringLiteral("그룹 내보내기"),
                                        Edit1->text() + QStringLiteral(".csv"),
                                        QStringLiteral("CSV (*.csv);;Excel (*.xlsx)"));
  };
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    const QString path = ask_import_path();
    if (!path.isEmpty()) ImportList(path);
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    const QSignalBlocker quiet(StringGrid1);
    // The row is appended and focused at its account cell; Panel1's count catches up when a cell
    // of the row is edited.
    StringGrid1->insertRow(StringGrid1->rowCount());
    StringGrid1->setCurrentCell(StringGrid1->rowCount() - 1, kAccountColumn);
  });
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    // currentRow is -1 when no row is current.
    if (StringGrid1->currentRow() < 0) return;
    StringGrid1->removeRow(StringGrid1->currentRow());
    // removeRow emits no cellChanged, so the check runs by hand.
    CheckGrid();
  });
  connect(BitBtn4, &QPushButton::clicked, this, &TGrpRegFrm::SaveGroup);
  connect(BitBtn5, &QPushButton::clicked, this, &TGrpRegFrm::DeleteGroup);
  connect(BitBtn6, &QPushButton::clicked, this, [this] {
    const QString path = ask_export_path();
    if (!path.isEmpty()) ExportGroup(path);
  });
  connect(BitBtn7, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7})
    buttons->addWidget(b);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(buttons);
  top->addWidget(StringGrid1, 1);
  top->addWidget(Panel1);
  resize(680, 580);

  QString error;
  const auto institutions = registers::ListInstitutions(db_, std::nullopt, false, &error);
  // On failure the institution list stays empty, so both combos have nothing to pick and SaveGroup
  // asks for an institution first.
  if (!institutions)
    boxes_.error(QStringLiteral("거래처 목록을 읽을 수 없습니다: %1").arg(error));
  else
    institutions_ = *institutions;
  for (const registers::Institution& i : institutions_)
    ComboBox1->addItem(
        QStringLiteral("%1 %2 (%3)").arg(i.code, i.name, station::DirectionName(i.side)), i.code);
  // Connected after filling, so adding the first item does not trigger FillGroups; the explicit
  // call below does it once.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TGrpRegFrm::FillGroups);
  connect(ComboBox2, &QComboBox::currentIndexChanged, this,
          [this] { SelectGroup(ComboBox2->currentData().toString()); });
  FillGroups();
}

void TGrpRegFrm::SelectInstitution(const QString& code) {
  ComboBox1->setCurrentIndex(ComboBox1->findData(code));
}

void TGrpRegFrm::FillGroups() {
  // Without the blocker, clearing and adding items would call SelectGroup for each change; the one
  // call at the end sets the form once.
  const QSignalBlocker quiet(ComboBox2);
  ComboBox2->clear();
  // The new-group entry has empty data; SelectGroup falls back to it for any unknown name.
  ComboBox2->addItem(NewGroupLabel(), QString());
  const QString code = ComboBox1->currentData().toString();
  if (!code.isEmpty()) {
    QString error;
    const auto groups = registers::ListGroups(db_, code, std::nullopt, &error);
    // After a failed read only the new-group entry remains.
    if (!groups) boxes_.error(QStringLiteral("그룹 목록을 읽을 수 없습니다: %1").arg(error));
    for (const registers::GroupHeading& g : groups.value_or(QList<registers::GroupHeading>()))
      ComboBox2->addItem(QStringLiteral("%1 (%2건)").arg(g.name).arg(g.member_count), g.name);
  }
  SelectGroup(QString());
}

void TGrpRegFrm::SelectGroup(const QString& name) {
  {
    const QSignalBlocker quiet(ComboBox2);
    // findData gives -1 for an unknown name, and max turns it into 0, the new-group entry. The
    // blocker keeps the combo's own handler from calling SelectGroup again.
    ComboBox2->setCurrentIndex(std::max(0, ComboBox2->findData(name)));
  }
  // An empty name means a new group: blank name, memo and grid.
  if (name.isEmpty()) {
    Edit1->clear();
    Edit2->clear();
    FillGrid({});
    return;
  }
  QString error;
  const auto group = registers::LoadGroup(db_, ComboBox1->currentData().toString(), name, &error);
  // The combo has already moved, but the name, memo and grid keep the earlier group's contents.
  if (!group) {
    boxes_.error(error);
    return;
  }
  Edit1->setText(group->name);
  Edit2->setText(group->memo);
  FillGrid(group->members);
}

void TGrpRegFrm::FillGrid(const QList<registers::GroupMember>& members) {
  {
    const QSignalBlocker quiet(StringGrid1);
    // clearContents deletes the old items before the row count is set to the member count.
    StringGrid1->clearContents();
    StringGrid1->setRowCount(static_cast<int>(members.size()));
    for (int row = 0; row < members.size(); ++row) {
      StringGrid1->setItem(row, kAccountColumn, new QTableWidgetItem(members[row].account));
      StringGrid1->setItem(row, kAmountColumn, new QTableWidgetItem(members[row].amount));
      StringGrid1->setItem(row, kMemoColumn, new QTableWidgetItem(members[row].memo));
    }
  }
  // Checked once after all cells are set, since the blocker held back every cellChanged.
  CheckGrid();
}

QList<registers::GroupMember> TGrpRegFrm::GridMembers() const {
  // A cell never typed in has no item and reads as empty.
  auto text = [this](int row, int column) {
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    return item ? item->text() : QString();
  };
  QList<registers::GroupMember> members;
  for (int row = 0; row < StringGrid1->rowCount(); ++row)
    members.append(
        {text(row, kAccountColumn), text(row, kAmountColumn), text(row, kMemoColumn).trimmed()});
  return members;
}

void TGrpRegFrm::CheckGrid() {
  const QList<registers::GroupMember> members = GridMembers();
  // For example, 5 rows with 2 faults show "계좌 5건   오류 2건: " followed by the first fault's text.
  const QStringList faults = registers::GroupMemberFaults(members, layout_);
  QString text = QStringLiteral("계좌 %1건").arg(members.size());
  if (!faults.isEmpty())
    text += QStringLiteral("   오류 %1건: %2").arg(faults.size()).arg(faults.first());
  Panel1->setText(text);
}

registers::AccountGroup TGrpRegFrm::Entered() const {
  const QString code = ComboBox1->currentData().toString();
  // Deposit is the side when the code matches no institution, as with an empty code; if codes
  // repeat, the last match wins.
  station::Direction side = station::Direction::Deposit;
  for (const registers::Institution& i : institutions_)
    if (i.code == code) side = i.side;
  return {code, Edit1->text().trimmed(), side, Edit2->text().trimmed(), GridMembers()};
}

void TGrpRegFrm::ImportList(const QString& path) {
  QString error;
  const auto lines = transfer::ReadAccountsFile(path, &error);
  if (!lines) {
    // The grid is left as it was.
    boxes_.warning(error);
    return;
  }
  QStringList faults;
  // Any fault rejects the whole list, and the warning shows at most the first 10 faults.
  const auto members = registers::MembersFromLines(*lines, layout_, &faults);
  if (!members) {
    boxes_.warning(QStringLiteral("목록에 오류가 있어 불러오지 않았습니다.\n") +
                   faults.mid(0, 10).join(u'\n'));
    return;
  }
  // Only the grid is replaced; the name and memo fields keep what was typed.
  FillGrid(*members);
}

bool TGrpRegFrm::SaveGroup() {
  const registers::AccountGroup group = Entered();
  // Empty when the institution combo has nothing to choose.
  if (group.institution_code.isEmpty()) {
    boxes_.warning(QStringLiteral("거래처를 먼저 등록하십시오."));
    return false;
  }
  // Saving under the name of the group being shown overwrites it without asking.
  const bool same_name = group.name == ComboBox2->currentData().toString();
  bool replace = same_name;
  if (!same_name) {
    QString error;
    // If this lookup fails it counts as no clash, and the save goes on with replace false.
    const auto groups = registers::ListGroups(db_, group.institution_code, std::nullopt, &error);
    for (const registers::GroupHeading& g : groups.value_or(QList<registers::GroupHeading>()))
      if (g.name == group.name) {
        // Declining leaves everything unsaved.
        if (!boxes_.question(
                QStringLiteral("그룹 '%1'이(가) 이미 있습니다. 바꾸시겠습니까?").arg(group.name)))
          return false;
        replace = true;
      }
  }
  const registers::RegisterResult r = registers::SaveGroup(db_, layout_, group, replace);
  if (!r.ok) {
    boxes_.warning(r.error);
    return false;
  }
  // The refill brings in the new member count; reselecting then shows the saved group.
  FillGroups();
  SelectGroup(group.name);
  boxes_.information(QStringLiteral("그룹 '%1'이(가) 저장되었습니다.").arg(group.name));
  return true;
}

bool TGrpRegFrm::DeleteGroup() {
  const QString name = ComboBox2->currentData().toString();
  // The new-group entry has nothing stored to delete.
  if (name.isEmpty()) return false;
  if (!boxes_.question(QStringLiteral("그룹 '%1'을(를) 삭제하시겠습니까?").arg(name))) return false;
  const registers::RegisterResult r =
      registers::DeleteGroup(db_, ComboBox1->currentData().toString(), name);
  if (!r.ok) {
    boxes_.warning(r.error);
    return false;
  }
  // FillGroups ends on the new-group entry, so the form is blanked.
  FillGroups();
  return true;
}

bool TGrpRegFrm::ExportGroup(const QString& path) {
  // Exports what is on screen, unsaved edits included, not the stored group.
  const registers::AccountGroup group = Entered();
  const station::ReportTable table = registers::GroupTable(group);
  QString error;
  // The extension is matched without case: "a.XLSX" writes xlsx, and anything else, such as
  // "a.txt", writes CSV.
  const bool ok = path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                      ? station::WriteXlsx(table, path, &error)
                      : station::WriteCsv(table, path, &error);
  if (!ok) {
    boxes_.warning(error);
    return false;
  }
  boxes_.information(QStringLiteral("그룹 '%1'을(를) 내보냈습니다.\n%2").arg(group.name, path));
  return true;
}

void RunGroupModule() {
  RunWithStationDatabase(QStringLiteral("module-grpreg"),
                         [](auto& root, auto& db, auto& boxes, QWidget* parent) {
                           // The layout comes from the station root; the window runs modally and
                           // is destroyed when exec returns.
                           TGrpRegFrm window(db, transfer::StationLayout(root), boxes, parent);
                           window.exec();
                         });
}

}  // namespace modules
