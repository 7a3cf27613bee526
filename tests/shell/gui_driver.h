#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace shelltest {

// Runs the action on the first visible top-level window of the type once one is up, polling from
// the event loop: the way a test reaches a window that a modal exec() is about to show.
template <typename Window>
void WhenShown(std::function<void(Window*)> action, int attemptsLeft = 2000) {
  QTimer::singleShot(5, qApp, [action = std::move(action), attemptsLeft] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<Window*>(w); window && window->isVisible()) {
        action(window);
        return;
      }
    }
    if (attemptsLeft > 0) WhenShown<Window>(action, attemptsLeft - 1);
  });
}

}  // namespace shelltest
