#include "console/unattended_run.h"

#include "console/console_link_ui.h"
#include "console/console_message_boxes.h"
#include "console/receive_from_date.h"
#include "console/run_summary.h"
#include "receive/receive_temp_file.h"
#include "send/book_sent_file.h"
#include "send/send_list.h"
#include "session/link_session.h"
#include "station_lock.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace vanlink::console {
namespace {

// With no change on the window for this long the run is given up: the session's own timers
// answer every request long before, so only a host that never ends a list gets here.
constexpr int kIdleMs = 60000;

const QStringList& BookingFailures() {
  static const QStringList texts{QString::fromUtf8(kDataUpdateFailedText),
                                 QString::fromUtf8(kHistoryUpdateFailedText),
                                 QString::fromUtf8(kSummaryExistsText)};
  return texts;
}

enum class Phase { Connecting, Opening, Running, Closing, Finished };

class UnattendedRun {
 public:
  UnattendedRun(const station::StationRoot& root, const UnattendedOptions& options,
                const station::Clock& clock, QTextStream& out, LinkTiming timing)
      : root_(root),
        options_(options),
        clock_(clock),
        timing_(timing),
        ui_(out, clock),
        boxes_([this](const QString& line) { ui_.printLine(line); }) {}

  RunStatus exec();

 private:
  void lookAgain();
  void evaluate();
  void evaluateConnecting();
  void evaluateOpening();
  void startFlow();
  void evaluateSendRun();
  void evaluateReceiveRun();
  void closeThenFinish(RunStatus status, const QString& reason);
  void finish(RunStatus status, const QString& reason);
  void enterPhase(Phase phase);
  // The first of the texts shown since the phase began; empty when none was.
  QString seen(const QStringList& texts) const;
  bool seen(const QString& text) const { return !seen(QStringList{text}).isEmpty(); }
  QStringList shownSincePhase() const { return ui_.texts().mid(phase_start_); }
  // The first outcome reported since the phase began that is not a success, else the first of
  // the exchange done; none while neither has come.
  std::optional<ExchangeOutcome> endedSincePhase(Exchange done) const;

