// "데이타 송신": every waiting row of the send grid goes to the VAN host as a send request, its
// file in blocks of 12 records, and an individual end; a total end closes the run.
#include "cp949.h"
#include "send/book_sent_file.h"
#include "send/send_list.h"
#include "send/send_messages.h"
#include "send/send_trade.h"
#include "send_journal.h"
#include "session/link_session.h"
#include "session/message_header.h"
#include "session/traffic_labels.h"
#include "session/traffic_log.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vanlink {
namespace {

QByteArrayView Text(const MessageBuffer& message, int length) {
  return QByteArrayView(message.data(), length);
}

}  // namespace

// A run is under way while one of its requests waits for its answer.
bool LinkSession::SendRunUnderWay() const {
  const bool send_reply_awaited = awaited_reply == AwaitedReply::SendRequest ||
                                  awaited_reply == AwaitedReply::DataBlock ||
                                  awaited_reply == AwaitedReply::SendIndividualEnd ||
                                  awaited_reply == AwaitedReply::SendTotalEnd;
  return send_reply_awaited && WaitTimer.isActive();
}

// The rows of the list loaded last that wait to be sent.
int LinkSession::WaitingSendRows() const {
  int waiting = 0;
  for (int row = 1; row <= send_row_count; ++row)
    if (ui_.cellText(LinkGrid::StringGrid1, kSendStatusColumn, row) ==
        QString::fromUtf8(kWaitingStatus))
      ++waiting;
  return waiting;
}

void LinkSession::FlatButton7Click() {
  // A run counts from the list it sends: with no list, or nothing of it waiting, nothing goes and
  // nothing is reported as sent.
  if (WaitingSendRows() <= 0) {
    ShowNotice(u"송신대기에있는 파일이 없습니다!!!"_qs, 3);
    return;
  }
  if (!SocketOpen()) {
    ShowNotice(u"VOREL과 접속을 먼저 하시기 바랍니다."_qs, 2);
    return;
  }
  // A second click would start a new run over the one in progress and mix its files.
  if (SendRunUnderWay()) {
    ShowNotice(QString::fromUtf8(kSendRunUnderWayText), 2);
    return;
  }
  if (!CheckLinkUp()) return;
  if (!TakeExchangeLock()) return;
  send_row = 0;
  send_run_files = 0;
  run_files_sent = 0;
  run_records_sent = 0;
  StartRunRecord(Exchange::SendRun);
  send_run_fault.reset();
  send_run = station::NewSendRun(clock_.now());
  last_block_journaled = false;
  const QTime now = clock_.now().time();
  std::snprintf(send_start_time.data(), send_start_time.size(), "%02d%02d%02d", now.hour(),
                now.minute(), now.second());
  RequestNextFile();
}

void LinkSession::RequestNextFile() {
  for (; send_row < send_row_count; ++send_row) {
    const int grid_row = send_row + 1;
    const QString status = ui_.cellText(LinkGrid::StringGrid1, kSendStatusColumn, grid_row);
    if (status == QString::fromUtf8(station::kInDoubtStatus)) {
      PassOverInDoubtRow(grid_row);
      continue;
    }
    if (status != QString::fromUtf8(kWaitingStatus)) continue;
    const QString trade_code = send_trade_list.value(send_row);
    const auto kind = TradeKindOf(trade_code);
    if (!kind) {
      ShowStatus(
          u"업무구분 [%1]은 송신할 수 없는 업무입니다. 송신하지 않습니다."_qs.arg(trade_code),
          true);
      continue;
    }
    if (!SendRowMayGo(grid_row)) continue;
    // A record is never cut: a file with a longer line stays waiting, untouched.
    const QString institution =
        ui_.cellText(LinkGrid::StringGrid1, kSendInstitutionColumn, grid_row);
    const auto path =
        root_.sendFile(ui_.cellText(LinkGrid::StringGrid1, kSendDateColumn, grid_row), institution);
    const SendFileCheck check = path ? CheckSendFile(*path) : SendFileCheck{};
    if (check.first_long_line > 0) {
      const QString text =
          u"[%1] 파일의 %2번째 줄이 80자를 넘어 송신하지 않습니다. 파일을 확인하시기 바랍니다."_qs
              .arg(institution)
              .arg(check.first_long_line);
      ShowNotice(text, 3);
      ShowStatus(text, true);
      continue;
    }

    MessageBuffer message;
    const auto sent_at = FormatDateTimeText(clock_.now());
    send_request_sent_at = QString::fromLatin1(sent_at.data(), 14);
    const int length = BuildSendRequest(
        message, {kind->kind_code, van_user_code, bank_code, QByteArrayView(sent_at.data(), 14)});
    WriteTrafficLog(labels::Station(), labels::SendRequest(), length, Text(message, length),
                    kLogData);
    MessageBuffer cipher_output;
    if (EncryptMessage(session_key, message, cipher_output) <= 0) {
      ShowStatus(u"송신요청전문 암호화 오류발생."_qs, true);
      EndExchange({Exchange::SendRun, Ending::LocalFault, {}, LocalCause::CipherLibrary});
      return;
    }
    QueueFrame(cipher_output, FrameTarget::SendFrame);
    ++send_run_files;
    awaited_reply = AwaitedReply::SendRequest;
    ArmWaitTimer();
    ShowStatus(u"송신요청 전문 송신"_qs, true);
    return;
  }
  SendEndMessage(AwaitedReply::SendTotalEnd);
}

