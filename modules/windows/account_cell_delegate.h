#pragma once

#include <QStyledItemDelegate>

namespace modules {

// Editors of the account grid: the amount is typed right-aligned and regrouped by thousands at
// every key; the account as typed.
class AccountCellDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  AccountCellDelegate(int amount_column, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 private:
  int amount_column_;
};

}  // namespace modules
