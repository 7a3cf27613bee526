#include "session/link_session.h"

#include "cp949.h"
#include "send/send_reconciliation.h"
#include "session/forget_secret.h"
#include "session/frame_gatherer.h"
#include "session/message_header.h"
#include "session/traffic_labels.h"
#include "session/traffic_log.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vanlink {

bool LinkSession::SocketOpen() const {
  const auto state = ClientSocket1.state();
  return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState ||
         state == QAbstractSocket::ConnectedState;
}

void LinkSession::ArmWaitTimer() {
  WaitTimer.setInterval(timing_.replyTimeout(kWaitTimerMs));
  WaitTimer.start();
}

void LinkSession::FlatButton1Click() {
  ui_.focusEdit1();
  if (link_ready) {
    ShowNotice(QStringLiteral("이미 접속 중입니다."), 1);
    return;
  }
  if (host_port < 1) {
    ShowNotice(QStringLiteral("com_cfg.ini파일의 IP,Port확인하시기 바랍니다."), 2);
    ReportOutcome({Exchange::Connection,
                   Ending::LocalFault,
                   {},
                   LocalCause::Settings,
                   root_.file(QStringLiteral("com_cfg.ini"))});
    return;
  }
  if (!SocketOpen()) {
    ArmWaitTimer();
    ShowStatus(QStringLiteral("VOREL에 연결중입니다.."), true);
    ClientSocket1.abort();
    ClientSocket1.connectToHost(QString::fromLatin1(host_address), static_cast<quint16>(host_port));
  }
  ClearLinkFlags();
}

void LinkSession::ClientSocket1Connect() {
  ReportOutcome({Exchange::Connection, Ending::Done});
  ShowStatus(QStringLiteral("VOREL과 연결중."), true);
  ConnectTimer.start();
  SendSessionKey();
}

void LinkSession::SendSessionKey() {
  std::array<char, kMessageBufferSize> key_frame{};
  session_key.fill(0);
  wrapped_key.fill(0);
  link_ready = false;
  business_open = false;

  const CipherCall call = cipher_.MakeSessionKey(session_key, wrapped_key);
  if (call.failure == CipherFailure::LibraryMissing)
    boxes_.warning(QStringLiteral("VRRSaSeed.dll파일을 찾을수 없습니다."));
  else if (call.failure == CipherFailure::EntryMissing)
    boxes_.warning(QStringLiteral("GetRSASeedKey() function Call Error."));
  const int n = call.result;
  if (n <= 0) {
    link_ready = false;
    ConnectTimer.stop();
    if (SocketOpen()) ClientSocket1.close();
    ShowNotice(QStringLiteral("Sessoin Key make error."), 2);
    ShowStatus(QStringLiteral("Session key make error."), true);
    ReportOutcome(KeyFault());
    return;
  }

  ShowStatus(QStringLiteral("VOREL과 연결중..."), true);
  awaited_reply = AwaitedReply::Key;
  std::snprintf(key_frame.data(), key_frame.size(), "S00128%.*s",
                static_cast<int>(strnlen(wrapped_key.data(), wrapped_key.size())),
                wrapped_key.data());
  // The key itself never reaches the log: the record carries one asterisk per key character.
  std::array<char, kWrappedKeySize> stars;
  stars.fill('*');
  WriteTrafficLog(labels::Station(), labels::SeedKey(), n,
                  QByteArrayView(stars.data(), std::min<qsizetype>(n, stars.size())), kLogData);
  SendBlock(key_frame.data(),
            std::min<std::size_t>(static_cast<std::size_t>(n) + 7, key_frame.size()));
}

bool LinkSession::CheckLinkUp() {
  // A frame partly gathered stays: the rest of it is on its way, and dropping its head would have
  // the next frame read from the middle of this one.
  read_count = 0;
  send_block_count = 0;
  if (frame_received == 0) frame_length = 0;
  // A frame that still waits for SendTimer is already encrypted and must leave as it is.
  if (!SendTimer.isActive()) std::memset(send_frame.data(), 0, kMessageBufferSize);
  ui_.focusEdit1();
  bool up = true;
  if (!SocketOpen()) {
    ShowNotice(QStringLiteral("VOREL과 업무개시를 먼저 하시기 바랍니다."), 2);
    up = false;
  }
  if (!link_ready) {
    ShowNotice(QStringLiteral("VOREL과 업무개시를 먼저 하시기 바랍니다."), 2);
    up = false;
  }
  return up;
}

