/*
 * Begin hands out a ticket and a fresh cancel flag, and End accepts a finished task only while its
 * ticket is still current. Cancel sets the flag and moves the ticket on, so the late result is
 * dropped. Progress from worker threads is queued onto the strip's thread. The destructor raises
 * the flag and waits for the pool, so a running task is not left behind.
 */
#include "windows/background_work.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace modules {

BackgroundWork::BackgroundWork(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("취소"), this)) {
  setObjectName(QStringLiteral("BusyStrip"));
  bar_->setObjectName(QStringLiteral("ProgressBar1"));
  // A 0..0 range makes the bar move without a value until progress is reported.
  bar_->setRange(0, 0);
  cancel_->setObjectName(QStringLiteral("BitBtnCancel"));
  cancel_->setAccessibleName(QStringLiteral("취소"));
  // Not auto-default: Begin gives this button focus, and an auto-default button would then take
  // Enter in a dialog.
  cancel_->setAutoDefault(false);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label_);
  row->addWidget(bar_, 1);
  row->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, &BackgroundWork::Cancel);
  hide();
}

BackgroundWork::~BackgroundWork() {
  // The flag is null until the first Begin.
  if (cancelled_) cancelled_->store(true);
  pool_.waitForDone();
}

void TaskControl::Report(qint64 done, qint64 total) const {
  QMetaObject::invokeMethod(
      strip_, [strip = strip_, done, total] { strip->ShowProgress(done, total); },
      Qt::QueuedConnection);
}

void BackgroundWork::ShowProgress(qint64 done, qint64 total) {
  // A report that arrives after End or Cancel is ignored.
  if (!busy_) return;
  // The bar counts in ints; a total past that range is scaled down.
  const int scale = total > 1'000'000 ? 1000 : 1;
  bar_->setRange(0, static_cast<int>(total / scale));
  bar_->setValue(static_cast<int>(done / scale));
}

int BackgroundWork::Begin(const QString& what) {
  // Each task gets its own flag: one an earlier cancelled task still holds stays true, and this
  // one starts false.
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
  label_->setText(what);
  bar_->setRange(0, 0);
  busy_ = true;
  show();
  cancel_->setFocus(Qt::OtherFocusReason);
  Q_EMIT busyChanged(true);
  return ++ticket_;
}

bool BackgroundWork::End(int ticket) {
  // A ticket moved on by Cancel or a later Begin fails here, so that task's done is not called.
  if (ticket != ticket_ || !busy_) return false;
  busy_ = false;
  hide();
  Q_EMIT busyChanged(false);
  return true;
}

void BackgroundWork::Cancel() {
  if (!busy_) return;
  cancelled_->store(true);
  // Moving the ticket makes the running task's End fail when it finishes.
  ++ticket_;
  busy_ = false;
  hide();
  Q_EMIT busyChanged(false);
}

}  // namespace modules
