#pragma once

#include "clock.h"
#include "link_runs.h"
#include "message_boxes.h"
#include "send/send_recheck.h"
#include "send_journal.h"
#include "session/awaited_reply.h"
#include "session/cipher_library.h"
#include "session/link_buffers.h"
#include "session/link_timing.h"
#include "session/link_ui.h"
#include "session/van_sent_file.h"
#include "station_lock.h"
#include "station_root.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QPoint>
#include <QSqlDatabase>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace vanlink {
namespace receive {
class ResultImporter;
struct ImportTimes;
}  // namespace receive

// Which outgoing buffer a frame goes into: send_frame leaves on SendTimer, next_frame on NextTimer.
enum class FrameTarget { SendFrame, NextFrame };

// The link to the VAN host and everything the link window owns besides its controls: the session
// fields, the socket, the four timers and the database connection "kelmar". It reaches the window
// only through LinkUi, and boxes through station::MessageBoxes. Each flow lives in its own source
// file; incoming messages are routed to it by awaited_reply alone.
class LinkSession final : public QObject {
  Q_OBJECT

 public:
  LinkSession(station::StationRoot root, LinkUi& ui, station::MessageBoxes& boxes,
              const station::Clock& clock, LinkTiming timing = {}, QObject* parent = nullptr);
  ~LinkSession() override;

  // First show of the link window: dates, list kind, link flags, settings, database. An error
  // opening the database is thrown (std::runtime_error) for the program's error display.
  void FormShow();

  void FlatButton1Click();   // VOREL 접속
  void FlatButton9Click();   // 업무개시
  void FlatButton5Click();   // 연결종료
  void FlatButton6Click();   // 프로그램 종료
  void FlatButton10Click();  // 송,수신현황 Clear
  void FlatButton8Click();   // 패스워드변경

  // Operations every flow uses.
  void ShowNotice(const QString& text, int seconds);
  void ShowStatus(const QString& text, bool append);
  void SetFlowButtons(bool send_list, bool send_data, bool list_receive, bool data_receive,
                      bool password_change);
  void ClearLinkFlags();
  void AbortExchange();
  void ClearGrids();
  bool CheckLinkUp();
  // Puts the D-frame of a cipher output into the target buffer and arms that buffer's timer. A
  // frame still waiting in the buffer leaves first, so no queued frame is ever lost.
  void QueueFrame(const MessageBuffer& cipher_output, FrameTarget target);
  void ArmWaitTimer();                     // WaitTimer, 10000 ms, on
  void ShowMemoLine(const QString& text);  // a line of Memo1 without the status line
  int EncryptMessage(SessionKey& key, const MessageBuffer& input, MessageBuffer& output);
  int DecryptMessage(SessionKey& key, const MessageBuffer& input, MessageBuffer& output);
  void WriteTrafficLog(QByteArrayView sender, QByteArrayView receiver, int size,
                       QByteArrayView text, int kind);

  // Socket and timer events.
  void ClientSocket1Connect();
  void ClientSocket1Read();
  void ClientSocket1Error(QAbstractSocket::SocketError error);
  void ConnectTimerTimer();
  void WaitTimerTimer();
  void SendTimerTimer();
  void NextTimerTimer();
  void SendSessionKey();

  // The frame path of one read event, behind the socket read: gather, decrypt, log, route.
  void HandleReadBytes(const char* read, std::size_t size);

  const station::StationRoot& root() const { return root_; }

  // The link window takes the station lock for each exchange that changes the station (a send
  // run, a receive run with its import, a clerk's choice on a file in doubt, the import of
  // leftovers when it opens) and lets go when it ends, so the evening run, a second window or a
  // prepare never work under it. The unattended run holds the lock for its whole run and leaves
  // this off.
  void LockEachExchange(bool on) { lock_each_exchange_ = on; }
  // Run records say "window" unless the unattended run names its work here (SendRun or
  // ReceiveRun): then they say "unattended", and a work that ended before its own exchange began
  // (connection, key, opening, or the list before a receive run) is recorded as a row of that
  // work too, so no night's send or receive goes unseen.
  void RecordRunsUnattended(Exchange work) { unattended_work_ = work; }
  bool HoldsExchangeLock() const { return exchange_lock_ != nullptr; }
  QSqlDatabase& database() { return Database1; }
  QTcpSocket& socket() { return ClientSocket1; }