void LinkSession::SendRequestReply(const MessageBuffer& plain, int decrypt_result) {
  if (decrypt_result <= 0) {
    ShowStatus(u"송신요청 응답 오류."_qs, true);
    EndExchange({Exchange::SendRun, Ending::Dropped});
    return;
  }
  // A refused request must not be followed by the file, or the file would be booked as sent.
  if (!ResponseAccepted(plain)) {
    ShowStatus(u"VOREL이 송신요청을 거절했습니다. (응답코드 %1)"_qs.arg(ResponseCodeOf(plain)),
               true);
    EndExchange({Exchange::SendRun, Ending::RefusedByHost, ResponseCodeOf(plain)});
    return;
  }
  awaited_reply = AwaitedReply::DataBlock;
  send_block_count = 0;
  if (OpenSendFile() == -1) {
    ShowStatus(u"File Open Error."_qs, false);
    EndExchange(
        {Exchange::SendRun, Ending::LocalFault, {}, LocalCause::Disk, send_file.fileName()});
    return;
  }
  // Without its journal row the file's fate could not be known after a crash: it is not sent.
  QString journal_error;
  if (!station::JournalRequestAnswered(Database1, send_run, SendingFileKey(), send_request_sent_at,
                                       clock_.now(), &journal_error)) {
    ShowStatus(QString::fromUtf8(kJournalUnwritableText) + journal_error, true);
    EndExchange({Exchange::SendRun, Ending::LocalFault, {}, LocalCause::Database, journal_error});
    return;
  }
  SendFirstOrNextBlock();
}

int LinkSession::OpenSendFile() {
  send_record_count = 0;
  const auto kind = TradeKindOf(send_trade_list.value(send_row));
  send_kind = {kind ? kind->kind_code : '\0', '\0'};
  const int grid_row = send_row + 1;
  sending_trade_code = send_trade_codes[std::size_t(send_row)];
  sending_trade_date = ui_.cellText(LinkGrid::StringGrid1, kSendDateColumn, grid_row);
  sending_institution_code = ui_.cellText(LinkGrid::StringGrid1, kSendInstitutionColumn, grid_row);
  const auto path = root_.sendFile(sending_trade_date, sending_institution_code);
  if (send_file_open) {
    send_file.close();
    send_file_open = false;
  }
  if (!path) return -1;
  send_file.setFileName(*path);
  if (!send_file.open(QIODevice::ReadOnly)) return -1;
  send_file_open = true;
  file_size = int(std::min<qint64>(send_file.size(), std::numeric_limits<int>::max()));
  ui_.setProgress(0);
  return 1;
}

// ProgressBar1 runs from 0 to the file's size and moves 80 per record cut into a block.
void LinkSession::ShowSendProgress() {
  if (file_size <= 0) return;
  const qint64 position = qint64(send_record_count) * kSendRecordLength;
  ui_.setProgress(int(std::min<qint64>(100, position * 100 / file_size)));
}

