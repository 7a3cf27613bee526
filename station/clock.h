#pragma once

#include <QDateTime>

namespace station {

// Where the programs take the current local date and time from; tests set it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set or advanced.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(QDateTime start) : now_(std::move(start)) {}
  QDateTime now() const override { return now_; }
  void set(QDateTime at) { now_ = std::move(at); }
  void advanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }

 private:
  QDateTime now_;
};

}  // namespace station
