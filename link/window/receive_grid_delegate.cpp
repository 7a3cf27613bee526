/*
 * Paints each receive-grid cell in two passes: the style draws the item's background and selection
 * with its text blanked, then the saved text is drawn by hand where TextAlignment and TextRect
 * place it for the cell's column and session row.
 */
#include "window/receive_grid_delegate.h"

#include "session/link_ui.h"
#include "window/titled_grid.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace vanlink {

Qt::Alignment ReceiveGridDelegate::TextAlignment(int column, int row) {
  if (row > 0 && (column == kRecvDateColumn || column == kRecvTimeColumn))
    return Qt::AlignRight | Qt::AlignTop;
  return Qt::AlignHCenter | Qt::AlignTop;
}

QRect ReceiveGridDelegate::TextRect(const QRect& cell, int column, int row) {
  QRect text = cell.adjusted(0, 2, 0, 0);
  // Only right-aligned text gives up the 2-pixel right margin: in a cell whose right edge is x =
  // 63, a date or time ends at x = 61.
  if (TextAlignment(column, row) & Qt::AlignRight) text.setRight(cell.right() - 2);
  return text;
}

void ReceiveGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  const QString text = background.text;
  background.text.clear();
  const QStyle* style = background.widget ? background.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);

  painter->save();
  painter->setPen(background.palette.color(
      background.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  const int row = TitledGrid::SessionRow(index.row());
  painter->drawText(TextRect(option.rect, index.column(), row),
                    static_cast<int>(TextAlignment(index.column(), row)), text);
  painter->restore();
}

}  // namespace vanlink