  // ---------------------------------------------------------------------------------------------
  // Send flow
  void FlatButton2Click();         // 송신목록요청
  void FlatButton7Click();         // 데이타 송신
  void PrepareListGrid(int mode);  // 0 send list, 1 receive list
  void LoadSendList();
  void RequestNextFile();
  int OpenSendFile();
  int SendNextBlock(int max_records);
  void SendFirstOrNextBlock();
  void SendEndMessage(AwaitedReply which);  // SendIndividualEnd or SendTotalEnd
  bool BookSentFile();                      // false: nothing of the file was booked
  void SendRequestReply(const MessageBuffer& plain, int decrypt_result);        // SendRequest
  void DataBlockReply(const MessageBuffer& plain, int decrypt_result);          // DataBlock
  void SendIndividualEndReply(const MessageBuffer& plain, int decrypt_result);  // SendIndividualEnd
  void SendTotalEndReply(const MessageBuffer& plain, int decrypt_result);       // SendTotalEnd
  // Send grid events and its popup items "송신대기" (N1) and "송신불가" (N2).
  void StringGrid1SelectCell(int row);
  void StringGrid1MouseDown(int x, int y);
  int SendGridMouseX() const { return send_grid_mouse_x; }
  int SendGridMouseY() const { return send_grid_mouse_y; }
  void N1Click();
  void N2Click();
  // Popup items of a file in doubt ("확인필요"): "다시 송신" (N5) and "송신완료 처리" (N6), each
  // after a question.
  void N5Click();
  void N6Click();

 private:
  bool SendRunUnderWay() const;
  int WaitingSendRows() const;
  int WaitingReceiveRows() const;
  void MarkSelectedSendRow(const char* status);
  void ShowSendProgress();
  station::SendFileKey SendingFileKey() const;
  station::SendFileKey SendRowFileKey(int grid_row) const;
  // True when the row's file may go: the database is asked again, and a file no longer waiting
  // as listed is passed over, its row shows its real state and the status line says why.
  bool SendRowMayGo(int grid_row);
  void PassOverInDoubtRow(int grid_row);
  // The last block of the file under way left and its answer was not booked.
  void MarkSendingFileInDoubt();
  int SelectedSendRow() const;
  std::optional<QList<station::InDoubtFile>> SelectedInDoubtRuns(int grid_row);
  QString ReconciliationText(const QList<station::InDoubtFile>& runs, int grid_row);

  // The send run under way and the file of it being sent.
  station::SendRun send_run;
  int send_run_files = 0;  // send requests the run under way has made
  // What the run under way moved, for its outcome: files and records booked as sent, files
  // fetched and their records.
  int run_files_sent = 0;
  int run_records_sent = 0;
  int run_files_received = 0;
  int run_records_received = 0;
  std::optional<ExchangeOutcome> send_run_fault;  // the first booking that failed in the run
  ExchangeOutcome send_block_fault;               // why the last block could not go
  QString send_request_sent_at;
  bool last_block_journaled = false;
  // The host's list of sent files from the last kind S inquiry; nullopt before one. Its further
  // messages are gathered while sent_list_open.
  std::optional<VanSentList> van_sent_list;
  bool sent_list_open = false;

  // The file being sent, taken from its row when it is opened, so the booking is of that file
  // even when the grid changes while it is under way.
  int sending_trade_code = 0;
  QString sending_trade_date;
  QString sending_institution_code;

