#pragma once

#include "link_check_report.h"
#include "station_root.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <functional>

namespace station {

// `vanlink --check-link` run as a child for a station: the link test takes the link program's own
// paths, and what reads its report (kelmar-station, the link test window) never links the link
// program. The child is the vanlink of the program folder, told the station folder through
// KELMARFB_ROOT; each report line is handed on as it arrives.
class LinkCheckProcess final : public QObject {
  Q_OBJECT

 public:
  // The exit status when the child could not be started or did not end normally.
  static constexpr int kNotRun = -1;

  explicit LinkCheckProcess(StationRoot root, QObject* parent = nullptr);
  ~LinkCheckProcess() override;

  // Starts the test; lineRead and finished follow from the event loop.
  void start();
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // Runs the test to its end, giving each line to `each`; the child's exit status or kNotRun, with
  // the reason in `error`. The child is ended after timeout_ms.
  int run(const std::function<void(const LinkCheckLine&)>& each, int timeout_ms, QString* error);

  QString program() const { return root_.programFile(QStringLiteral("vanlink")); }

 Q_SIGNALS:
  void lineRead(const station::LinkCheckLine& line);
  // status: the child's exit status, kNotRun with the reason in error.
  void finished(int status, const QString& error);

 private:
  void readLines();
  void ended();

  StationRoot root_;
  QProcess process_;
  QByteArray pending_;
  QString start_error_;
  bool done_ = false;
};

}  // namespace station
