#pragma once

#include <QStyledItemDelegate>

namespace vanlink {

// Widths of the receive grid's columns before they grow to their texts.
inline constexpr int kReceiveColumnWidths[] = {68, 74, 82, 64, 64, 86, 91, 83, 63, 64};

// Draws the cells of the receive grid: the title row centred, the send date and send time
// right-aligned 2 pixels from the right edge, every other column centred, each text 2 pixels
// below the cell's top, over the grid's usual cell background.
class ReceiveGridDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // Where and how a cell's text goes.
  static Qt::Alignment TextAlignment(int column, int row);
  static QRect TextRect(const QRect& cell, int column, int row);
};

}  // namespace vanlink
