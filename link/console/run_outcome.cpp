/*
 * Turns how an exchange ended into the run's exit status and the reason line of its summary.
 * StatusOf maps success and nothing-to-do to Done and a local fault to LocalFault. Every host-side
 * ending maps to NoLink when it happened during connection, key exchange or opening, and to
 * LeftWaiting otherwise. ReasonOf builds its text from the exchange's name and the ending,
 * choosing local-fault texts by their cause.
 */
#include "console/run_outcome.h"

namespace vanlink::console {
namespace {

// The three exchanges before any file work; failing in one of them means no usable link.
bool ReachesTheLink(Exchange exchange) {
  return exchange == Exchange::Connection || exchange == Exchange::Key ||
         exchange == Exchange::Opening;
}

QString ExchangeName(Exchange exchange) {
  switch (exchange) {
    case Exchange::Connection:
      return QStringLiteral("접속");
    case Exchange::Key:
      return QStringLiteral("세션키 교환");
    case Exchange::Opening:
      return QStringLiteral("업무개시");
    case Exchange::SendRun:
      return QStringLiteral("데이타 송신");
    case Exchange::List:
      return QStringLiteral("목록 수신");
    case Exchange::ReceiveRun:
      return QStringLiteral("데이타 수신");
    case Exchange::Import:
      return QStringLiteral("수신 반영");
  }
  // Reached only for a value outside the enumerators.
  return {};
}

}  // namespace

RunStatus StatusOf(const ExchangeOutcome& outcome) {
  switch (outcome.ending) {
    case Ending::Done:
    case Ending::NothingToDo:
      return RunStatus::Done;
    case Ending::LocalFault:
      return RunStatus::LocalFault;
    case Ending::RefusedByHost:
    case Ending::NoAnswer:
    case Ending::Dropped:
    case Ending::InDoubt:
      // For example, Dropped during Opening gives NoLink (exit 2), while Dropped during ReceiveRun
      // gives LeftWaiting (exit 1).
      return ReachesTheLink(outcome.exchange) ? RunStatus::NoLink : RunStatus::LeftWaiting;
  }
  // An ending outside the enumerators is treated as the most local of failures.
  return RunStatus::LocalFault;
}

QString ReasonOf(const ExchangeOutcome& outcome) {
  const QString exchange = ExchangeName(outcome.exchange);
  switch (outcome.ending) {
    case Ending::Done:
      return QStringLiteral("%1 완료").arg(exchange);
    case Ending::NothingToDo:
      // Only a send run says nothing is waiting to send; every other exchange gets the receive
      // wording.
      if (outcome.exchange == Exchange::SendRun)
        return QStringLiteral("%1: 송신을 기다리는 파일이 없습니다").arg(exchange);
      return QStringLiteral("%1: 수신을 기다리는 파일이 없습니다").arg(exchange);
    case Ending::RefusedByHost:
      // A refused key gets its own text naming the public key file to check, still carrying the
      // host's reply code.
      if (outcome.exchange == Exchange::Key)
        return QStringLiteral(
                   "VAN이 세션키를 받지 않았습니다: vanhost.pub.pem이 VAN의 공개키인지 "
                   "확인하시기 바랍니다 (응답 %1)")
            .arg(outcome.host_code);
      return QStringLiteral("%1: VAN이 거절했습니다 (응답코드 %2)")
          .arg(exchange, outcome.host_code);
    case Ending::NoAnswer:
      return QStringLiteral("%1: VAN의 응답이 없습니다").arg(exchange);
    case Ending::Dropped:
      return QStringLiteral("%1: 연결이 끊겼거나 전문을 읽을 수 없습니다").arg(exchange);
    case Ending::InDoubt:
      // The detail names the files left unhandled.
      return QStringLiteral("%1: 처리하지 못하고 남은 파일이 있습니다: %2")
          .arg(exchange, outcome.detail);
    case Ending::LocalFault:
      switch (outcome.cause) {
        case LocalCause::PublicKeyMissing:
          return QStringLiteral("VAN 공개키 파일이 없습니다: %1").arg(outcome.detail);
        case LocalCause::PublicKeyUnreadable:
          return QStringLiteral("VAN 공개키 파일을 읽을 수 없습니다: %1").arg(outcome.detail);
        case LocalCause::Clock:
          return QStringLiteral("이 컴퓨터의 시계가 VAN 호스트와 너무 다릅니다: %1")
              .arg(outcome.detail);
        case LocalCause::Settings:
          return QStringLiteral("%1: 설정 파일을 확인하시기 바랍니다: %2")
              .arg(exchange, outcome.detail);
        case LocalCause::CipherLibrary:
          return QStringLiteral("%1: 암호 라이브러리 오류: %2").arg(exchange, outcome.detail);
        case LocalCause::Database:
          return QStringLiteral("%1: 데이터베이스 오류: %2").arg(exchange, outcome.detail);
        case LocalCause::Disk:
          return QStringLiteral("%1: 파일 오류: %2").arg(exchange, outcome.detail);
        case LocalCause::None:
          // None, and any cause not listed, falls through to the generic local-fault text with its
          // detail.
          break;
      }
      return QStringLiteral("%1: 이 지점의 오류: %2").arg(exchange, outcome.detail);
  }
  return {};
}

}  // namespace vanlink::console