void LinkSession::ConnectTimerTimer() {
  ConnectTimer.stop();
  ClientSocket1.abort();
  if (connect_retries++ < 3) {
    ShowStatus(QStringLiteral("접속 재시도.."), true);
    ClientSocket1.connectToHost(QString::fromLatin1(host_address), static_cast<quint16>(host_port));
    return;
  }
  ui_.setProgress(0);
  ClearGrids();
  ShowNotice(QStringLiteral("VOREL과 3회이상 접속 오류 발생!!"), 3);
  ShowStatus(QStringLiteral("VOREL과 3회이상 접속 오류 발생."), true);
  ReportOutcome({Exchange::Connection, Ending::NoAnswer});
}

void LinkSession::QueueFrame(const MessageBuffer& cipher_output, FrameTarget target) {
  const bool to_send = target == FrameTarget::SendFrame;
  QTimer& timer = to_send ? SendTimer : NextTimer;
  QTimer& other = to_send ? NextTimer : SendTimer;
  if (timer.isActive()) {
    // The waiting frame leaves now, after any frame whose timer would have fired before it.
    if (other.isActive() && other.remainingTime() <= timer.remainingTime())
      to_send ? NextTimerTimer() : SendTimerTimer();
    to_send ? SendTimerTimer() : NextTimerTimer();
  }
  FrameBuffer& buffer = to_send ? send_frame : next_frame;
  buffer.fill(0);
  std::snprintf(buffer.data(), kFramePrefixSize + 1, "D%05d", static_cast<int>(kFramePayloadSize));
  std::memcpy(buffer.data() + kFramePrefixSize, cipher_output.data(), kFramePayloadSize);
  if (to_send) {
    SendTimer.start();
  } else {
    next_frame_length = static_cast<int>(kFrameBufferSize);
    NextTimer.start();
  }
}

// The block goes to the system at once, so a close that follows cannot drop it.
void LinkSession::SendBlock(const char* data, std::size_t size) {
  if (ClientSocket1.state() != QAbstractSocket::ConnectedState) return;
  ClientSocket1.write(data, static_cast<qint64>(size));
  ClientSocket1.flush();
}

void LinkSession::SendTimerTimer() {
  SendTimer.stop();
  SendBlock(send_frame.data(), send_frame.size());
}

void LinkSession::NextTimerTimer() {
  NextTimer.stop();
  ArmWaitTimer();
  SendBlock(next_frame.data(), static_cast<std::size_t>(next_frame_length));
}

// A box shown while a read is handled runs its own event loop, which may raise this event again:
// the bytes wait in the socket until the read in hand, and every message in it, is done.
void LinkSession::ClientSocket1Read() {
  if (handling_read_) return;
  handling_read_ = true;
  read_buffer_.fill(0);
  const qint64 taken = ClientSocket1.read(read_buffer_.data(), kReadSize);
  if (taken > 0) HandleReadBytes(read_buffer_.data(), static_cast<std::size_t>(taken));
  handling_read_ = false;
  ScheduleNextRead();
  ForgetEndedSessionKey();
}

// The session key belongs to one connection: once it has ended and its last bytes are read,
// nothing decrypts with it again.
void LinkSession::ForgetEndedSessionKey() {
  if (ClientSocket1.state() != QAbstractSocket::UnconnectedState ||
      ClientSocket1.bytesAvailable() > 0)
    return;
  ForgetSecret(session_key);
  ForgetSecret(wrapped_key);
  ForgetSecret(sent_password_);
}

// One read event takes at most 1046 bytes; what is left in the socket is read by another event.
void LinkSession::ScheduleNextRead() {
  if (read_again_pending_ || ClientSocket1.bytesAvailable() <= 0) return;
  read_again_pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        read_again_pending_ = false;
        ClientSocket1Read();
      },
      Qt::QueuedConnection);
}

