#pragma once

#include <QByteArrayView>
#include <QStyledItemDelegate>

namespace vanlink {

// Widths of the send grid's columns before they grow to their texts.
inline constexpr int kSendColumnWidths[] = {70, 74, 74, 74, 70, 90};

// Where a send-grid cell puts its text: titles and the status, trade, institution and date columns
// centred; the count and amount columns right-aligned.
Qt::Alignment SendCellAlignment(int column, int row);

// Draws each send-grid cell: the cell filled, the text 2 pixels below its top, right-aligned
// texts ending 2 pixels left of the cell's right edge.
class SendGridDrawing final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

// A row offers the popup on a double click when its status cell holds a status: at least 2 bytes
// of CP949 text.
bool SendRowOffersPopup(const QString& status_text);

}  // namespace vanlink
