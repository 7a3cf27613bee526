// The send grid's own behaviour in the link window: drawing, selection, pointer, double click and
// the popup items "송신대기" (N1), "송신불가" (N2), "다시 송신" (N5) and "송신완료 처리" (N6).
#include "window/send_grid.h"

#include "cp949.h"
#include "session/link_ui.h"
#include "window/titled_grid.h"
#include "window/tmainfrm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace vanlink {
namespace {

constexpr int kTextTop = 2;
constexpr int kRightMargin = 2;

}  // namespace

// Row 0 is the title row, so the count and amount titles stay centred and only their data rows are
// right-aligned.
Qt::Alignment SendCellAlignment(int column, int row) {
  const bool number = row > 0 && (column == kSendCountColumn || column == kSendAmountColumn);
  return (number ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignTop;
}

// Counts CP949 bytes, not characters: one Hangul syllable encodes to 2 bytes, so a one-syllable
// status already qualifies, while an empty cell or a single ASCII letter (1 byte) does not.
bool SendRowOffersPopup(const QString& status_text) {
  return station::cp949::Encode(status_text).size() >= 2;
}

void SendGridDrawing::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = cell.text;
  // The text is blanked before the style draws the item, so the style paints only the background
  // and selection and the text is drawn once below with the grid's own placement.
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

  const Qt::Alignment alignment =
      SendCellAlignment(index.column(), TitledGrid::SessionRow(index.row()));
  const QRect area =
      option.rect.adjusted(0, kTextTop, alignment & Qt::AlignRight ? -kRightMargin : 0, 0);
  painter->save();
  // Clipping to the cell keeps a text wider than its column from spilling over its neighbours.
  painter->setClipRect(option.rect);
  const bool selected = option.state & QStyle::State_Selected;
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(area, int(alignment), text);
  painter->restore();
}

void TMainFrm::WireSendGrid() {
  StringGrid1->setItemDelegate(new SendGridDrawing(StringGrid1));
  // The table row is turned into a session row before the session sees it; a negative row, meaning
  // no current cell, is not passed on.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0) session_->StringGrid1SelectCell(TitledGrid::SessionRow(row));
  });
  WatchGridPointer(
      StringGrid1, [this](QPoint at) { session_->StringGrid1MouseDown(at.x(), at.y()); },
      [this] { StringGrid1DblClick(); });
  // These are the two actions MakePopup added, in that order, so N1 and N2 depend on the order of
  // its arguments.
  QAction* const n1 = PopupMenu1->actions().value(0);
  QAction* const n2 = PopupMenu1->actions().value(1);
  n1->setObjectName(QStringLiteral("N1"));
  n2->setObjectName(QStringLiteral("N2"));
  connect(n1, &QAction::triggered, this, [this] { session_->N1Click(); });
  connect(n2, &QAction::triggered, this, [this] { session_->N2Click(); });
  // A file in doubt ("확인필요") is settled only through these two, each after a question.
  PopupMenu1->addSeparator();
  QAction* const n5 = PopupMenu1->addAction(QStringLiteral("다시 송신"));
  QAction* const n6 = PopupMenu1->addAction(QStringLiteral("송신완료 처리"));
  n5->setObjectName(QStringLiteral("N5"));
  n6->setObjectName(QStringLiteral("N6"));
  connect(n5, &QAction::triggered, this, [this] { session_->N5Click(); });
  connect(n6, &QAction::triggered, this, [this] { session_->N6Click(); });
}

void TMainFrm::StringGrid1DblClick() {
  // The double-click callback carries no position, so the point is the last press the session
  // recorded through WatchGridPointer.
  const QPoint at(session_->SendGridMouseX(), session_->SendGridMouseY());
  const int row = StringGrid1->rowAtPoint(at);
  // Row 0 (the title) and -1 (below the last row) both fail row < 1, so neither opens the popup.
  if (row < 1 || !SendRowOffersPopup(cellText(LinkGrid::StringGrid1, kSendStatusColumn, row)))
    return;
  PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
}

}  // namespace vanlink
