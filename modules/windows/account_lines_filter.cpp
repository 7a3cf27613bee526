/*
 * A proxy over the account lines model that can hide every line without a fault and sorts some
 * columns by their value rather than their shown text. The filter and the fault sort both read the
 * source's fault role, 1 for a faulty line and 0 otherwise.
 */
#include "windows/account_lines_filter.h"

#include "windows/account_lines_model.h"

namespace modules {

void AccountLinesFilter::SetFaultsOnly(bool faults_only) {
  if (faults_only_ == faults_only) return;
  faults_only_ = faults_only;
  // Only the row filter is redone; the sort order stays as it is.
  invalidateRowsFilter();
}

bool AccountLinesFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  if (!faults_only_) return true;
  const QModelIndex cell =
      sourceModel()->index(source_row, AccountLinesModel::kFaultColumn, source_parent);
  return cell.data(AccountLinesModel::kFaultRole).toInt() != 0;
}

bool AccountLinesFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  switch (left.column()) {
    case AccountLinesModel::kLineColumn:
      // Line numbers compare as numbers, so 10 sorts after 9.
      return left.data().toInt() < right.data().toInt();
    case AccountLinesModel::kAmountColumn:
      // The shown amount carries commas, so the compare uses the edit role's bare text; a text
      // that is not a number reads as 0 and sorts with zero.
      return left.data(Qt::EditRole).toString().toLongLong() <
             right.data(Qt::EditRole).toString().toLongLong();
    case AccountLinesModel::kFaultColumn: {
      // Faulty lines first, then by their text, each group in line order.
      const int a = left.data(AccountLinesModel::kFaultRole).toInt();
      const int b = right.data(AccountLinesModel::kFaultRole).toInt();
      // In ascending order a > b puts the faulty (1) lines before the clean (0) ones.
      if (a != b) return a > b;
      return left.data().toString() < right.data().toString();
    }
    default:
      return QSortFilterProxyModel::lessThan(left, right);
  }
}

}  // namespace modules
