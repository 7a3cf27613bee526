// The guard against a second exchange of any kind while one is under way.
#include "send/send_list.h"
#include "session/link_session.h"

namespace vanlink {

// What a click of "목록 수신" or "데이타 수신" must wait for: a send run, a list inquiry whose list
// has not come yet, or a receive run that waits for a reply.
bool LinkSession::RefuseWhileExchangeUnderWay() {
  const bool connected = ClientSocket1.state() == QAbstractSocket::ConnectedState;
  const bool reply_due = WaitTimer.isActive() || NextTimer.isActive();
  if (SendRunUnderWay()) {
    ShowNotice(QString::fromUtf8(kSendRunUnderWayText), 2);
    return true;
  }
  if (connected && awaited_reply == AwaitedReply::ListInquiry && (reply_due || list_awaited)) {
    ShowNotice(QStringLiteral("목록 조회중입니다. 조회가 끝난 후 다시 하시기 바랍니다."), 2);
    return true;
  }
  if (connected &&
      (awaited_reply == AwaitedReply::ReceiveRequest || awaited_reply == AwaitedReply::ReceiveAck ||
       awaited_reply == AwaitedReply::ReceiveTotalEnd) &&
      reply_due) {
    ShowNotice(QStringLiteral("데이타 수신중입니다. 수신이 끝난 후 다시 하시기 바랍니다."), 2);
    return true;
  }
  return false;
}

}  // namespace vanlink
