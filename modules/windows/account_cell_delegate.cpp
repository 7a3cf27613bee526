/*
 * Gives the amount column of the account grid a frameless, right-aligned line editor that regroups
 * its digits by thousands as the clerk types, and leaves every other column to the stock delegate.
 * The model's amount is shown grouped when the editor opens and is written back ungrouped when it
 * closes. What goes back is the bare digits, or the entry exactly as typed when it is not all
 * digits.
 */
#include "windows/account_cell_delegate.h"

#include "windows/grouped_amount.h"

#include <QLineEdit>

namespace modules {

AccountCellDelegate::AccountCellDelegate(int amount_column, QObject* parent)
    : QStyledItemDelegate(parent), amount_column_(amount_column) {}

QWidget* AccountCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
  if (index.column() != amount_column_)
    return QStyledItemDelegate::createEditor(parent, option, index);
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // textEdited fires for the clerk's own keys and not for setText, so the regrouping below does
  // not set off another pass of itself.
  connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const TypedAmount typed = GroupWhileTyping(text, edit->cursorPosition());
    // An unchanged text keeps the cursor where the clerk left it; otherwise "12345" with the
    // cursor at 5 becomes "12,345" with the cursor at 6.
    if (typed.text == text) return;
    edit->setText(typed.text);
    edit->setCursorPosition(typed.cursor);
  });
  return edit;
}

void AccountCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  // A cell of another column, or an editor that is not a QLineEdit, gets the stock behaviour.
  if (index.column() != amount_column_ || !edit)
    return QStyledItemDelegate::setEditorData(editor, index);
  edit->setText(GroupedAmountText(index.data(Qt::EditRole).toString()));
}

void AccountCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (index.column() != amount_column_ || !edit)
    return QStyledItemDelegate::setModelData(editor, model, index);
  // The separators are only for the eye; a wrong entry is kept as typed, to be shown with its
  // fault.
  model->setData(index, UngroupedAmount(edit->text()), Qt::EditRole);
}

}  // namespace modules
