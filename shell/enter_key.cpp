/*
 * Handles Return and Enter presses for one window through an application-wide event filter. The
 * filter sees each key press before the focused widget does: in the action field it runs the
 * callback, on a push button it lets the button handle the key, and anywhere else in the window it
 * moves focus to the next control and consumes the key.
 */
#include "enter_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace shell {

EnterKeyRule::EnterKeyRule(QWidget* window, QWidget* actionField, std::function<void()> action)
    : QObject(window), window_(window), action_field_(actionField), action_(std::move(action)) {
  // The filter goes on qApp rather than on the window so it sees presses aimed at any child
  // widget. As a QObject child of the window, it is deleted along with that window.
  qApp->installEventFilter(this);
}

bool EnterKeyRule::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  auto* target = static_cast<QWidget*>(watched);
  // The filter is application-wide, so presses in the shell's other windows have to be passed on
  // untouched here.
  if (target->window() != window_) return false;
  // A focused button runs itself on Enter (the application's rule for every window).
  if (qobject_cast<QPushButton*>(target)) return false;
  if (target == action_field_) {
    action_();
  } else {
    focusNextControl(target);
  }
  return true;
}

void EnterKeyRule::focusNextControl(QWidget* from) const {
  // The walk follows the focus chain around until it comes back to the starting widget. If no
  // visible, enabled, tab-focusable control of this window turns up, focus stays where it was, but
  // the key is still consumed.
  for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
    if (w->window() == window_ && w->isVisible() && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace shell
