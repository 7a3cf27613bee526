#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace demo {

// A clerk's day as a list of steps run on the event loop: each step does its action once, then
// waits until its condition holds (polled between events, so modal windows and the programs'
// own timers keep running) or its time runs out, which ends the script as failed.
class UiScript final : public QObject {
  Q_OBJECT

 public:
  struct Step {
    QString what = {};
    std::function<void()> action = {};
    std::function<bool()> done = {};  // empty: done at once
    int timeoutMs = 30000;
  };

  void add(Step step) { steps_.append(std::move(step)); }

  void start();

  bool failed() const { return failed_; }
  const QString& failure() const { return failure_; }

 Q_SIGNALS:
  void finished(bool ok);

 private:
  void tick();
  void finish(bool ok);

  QList<Step> steps_;
  qsizetype current_ = 0;
  bool actionRun_ = false;
  bool failed_ = false;
  QString failure_;
  QElapsedTimer stepTime_;
  QTimer poll_;
};

// The visible top-level window with the given object name, or nullptr.
QWidget* findWindow(const QString& objectName);
// A child of a visible top-level window, found by object name.
template <typename T>
T* findControl(const QString& windowName, const QString& controlName) {
  QWidget* window = findWindow(windowName);
  return window ? window->findChild<T*>(controlName) : nullptr;
}

}  // namespace demo
