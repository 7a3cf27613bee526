/*
 * Holds the prepare window's input lines, with the fault each row got from the last check kept in
 * a parallel vector, and shows them as a four-column table. SetLines resets both and works out the
 * number the next added line gets. ShowChecked lays a check's faults onto the rows, and AddLine
 * and RemoveLine keep both containers the same length. Only the account and amount cells are
 * editable, and an edit that changes a value emits lineEdited besides dataChanged.
 */
#include "windows/account_lines_model.h"

#include "windows/grouped_amount.h"

#include <QColor>
#include <algorithm>

namespace modules {

AccountLinesModel::AccountLinesModel(station::TransferLayout layout, QObject* parent)
    : QAbstractTableModel(parent), layout_(layout) {}

void AccountLinesModel::SetLines(QList<transfer::InputLine> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  // Faults of any earlier check are dropped; new lines show none until ShowChecked runs.
  faults_.assign(static_cast<std::size_t>(lines_.size()), {});
  next_line_ = 1;
  for (const transfer::InputLine& l : lines_) next_line_ = std::max(next_line_, l.line + 1);
  endResetModel();
}

void AccountLinesModel::ShowChecked(const transfer::CheckedAccounts& checked) {
  // The checked lines keep the order of the rows and skip the blank ones: one walk pairs them.
  std::vector<RowFault> faults(static_cast<std::size_t>(lines_.size()));
  qsizetype row = 0;
  for (const transfer::CheckedLine& l : checked.lines) {
    while (row < lines_.size() && lines_[row].line != l.input.line) ++row;
    if (row == lines_.size()) break;
    faults[static_cast<std::size_t>(row++)] = {l.fault, l.duplicate_of};
  }
  // Rows the check did not reach go back to no fault rather than keeping an old one.
  faults_ = std::move(faults);
  // Only the fault column changes, so only that column is announced.
  if (!lines_.isEmpty())
    Q_EMIT dataChanged(index(0, kFaultColumn), index(rowCount() - 1, kFaultColumn));
}

int AccountLinesModel::AddLine() {
  const int row = rowCount();
  beginInsertRows({}, row, row);
  // The new line starts with an empty account and amount.
  lines_.append({next_line_++, QString(), QString()});
  faults_.push_back({});
  endInsertRows();
  return row;
}

void AccountLinesModel::RemoveLine(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  lines_.removeAt(row);
  // The fault is erased at the same row so each remaining fault stays beside its line.
  faults_.erase(faults_.begin() + row);
  endRemoveRows();
}

bool AccountLinesModel::HasFault(int row) const {
  // A row out of range reads as having no fault.
  return row >= 0 && row < rowCount() &&
         faults_[static_cast<std::size_t>(row)].fault != transfer::LineFault::None;
}

int AccountLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int AccountLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString AccountLinesModel::FaultText(const RowFault& f) const {
  if (f.fault == transfer::LineFault::None) return {};
  QString text =
      transfer::FaultField(f.fault) + QStringLiteral(": ") + transfer::FaultText(f.fault, layout_);
  if (f.fault == transfer::LineFault::DuplicateAccount)
    text += QStringLiteral(" (%1행과 같음)").arg(f.duplicate_of);
  return text;
}

QVariant AccountLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const transfer::InputLine& line = lines_[index.row()];
  const RowFault& fault = faults_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case kLineColumn:
          return line.line;
        case kAccountColumn:
          return line.account;
        case kAmountColumn:
          // Display groups the amount for the eye; the edit role below gives the raw text that the
          // delegate and the sort use.
          return GroupedAmountText(line.amount);
        case kFaultColumn:
          return FaultText(fault);
      }
      break;
    case Qt::EditRole:
      if (index.column() == kAccountColumn) return line.account;
      if (index.column() == kAmountColumn) return line.amount;
      break;
    case Qt::TextAlignmentRole:
      if (index.column() == kLineColumn || index.column() == kAmountColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case Qt::ForegroundRole:
      if (index.column() == kFaultColumn && fault.fault != transfer::LineFault::None)
        return QColor(200, 0, 0);
      break;
    case kFaultRole:
      // The fault role answers for any column of the row.
      return fault.fault == transfer::LineFault::None ? 0 : 1;
  }
  return {};
}

QVariant AccountLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QString kTitles[] = {QStringLiteral("행"), QStringLiteral("계좌번호"),
                                    QStringLiteral("금액"), QStringLiteral("오류")};
  // A section past the four titles gives an empty value.
  return section >= 0 && section < kColumnCount ? kTitles[section] : QVariant();
}

Qt::ItemFlags AccountLinesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.column() == kAccountColumn || index.column() == kAmountColumn) f |= Qt::ItemIsEditable;
  return f;
}

bool AccountLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // An invalid index has column -1, so flags leaves it not editable and it is refused here.
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  transfer::InputLine& line = lines_[index.row()];
  QString& field = index.column() == kAccountColumn ? line.account : line.amount;
  const QString text = value.toString();
  // Committing the same text changes nothing and emits nothing, so it does not count as an edit.
  if (field == text) return false;
  field = text;
  Q_EMIT dataChanged(index, index);
  Q_EMIT lineEdited();
  return true;
}

}  // namespace modules
