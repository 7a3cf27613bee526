/*
 * Sends the business opening message and handles the host's answer to it. FlatButton9Click builds
 * the plain message from the user code, the current time and the password, logs it, encrypts it
 * and queues the cipher text. It also sets awaited_reply so that RouteMessage passes the next
 * message to OpeningReply. OpeningReply sets business_open and the flow buttons from the decrypt
 * result and the host's response code, then reports the outcome with the host's time.
 */
#include "session/link_session.h"

#include "session/forget_secret.h"
#include "session/opening_messages.h"
#include "session/traffic_labels.h"
#include "session/traffic_log.h"

namespace vanlink {

void LinkSession::FlatButton9Click() {
  if (!CheckLinkUp()) return;
  MessageBuffer message;
  const BuiltMessage built =
      FormatBusinessOpening(message, van_user_code, FormatDateTimeText(clock_.now()), van_password);
  WriteTrafficLog(labels::Station(), labels::OpeningPlain(), static_cast<int>(built.length),
                  MaskedCopy(message, built, log_copy_), kLogData);
  ui_.appendMemoLine(QStringLiteral("개시전문 송신"));

  MessageBuffer cipher_output;
  const int encrypted = EncryptMessage(session_key, message, cipher_output);
  // The plain message holding the password is wiped right after encryption, before the failure
  // branch can return, so it is wiped on both paths.
  ForgetSecret(message);
  if (encrypted <= 0) {
    ShowNotice(QStringLiteral("업무개시전문 암호화 오류발생."), 1);
    ShowStatus(QStringLiteral("업무개시전문 암호화 오류발생."), true);
    ReportOutcome({Exchange::Opening,
                   Ending::LocalFault,
                   {},
                   LocalCause::CipherLibrary,
                   root_.programFile(QString::fromLatin1(kCipherLibraryFile))});
    return;
  }
  // awaited_reply must be set before the frame leaves, or the answer would be routed by the
  // previous value.
  awaited_reply = AwaitedReply::BusinessOpening;
  QueueFrame(cipher_output, FrameTarget::SendFrame);
  ArmWaitTimer();
  ShowStatus(QStringLiteral("업무개시전문 송신중.."), true);
}

void LinkSession::OpeningReply(const MessageBuffer& plain, int decrypt_result) {
  // A reply that cannot be decrypted leaves business_open as it was and reports Dropped with no
  // host code.
  if (decrypt_result <= 0) {
    ShowStatus(QStringLiteral("개시오류."), true);
    ReportOutcome({Exchange::Opening, Ending::Dropped});
  } else if (!ResponseAccepted(plain)) {
    business_open = false;
    ShowStatus(QStringLiteral("VOREL과 개시오류"), true);
    ExchangeOutcome refused{Exchange::Opening, Ending::RefusedByHost, ResponseCodeOf(plain)};
    refused.host_time = SentAtOf(plain);
    ReportOutcome(refused);
  } else {
    SetFlowButtons(true, true, true, false, true);
    business_open = true;
    ShowStatus(QStringLiteral("VOREL과 개시 O.K"), true);
    // The host's time rides along: the link test compares it with this computer's clock.
    ExchangeOutcome opened{Exchange::Opening, Ending::Done};
    opened.host_time = SentAtOf(plain);
    ReportOutcome(opened);
  }
}

}  // namespace vanlink
