/*
 * Runs the link test as a step machine over the outcomes a ConsoleLinkUi collects from a
 * LinkSession. exec shows the session, presses its connect control and runs a local event loop.
 * Each window change records arrival moments and schedules evaluate, which hands each new outcome
 * to take in order. take moves step_ from Connect to Key to Opening, openingEnded judges the
 * host's reply and clock, and fail or closeAndFinish end the loop. Each report line measures its
 * step from step_started_ms_, which every line moves forward.
 */
#include "console/link_check.h"

#include "console/console_link_ui.h"
#include "console/console_message_boxes.h"
#include "console/console_session.h"
#include "ini_file.h"
#include "link_check_report.h"
#include "session/link_session.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

namespace vanlink::console {
namespace {

using station::LinkCheckLine;
using station::LinkCheckResult;
using station::LinkCheckStep;

// With nothing reported for this long the test is given up; the session's own timers end every
// step long before.
constexpr int kIdleMs = 60000;

// What the help desk needs to find the station and its attempt: never the password.
struct StationFacts {
  QString van_code;
  QString host;
  QString port;
  QString public_key;
};

// Each setting passes an empty default to ReadIniText and is trimmed.
StationFacts FactsOf(const station::StationRoot& root) {
  const auto setting = [](const QString& file, const QString& section, const QString& key) {
    return station::ReadIniText(file, section, key, QString()).trimmed();
  };
  return {setting(root.configIni(), QStringLiteral("지점"), QStringLiteral("VOREL_CODE")),
          setting(root.comCfgIni(), QStringLiteral("TCP/IP"), QStringLiteral("Ip Address")),
          setting(root.comCfgIni(), QStringLiteral("TCP/IP"), QStringLiteral("Port No")),
          root.hostPublicKey()};
}

// The first 16 hex digits of the public key file's SHA-256, for the help desk to compare with
// the key the host holds.
QString KeyPrint(const QString& path) {
  QFile file(path);
  // An unreadable key file gives a fixed text instead of a print, so the help line can still be
  // formed.
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("읽을 수 없음");
  // The 64 hex digits of the SHA-256 are cut to the first 16, that is, the first 8 bytes.
  return QString::fromLatin1(
      QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16));
}

// "VAN 호스트 2026-12-17 09:00:00, 이 컴퓨터 2026-12-17 09:00:04 (이 컴퓨터가 4초 빠릅니다)"
QString ClockText(const QDateTime& host, const QDateTime& here, qint64 off) {
  // off is host.secsTo(here), so a positive value means this computer is ahead. For example, host
  // 09:00:00 and here 09:00:04 give off 4 and the "faster" wording; zero has its own wording.
  return QStringLiteral("VAN 호스트 %1, 이 컴퓨터 %2 (%3)")
      .arg(host.toString(u"yyyy-MM-dd HH:mm:ss"), here.toString(u"yyyy-MM-dd HH:mm:ss"),
           off < 0   ? QStringLiteral("이 컴퓨터가 %1초 늦습니다").arg(-off)
           : off > 0 ? QStringLiteral("이 컴퓨터가 %1초 빠릅니다").arg(off)
                     : QStringLiteral("차이 없음"));
}

// When something happened: the time of day for the report, milliseconds since the test began for
// the length of a step.
struct Moment {
  QTime at;
  // ms comes from the elapsed timer, not clock_, so step lengths do not depend on the time of day
  // clock_ reports.
  qint64 ms = 0;
};

// session_ is declared after ui_ and boxes_, so it is destroyed before the objects it was built
// on.
class LinkCheck {
 public:
  LinkCheck(const station::StationRoot& root, const station::Clock& clock, QTextStream& report,
            QTextStream& progress, LinkTiming timing)
      : root_(root),
        clock_(clock),
        report_(report),
        timing_(timing),
        ui_(progress, clock),
        boxes_([this](const QString& line) { ui_.printLine(line); }),
        facts_(FactsOf(root)) {}

