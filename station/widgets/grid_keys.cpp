#include "widgets/grid_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace station {
namespace {

// Which way a key leaves the grid: +1 forward, -1 back, 0 not a leaving key.
int LeavingDirection(const QKeyEvent* key) {
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  switch (key->key()) {
    case Qt::Key_Tab:
      return (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) ? 0 : (shift ? -1 : 1);
    case Qt::Key_Backtab:
      return (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) ? 0 : -1;
    case Qt::Key_F6:
      return (modifiers & ~Qt::ShiftModifier) ? 0 : (shift ? -1 : 1);
    default:
      return 0;
  }
}

class GridLeavingKeys final : public QObject {
 public:
  explicit GridLeavingKeys(QAbstractItemView* grid) : QObject(grid), grid_(grid) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int direction = LeavingDirection(key);
    if (direction == 0) return false;
    // Plain Tab and Shift+Tab already leave the grid itself, which takes no Tab of its own.
    const bool plain_tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                           !(key->modifiers() & Qt::ControlModifier);
    if (watched == grid_ && plain_tab) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // the grid's key, not a window shortcut's
      return true;
    }
    Leave(watched, direction);
    return true;
  }

 private:
  void Leave(QObject* watched, int direction) {
    // An open editor that loses the focus to the grid hands it its text and closes.
    if (watched != grid_) grid_->setFocus(Qt::OtherFocusReason);
    QKeyEvent tab(QEvent::KeyPress, direction > 0 ? Qt::Key_Tab : Qt::Key_Backtab,
                  direction > 0 ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(grid_, &tab);
  }

  QAbstractItemView* grid_;
};

// Watches the editors the grid opens, so Tab in a cell being typed leaves the grid too. The keys
// go on once the editor is polished, after the delegate's own filter, so they are asked first.
class EditorWatch final : public QObject {
 public:
  EditorWatch(QAbstractItemView* grid, GridLeavingKeys* keys) : QObject(grid), keys_(keys) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildPolished) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) child->installEventFilter(keys_);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  GridLeavingKeys* keys_;
};

}  // namespace

void LeaveGridByTab(QAbstractItemView* grid) {
  grid->setTabKeyNavigation(false);
  grid->setFocusPolicy(Qt::StrongFocus);
  auto* keys = new GridLeavingKeys(grid);
  grid->installEventFilter(keys);
  grid->viewport()->installEventFilter(new EditorWatch(grid, keys));
}

}  // namespace station
