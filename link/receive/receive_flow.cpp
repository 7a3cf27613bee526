// "데이타 수신": fetches every listed file marked "수신대기" into a temp file of its own,
// acknowledging each data message and answering each individual end, then sends the total end.
#include "cp949.h"
#include "receive/list_messages.h"
#include "receive/receive_messages.h"
#include "receive/receive_temp_file.h"
#include "receive/receive_texts.h"
#include "session/link_session.h"
#include "session/message_header.h"
#include "session/traffic_labels.h"
#include "session/traffic_log.h"
#include "trade_codes.h"

#include <QDir>

namespace vanlink {
namespace {

// Each traffic-log event label is encoded once as CP949 and reused on every later call.
// ReceiveAckReply writes these labels as event lines.
const QByteArray& FileEndEvent() {
  static const QByteArray bytes = station::cp949::Encode(u"개별종료전문 수신");
  return bytes;
}

const QByteArray& DataMessageEvent() {
  static const QByteArray bytes = station::cp949::Encode(u"데이타 전송전문 수신");
  return bytes;
}

}  // namespace

void LinkSession::FlatButton4Click() {
  // A second click would clear the lists the run in hand walks and send a request the VAN host
  // refuses.
  if (RefuseWhileExchangeUnderWay()) return;
  // The fetch lists are rebuilt from the grid on every click. A click with no list received
  // therefore leaves them empty.
  recv_work_list.clear();
  recv_date_list.clear();
  recv_sender_list.clear();
  recv_serial_list.clear();
  recv_request_serial_list.clear();
  recv_index = 0;
  recv_selected_count = 0;
  run_files_received = 0;
  run_records_received = 0;
  // RunImportTimes later reads this time as the start of the receive run.
  recv_start_time = clock_.now().time().toString(QStringLiteral("hhmmss")).toLatin1();

  if (list_entry_count <= 0) {
    ShowNotice(QStringLiteral("목록 수신을 먼저 하시기 바랍니다."), 2);
    ShowStatus(QStringLiteral("목록 수신을 먼저 하시기 바랍니다."), true);
    return;
  }
  const LinkGrid grid = LinkGrid::StringGrid2;
  // This is the same test WaitingReceiveRows applies, so the run fetches exactly the rows the list
  // outcome counted.
  for (int row = 1; row <= list_entry_count; ++row) {
    if (ui_.cellText(grid, kRecvStatusColumn, row) != receive::WaitingText() ||
        !receive::IsReceiveKind(ui_.cellText(grid, kRecvKindColumn, row)))
      continue;
    // The grid holds the business name, so it is turned back into the code that the kind and the
    // request need.
    recv_work_list << QString::fromLatin1(station::BusinessCodeOf(
        station::DirectionOfName(ui_.cellText(grid, kRecvTradeColumn, row))));
    recv_date_list << ui_.cellText(grid, kRecvDateColumn, row);
    recv_sender_list << ui_.cellText(grid, kRecvSenderColumn, row);
    recv_serial_list << ui_.cellText(grid, kRecvSerialColumn, row);
    // The serial is kept twice. recv_serial_list names the temp file, and recv_request_serial_list
    // goes into the request and matches the row in MarkFetchedRow.
    recv_request_serial_list << ui_.cellText(grid, kRecvSerialColumn, row);
  }
  recv_selected_count = static_cast<int>(recv_work_list.size());
  if (recv_selected_count > 0) {
    // When the lock is refused, the click ends with the lists filled but nothing sent.
    if (!TakeExchangeLock()) return;
    // Leftovers are booked under an Import record of their own before this run's record starts, so
    // they do not share its counts.
    ImportLeftoverResults();
    StartRunRecord(Exchange::ReceiveRun);
    // The acknowledgement of the list may still wait in send_frame: it leaves before the request.
    if (SendTimer.isActive()) SendTimerTimer();
    RequestReceiveFile();
  } else
    ShowNotice(QStringLiteral("수신할 파일목록 확인 요망."), 2);
}

// value() yields an empty string when recv_index is past the list.
int LinkSession::ReceiveKindCode() const {
  return receive::KindCodeForWork(station::cp949::Encode(recv_work_list.value(recv_index)));
}

QByteArray LinkSession::ReceiveSenderCode() const {
  return station::cp949::Encode(recv_sender_list.value(recv_index));
}

// Follows an individual-end answer that may still wait in send_frame; CheckLinkUp leaves a
// waiting frame as it is.
void LinkSession::RequestReceiveFile() {
  // The block count starts again for each file. StoreReceivedBlock counts the blocks, and
  // AnswerFileEnd reports the total.
  recv_block_count = 0;
  if (!CheckLinkUp()) return;

  MessageBuffer message;
  const std::size_t length = receive::FormatReceiveRequest(
      message, ReceiveKindCode(), van_user_code, ReceiveSenderCode(),
      FormatDateTimeText(clock_.now()), station::cp949::Encode(recv_date_list.value(recv_index)),
      station::cp949::Encode(recv_request_serial_list.value(recv_index)));
  WriteTrafficLog(labels::Station(), labels::ReceiveRequest(), static_cast<int>(length),
                  TextOf(message), kLogData);
  ui_.appendMemoLine(QStringLiteral("파일수신요청"));

  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, message, cipher_output) <= 0) {
    ShowNotice(QStringLiteral("파일수신 요청 오류발생."), 1);
    ShowStatus(QStringLiteral("파일수신 요청 오류발생."), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::LocalFault, {}, LocalCause::CipherLibrary});
    return;
  }
  awaited_reply = AwaitedReply::ReceiveRequest;
  // NextFrame lets the request go out ahead of any individual-end answer still waiting in
  // send_frame.
  QueueFrame(cipher_output, FrameTarget::NextFrame);
}