 public:
  // End of send flow
  // ---------------------------------------------------------------------------------------------

  // ---------------------------------------------------------------------------------------------
  // Receive flow
  void FlatButton3Click();  // 목록 수신
  void FlatButton4Click();  // 데이타 수신
  void DateTimePicker1Change();
  void DateTimePicker2Change();
  void ComboBox1Change();
  void ListInquiryReply(const MessageBuffer& plain, int decrypt_result);      // ListInquiry
  void ReceiveRequestReply(const MessageBuffer& plain, int decrypt_result);   // ReceiveRequest
  void ReceiveAckReply(const MessageBuffer& plain, int decrypt_result);       // ReceiveAck
  void ReceiveTotalEndReply(const MessageBuffer& plain, int decrypt_result);  // ReceiveTotalEnd
  void HandleListMessage(const MessageBuffer& text);
  void ListContinuation(const MessageBuffer& text);
  void RequestReceiveFile();
  void OpenReceiveFile(const MessageBuffer& text);
  void StoreReceivedBlock(const MessageBuffer& text);
  void AnswerFileEnd();
  void SendReceiveTotalEnd();
  void ImportReceivedFiles();
  // Books one result file; nullopt when it was booked, else how it ends the import.
  std::optional<ExchangeOutcome> ImportReceivedFile(receive::ResultImporter& importer,
                                                    const QString& path,
                                                    const receive::ImportTimes& times);
  // Books every result file an earlier run left in temp; returns the files still left there.
  QStringList ImportLeftoverResults();
  // The receive grid: the clerk's selection and pointer, and the popup items.
  void StringGrid2SelectCell(int column, int row);
  void StringGrid2MouseDown(int x, int y);
  QPoint RecvGridMousePosition() const { return QPoint(recv_grid_mouse_x, recv_grid_mouse_y); }
  void N3Click();  // 수신대기
  void N4Click();  // 수신불가

 private:
  int PopupRow() const;
  bool list_awaited = false;  // the inquiry was answered, its list has not come yet
  int ReceiveKindCode() const;
  QByteArray ReceiveSenderCode() const;
  void MarkFetchedRow();

 public:
  // End of receive flow
  // ---------------------------------------------------------------------------------------------

 private:
  friend struct LinkSessionTestAccess;

  void RouteMessage(const MessageBuffer& plain, int decrypt_result);
  bool RefuseWhileExchangeUnderWay();
  receive::ImportTimes RunImportTimes() const;
  QStringList ReportLeftInTemp();
  std::optional<Exchange> ExchangeUnderWay() const;
  ExchangeOutcome KeyFault() const;
  // Tells the window how an exchange ended, with what the run under way moved so far, after its
  // run record. Every outcome goes through here.
  void ReportOutcome(ExchangeOutcome outcome);
  // The run's row in link_runs: written when a send run, list, receive run or import of leftovers
  // starts, counted by each booking inside its transaction, completed by the run's outcome.
  void StartRunRecord(Exchange exchange);
  // Inside a booking's transaction; false when the count could not be written there.
  bool CountRunRecord(const station::LinkRunCounts& add);
  // After a booking committed without its count: the run's end adds it.
  void CountRunRecordAtEnd(const station::LinkRunCounts& add);
  void EndRunRecord(const ExchangeOutcome& outcome);
  void CompleteRunRecord(const ExchangeOutcome& outcome);
  // AbortExchange, then the report.
  void EndExchange(const ExchangeOutcome& outcome);
  // How the send run that just had its total end answered ended.
  ExchangeOutcome SendRunEnding() const;
  // Books the result files of `paths` as one import; how it ended.
  ExchangeOutcome ImportResultFiles(const QStringList& paths, const receive::ImportTimes& times);
  void KeyReply(const char* read, std::size_t size);
  void OpeningReply(const MessageBuffer& plain, int decrypt_result);         // BusinessOpening
  void PasswordChangeReply(const MessageBuffer& plain, int decrypt_result);  // PasswordChange
  void SaveNewPassword();
  void DropOversizedFrame();
  void ResetFrameCounters();
  bool SocketOpen() const;
  void SendBlock(const char* data, std::size_t size);
  void ScheduleNextRead();
  void ForgetEndedSessionKey();
  bool TakeExchangeLock();
  void ReleaseExchangeLock();

