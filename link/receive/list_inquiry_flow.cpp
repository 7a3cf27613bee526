// The list inquiry of the link session: "목록 수신", the VAN host's reply and list message, and
// the acknowledgement that opens "데이타 수신".
#include "receive/list_messages.h"
#include "receive/receive_texts.h"
#include "send/send_list.h"
#include "send/send_reconciliation.h"
#include "session/link_session.h"
#include "session/message_header.h"
#include "session/traffic_labels.h"
#include "session/traffic_log.h"

namespace vanlink {

void LinkSession::ComboBox1Change() {
  list_kind.fill(0);
  const QString kind = ui_.listKindText();
  if (!kind.isEmpty()) list_kind[0] = kind.at(0).toLatin1();
}

void LinkSession::DateTimePicker1Change() {
  PutDateText(list_from_date, ui_.listFromDate());
  PutDateText(list_to_date, ui_.listToDate());
}

void LinkSession::DateTimePicker2Change() { DateTimePicker1Change(); }

void LinkSession::FlatButton3Click() {
  if (RefuseWhileExchangeUnderWay()) return;
  if (ui_.listFromDate() > ui_.listToDate()) {
    ShowNotice(QStringLiteral("To Date가 더 큽니다. 확인요망"), 2);
    return;
  }
  PrepareListGrid(1);
  if (!business_open) {
    ShowNotice(QStringLiteral("업무개시를 먼저 하시기 바랍니다."), 2);
    return;
  }
  if (!CheckLinkUp()) return;
  StartRunRecord(Exchange::List);

  MessageBuffer message;
  const std::size_t length =
      receive::FormatListInquiry(message, van_user_code, FormatDateTimeText(clock_.now()),
                                 list_from_date.data(), list_to_date.data(), list_kind.data());
  WriteTrafficLog(labels::Station(), labels::ListInquiry(), static_cast<int>(length),
                  TextOf(message), kLogData);
  ui_.appendMemoLine(QStringLiteral("목록조회 요청"));

  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, message, cipher_output) <= 0) {
    ShowNotice(QStringLiteral("목록조회 요청 오류발생."), 1);
    ShowStatus(QStringLiteral("목록조회 요청 오류발생."), true);
    ReportOutcome({Exchange::List, Ending::LocalFault, {}, LocalCause::CipherLibrary});
    return;
  }
  awaited_reply = AwaitedReply::ListInquiry;
  list_awaited = false;
  // A kind S list is what a file in doubt is settled on; it is gathered whole, from every message.
  sent_list_open = list_kind[0] == 'S';
  if (sent_list_open)
    van_sent_list = VanSentList{clock_.now(),
                                QString::fromLatin1(list_from_date.data()),
                                QString::fromLatin1(list_to_date.data()),
                                {},
                                0,
                                false};
  ArmWaitTimer();
  QueueFrame(cipher_output, FrameTarget::SendFrame);
}

// The reply to the inquiry comes first, then the list itself, which may take as long as the VAN
// host needs: the read handler has stopped WaitTimer and nothing arms it again here.
void LinkSession::ListInquiryReply(const MessageBuffer& plain, int decrypt_result) {
  if (decrypt_result <= 0) {
    ShowStatus(QStringLiteral("목록조회 요청 응답오류"), true);
    ReportOutcome({Exchange::List, Ending::Dropped});
    return;
  }
  if (MessageTypeAndWorkCodeAre(plain, "0610100")) {
    if (ResponseAccepted(plain)) {
      list_awaited = true;
      ShowStatus(QStringLiteral("목록조회요청응답 OK"), true);
    } else {
      ShowNotice(QStringLiteral("조회할 목록이 없습니다."), 2);
      ShowStatus(QStringLiteral("조회할 목록이 없습니다."), true);
      ReportOutcome({Exchange::List, Ending::NothingToDo, ResponseCodeOf(plain)});
    }
    return;
  }
  HandleListMessage(plain);
}

// A long list goes on in further messages after the first; they add to the sent list only (the
// grid shows the first message).
void LinkSession::ListContinuation(const MessageBuffer& text) {
  if (!sent_list_open || !van_sent_list) return;
  AddListMessage(*van_sent_list, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

void LinkSession::HandleListMessage(const MessageBuffer& text) {
  list_awaited = false;
  const QByteArrayView message(text.data(), static_cast<qsizetype>(text.size()));
  const auto rows = receive::ListMessageRows(message);
  if (!rows) {
    boxes_.error(QStringLiteral("'%1'은(는) 올바른 정수가 아닙니다.")
                     .arg(QString::fromLatin1(message.sliced(30, 2))));
    ReportOutcome({Exchange::List, Ending::Dropped});
    return;
  }
  list_entry_count = static_cast<int>(rows->size());
  if (sent_list_open) AddListMessage(*van_sent_list, message);
  ui_.setRowCount(LinkGrid::StringGrid2, list_entry_count + 1);
  for (int i = 0; i < list_entry_count; ++i)
    for (int column = 0; column < kRecvGridColumns; ++column)
      ui_.setCellText(LinkGrid::StringGrid2, column, i + 1, (*rows)[i][column]);

  if (!CheckLinkUp()) {
    ReportOutcome({Exchange::List, Ending::Dropped});
    return;
  }
  MessageBuffer ack;
  const std::size_t length =
      receive::FormatListAcknowledgement(ack, van_user_code, FormatDateTimeText(clock_.now()));
  WriteTrafficLog(labels::Station(), labels::ListAck(), static_cast<int>(length), TextOf(ack),
                  kLogData);
  ui_.appendMemoLine(QStringLiteral("목록조회 응답송신"));

  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, ack, cipher_output) <= 0) {
    ShowNotice(QStringLiteral("목록조회 웅답 오류발생."), 1);
    ShowStatus(QStringLiteral("목록조회 웅답 오류발생."), true);
    ReportOutcome({Exchange::List, Ending::LocalFault, {}, LocalCause::CipherLibrary});
    return;
  }
  SetFlowButtons(true, true, true, true, true);
  awaited_reply = AwaitedReply::ListAcknowledged;
  QueueFrame(cipher_output, FrameTarget::SendFrame);
  ReportOutcome({Exchange::List, WaitingReceiveRows() > 0 ? Ending::Done : Ending::NothingToDo});
}

// The listed files the receive run would fetch.
int LinkSession::WaitingReceiveRows() const {
  int waiting = 0;
  for (int row = 1; row <= list_entry_count; ++row)
    if (ui_.cellText(LinkGrid::StringGrid2, kRecvStatusColumn, row) == receive::WaitingText() &&
        receive::IsReceiveKind(ui_.cellText(LinkGrid::StringGrid2, kRecvKindColumn, row)))
      ++waiting;
  return waiting;
}

}  // namespace vanlink