  const station::StationRoot& root_;
  const UnattendedOptions& options_;
  const station::Clock& clock_;
  LinkTiming timing_;
  ConsoleLinkUi ui_;
  ConsoleMessageBoxes boxes_;
  std::unique_ptr<LinkSession> session_;
  QEventLoop loop_;
  QTimer idle_;
  Phase phase_ = Phase::Connecting;
  qsizetype phase_start_ = 0;
  qsizetype phase_outcomes_start_ = 0;
  qsizetype run_start_ = 0;
  bool look_pending_ = false;
  bool flow_started_ = false;
  RunSummary summary_;
};

RunStatus UnattendedRun::exec() {
  summary_.kind = options_.kind;
  session_ = std::make_unique<LinkSession>(root_, ui_, boxes_, clock_, timing_);
  try {
    session_->FormShow();
  } catch (const std::exception& error) {
    boxes_.error(QString::fromLocal8Bit(error.what()));
  }
  if (!boxes_.faults().isEmpty()) {
    finish(RunStatus::LocalFault, boxes_.faults().first());
    return summary_.status;
  }
  if (options_.kind == RunKind::Receive) {
    const QDate today = clock_.now().date();
    ui_.setListDates(
        options_.from.isValid() ? options_.from : DefaultReceiveFrom(session_->database(), today),
        options_.to.isValid() ? options_.to : today);
    session_->DateTimePicker1Change();
    ui_.selectListKind(options_.list_kind);
    session_->ComboBox1Change();
  }

  ui_.setChangeHandler([this] { lookAgain(); });
  idle_.setSingleShot(true);
  idle_.setInterval(timing_.interval(kIdleMs));
  QObject::connect(&idle_, &QTimer::timeout, &loop_, [this] {
    ui_.printLine(QStringLiteral("VOREL으로 부터 응답이 없습니다."));
    closeThenFinish(phase_ == Phase::Running ? RunStatus::LeftWaiting : RunStatus::NoLink,
                    QStringLiteral("VOREL으로 부터 응답이 없습니다."));
  });
  idle_.start();
  enterPhase(Phase::Connecting);
  session_->FlatButton1Click();
  lookAgain();
  if (phase_ != Phase::Finished) loop_.exec();
  ui_.setChangeHandler({});
  session_.reset();
  return summary_.status;
}

// The window is looked at once the event in progress has finished, never from inside the
// session's handler, so a click never lands in the middle of a flow step.
void UnattendedRun::lookAgain() {
  if (phase_ == Phase::Finished) return;
  idle_.start();
  if (look_pending_) return;
  look_pending_ = true;
  QTimer::singleShot(0, &loop_, [this] {
    look_pending_ = false;
    evaluate();
  });
}

void UnattendedRun::enterPhase(Phase phase) {
  phase_ = phase;
  phase_start_ = ui_.texts().size();
  phase_outcomes_start_ = ui_.outcomes().size();
}

std::optional<ExchangeOutcome> UnattendedRun::endedSincePhase(Exchange done) const {
  const QList<ExchangeOutcome> reported = ui_.outcomes().mid(phase_outcomes_start_);
  for (const ExchangeOutcome& outcome : reported)
    if (outcome.ending != Ending::Done) return outcome;
  for (const ExchangeOutcome& outcome : reported)
    if (outcome.exchange == done) return outcome;
  return std::nullopt;
}

QString UnattendedRun::seen(const QStringList& texts) const {
  for (qsizetype i = phase_start_; i < ui_.texts().size(); ++i)
    if (texts.contains(ui_.texts()[i])) return ui_.texts()[i];
  return {};
}

void UnattendedRun::evaluate() {
  if (phase_ == Phase::Finished || phase_ == Phase::Closing) return;
  if (!boxes_.faults().isEmpty() || ui_.closeRequested()) {
    closeThenFinish(RunStatus::LocalFault,
                    boxes_.faults().isEmpty() ? QString() : boxes_.faults().first());
    return;
  }
  switch (phase_) {
    case Phase::Connecting:
      return evaluateConnecting();
    case Phase::Opening:
      return evaluateOpening();
    case Phase::Running:
      return options_.kind == RunKind::Send ? evaluateSendRun() : evaluateReceiveRun();
    case Phase::Closing:
    case Phase::Finished:
      return;
  }
}

void UnattendedRun::evaluateConnecting() {
  const std::optional<ExchangeOutcome> ended = endedSincePhase(Exchange::Key);
  if (!ended) return;
  if (ended->ending != Ending::Done) return closeThenFinish(StatusOf(*ended), ReasonOf(*ended));
  enterPhase(Phase::Opening);
  session_->FlatButton9Click();
}

void UnattendedRun::evaluateOpening() {
  const std::optional<ExchangeOutcome> ended = endedSincePhase(Exchange::Opening);
  if (!ended) return;
  if (ended->ending != Ending::Done) return closeThenFinish(StatusOf(*ended), ReasonOf(*ended));
  startFlow();
}

void UnattendedRun::startFlow() {
  enterPhase(Phase::Running);
  run_start_ = phase_start_;
  if (options_.kind == RunKind::Send) {
    session_->FlatButton2Click();
    summary_.files = ListedSendFiles(ui_);
    for (const QString& text : shownSincePhase())
      if (text.startsWith(QStringLiteral("송신목록 조회 오류")))
        return closeThenFinish(RunStatus::LocalFault, text);
    if (summary_.files.isEmpty())
      return closeThenFinish(RunStatus::Done, QStringLiteral("송신할 목록이 없습니다."));
    flow_started_ = true;
    session_->FlatButton7Click();
    return;
  }
  session_->FlatButton3Click();
}

void UnattendedRun::evaluateSendRun() {
  if (ui_.enabled(LinkButton::FlatButton5)) return;
  summary_.files = ListedSendFiles(ui_, summary_.files);
  const QString booking = seen(BookingFailures());
  if (!booking.isEmpty()) return finish(RunStatus::LocalFault, booking);
  // A run that ended with its total end, whether it sent files or found none of its list waiting.
  const bool completed = seen(QStringLiteral("모든파일을 송신했습니다!!!")) ||
                         seen(QString::fromUtf8(kNothingToSendText));
  const qsizetype left = LeftCount(summary_.files);
  if (completed && left == 0)
    return finish(RunStatus::Done, QStringLiteral("모든파일을 송신했습니다!!!"));
  const QStringList shown = shownSincePhase();
  finish(RunStatus::LeftWaiting,
         completed ? QStringLiteral("송신하지 않은 파일이 %1건 있습니다.").arg(left)
                   : (shown.isEmpty() ? QString() : shown.last()));
}

void UnattendedRun::evaluateReceiveRun() {
  if (!flow_started_) {
    if (seen(QStringLiteral("조회할 목록이 없습니다.")))
      return closeThenFinish(RunStatus::Done, QStringLiteral("조회할 목록이 없습니다."));
    if (ui_.enabled(LinkButton::FlatButton4)) {
      summary_.files = ListedReceiveFiles(ui_);
      if (LeftCount(summary_.files) == 0)
        return closeThenFinish(RunStatus::Done, QStringLiteral("수신할 파일이 없습니다."));
      flow_started_ = true;
      session_->FlatButton4Click();
      return;
    }
    if (seen(QStringLiteral("목록조회 요청 응답오류")) || !ui_.enabled(LinkButton::FlatButton5)) {
      const QStringList shown = shownSincePhase();
      return closeThenFinish(RunStatus::LeftWaiting, shown.isEmpty() ? QString() : shown.last());
    }
    return;
  }
  if (ui_.enabled(LinkButton::FlatButton5)) return;
  summary_.files = ListedReceiveFiles(ui_, summary_.files);
  const QStringList shown = shownSincePhase();
  for (const QString& text : shown)
    if (text.startsWith(QStringLiteral("File open error")))
      return finish(RunStatus::LocalFault, text);
  QStringList refused;
  for (const QString& text : shown)
    if (text.startsWith(QStringLiteral("거래구분 오류"))) refused << text;
  const bool completed = seen(QStringLiteral("수신 작업이 완료되었습니다."));
  const qsizetype left = LeftCount(summary_.files);
  if (completed && left == 0 && refused.isEmpty())
    return finish(RunStatus::Done, QStringLiteral("수신 작업이 완료되었습니다."));
  summary_.notes << refused;
  finish(RunStatus::LeftWaiting,
         !completed ? (shown.isEmpty() ? QString() : shown.last())
         : left > 0 ? QStringLiteral("수신하지 않은 파일이 %1건 있습니다.").arg(left)
                    : QStringLiteral("반영하지 않은 파일이 있습니다."));
}

// A frame that a flow queued (the list acknowledgement) still leaves before the link is closed.
void UnattendedRun::closeThenFinish(RunStatus status, const QString& reason) {
  if (phase_ == Phase::Closing || phase_ == Phase::Finished) return;
  if (!ui_.enabled(LinkButton::FlatButton5)) return finish(status, reason);
  phase_ = Phase::Closing;
  QTimer::singleShot(timing_.interval(2 * kSendTimerMs), &loop_, [this, status, reason] {
    session_->FlatButton5Click();
    finish(status, reason);
  });
}

void UnattendedRun::finish(RunStatus status, const QString& reason) {
  if (phase_ == Phase::Finished) return;
  phase_ = Phase::Finished;
  idle_.stop();
  summary_.status = status;
  summary_.reason = reason;
  // A result fetched but not booked is work left for the next run, which books it first.
  const QStringList left = receive::LeftoverResultFiles(root_);
  if (options_.kind == RunKind::Receive && !left.isEmpty()) {
    QStringList names;
    for (const QString& path : left) names << QFileInfo(path).fileName();
    const QString note = QString::fromUtf8(receive::kLeftInTempText) + names.join(u", "_qs);
    summary_.notes << note;
    if (status == RunStatus::Done) {
      summary_.status = RunStatus::LeftWaiting;
      summary_.reason = note;
    }
  }
  for (const QString& line : SummaryLines(summary_)) ui_.printLine(line);
  ui_.mute();
  loop_.quit();
}

}  // namespace

RunStatus RunUnattended(const station::StationRoot& root, const UnattendedOptions& options,
                        const station::Clock& clock, QTextStream& out, LinkTiming timing) {
  // The whole run, its bookings and imports included, is one exchange of the station.
  station::StationLock lock(root);
  if (!lock.acquire(std::chrono::seconds(options.wait_seconds))) {
    out << clock.now().toString(QStringLiteral("[HH:mm:ss] ")) << lock.errorText() << Qt::endl;
    return lock.holder() ? RunStatus::LeftWaiting : RunStatus::LocalFault;
  }
  UnattendedRun run(root, options, clock, out, timing);
  return run.exec();
}

}  // namespace vanlink::console
