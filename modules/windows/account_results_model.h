#pragma once

#include "transfer/transfer_rows.h"

#include <QAbstractTableModel>

namespace modules {

// One file's accounts with the bank's result of each, held once; a cell's text is made when the
// grid draws it, and a refused account's red is read from its own row.
class AccountResultsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetAccounts(QList<transfer::AccountResultRow> accounts);
  const QList<transfer::AccountResultRow>& Accounts() const { return accounts_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<transfer::AccountResultRow> accounts_;
  QStringList headings_;
};

}  // namespace modules
