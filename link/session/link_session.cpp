/*
 * Holds the core of the link session that every send and receive flow relies on. The constructor
 * sets the four timers from timing_ and routes their timeouts and the socket's signals to the
 * session's handlers. FormShow prepares the window's first show: dates, list kind, settings and
 * the database connection, then books leftover results under the exchange lock. AbortExchange is
 * the common ending of a run: it flushes queued frames, closes the socket and files, and releases
 * the lock that TakeExchangeLock took. The destructor wipes the secrets and removes the named
 * database connection.
 */
#include "session/link_session.h"

#include "cp949.h"
#include "database.h"
#include "link_settings.h"
#include "session/durable_commits.h"
#include "session/forget_secret.h"
#include "session/message_header.h"
#include "session/traffic_log.h"

#include <QFile>
#include <cstring>
#include <stdexcept>

namespace vanlink {
namespace {

// The same name opens the connection in FormShow and removes it in the destructor.
const QString kDatabaseName = QStringLiteral("kelmar");

}  // namespace

LinkSession::LinkSession(station::StationRoot root, LinkUi& ui, station::MessageBoxes& boxes,
                         const station::Clock& clock, LinkTiming timing, QObject* parent)
    : QObject(parent),
      root_(std::move(root)),
      root_path_(QFile::encodeName(root_.path())),
      ui_(ui),
      boxes_(boxes),
      clock_(clock),
      timing_(timing),
      cipher_(root_.programFile(QString::fromLatin1(kCipherLibraryFile))) {
  ConnectTimer.setInterval(timing_.interval(kConnectTimerMs));
  // WaitTimer takes its interval from replyTimeout, the other three from interval, each from its
  // own default.
  WaitTimer.setInterval(timing_.replyTimeout(kWaitTimerMs));
  SendTimer.setInterval(timing_.interval(kSendTimerMs));
  NextTimer.setInterval(timing_.interval(kNextTimerMs));
  connect(&ConnectTimer, &QTimer::timeout, this, &LinkSession::ConnectTimerTimer);
  connect(&WaitTimer, &QTimer::timeout, this, &LinkSession::WaitTimerTimer);
  connect(&SendTimer, &QTimer::timeout, this, &LinkSession::SendTimerTimer);
  connect(&NextTimer, &QTimer::timeout, this, &LinkSession::NextTimerTimer);
  connect(&ClientSocket1, &QTcpSocket::connected, this, &LinkSession::ClientSocket1Connect);
  connect(&ClientSocket1, &QTcpSocket::readyRead, this, &LinkSession::ClientSocket1Read);
  connect(&ClientSocket1, &QTcpSocket::disconnected, this, &LinkSession::ForgetEndedSessionKey);
  connect(&ClientSocket1, &QTcpSocket::errorOccurred, this, &LinkSession::ClientSocket1Error);
}

LinkSession::~LinkSession() {
  // Signals are cut before abort(), so a disconnected or error signal from aborting never reaches
  // a half-destroyed session.
  ClientSocket1.disconnect(this);
  ClientSocket1.abort();
  ForgetSecret(session_key);
  ForgetSecret(wrapped_key);
  ForgetSecret(sent_password_);
  // The handle is replaced by an empty QSqlDatabase before removeDatabase, because Qt keeps a
  // connection that is still referenced.
  if (Database1.isValid()) {
    Database1.close();
    Database1 = QSqlDatabase();
    QSqlDatabase::removeDatabase(kDatabaseName);
  }
}

void LinkSession::FormShow() {
  send_file_open = false;
  recv_file_open = false;
  recv_sender_list.clear();
  recv_work_list.clear();
  recv_date_list.clear();
  recv_request_serial_list.clear();
  recv_serial_list.clear();

  const QDate today = clock_.now().date();
  ui_.setListDates(today, today);
  PutDateText(list_from_date, ui_.listFromDate());
  PutDateText(list_to_date, ui_.listToDate());

  ui_.selectFirstListKind();
  // list_kind takes only the first character of the combo text, as Latin-1; its second byte stays
  // zero, and an empty text leaves both zero.
  list_kind.fill(0);
  const QString kind = ui_.listKindText();
  if (!kind.isEmpty()) list_kind[0] = kind.at(0).toLatin1();

  ClearLinkFlags();

  const station::LinkSettings settings = station::LoadSettings(root_, boxes_);
  van_user_code = settings.van_user_code;
  van_password = settings.van_password;
  bank_code = settings.bank_code;
  firm_kind = settings.firm_kind;
  host_address = settings.host_address;
  host_port = settings.host_port;

  // The database opens only once, so a second FormShow reuses it. An open failure throws; a
  // durability failure is only reported.
  if (!Database1.isOpen()) {
    QString error;
    const auto db = station::OpenStationDatabase(root_, kDatabaseName, &error);
    if (!db) throw std::runtime_error(error.toStdString());
    Database1 = *db;
    QString durable_error;
    if (!MakeCommitsDurable(Database1, &durable_error))
      ShowStatus(u"DB 기록을 디스크에 바로 쓰도록 설정할 수 없습니다: "_qs + durable_error, true);
  }
  // Held by another program, the leftovers wait for the next receive run, which books them first.
  if (!TakeExchangeLock()) return;
  // This runs only when the lock is held or per-exchange locking is off.
  ImportLeftoverResults();
  ReleaseExchangeLock();
}

bool LinkSession::TakeExchangeLock() {
  // With per-exchange locking off, or a lock already held, no new lock is taken and the caller
  // goes on under the existing one.
  if (!lock_each_exchange_ || exchange_lock_) return true;
  auto lock = std::make_unique<station::StationLock>(root_);
  // On failure, exchange_lock_ stays as it was. The error shows for 3 seconds and also goes to the
  // status line and memo.
  if (!lock->acquire()) {
    ShowNotice(lock->errorText(), 3);
    ShowStatus(lock->errorText(), true);
    return false;
  }
  exchange_lock_ = std::move(lock);
  return true;
}

void LinkSession::ReleaseExchangeLock() { exchange_lock_.reset(); }

void LinkSession::ShowNotice(const QString& text, int seconds) {
  notice_text = text;
  // Seconds become milliseconds for the UI, so 3 gives 3000.
  notice_ms = seconds * 1000;
  ui_.showNotice(notice_text, notice_ms);
}

// The status line holds " %s" in 2048 bytes, so at most 2046 bytes of the text.
void LinkSession::ShowStatus(const QString& text, bool append) {
  ui_.setStatusLine(u' ' + station::cp949::TruncateToBytes(text, 2046));
  // The memo gets the whole text, not the truncated status-line copy.
  if (append) ui_.appendMemoLine(text);
}

void LinkSession::ShowMemoLine(const QString& text) { ui_.appendMemoLine(text); }

void LinkSession::SetFlowButtons(bool send_list, bool send_data, bool list_receive,
                                 bool data_receive, bool password_change) {
  ui_.setButtonEnabled(LinkButton::FlatButton2, send_list);
  ui_.setButtonEnabled(LinkButton::FlatButton7, send_data);
  ui_.setButtonEnabled(LinkButton::FlatButton3, list_receive);
  ui_.setButtonEnabled(LinkButton::FlatButton4, data_receive);
  ui_.setButtonEnabled(LinkButton::FlatButton8, password_change);
}

void LinkSession::ClearLinkFlags() {
  link_ready = false;
  business_open = false;
  connect_retries = 0;
  SetFlowButtons(false, false, false, false, false);
}

void LinkSession::ClearGrids() {
  const std::pair<LinkGrid, int> grids[] = {{LinkGrid::StringGrid1, kSendGridColumns},
                                            {LinkGrid::StringGrid2, kRecvGridColumns}};
  for (const auto& [grid, columns] : grids) {
    // The grid grows to 100 rows so rows 1 to 99 can be blanked. It then shrinks to 2 rows, and
    // row 0 is never touched.
    ui_.setRowCount(grid, 100);
    for (int row = 1; row < 100; ++row)
      for (int column = 0; column < columns; ++column) ui_.setCellText(grid, column, row, {});
    ui_.setRowCount(grid, 2);
  }
  // The send list went with its rows: a run counts only from a list loaded again.
  send_row_count = 0;
  send_trade_list.clear();
  send_listed_facts.clear();
}

void LinkSession::ResetFrameCounters() {
  frame_received = 0;
  read_count = 0;
  frame_length = 0;
  send_block_count = 0;
}

void LinkSession::AbortExchange() {
  // A last block that left without its answer being booked marks its file in doubt before the
  // connection closes.
  if (last_block_journaled) MarkSendingFileInDoubt();
  // A frame still waiting for its timer leaves before the connection closes (the individual-end
  // answer of the receive flow may still wait when the total end has been answered).
  while (ClientSocket1.state() == QAbstractSocket::ConnectedState &&
         (SendTimer.isActive() || NextTimer.isActive())) {
    // Each pass runs the handler of the timer due first, and NextTimer wins a tie. Frames
    // therefore leave in their timers' order until both timers are idle or the socket is no longer
    // connected.
    if (NextTimer.isActive() &&
        (!SendTimer.isActive() || NextTimer.remainingTime() <= SendTimer.remainingTime()))
      NextTimerTimer();
    else
      SendTimerTimer();
  }
  ClearLinkFlags();
  ui_.setButtonEnabled(LinkButton::FlatButton9, false);
  ui_.setButtonEnabled(LinkButton::FlatButton5, false);
  ResetFrameCounters();
  list_entry_count = 0;
  // The send buffer is zeroed so no earlier frame remains in it for a later send.
  std::memset(send_frame.data(), 0, kMessageBufferSize);
  WaitTimer.stop();
  // The socket closes only after the queued frames have had their chance to leave.
  if (SocketOpen()) ClientSocket1.close();
  if (send_file_open) {
    send_file_open = false;
    send_file.close();
  }
  if (recv_file_open) {
    recv_file_open = false;
    recv_file.close();
  }
  // Every send and receive run ends here, the receive run after its import.
  ReleaseExchangeLock();
}

// A clerk's disconnect: unlike AbortExchange, it sends no waiting frame and leaves the open files
// and the exchange lock as they are.
void LinkSession::FlatButton5Click() {
  ClearLinkFlags();
  ResetFrameCounters();
  std::memset(send_frame.data(), 0, kMessageBufferSize);
  ui_.setButtonEnabled(LinkButton::FlatButton9, false);
  ui_.setButtonEnabled(LinkButton::FlatButton5, false);
  WaitTimer.stop();
  if (SocketOpen()) {
    ClientSocket1.close();
    ShowNotice(QStringLiteral("연결이 종료 되었습니다."), 1);
    // Only a closed connection goes to the memo; the not-connected message stays on the status
    // line alone.
    ShowStatus(QStringLiteral(" 연결이 종료 되었습니다."), true);
  } else {
    ShowNotice(QStringLiteral("현재 접속중이 아닙니다."), 1);
    ShowStatus(QStringLiteral(" 현재 접속중이 아닙니다."), false);
  }
}

void LinkSession::FlatButton6Click() {
  if (boxes_.question(QStringLiteral("프로그램을 종료하시겠습니까?"))) ui_.closeWindow();
}

void LinkSession::FlatButton10Click() { ui_.clearMemo(); }

void LinkSession::WriteTrafficLog(QByteArrayView sender, QByteArrayView receiver, int size,
                                  QByteArrayView text, int kind) {
  // Only CannotOpen stops the program, after the box. Any other result of the write goes on
  // without a message.
  if (AppendTrafficRecord(root_path_, clock_.now(), kind, sender, receiver, size, text) ==
      LogWrite::CannotOpen) {
    boxes_.information(QStringLiteral("Log 파일을 찾을 수 없습니다!!\n프로그램을 종료하겠습니다!!"),
                       station::BoxButton::Yes);
    ui_.closeWindow();
  }
}

int LinkSession::EncryptMessage(SessionKey& key, const MessageBuffer& input,
                                MessageBuffer& output) {
  // Output is cleared first, so whatever the cipher call leaves unwritten reads as zeros.
  output.fill(0);
  const CipherCall call = cipher_.Encrypt(key, input, output);
  // A missing library gives a warning box and a missing entry a 2-second notice. call.result is
  // returned either way, for the caller to judge.
  if (call.failure == CipherFailure::LibraryMissing)
    boxes_.warning(QStringLiteral("VRRSaSeed.dll파일을 찾을수 없습니다."));
  else if (call.failure == CipherFailure::EntryMissing)
    ShowNotice(QStringLiteral("rs_Encrypt() function Call Error."), 2);
  return call.result;
}

int LinkSession::DecryptMessage(SessionKey& key, const MessageBuffer& input,
                                MessageBuffer& output) {
  // The same clearing and failure reporting as EncryptMessage, for the decrypt entry.
  output.fill(0);
  const CipherCall call = cipher_.Decrypt(key, input, output);
  if (call.failure == CipherFailure::LibraryMissing)
    boxes_.warning(QStringLiteral("VRRSaSeed.dll파일을 찾을수 없습니다."));
  else if (call.failure == CipherFailure::EntryMissing)
    ShowNotice(QStringLiteral("rs_Decrypt() function Call Error."), 2);
  return call.result;
}

}  // namespace vanlink
