// The receive grid of the link window: cell drawing, the clerk's selection and
// pointer, the double click that opens the popup, and the popup items "수신대기" and "수신불가".
#include "cp949.h"
#include "receive_grid_delegate.h"
#include "tmainfrm.h"

#include <QEvent>
#include <QMouseEvent>

namespace vanlink {
namespace {

// Passes the presses and double clicks on the grid's viewport to the window.
class ReceiveGridMouse final : public QObject {
 public:
  ReceiveGridMouse(QObject* parent, std::function<void(QPoint)> press, std::function<void()> twice)
      : QObject(parent), press_(std::move(press)), twice_(std::move(twice)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      press_(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::MouseButtonDblClick)
      twice_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QPoint)> press_;
  std::function<void()> twice_;
};

}  // namespace

void TMainFrm::WireReceiveGrid() {
  StringGrid2->setItemDelegate(new ReceiveGridDelegate(StringGrid2));
  StringGrid2->viewport()->installEventFilter(new ReceiveGridMouse(
      StringGrid2, [this](QPoint at) { session_->StringGrid2MouseDown(at.x(), at.y()); },
      [this] { StringGrid2DblClick(); }));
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
  if (station::cp949::encode(cellText(LinkGrid::StringGrid2, 0, row)).size() < 2) return;
  PopupMenu2->popup(StringGrid2->viewport()->mapToGlobal(at));
}

}  // namespace vanlink
