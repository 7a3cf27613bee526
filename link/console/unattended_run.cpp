#include "console/unattended_run.h"

#include "console/console_link_ui.h"
#include "console/console_message_boxes.h"
#include "console/console_session.h"
#include "console/receive_from_date.h"
#include "console/run_summary.h"
#include "receive/receive_temp_file.h"
#include "session/link_session.h"
#include "station_lock.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace vanlink::console {
namespace {

// With no change on the window for this long the run is given up: the session's own timers
// answer every request long before, so only a host that never ends a list gets here.
constexpr int kIdleMs = 60000;

enum class Phase { Connecting, Opening, Running, Closing, Finished };

// The exchanges a run of the kind answers for: a send run is not failed by results it does not
// fetch, nor a receive run by files it does not send.
bool CountsFor(RunKind kind, Exchange exchange) {
  switch (exchange) {
    case Exchange::Connection:
    case Exchange::Key:
    case Exchange::Opening:
      return true;
    case Exchange::SendRun:
      return kind == RunKind::Send;
    case Exchange::List:
    case Exchange::ReceiveRun:
    case Exchange::Import:
      return kind == RunKind::Receive;
  }
  return false;
}

class UnattendedRun {
 public:
  UnattendedRun(const station::StationRoot& root, const UnattendedOptions& options,
                const station::Clock& clock, QTextStream& out, LinkTiming timing,
                const ShownTextFilter& rewrite_shown)
      : root_(root),
        options_(options),
        clock_(clock),
        timing_(timing),
        ui_(out, clock),
        boxes_([this](const QString& line) { ui_.printLine(line); }, rewrite_shown) {
    ui_.setShownTextFilter(rewrite_shown);
  }

  RunStatus exec();

 private:
  void lookAgain();
  void evaluate();
  void evaluateConnecting();
  void evaluateOpening();
  void startFlow();
  void evaluateRunning();
  void closeThenFinish(const ExchangeOutcome& deciding);
  void closeThenFinish(RunStatus status, const QString& reason);
  void finish(RunStatus status, const QString& reason);
  void enterPhase(Phase phase);
  // The outcomes of the run's own exchanges reported since `from`.
  QList<ExchangeOutcome> reportedSince(qsizetype from) const;
  // The first outcome reported since the phase began that is not a success, else the first of
  // the exchange done; none while neither has come.
  std::optional<ExchangeOutcome> endedSincePhase(Exchange done) const;
  // What decides the whole run: the outcome with the highest status; an import counts by its
  // last outcome only, since each import books what the one before it left.
  ExchangeOutcome decidingOutcome(const ExchangeOutcome& fallback) const;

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
  qsizetype phase_outcomes_start_ = 0;
  qsizetype work_outcomes_start_ = 0;  // the outcomes after the click that starts the work
  bool work_started_ = false;
  bool look_pending_ = false;
  RunSummary summary_;
};

RunStatus UnattendedRun::exec() {
  summary_.kind = options_.kind;
  session_ = std::make_unique<LinkSession>(root_, ui_, boxes_, clock_, timing_);
  session_->RecordRunsUnattended(options_.kind == RunKind::Send ? Exchange::SendRun
                                                                : Exchange::ReceiveRun);
  ShowSession(*session_, boxes_);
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
    const Exchange waited_on = phase_ == Phase::Connecting      ? Exchange::Connection
                               : phase_ == Phase::Opening       ? Exchange::Opening
                               : options_.kind == RunKind::Send ? Exchange::SendRun
                                                                : Exchange::ReceiveRun;
    const ExchangeOutcome silent{waited_on, Ending::NoAnswer};
    ui_.printLine(ReasonOf(silent));
    closeThenFinish(decidingOutcome(silent));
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
  LookAgainLater(idle_, look_pending_, loop_, [this] { evaluate(); });
}

void UnattendedRun::enterPhase(Phase phase) {
  phase_ = phase;
  phase_outcomes_start_ = ui_.outcomes().size();
}

QList<ExchangeOutcome> UnattendedRun::reportedSince(qsizetype from) const {
  QList<ExchangeOutcome> reported;
  for (const ExchangeOutcome& outcome : ui_.outcomes().mid(from))
    if (CountsFor(options_.kind, outcome.exchange)) reported << outcome;
  return reported;
}

std::optional<ExchangeOutcome> UnattendedRun::endedSincePhase(Exchange done) const {
  const QList<ExchangeOutcome> reported = reportedSince(phase_outcomes_start_);
  for (const ExchangeOutcome& outcome : reported)
    if (outcome.ending != Ending::Done) return outcome;
  for (const ExchangeOutcome& outcome : reported)
    if (outcome.exchange == done) return outcome;
  return std::nullopt;
}

ExchangeOutcome UnattendedRun::decidingOutcome(const ExchangeOutcome& fallback) const {
  const QList<ExchangeOutcome> reported = reportedSince(0);
  qsizetype last_import = -1;
  for (qsizetype i = 0; i < reported.size(); ++i)
    if (reported[i].exchange == Exchange::Import) last_import = i;
  ExchangeOutcome deciding = fallback;
  for (qsizetype i = 0; i < reported.size(); ++i) {
    if (reported[i].exchange == Exchange::Import && i != last_import) continue;
    if (StatusOf(reported[i]) > StatusOf(deciding)) deciding = reported[i];
  }
  return deciding;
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
      return evaluateRunning();
    case Phase::Closing:
    case Phase::Finished:
      return;
  }
}

