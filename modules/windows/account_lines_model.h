#pragma once

#include "transfer/account_lines.h"

#include <QAbstractTableModel>
#include <vector>

namespace modules {

// The prepare window's accounts, held once: each line as typed or read, and after a check the
// fault of each row, found by its row without a search.
class AccountLinesModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kLineColumn, kAccountColumn, kAmountColumn, kFaultColumn, kColumnCount };
  // 1 for a line with a fault, 0 otherwise: what the fault column sorts and filters by.
  static constexpr int kFaultRole = Qt::UserRole + 1;

  AccountLinesModel(station::TransferLayout layout, QObject* parent = nullptr);

  void SetLines(QList<transfer::InputLine> lines);
  const QList<transfer::InputLine>& Lines() const { return lines_; }
  // Takes each row's fault from a check of Lines().
  void ShowChecked(const transfer::CheckedAccounts& checked);
  // A new empty line numbered after every line there; its row.
  int AddLine();
  void RemoveLine(int row);
  bool HasFault(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 Q_SIGNALS:
  // The clerk changed an account or an amount.
  void lineEdited();

 private:
  struct RowFault {
    transfer::LineFault fault = transfer::LineFault::None;
    int duplicate_of = 0;
  };
  QString FaultText(const RowFault& fault) const;

  station::TransferLayout layout_;
  QList<transfer::InputLine> lines_;
  std::vector<RowFault> faults_;  // one per row
  int next_line_ = 1;
};

}  // namespace modules
