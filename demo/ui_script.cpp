/*
 * Runs a UiScript from a 100 ms poll timer: each tick runs the current step's action once, then
 * moves on when its condition holds or fails the script once its timeout passes, and finish stops
 * polling and reports the result.
 */
#include "ui_script.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

namespace demo {

QWidget* findWindow(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName && w->isVisible()) return w;
  return nullptr;
}

void UiScript::start() {
  poll_.setInterval(100);
  connect(&poll_, &QTimer::timeout, this, &UiScript::tick);
  stepTime_.start();
  poll_.start();
}

void UiScript::tick() {
  if (current_ >= steps_.size()) return finish(true);
  Step& step = steps_[current_];
  if (!actionRun_) {
    QTextStream(stdout) << "  - " << step.what << Qt::endl;
    actionRun_ = true;
    stepTime_.restart();
    if (step.action) step.action();
  }
  // An empty condition counts as met, so a step with only an action moves on in the same tick.
  if (!step.done || step.done()) {
    ++current_;
    actionRun_ = false;
    return;
  }
  if (stepTime_.elapsed() > step.timeoutMs) {
    failed_ = true;
    failure_ = step.what;
    finish(false);
  }
}

void UiScript::finish(bool ok) {
  poll_.stop();
  Q_EMIT finished(ok);
}

}  // namespace demo