// Frames are gathered by their declared lengths across reads: a read may end inside a frame's
// prefix or payload, and may hold the end of one frame and the start of the next.
void LinkSession::HandleReadBytes(const char* read, std::size_t size) {
  WaitTimer.stop();
  if (awaited_reply == AwaitedReply::Key) {
    KeyReply(read, size);
    return;
  }
  ++read_count;
  std::size_t at = 0;
  while (at < size) {
    const Gathered step =
        GatherFrame(read + at, size - at, recv_frame, frame_received, frame_length);
    at += step.taken;
    if (step.result == GatherResult::Oversized) {
      DropOversizedFrame();
      return;
    }
    if (step.result == GatherResult::Incomplete) {
      std::array<char, 64> event{};
      const int length = std::snprintf(event.data(), event.size(),
                                       "Read count = [%d]  Read Continue..", read_count);
      WriteTrafficLog({}, {}, 0, QByteArrayView(event.data(), length), kLogEvent);
      ui_.appendMemoLine(QString::fromLatin1(event.data(), length));
      ArmWaitTimer();
      return;
    }
    frame_received = 0;
    ExtractPayload(recv_frame, frame_length, payload_buffer_);
    const int decrypt_result = DecryptMessage(session_key, payload_buffer_, plain_buffer_);
    const QByteArrayView plain = TextOf(plain_buffer_);
    WriteTrafficLog(labels::Host(), labels::StationDecrypted(), static_cast<int>(plain.size()),
                    plain, kLogData);
    RouteMessage(plain_buffer_, decrypt_result);
    // A reply that ended the link leaves nothing to read behind it.
    if (ClientSocket1.state() != QAbstractSocket::ConnectedState) return;
  }
}

// A frame longer than the buffers is never gathered: it is dropped and the exchange abandoned,
// since the rest of its bytes cannot be told from the next frame.
void LinkSession::DropOversizedFrame() {
  std::array<char, 64> event{};
  const QByteArray text = station::cp949::Encode(u"수신전문 길이오류");
  const int length =
      std::snprintf(event.data(), event.size(), "%s [%d]", text.constData(), frame_length);
  WriteTrafficLog({}, {}, 0, QByteArrayView(event.data(), length), kLogEvent);
  ShowStatus(QStringLiteral("수신전문 길이오류 발생. 전문을 버립니다."), true);
  const std::optional<Exchange> exchange = ExchangeUnderWay();
  AbortExchange();
  if (exchange) ReportOutcome({*exchange, Ending::Dropped});
}

void LinkSession::KeyReply(const char* read, std::size_t size) {
  if (size >= 8 && read[6] == 'O' && read[7] == 'K') {
    link_ready = true;
    ConnectTimer.stop();
    ui_.setButtonEnabled(LinkButton::FlatButton9, true);
    ui_.setButtonEnabled(LinkButton::FlatButton5, true);
    ui_.setProgress(0);
    ClearGrids();
    ui_.clearMemo();
    ShowNotice(QStringLiteral("VOREL과 정상적으로 연결되었습니다."), 1);
    ShowStatus(QStringLiteral(" VOREL 연결되었습니다."), true);
    ReportOutcome({Exchange::Key, Ending::Done});
  } else {
    link_ready = false;
    ShowNotice(QStringLiteral("VOREL과 접속 오류 발생"), 1);
    ShowStatus(QStringLiteral(" VOREL과 접속 오류발생"), true);
    // The host could not take the key: most often a public key that is not the host's own.
    ReportOutcome({Exchange::Key, Ending::RefusedByHost,
                   QString::fromLatin1(QByteArrayView(read, std::min<std::size_t>(size, 8)))});
  }
}

void LinkSession::RouteMessage(const MessageBuffer& plain, int decrypt_result) {
  // Further messages of a long list follow the first unasked; whatever reply is awaited by then,
  // they belong to the list and answer nothing else.
  if (decrypt_result > 0 &&
      IsListContinuation(QByteArrayView(plain.data(), static_cast<qsizetype>(TextLength(plain))))) {
    ListContinuation(plain);
    // The read stopped the time-out of the reply still awaited.
    if (awaited_reply != AwaitedReply::None && awaited_reply != AwaitedReply::ListInquiry &&
        awaited_reply != AwaitedReply::ListAcknowledged)
      ArmWaitTimer();
    return;
  }
  switch (awaited_reply) {
    case AwaitedReply::SendRequest:
      SendRequestReply(plain, decrypt_result);
      break;
    case AwaitedReply::BusinessOpening:
      OpeningReply(plain, decrypt_result);
      break;
    case AwaitedReply::PasswordChange:
      PasswordChangeReply(plain, decrypt_result);
      break;
    case AwaitedReply::DataBlock:
      DataBlockReply(plain, decrypt_result);
      break;
    case AwaitedReply::SendIndividualEnd:
      SendIndividualEndReply(plain, decrypt_result);
      break;
    case AwaitedReply::SendTotalEnd:
      SendTotalEndReply(plain, decrypt_result);
      break;
    case AwaitedReply::ListInquiry:
      ListInquiryReply(plain, decrypt_result);
      break;
    case AwaitedReply::ReceiveRequest:
      ReceiveRequestReply(plain, decrypt_result);
      break;
    case AwaitedReply::ReceiveAck:
      ReceiveAckReply(plain, decrypt_result);
      break;
    case AwaitedReply::ReceiveTotalEnd:
      ReceiveTotalEndReply(plain, decrypt_result);
      break;
    default:  // 0, 9, 12 and anything else: decrypted and logged, nothing more
      break;
  }
}