void LinkSession::ReceiveRequestReply(const MessageBuffer& plain, int decrypt_result) {
  if (decrypt_result <= 0) {
    ClearGrids();
    ShowStatus(QStringLiteral("파일 수신요청 응답 복호화 오류"), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::Dropped});
    return;
  }
  if (!ResponseAccepted(plain)) {
    ClearGrids();
    AbortExchange();
    ShowStatus(QStringLiteral("수신받을 파일이 없습니다.(2)"), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::RefusedByHost, ResponseCodeOf(plain)});
    return;
  }
  ShowStatus(QStringLiteral("파일수신요청응답 OK"), true);
  // With the R flag, the accepted reply itself carries the first data block, which OpenReceiveFile
  // stores right after creating the file.
  if (DirectionFlagIs(plain, 'R')) {
    OpenReceiveFile(plain);
  } else {
    ClearGrids();
    AbortExchange();
    ShowStatus(QStringLiteral("수신받을 파일이 없습니다.(1)"), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::RefusedByHost, ResponseCodeOf(plain)});
  }
}

void LinkSession::OpenReceiveFile(const MessageBuffer& text) {
  // The temp path is built from sender, date and serial, the same three values ImportReceivedFiles
  // reads back from the row MarkFetchedRow marks.
  const auto path = receive::ReceiveTempPath(root_, recv_sender_list.value(recv_index),
                                             recv_date_list.value(recv_index),
                                             recv_serial_list.value(recv_index));
  // The member file is reused for every file of the run, so a file still open is closed first.
  if (recv_file_open) {
    recv_file.close();
    recv_file_open = false;
  }
  if (!path || !receive::CreateReceiveTempFile(recv_file, root_, *path)) {
    ShowNotice(QStringLiteral("[오류] 저장할 파일을 열수없습니다."), 3);
    // When no path can be built, the fault names the sender code instead of a path.
    EndExchange({Exchange::ReceiveRun,
                 Ending::LocalFault,
                 {},
                 LocalCause::Disk,
                 path.value_or(recv_sender_list.value(recv_index))});
    return;
  }
  recv_file_open = true;
  // The record count is per file. It goes into the individual-end answer and is added to the run
  // total in AnswerFileEnd.
  recv_record_count = 0;
  StoreReceivedBlock(text);
}