void UnattendedRun::evaluateConnecting() {
  const std::optional<ExchangeOutcome> ended = endedSincePhase(Exchange::Key);
  if (!ended) return;
  if (ended->ending != Ending::Done) return closeThenFinish(*ended);
  enterPhase(Phase::Opening);
  session_->FlatButton9Click();
}

void UnattendedRun::evaluateOpening() {
  const std::optional<ExchangeOutcome> ended = endedSincePhase(Exchange::Opening);
  if (!ended) return;
  if (ended->ending != Ending::Done) return closeThenFinish(*ended);
  startFlow();
}

// A send run lists what waits, then sends it; a receive run asks for the list, then fetches it.
// Either first step may end the run there: nothing waiting, or a list that cannot be had.
void UnattendedRun::startFlow() {
  enterPhase(Phase::Running);
  if (options_.kind == RunKind::Send) {
    session_->FlatButton2Click();
    summary_.files = ListedSendFiles(ui_);
    if (const std::optional<ExchangeOutcome> ended = endedSincePhase(Exchange::SendRun))
      return closeThenFinish(*ended);
    work_started_ = true;
    session_->FlatButton7Click();
    work_outcomes_start_ = ui_.outcomes().size();
    return;
  }
  session_->FlatButton3Click();
}

void UnattendedRun::evaluateRunning() {
  const bool link_open = ui_.enabled(LinkButton::FlatButton5);
  if (!work_started_) {
    // The receive run's list: fetch what it lists as waiting.
    const std::optional<ExchangeOutcome> listed = endedSincePhase(Exchange::List);
    if (!listed) {
      if (!link_open) closeThenFinish(decidingOutcome({Exchange::List, Ending::Dropped}));
      return;
    }
    if (listed->exchange != Exchange::List || listed->ending != Ending::Done)
      return closeThenFinish(decidingOutcome(*listed));
    summary_.files = ListedReceiveFiles(ui_);
    work_started_ = true;
    session_->FlatButton4Click();
    work_outcomes_start_ = ui_.outcomes().size();
    return;
  }
  // The work ends when the link closes, or with a fault that leaves it open.
  const QList<ExchangeOutcome> reported = reportedSince(work_outcomes_start_);
  bool ended = !link_open;
  for (const ExchangeOutcome& outcome : reported)
    if (outcome.ending != Ending::Done || outcome.exchange == Exchange::SendRun) ended = true;
  if (!ended) return;
  summary_.files = options_.kind == RunKind::Send ? ListedSendFiles(ui_, summary_.files)
                                                  : ListedReceiveFiles(ui_, summary_.files);
  const Exchange work = options_.kind == RunKind::Send ? Exchange::SendRun : Exchange::ReceiveRun;
  // A link closed without a word of the work is a work dropped.
  ExchangeOutcome last_of_work{work, Ending::Dropped};
  for (const ExchangeOutcome& outcome : reported)
    if (outcome.exchange == work || outcome.exchange == Exchange::Import) last_of_work = outcome;
  summary_.files_moved =
      options_.kind == RunKind::Send ? last_of_work.files_sent : last_of_work.files_received;
  summary_.records_moved =
      options_.kind == RunKind::Send ? last_of_work.records_sent : last_of_work.records_received;
  closeThenFinish(decidingOutcome(last_of_work));
}

void UnattendedRun::closeThenFinish(const ExchangeOutcome& deciding) {
  closeThenFinish(StatusOf(deciding), ReasonOf(deciding));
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
  // A result fetched but not booked is work left for the next run, which books it first; the
  // import's outcome has counted it, the summary names it.
  const QStringList left = receive::LeftoverResultFiles(root_);
  if (options_.kind == RunKind::Receive && !left.isEmpty()) {
    QStringList names;
    for (const QString& path : left) names << QFileInfo(path).fileName();
    summary_.notes
        << QStringLiteral("반영하지 못해 다음 수신 때 반영할 파일: %1").arg(names.join(u", "_qs));
  }
  for (const QString& line : SummaryLines(summary_)) ui_.printLine(line);
  ui_.mute();
  loop_.quit();
}

}  // namespace

RunStatus RunUnattended(const station::StationRoot& root, const UnattendedOptions& options,
                        const station::Clock& clock, QTextStream& out, LinkTiming timing,
                        const ShownTextFilter& rewrite_shown) {
  // The whole run, its bookings and imports included, is one exchange of the station.
  station::StationLock lock(root);
  if (!lock.acquire(std::chrono::seconds(options.wait_seconds))) {
    out << clock.now().toString(QStringLiteral("[HH:mm:ss] ")) << lock.errorText() << Qt::endl;
    return lock.holder() ? RunStatus::LeftWaiting : RunStatus::LocalFault;
  }
  UnattendedRun run(root, options, clock, out, timing, rewrite_shown);
  return run.exec();
}

}  // namespace vanlink::console
