/*
 * Shows the station's trade codes in a three-column grid and saves the names that were edited; the
 * code and side cells are read-only and only the name cell can be changed. The constructor builds
 * the grid and the buttons, then calls Reload, which fills shown_ from ListTradeNames and adds one
 * grid row per entry. SaveNames matches each grid row to shown_ by row index, so the grid rows and
 * shown_ must stay in step. RunServiceModule opens the window modally through
 * RunWithStationDatabase.
 */
#include "svcreg/service_window.h"

#include "windows/module_look.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace modules {
namespace {

// Column indexes of the grid, in the order of the header labels set in the constructor.
enum Column { kCodeColumn, kSideColumn, kNameColumn };

// Code and side cells are built this way so that only the name column can be edited.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TSvcRegFrm::TSvcRegFrm(QSqlDatabase db, station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), db_(std::move(db)), boxes_(boxes) {
  setObjectName(QStringLiteral("TSvcRegFrm"));
  setWindowTitle(QStringLiteral("서비스등록"));
  ApplyModuleLook(this);
  StringGrid1 =
      NamedControl<QTableWidget>(this, QStringLiteral("StringGrid1"), QStringLiteral("업무 목록"));
  StringGrid1->setColumnCount(3);
  StringGrid1->setHorizontalHeaderLabels(
      {QStringLiteral("업무구분"), QStringLiteral("입출금"), QStringLiteral("업무명")});
  StringGrid1->verticalHeader()->setVisible(false);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  BitBtn1 = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("저장"));
  BitBtn2 = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("닫기"));
  connect(BitBtn1, &QPushButton::clicked, this, &TSvcRegFrm::SaveNames);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* top = new QVBoxLayout(this);
  top->addWidget(StringGrid1, 1);
  top->addLayout(buttons);
  resize(420, 260);
  Reload();
}

// If the read fails, the grid and shown_ keep what they held before, and only an error box is
// shown.
void TSvcRegFrm::Reload() {
  QString error;
  const auto entries = registers::ListTradeNames(db_, &error);
  if (!entries) {
    boxes_.error(QStringLiteral("업무 목록을 읽을 수 없습니다: %1").arg(error));
    return;
  }
  // shown_ keeps the names as they were read, so SaveNames can tell which rows the clerk changed.
  shown_ = *entries;
  StringGrid1->setRowCount(static_cast<int>(shown_.size()));
  for (int row = 0; row < shown_.size(); ++row) {
    StringGrid1->setItem(row, kCodeColumn, ReadOnlyItem(shown_[row].code));
    StringGrid1->setItem(row, kSideColumn,
                         ReadOnlyItem(station::DirectionName(shown_[row].direction)));
    StringGrid1->setItem(row, kNameColumn, new QTableWidgetItem(shown_[row].name));
  }
}

// Stops at the first failed save. Rows before it stay saved, the failing cell is selected, and the
// grid is not reloaded, so the clerk's edits remain for another try. A row with no item counts as
// an empty name.
bool TSvcRegFrm::SaveNames() {
  int saved = 0;
  for (int row = 0; row < shown_.size(); ++row) {
    const QTableWidgetItem* item = StringGrid1->item(row, kNameColumn);
    const QString name = item ? item->text().trimmed() : QString();
    // Unchanged rows are skipped: a typed "급여이체 " trims to "급여이체", which equals the stored name,
    // so nothing is saved for that row.
    if (name == shown_[row].name) continue;
    const registers::RegisterResult r = registers::SaveTradeName(db_, shown_[row].code, name);
    if (!r.ok) {
      StringGrid1->setCurrentCell(row, kNameColumn);
      boxes_.warning(QStringLiteral("업무구분 %1: %2").arg(shown_[row].code, r.error));
      return false;
    }
    ++saved;
  }
  // Reloading after every save has passed makes shown_ match the table, so pressing save again at
  // once reports zero changes.
  Reload();
  boxes_.information(saved == 0 ? QStringLiteral("바뀐 업무명이 없습니다.")
                                : QStringLiteral("업무명 %1건이 저장되었습니다.").arg(saved));
  return true;
}

void RunServiceModule() {
  RunWithStationDatabase(QStringLiteral("module-svcreg"),
                         [](auto&, auto& db, auto& boxes, QWidget* parent) {
                           TSvcRegFrm window(db, boxes, parent);
                           window.exec();
                         });
}

}  // namespace modules