// A message is written whole or not at all: a record length or count that would read outside the
// message text refuses it, and so does a write that does not reach the file. A refused message
// is never acknowledged, so the VAN host does not count it as delivered; the records written
// before it stay in the temp file.
void LinkSession::StoreReceivedBlock(const MessageBuffer& text) {
  const receive::DataRecords records =
      receive::ExtractDataRecords(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  // The block is counted before the refusal check, but a refusal ends the exchange at once.
  ++recv_block_count;
  if (records.refusal != receive::RecordsRefusal::None) {
    ShowStatus(records.refusal == receive::RecordsRefusal::BadRecordLength
                   ? QStringLiteral("수신전문 레코드길이 오류")
                   : QStringLiteral("수신전문 레코드건수 오류"),
               true);
    EndExchange({Exchange::ReceiveRun, Ending::Dropped});
    return;
  }
  // With no file open, nothing is written and the disk fault below is reported.
  bool written = recv_file_open;
  for (qsizetype i = 0; written && i < records.count; ++i) {
    written = receive::WriteReceivedRecord(recv_file, records.record(i));
    if (written) ++recv_record_count;
  }
  // Flushing before the acknowledgement means the VAN host is told a block has arrived only after
  // its records reached the file.
  if (!written || !recv_file.flush()) {
    ShowNotice(QStringLiteral("[오류] 수신파일을 저장할 수 없습니다."), 3);
    ShowStatus(QStringLiteral("[오류] 수신파일을 저장할 수 없습니다."), true);
    EndExchange(
        {Exchange::ReceiveRun, Ending::LocalFault, {}, LocalCause::Disk, recv_file.fileName()});
    return;
  }

  // The acknowledgement is sent only for a block that was stored whole.
  if (!CheckLinkUp()) return;
  MessageBuffer ack;
  const std::size_t length = receive::FormatReceiveAcknowledgement(
      ack, ReceiveKindCode(), van_user_code, ReceiveSenderCode(), FormatDateTimeText(clock_.now()));
  WriteTrafficLog(labels::Station(), labels::ReceiveAck(), static_cast<int>(length), TextOf(ack),
                  kLogData);
  ui_.appendMemoLine(QStringLiteral("수신응답전송1"));

  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, ack, cipher_output) <= 0) {
    ShowNotice(QStringLiteral("수신응답전송 암호화 오류발생"), 1);
    ShowStatus(QStringLiteral("수신응답전송 암호화 오류발생"), true);
    EndExchange({Exchange::ReceiveRun, Ending::LocalFault, {}, LocalCause::CipherLibrary});
    return;
  }
  awaited_reply = AwaitedReply::ReceiveAck;
  QueueFrame(cipher_output, FrameTarget::SendFrame);
  // The wait timer then covers the gap until the next data message or the individual end arrives.
  ArmWaitTimer();
}

void LinkSession::ReceiveAckReply(const MessageBuffer& plain, int decrypt_result) {
  if (decrypt_result <= 0) {
    ClearGrids();
    ShowStatus(QStringLiteral("데이터 전송 응답 복호화 오류"), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::Dropped});
    return;
  }
  if (!ResponseAccepted(plain)) {
    AbortExchange();
    ClearGrids();
    ShowStatus(QStringLiteral("데이터 수신전문 응답 오류.."), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::RefusedByHost, ResponseCodeOf(plain)});
    return;
  }
  // An accepted reply is either the individual end or another data block for the open file. Any
  // other reply aborts the run.
  if (MessageTypeAndWorkCodeAre(plain, "0800800")) {
    WriteTrafficLog({}, {}, 0, FileEndEvent(), kLogEvent);
    ui_.appendMemoLine(QStringLiteral("개별종료전문 수신"));
    AnswerFileEnd();
  } else if (MessageTypeAndWorkCodeAre(plain, "0730100")) {
    WriteTrafficLog({}, {}, 0, DataMessageEvent(), kLogEvent);
    ui_.appendMemoLine(QStringLiteral("데이타 전송전문 수신"));
    // Each further block is appended to the same open temp file.
    StoreReceivedBlock(plain);
  } else {
    ClearGrids();
    AbortExchange();
    ShowStatus(QStringLiteral("수신받을 파일이 없습니다.(3)"), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::Dropped});
  }
}