void LinkSession::WaitTimerTimer() {
  WaitTimer.stop();
  const std::optional<Exchange> exchange = ExchangeUnderWay();
  AbortExchange();
  ShowNotice(QStringLiteral("VOREL으로 부터 응답이 없습니다."), 3);
  ShowStatus(QStringLiteral("VOREL으로 부터 응답이 없습니다."), true);
  if (exchange) ReportOutcome({*exchange, Ending::NoAnswer});
}

// A close by the VAN host is no error of the link: the client socket reports it as a disconnect.
void LinkSession::ClientSocket1Error(QAbstractSocket::SocketError error) {
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  const std::optional<Exchange> exchange = ExchangeUnderWay();
  ShowNotice(QStringLiteral("Socket오류발생.. Vorel재접속 요망"), 5);
  ShowStatus(QStringLiteral("Socket오류발생.. Vorel재접속 요망"), true);
  AbortExchange();
  if (exchange) ReportOutcome({*exchange, Ending::Dropped});
}

// The exchange a time-out or a broken connection ends; none for a password change.
std::optional<Exchange> LinkSession::ExchangeUnderWay() const {
  if (!link_ready) return awaited_reply == AwaitedReply::Key ? Exchange::Key : Exchange::Connection;
  switch (awaited_reply) {
    case AwaitedReply::SendRequest:
    case AwaitedReply::DataBlock:
    case AwaitedReply::SendIndividualEnd:
    case AwaitedReply::SendTotalEnd:
      return Exchange::SendRun;
    case AwaitedReply::ListInquiry:
    case AwaitedReply::ListAcknowledged:
      return Exchange::List;
    case AwaitedReply::ReceiveRequest:
    case AwaitedReply::ReceiveAck:
    case AwaitedReply::ReceiveTotalEnd:
      return Exchange::ReceiveRun;
    case AwaitedReply::PasswordChange:
      return std::nullopt;
    case AwaitedReply::None:
    case AwaitedReply::Key:
    case AwaitedReply::BusinessOpening:
      break;
  }
  return Exchange::Opening;
}

void LinkSession::ReportOutcome(ExchangeOutcome outcome) {
  if (outcome.exchange == Exchange::SendRun) {
    outcome.files_sent = run_files_sent;
    outcome.records_sent = run_records_sent;
  }
  if (outcome.exchange == Exchange::ReceiveRun || outcome.exchange == Exchange::Import) {
    outcome.files_received = run_files_received;
    outcome.records_received = run_records_received;
  }
  EndRunRecord(outcome);
  ui_.exchangeEnded(outcome);
}

void LinkSession::EndExchange(const ExchangeOutcome& outcome) {
  AbortExchange();
  ReportOutcome(outcome);
}

// A session key the cipher library could not make: the station's own fault, named as closely as
// the library lets us.
ExchangeOutcome LinkSession::KeyFault() const {
  const QString public_key = root_.hostPublicKey();
  if (!QFileInfo::exists(public_key))
    return {Exchange::Key, Ending::LocalFault, {}, LocalCause::PublicKeyMissing, public_key};
  if (QFile key(public_key); !key.open(QIODevice::ReadOnly))
    return {Exchange::Key,
            Ending::LocalFault,
            {},
            LocalCause::PublicKeyUnreadable,
            QStringLiteral("%1 (%2)").arg(public_key, key.errorString())};
  return {Exchange::Key,
          Ending::LocalFault,
          {},
          LocalCause::CipherLibrary,
          root_.programFile(QString::fromLatin1(kCipherLibraryFile))};
}

}  // namespace vanlink