int LinkSession::SendNextBlock(int max_records) {
  const RecordBlock block = CutBlock(send_file, max_records);
  if (block.too_long || block.read_failed) {
    // The file changed after it was checked: stop before any cut record goes out.
    ShowStatus(block.too_long ? u"80자를 넘는 줄이 있어 파일 송신을 중단합니다."_qs
                              : u"송신 파일을 읽을 수 없습니다."_qs,
               true);
    send_block_fault = {
        Exchange::SendRun, Ending::LocalFault, {}, LocalCause::Disk, send_file.fileName()};
    return -1;
  }
  send_file_done = block.file_done;
  send_record_count += block.records;
  ShowSendProgress();
  ++send_block_count;

  MessageBuffer message;
  const int length = BuildDataBlock(message,
                                    {send_kind[0], van_user_code, bank_code,
                                     QByteArrayView(FormatDateTimeText(clock_.now()).data(), 14)},
                                    block.records, send_block_count, block.data);
  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, message, cipher_output) <= 0) {
    WriteTrafficLog({}, {}, 0, station::cp949::Encode(u"데이타 송신요청전문 암호화 오류발생."),
                    kLogEvent);
    ShowStatus(u"데이타 송신요청전문 암호화 오류발생."_qs, true);
    send_block_fault = {Exchange::SendRun, Ending::LocalFault, {}, LocalCause::CipherLibrary};
    return -1;
  }
  // From here until its answer is booked the file is in doubt, so the journal says so before the
  // last block leaves.
  if (send_file_done) {
    QString journal_error;
    if (!station::JournalLastBlockSent(Database1, send_run, SendingFileKey(), send_record_count,
                                       clock_.now(), &journal_error)) {
      ShowStatus(QString::fromUtf8(kJournalUnwritableText) + journal_error, true);
      send_block_fault = {
          Exchange::SendRun, Ending::LocalFault, {}, LocalCause::Database, journal_error};
      return -2;
    }
    last_block_journaled = true;
  }
  QueueFrame(cipher_output, FrameTarget::SendFrame);
  awaited_reply = AwaitedReply::DataBlock;
  WriteTrafficLog(labels::Station(), labels::DataSend(), length, Text(message, length), kLogData);
  ArmWaitTimer();
  ShowStatus(u"데이타 송신요청"_qs, false);
  return 1;
}

void LinkSession::DataBlockReply(const MessageBuffer& plain, int decrypt_result) {
  if (decrypt_result <= 0) {
    ShowStatus(u"데이타 송신 응답 오류"_qs, true);
    EndExchange({Exchange::SendRun, Ending::Dropped});
    return;
  }
  // A refused block leaves the file unbooked and waiting for the next run.
  if (!ResponseAccepted(plain)) {
    ShowStatus(u"VOREL이 데이타 송신을 거절했습니다. (응답코드 %1)"_qs.arg(ResponseCodeOf(plain)),
               true);
    EndExchange({Exchange::SendRun, Ending::RefusedByHost, ResponseCodeOf(plain)});
    return;
  }
  if (send_file_done) {
    send_file_done = false;
    const bool booked = BookSentFile();
    ui_.setProgress(100);
    if (booked) {
      ui_.setCellText(LinkGrid::StringGrid1, kSendStatusColumn, send_row + 1,
                      QString::fromUtf8(kSentStatus));
      ++run_files_sent;
      run_records_sent += send_record_count;
    } else {
      MarkSendingFileInDoubt();
    }
    SendEndMessage(AwaitedReply::SendIndividualEnd);
    return;
  }
  SendFirstOrNextBlock();
}

// A block that could not go ends the run: its cause is the one SendNextBlock met.
void LinkSession::SendFirstOrNextBlock() {
  const int sent = SendNextBlock(kRecordsPerBlock);
  if (sent == 1) return;
  if (sent == -1) ShowStatus(u"Data 암호화 및 Read Error."_qs, false);
  EndExchange(send_block_fault);
}

