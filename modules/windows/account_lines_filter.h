#pragma once

#include <QSortFilterProxyModel>

namespace modules {

// The account grid's view of its lines: every line or only those with a fault ("오류만"), sorted
// by a column as the clerk clicks its title (the fault column puts the faulty lines together).
class AccountLinesFilter final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void SetFaultsOnly(bool faults_only);
  bool FaultsOnly() const { return faults_only_; }

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  bool faults_only_ = false;
};

}  // namespace modules