  station::StationRoot root_;
  QByteArray root_path_;  // the root as a file-system name, made once for the log
  LinkUi& ui_;
  station::MessageBoxes& boxes_;
  const station::Clock& clock_;
  LinkTiming timing_;
  CipherLibrary cipher_;
  bool read_again_pending_ = false;
  bool handling_read_ = false;
  bool lock_each_exchange_ = false;
  std::optional<Exchange> unattended_work_;
  // The run record under way: its row (none when it could not be written yet), and the counts of
  // bookings that committed without theirs.
  struct RunRecord {
    bool open = false;
    Exchange exchange = Exchange::SendRun;
    QDateTime started_at;
    std::optional<QString> run_id;
    station::LinkRunCounts uncounted;
  };
  RunRecord run_record_;
  std::unique_ptr<station::StationLock> exchange_lock_;

  QTcpSocket ClientSocket1;
  QSqlDatabase Database1;
  QTimer ConnectTimer;
  QTimer WaitTimer;
  QTimer SendTimer;
  QTimer NextTimer;

  // Session state of the link window.
  QStringList send_trade_list;
  QList<ListedFileFacts> send_listed_facts;  // per send-list row, as the list saw its file
  QStringList recv_work_list;
  QStringList recv_date_list;
  QStringList recv_sender_list;
  QStringList recv_serial_list;
  QStringList recv_request_serial_list;
  QByteArray van_user_code;
  QByteArray van_password;
  QByteArray sent_password_;  // the new password of a change under way, as sent
  QByteArray bank_code;
  QByteArray firm_kind;
  QByteArray recv_start_time;
  QByteArray recv_end_time;
  int send_grid_mouse_x = 0;
  int send_grid_mouse_y = 0;
  int recv_grid_mouse_x = 0;
  int recv_grid_mouse_y = 0;
  int send_row_count = 0;
  int send_row = 0;
  int send_grid_selected_row = 0;
  int recv_grid_selected_row = 0;
  int read_count = 0;
  int recv_index = 0;
  std::array<int, 1000> send_trade_codes{};
  int send_block_count = 0;
  int connect_retries = 0;
  int notice_ms = 0;
  AwaitedReply awaited_reply = AwaitedReply::None;
  bool link_ready = false;
  bool business_open = false;
  int file_size = 0;
  bool send_file_done = false;
  bool send_file_open = false;
  bool recv_file_open = false;
  int list_entry_count = 0;
  int recv_selected_count = 0;
  int recv_block_count = 0;
  int recv_record_count = 0;
  unsigned frame_received = 0;
  int frame_length = 0;
  int send_record_count = 0;
  QByteArray host_address;
  int host_port = 0;
  int next_frame_length = 0;
  SessionKey session_key{};
  WrappedKey wrapped_key{};
  FrameBuffer next_frame{};
  std::array<char, 2> send_kind{};
  std::array<char, 10> list_from_date{};
  std::array<char, 10> list_to_date{};
  std::array<char, 2> list_kind{};
  std::array<char, 7> send_start_time{};
  std::array<char, 7> send_end_time{};
  FrameBuffer send_frame{};
  FrameBuffer recv_frame{};
  QFile send_file;
  QFile recv_file;
  QString notice_text;

  // Working buffers of the frame path, kept here so a message allocates nothing.
  std::array<char, kReadSize> read_buffer_{};
  MessageBuffer payload_buffer_{};
  MessageBuffer plain_buffer_{};
  MessageBuffer log_copy_{};
};

}  // namespace vanlink