// The row that turns "수신완료" is the one of the file just fetched: same serial number, sender
// and send date, since the import takes the file's temp name from that row.
void LinkSession::MarkFetchedRow() {
  const LinkGrid grid = LinkGrid::StringGrid2;
  const int rows = ui_.rowCount(grid);
  // Row 0 is the header. Only the first waiting row that matches is marked, so a duplicate row
  // with the same serial, sender and date stays waiting.
  for (int row = 1; row < rows; ++row) {
    if (ui_.cellText(grid, kRecvStatusColumn, row) == receive::WaitingText() &&
        ui_.cellText(grid, kRecvSerialColumn, row) == recv_request_serial_list.value(recv_index) &&
        ui_.cellText(grid, kRecvSenderColumn, row) == recv_sender_list.value(recv_index) &&
        ui_.cellText(grid, kRecvDateColumn, row) == recv_date_list.value(recv_index)) {
      ui_.setCellText(grid, kRecvStatusColumn, row, receive::DoneText());
      return;
    }
  }
}

void LinkSession::AnswerFileEnd() {
  MarkFetchedRow();
  // Totals are added before the link check, so a link that drops right after this still counts the
  // file.
  ++run_files_received;
  run_records_received += recv_record_count;
  // The file is closed so its temp copy is complete before the import reads it.
  if (recv_file_open) {
    recv_file.close();
    recv_file_open = false;
  }
  if (!CheckLinkUp()) return;

  MessageBuffer answer;
  const std::size_t length = receive::FormatFileEndAnswer(
      answer, van_user_code, ReceiveSenderCode(), FormatDateTimeText(clock_.now()),
      recv_block_count, recv_record_count);
  WriteTrafficLog(labels::Station(), labels::IndividualEndReply(), static_cast<int>(length),
                  TextOf(answer), kLogData);
  ui_.appendMemoLine(QStringLiteral("개별종료응답"));

  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, answer, cipher_output) <= 0) {
    ShowNotice(QStringLiteral("수신응답전송 암호화 오류발생"), 1);
    ShowStatus(QStringLiteral("수신응답전송 암호화 오류발생"), true);
    EndExchange({Exchange::ReceiveRun, Ending::LocalFault, {}, LocalCause::CipherLibrary});
    return;
  }
  // The answer waits in send_frame; the next request leaves before it on NextTimer, and any frame
  // queued into send_frame before SendTimer fires sends the answer first (QueueFrame).
  QueueFrame(cipher_output, FrameTarget::SendFrame);
  // The index moves only after the answer is queued. The next request, or the total end after the
  // last file, then goes out on NextFrame.
  ++recv_index;
  if (recv_index < recv_selected_count)
    RequestReceiveFile();
  else
    SendReceiveTotalEnd();
}

void LinkSession::SendReceiveTotalEnd() {
  MessageBuffer message;
  const std::size_t length = receive::FormatReceiveTotalEnd(
      message, van_user_code, FormatDateTimeText(clock_.now()), recv_record_count);
  WriteTrafficLog(labels::Station(), labels::ReceiveTotalEnd(), static_cast<int>(length),
                  TextOf(message), kLogData);
  ui_.appendMemoLine(QStringLiteral("전체종료 전송"));

  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, message, cipher_output) <= 0) {
    ShowNotice(QStringLiteral("수신응답전송 암호화 오류발생"), 1);
    ShowStatus(QStringLiteral("수신응답전송 암호화 오류발생"), true);
    EndExchange({Exchange::ReceiveRun, Ending::LocalFault, {}, LocalCause::CipherLibrary});
    return;
  }
  awaited_reply = AwaitedReply::ReceiveTotalEnd;
  // As with a file request, NextFrame sends the total end ahead of the last individual-end answer
  // waiting in send_frame.
  QueueFrame(cipher_output, FrameTarget::NextFrame);
}

// The reply's content is not read: any reply that decrypts counts as the answer. Booking then
// covers every row marked as fetched.
void LinkSession::ReceiveTotalEndReply(const MessageBuffer& /*plain*/, int decrypt_result) {
  if (decrypt_result <= 0) {
    ShowStatus(QStringLiteral("전체종료 응답 복호화 오류"), true);
    ReportOutcome({Exchange::ReceiveRun, Ending::Dropped});
    return;
  }
  ShowStatus(QStringLiteral("전체파일 수신 완료."), true);
  ShowStatus(QStringLiteral("DB Update 중.."), true);
  ImportReceivedFiles();
}

}  // namespace vanlink
