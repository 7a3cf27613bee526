// The receive grid of the link window: cell drawing, the clerk's selection and
// pointer, the double click that opens the popup, and the popup items "수신대기" and "수신불가".
#include "cp949.h"
#include "window/receive_grid_delegate.h"
#include "window/tmainfrm.h"

namespace vanlink {

void TMainFrm::WireReceiveGrid() {
  StringGrid2->setItemDelegate(new ReceiveGridDelegate(StringGrid2));
  WatchGridPointer(
      StringGrid2, [this](QPoint at) { session_->StringGrid2MouseDown(at.x(), at.y()); },
      [this] { StringGrid2DblClick(); });
  connect(StringGrid2, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (row >= 0) session_->StringGrid2SelectCell(column, TitledGrid::SessionRow(row));
  });

  const QList<QAction*> items = PopupMenu2->actions();
  items[0]->setObjectName(QStringLiteral("N3"));
  items[1]->setObjectName(QStringLiteral("N4"));
  connect(items[0], &QAction::triggered, this, [this] { session_->N3Click(); });
  connect(items[1], &QAction::triggered, this, [this] { session_->N4Click(); });
}

// Opens the popup only over a row that has a status; a right click opens it anywhere.
void TMainFrm::StringGrid2DblClick() {
  const QPoint at = session_->RecvGridMousePosition();
  const int row = StringGrid2->rowAtPoint(at);
  if (row < 1) return;
  if (station::cp949::Encode(cellText(LinkGrid::StringGrid2, kRecvStatusColumn, row)).size() < 2)
    return;
  PopupMenu2->popup(StringGrid2->viewport()->mapToGlobal(at));
}

}  // namespace vanlink
