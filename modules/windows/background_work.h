#pragma once

#include <QFutureWatcher>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace modules {

class BackgroundWork;

// What a task sees of its window: whether the clerk cancelled, and where to report its progress.
class TaskControl {
 public:
  TaskControl(BackgroundWork* strip, std::shared_ptr<std::atomic<bool>> cancelled)
      : strip_(strip), cancelled_(std::move(cancelled)) {}
  bool Cancelled() const { return cancelled_->load(); }
  void Report(qint64 done, qint64 total) const;  // from any thread

 private:
  BackgroundWork* strip_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Long work of a window runs off the window's thread, one task at a time, shown by this strip:
// what is being done, a moving bar and 취소. Cancelling gives the window back at once and drops
// the task's result when it comes. The window's own pool is joined when the strip goes, so no
// task outlives the module that runs it.
class BackgroundWork final : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundWork(QWidget* parent);
  ~BackgroundWork() override;

  bool Busy() const { return busy_; }

  template <typename Result>
  void Run(const QString& what, std::function<Result(const TaskControl&)> work,
           std::function<void(Result)> done) {
    const int ticket = Begin(what);
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket, done] {
      watcher->deleteLater();
      if (End(ticket)) done(watcher->result());
    });
    TaskControl control(this, cancelled_);
    watcher->setFuture(
        QtConcurrent::run(&pool_, [work = std::move(work), control] { return work(control); }));
  }

  void Cancel();
  // The bar shows done of total; a total of 0 shows it moving.
  void ShowProgress(qint64 done, qint64 total);

 Q_SIGNALS:
  void busyChanged(bool busy);

 private:
  int Begin(const QString& what);
  bool End(int ticket);  // false when the task was cancelled

  QThreadPool pool_;
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool busy_ = false;
  int ticket_ = 0;
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace modules
