/*
 * Shows one file's account results as a read-only table whose cell texts and headings come from
 * the report table functions. The headings are fetched on the first SetAccounts and kept. With no
 * accounts the table reports no columns and so no headings.
 */
#include "windows/account_results_model.h"

#include "transfer/report_table.h"

#include <QColor>

namespace modules {

void AccountResultsModel::SetAccounts(QList<transfer::AccountResultRow> accounts) {
  beginResetModel();
  accounts_ = std::move(accounts);
  if (headings_.isEmpty()) headings_ = transfer::AccountHeadings();
  endResetModel();
}

int AccountResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(accounts_.size());
}

int AccountResultsModel::columnCount(const QModelIndex& parent) const {
  // An empty result has no columns even though headings_ may already be filled.
  return parent.isValid() || accounts_.isEmpty() ? 0 : transfer::kAccountColumnCount;
}

QVariant AccountResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const transfer::AccountResultRow& account = accounts_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      // AccountCell gets the row's 1-based position, so row 0 passes 1.
      return transfer::AccountCell(account, index.row() + 1, index.column());
    case Qt::TextAlignmentRole:
      if (index.column() == transfer::kAccountLineColumn ||
          index.column() == transfer::kAccountAmountColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case Qt::ForegroundRole:
      // Every column of a refused account is drawn red.
      if (account.refused) return QColor(200, 0, 0);
      break;
  }
  return {};
}

QVariant AccountResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // A section past the headings gives an empty string.
  return headings_.value(section);
}

}  // namespace modules