  RunStatus exec();

 private:
  void lookAgain();
  void evaluate();
  void take(const ExchangeOutcome& outcome);
  void openingEnded(const ExchangeOutcome& outcome);
  void fail(const ExchangeOutcome& outcome);
  void closeAndFinish(RunStatus status);
  Moment now() const { return {clock_.now().time(), since_start_.elapsed()}; }
  // A report line; the first line about an outcome carries the moment the outcome came in.
  void line(LinkCheckStep step, LinkCheckResult result, const QString& text);
  void pass(LinkCheckStep step, const QString& text) { line(step, LinkCheckResult::Ok, text); }
  QString hostText() const { return QStringLiteral("%1:%2").arg(facts_.host, facts_.port); }
  QString failureText(const ExchangeOutcome& outcome) const;
  QString helpText(const ExchangeOutcome& outcome) const;

  const station::StationRoot& root_;
  const station::Clock& clock_;
  QTextStream& report_;
  LinkTiming timing_;
  ConsoleLinkUi ui_;
  ConsoleMessageBoxes boxes_;
  StationFacts facts_;
  std::unique_ptr<LinkSession> session_;
  QEventLoop loop_;
  QTimer idle_;
  QElapsedTimer since_start_;
  qint64 step_started_ms_ = 0;
  QList<Moment> arrivals_;  // of each outcome, taken as it is reported
  // Set only while take handles one outcome, so the first report line about it carries that
  // outcome's arrival moment.
  std::optional<Moment> outcome_moment_;
  LinkCheckStep step_ = LinkCheckStep::Connect;
  qsizetype outcomes_seen_ = 0;
  bool look_pending_ = false;
  bool finished_ = false;
  RunStatus status_ = RunStatus::Done;
};

RunStatus LinkCheck::exec() {
  since_start_.start();
  session_ = std::make_unique<LinkSession>(root_, ui_, boxes_, clock_, timing_);
  ShowSession(*session_, boxes_);
  // A box raised while showing the session ends the test before any connection; the first fault
  // becomes the Connect failure line.
  if (!boxes_.faults().isEmpty()) {
    line(LinkCheckStep::Connect, LinkCheckResult::Fail, boxes_.faults().first());
    return RunStatus::LocalFault;
  }
  // The handler is set only after showing, so changes made while the session is shown schedule no
  // look.
  ui_.setChangeHandler([this] { lookAgain(); });
  idle_.setSingleShot(true);
  idle_.setInterval(timing_.interval(kIdleMs));
  // Silence ends the test as NoAnswer on the current step's exchange; Opening and every later step
  // map to Exchange::Opening.
  QObject::connect(&idle_, &QTimer::timeout, &loop_, [this] {
    fail({step_ == LinkCheckStep::Connect ? Exchange::Connection
          : step_ == LinkCheckStep::Key   ? Exchange::Key
                                          : Exchange::Opening,
          Ending::NoAnswer});
  });
  idle_.start();
  session_->FlatButton1Click();
  // Schedules one evaluation even if the click changed nothing and starts the idle timer again. If
  // the click already finished the test, the loop is never entered.
  lookAgain();
  if (!finished_) loop_.exec();
  // The handler is cleared before the session is reset, so its teardown cannot schedule a look on
  // a finished test.
  ui_.setChangeHandler({});
  session_.reset();
  return status_;
}

// Outcomes are looked at once the session's handler has returned, never from inside it; only the
// moment each came in is taken at once, so a step's length is not the event loop's.
void LinkCheck::lookAgain() {
  while (arrivals_.size() < ui_.outcomes().size()) arrivals_ << now();
  if (finished_) return;
  LookAgainLater(idle_, look_pending_, loop_, [this] { evaluate(); });
}

void LinkCheck::evaluate() {
  while (!finished_ && outcomes_seen_ < ui_.outcomes().size()) {
    // An outcome without a recorded arrival falls back to the current moment.
    outcome_moment_ = arrivals_.value(outcomes_seen_, now());
    take(ui_.outcomes()[outcomes_seen_++]);
    outcome_moment_.reset();
  }
  // A box with no outcome behind it (the database, a broken cipher library entry).
  if (!finished_ && !boxes_.faults().isEmpty()) {
    line(step_, LinkCheckResult::Fail, boxes_.faults().first());
    closeAndFinish(RunStatus::LocalFault);
  }
}

void LinkCheck::take(const ExchangeOutcome& outcome) {
  // Any ending other than Done fails the test at once, except on the opening, whose refusal
  // openingEnded judges itself.
  if (outcome.ending != Ending::Done && outcome.exchange != Exchange::Opening) return fail(outcome);
  switch (step_) {
    case LinkCheckStep::Connect:
      // Outcomes of other exchanges before the connection is reported are skipped.
      if (outcome.exchange != Exchange::Connection) return;
      pass(LinkCheckStep::Connect, QStringLiteral("%1 에 연결되었습니다.").arg(hostText()));
      step_ = LinkCheckStep::Key;
      return;
    case LinkCheckStep::Key:
      // A reconnect after a silent key guard reports the connection again.
      if (outcome.exchange != Exchange::Key) return;
      pass(LinkCheckStep::Key, QStringLiteral("VAN 호스트가 세션키를 받았습니다."));
      step_ = LinkCheckStep::Opening;
      // Once the key is accepted, the session's opening control starts the next exchange, whose
      // outcome openingEnded judges.
      session_->FlatButton9Click();
      return;
    case LinkCheckStep::Opening:
      if (outcome.exchange == Exchange::Opening) openingEnded(outcome);
      return;
    case LinkCheckStep::Clock:
    case LinkCheckStep::Close:
    case LinkCheckStep::HelpDesk:
      return;
  }
}

// The host's answer to the opening carries its own time in the header: the only time the
// protocol brings from the host.
void LinkCheck::openingEnded(const ExchangeOutcome& outcome) {
  // Only an approval or a refusal by the host is judged here; any other ending fails as on other
  // steps.
  if (outcome.ending != Ending::Done && outcome.ending != Ending::RefusedByHost)
    return fail(outcome);
  const QDateTime here = clock_.now();
  const std::optional<qint64> off =
      outcome.host_time.isValid() ? std::optional(outcome.host_time.secsTo(here)) : std::nullopt;
  // With a tolerance of 300 seconds, an off of 300 or -300 passes and 301 or -301 fails.
  const bool clock_off = off && std::abs(*off) > kClockToleranceSeconds;
  if (outcome.ending == Ending::Done)
    pass(LinkCheckStep::Opening,
         QStringLiteral("지점코드 %1 의 업무개시를 VAN 호스트가 승인했습니다.")
             .arg(facts_.van_code));
  else if (clock_off)
    line(
        LinkCheckStep::Opening, LinkCheckResult::Fail,
        QStringLiteral("VAN 호스트가 업무개시를 거절했습니다 (응답코드 %1). 이 컴퓨터의 시계가 VAN "
                       "호스트와 다릅니다 (시각 줄).")
            .arg(outcome.host_code));
  else
    line(LinkCheckStep::Opening, LinkCheckResult::Fail, failureText(outcome));

  // From here on, lines carry the Clock step.
  step_ = LinkCheckStep::Clock;
  if (!off) {
    line(LinkCheckStep::Clock, LinkCheckResult::Info,
         QStringLiteral("VAN 호스트의 응답에 시각이 없어 비교하지 못했습니다."));
  } else if (!clock_off) {
    pass(LinkCheckStep::Clock, ClockText(outcome.host_time, here, *off));
  } else {
    line(LinkCheckStep::Clock, LinkCheckResult::Fail,
         ClockText(outcome.host_time, here, *off) +
             QStringLiteral(". %1분 넘게 차이 나면 VAN 호스트가 업무개시를 거절합니다.")
                 .arg(kClockToleranceSeconds / 60));
  }
  // A clock off is the station's to fix, and explains a refused opening better than its code.
  const ExchangeOutcome decisive =
      clock_off ? ExchangeOutcome{Exchange::Opening, Ending::LocalFault, outcome.host_code,
                                  LocalCause::Clock, ClockText(outcome.host_time, here, *off)}
                : outcome;
  // The help desk line is written only when the decisive outcome is not Done.
  if (decisive.ending != Ending::Done)
    line(LinkCheckStep::HelpDesk, LinkCheckResult::Info, helpText(decisive));
  closeAndFinish(StatusOf(decisive));
}

void LinkCheck::fail(const ExchangeOutcome& outcome) {
  // Both the idle timer and take can reach here, so only the first call counts.
  if (finished_) return;
  line(step_, LinkCheckResult::Fail, failureText(outcome));
  line(LinkCheckStep::HelpDesk, LinkCheckResult::Info, helpText(outcome));
  closeAndFinish(StatusOf(outcome));
}

void LinkCheck::closeAndFinish(RunStatus status) {
  if (finished_) return;
  finished_ = true;
  idle_.stop();
  status_ = status;
  // The close line's length is measured from the moment the test ended.
  step_started_ms_ = since_start_.elapsed();
  // The session is disconnected, and the close line written, only when the socket is not already
  // unconnected.
  if (session_->socket().state() != QAbstractSocket::UnconnectedState) {
    session_->FlatButton5Click();
    pass(LinkCheckStep::Close, QStringLiteral("연결을 끊었습니다. 보낸 파일은 없습니다."));
  }
  // Muted after closing, so texts the session shows later do not follow the report.
  ui_.mute();
  loop_.quit();
}

void LinkCheck::line(LinkCheckStep step, LinkCheckResult result, const QString& text) {
  // An outcome's moment is used once; later lines fall back to the current moment.
  const Moment moment = outcome_moment_.value_or(now());
  outcome_moment_.reset();
  report_ << station::FormatLinkCheckLine(
                 {step, result, moment.at, std::max<qint64>(0, moment.ms - step_started_ms_), text})
          << Qt::endl;
  // The next line measures its step from this line's moment.
  step_started_ms_ = moment.ms;
}

QString LinkCheck::failureText(const ExchangeOutcome& outcome) const {
  switch (outcome.ending) {
    case Ending::RefusedByHost:
      // A refused session key points at the installed public key file.
      if (outcome.exchange == Exchange::Key)
        return QStringLiteral(
                   "VAN 호스트가 세션키를 받지 않았습니다 (응답 %1). %2 이(가) 이 VAN 호스트의 "
                   "공개키가 아닙니다.")
            .arg(outcome.host_code, facts_.public_key);
      return QStringLiteral(
                 "VAN 호스트가 업무개시를 거절했습니다 (응답코드 %1). 지점코드 %2 나 VAN 암호가 "
                 "VAN에 등록된 것과 다를 수 있습니다.")
          .arg(outcome.host_code, facts_.van_code);
    case Ending::NoAnswer:
      // No answer on the Connect step is reported as an unreachable host.
      if (step_ == LinkCheckStep::Connect)
        return QStringLiteral("%1 에 연결할 수 없습니다: 응답이 없습니다.").arg(hostText());
      return QStringLiteral("VAN 호스트가 %1에 응답하지 않았습니다.")
          .arg(station::LinkCheckStepName(step_));
    case Ending::Dropped:
      if (step_ == LinkCheckStep::Connect)
        return QStringLiteral(
                   "%1 에 연결할 수 없습니다: VAN 호스트가 꺼져 있거나 주소가 틀렸거나 네트워크가 "
                   "막혀 있습니다.")
            .arg(hostText());
      return QStringLiteral("%1 중에 연결이 끊겼거나 VAN 호스트의 전문을 읽을 수 없습니다.")
          .arg(station::LinkCheckStepName(step_));
    case Ending::LocalFault:
      // A local fault is explained by ReasonOf.
      return ReasonOf(outcome);
    case Ending::Done:
    case Ending::NothingToDo:
    case Ending::InDoubt:
      break;
  }
  // Done, NothingToDo and InDoubt fall back to ReasonOf as well.
  return ReasonOf(outcome);
}

QString LinkCheck::helpText(const ExchangeOutcome& outcome) const {
  // Names the station, the host and the current time for the help desk; the password is never
  // included.
  const QString who =
      QStringLiteral("지점코드 %1, 호스트 %2, %3")
          .arg(facts_.van_code, hostText(), clock_.now().toString(u"yyyy-MM-dd HH:mm:ss"));
  // Local faults get advice about the station itself, ahead of any advice keyed on the exchange.
  if (outcome.ending == Ending::LocalFault) {
    switch (outcome.cause) {
      case LocalCause::Clock:
        return QStringLiteral(
            "이 컴퓨터의 시계를 맞추십시오 (관리자: timedatectl, 시간 동기화). VAN 고객센터에 "
            "물을 일이 아닙니다. 맞춘 뒤 다시 시험하십시오.");
      case LocalCause::PublicKeyMissing:
      case LocalCause::PublicKeyUnreadable:
        return QStringLiteral(
                   "관리자가 VAN 사업자에게 받은 공개키를 %1 에 두고 읽을 수 있게 해야 합니다. VAN "
                   "고객센터에는 공개키 파일을 다시 보내 달라고 하십시오 (%2).")
            .arg(facts_.public_key, who);
      case LocalCause::Settings:
        return QStringLiteral(
                   "통신환경설정에서 VAN 호스트 주소와 Port를 확인하십시오. 모르면 VAN "
                   "고객센터에 지점코드 %1 의 접속 주소를 물으십시오.")
            .arg(facts_.van_code);
      default:
        return QStringLiteral(
                   "이 컴퓨터의 설치를 관리자가 kelmar-station check로 확인해야 합니다 (%1).")
            .arg(who);
    }
  }
  switch (outcome.exchange) {
    case Exchange::Connection:
      return QStringLiteral(
                 "VAN 고객센터에 알릴 내용: %1 에 연결되지 않습니다. 먼저 이 컴퓨터의 네트워크와 "
                 "통신환경설정의 주소를 확인하십시오.")
          .arg(who);
    case Exchange::Key:
      return QStringLiteral(
                 "VAN 고객센터에 알릴 내용: %1 세션키 교환이 되지 않습니다. 설치된 공개키의 "
                 "지문은 %2 입니다; 호스트의 키와 같은지 물으십시오.")
          .arg(who, KeyPrint(facts_.public_key));
    default:
      break;
  }
  // Reached for a refused opening; the help text asks about the code and password without giving
  // the password.
  if (outcome.ending == Ending::RefusedByHost)
    return QStringLiteral(
               "VAN 고객센터에 알릴 내용: %1 업무개시가 응답코드 %2 로 거절됩니다. 지점코드와 VAN "
               "암호가 등록된 것과 같은지 물으십시오 (암호는 알려 주지 마십시오).")
        .arg(who, outcome.host_code);
  // Any other case, such as no answer on the opening, is named by the current step.
  return QStringLiteral("VAN 고객센터에 알릴 내용: %1 %2 단계에서 VAN 호스트가 답하지 않습니다.")
      .arg(who, station::LinkCheckStepName(step_));
}

}  // namespace

RunStatus CheckLink(const station::StationRoot& root, const station::Clock& clock,
                    QTextStream& report, QTextStream& progress, LinkTiming timing) {
  // Each call runs a fresh test with its own session, window state and event loop.
  LinkCheck check(root, clock, report, progress, timing);
  return check.exec();
}

}  // namespace vanlink::console