bool LinkSession::BookSentFile() {
  const station::SendFileKey key = SendingFileKey();
  const QDateTime now = clock_.now();
  const station::LinkRunCounts counts{.files_sent = 1, .records_sent = send_record_count};
  bool counted = false;
  const Booking booking =
      vanlink::BookSentFile(Database1, root_,
                            {sending_trade_code, sending_trade_date, sending_institution_code,
                             QByteArray(send_start_time.data()), firm_kind},
                            clock_, [&](QString* error) {
                              if (!station::JournalBooked(Database1, send_run, key, now, error))
                                return false;
                              counted = CountRunRecord(counts);
                              return true;
                            });
  if (booking.booked) {
    last_block_journaled = false;
    if (!counted) CountRunRecordAtEnd(counts);
  }
  send_end_time.fill('\0');
  std::copy_n(booking.send_end_time.constData(),
              std::min<qsizetype>(booking.send_end_time.size(), send_end_time.size() - 1),
              send_end_time.begin());
  for (const QString& failure : booking.failures) ShowStatus(failure, true);
  if (!booking.failures.isEmpty() && !send_run_fault)
    send_run_fault = ExchangeOutcome{
        Exchange::SendRun, Ending::LocalFault, {}, LocalCause::Database, booking.failures.first()};
  return booking.booked;
}

void LinkSession::SendEndMessage(AwaitedReply which) {
  const bool individual = which == AwaitedReply::SendIndividualEnd;
  MessageBuffer message;
  const auto sent_at = FormatDateTimeText(clock_.now());
  const QByteArrayView at(sent_at.data(), 14);
  const int length = individual ? BuildIndividualEnd(message, van_user_code, at, send_block_count,
                                                     send_record_count)
                                : BuildTotalEnd(message, van_user_code, at, send_block_count);
  WriteTrafficLog(labels::Station(),
                  individual ? labels::SendIndividualEnd() : labels::SendTotalEnd(), length,
                  Text(message, length), kLogData);
  MessageBuffer cipher_output;
  if (EncryptMessage(session_key, message, cipher_output) <= 0) {
    ShowStatus(individual ? u"개별종료 송신 암호화 오류"_qs : u"전체종료 송신 암호화 오류"_qs,
               true);
    ReportOutcome({Exchange::SendRun, Ending::LocalFault, {}, LocalCause::CipherLibrary});
    return;
  }
  QueueFrame(cipher_output, FrameTarget::SendFrame);
  awaited_reply = which;
  ArmWaitTimer();
  ShowStatus(individual ? u"개별종료 전문 송신"_qs : u"전체종료 전문 송신"_qs, true);
}

void LinkSession::SendIndividualEndReply(const MessageBuffer& /*plain*/, int /*decrypt_result*/) {
  QString journal_error;
  if (!station::JournalEndAnswered(Database1, send_run, SendingFileKey(), clock_.now(),
                                   &journal_error))
    ShowStatus(QString::fromUtf8(kJournalUnwritableText) + journal_error, true);
  ++send_row;
  RequestNextFile();
}

void LinkSession::SendTotalEndReply(const MessageBuffer& /*plain*/, int /*decrypt_result*/) {
  // Every waiting row may have been passed over (another program sent it meanwhile): that run
  // sent nothing and says so.
  const QString text =
      send_run_files > 0 ? u"모든파일을 송신했습니다!!!"_qs : QString::fromUtf8(kNothingToSendText);
  ShowNotice(text, 5);
  ShowStatus(text, true);
  EndExchange(SendRunEnding());
}

// A booking that failed outweighs a file left for the clerk (in doubt, with a line too long, of
// a trade that cannot be sent, passed over on its second look); a run that sent nothing of a list
// all sent had nothing to do.
ExchangeOutcome LinkSession::SendRunEnding() const {
  if (send_run_fault) return *send_run_fault;
  int left = 0;
  for (int row = 1; row <= send_row_count; ++row)
    if (ui_.cellText(LinkGrid::StringGrid1, kSendStatusColumn, row) !=
        QString::fromUtf8(kSentStatus))
      ++left;
  if (left > 0)
    return {Exchange::SendRun, Ending::InDoubt, {}, LocalCause::None, u"%1건"_qs.arg(left)};
  return {Exchange::SendRun, send_run_files > 0 ? Ending::Done : Ending::NothingToDo};
}

}  // namespace vanlink
