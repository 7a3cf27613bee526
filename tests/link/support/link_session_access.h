#pragma once

#include "session/forget_secret.h"
#include "session/link_session.h"

namespace vanlink {

// What the link tests read and set of the session's private state.
struct LinkSessionTestAccess {
  static AwaitedReply& awaited_reply(LinkSession& s) { return s.awaited_reply; }
  static bool& link_ready(LinkSession& s) { return s.link_ready; }
  static bool& business_open(LinkSession& s) { return s.business_open; }
  static int& connect_retries(LinkSession& s) { return s.connect_retries; }
  static int& read_count(LinkSession& s) { return s.read_count; }
  static unsigned& frame_received(LinkSession& s) { return s.frame_received; }
  static int& frame_length(LinkSession& s) { return s.frame_length; }
  static QByteArray& van_user_code(LinkSession& s) { return s.van_user_code; }
  static QByteArray& van_password(LinkSession& s) { return s.van_password; }
  static int& host_port(LinkSession& s) { return s.host_port; }
  static SessionKey& session_key(LinkSession& s) { return s.session_key; }
  static WrappedKey& wrapped_key(LinkSession& s) { return s.wrapped_key; }
  static FrameBuffer& send_frame(LinkSession& s) { return s.send_frame; }
  static FrameBuffer& next_frame(LinkSession& s) { return s.next_frame; }
  static std::array<char, 10>& list_from_date(LinkSession& s) { return s.list_from_date; }
  static std::array<char, 10>& list_to_date(LinkSession& s) { return s.list_to_date; }
  static std::array<char, 2>& list_kind(LinkSession& s) { return s.list_kind; }
  static QTimer& ConnectTimer(LinkSession& s) { return s.ConnectTimer; }
  static QTimer& WaitTimer(LinkSession& s) { return s.WaitTimer; }
  static QTimer& SendTimer(LinkSession& s) { return s.SendTimer; }
  static QTimer& NextTimer(LinkSession& s) { return s.NextTimer; }
  static bool& list_awaited(LinkSession& s) { return s.list_awaited; }
  static int& send_row(LinkSession& s) { return s.send_row; }
  static int& recv_index(LinkSession& s) { return s.recv_index; }
  static int& list_entry_count(LinkSession& s) { return s.list_entry_count; }
  static bool FileOpen(const LinkSession& s) {
    return s.send_file_open || s.recv_file_open || s.send_file.isOpen() || s.recv_file.isOpen();
  }

  // Puts back what the flows' handlers leave behind and AbortExchange does not reset, as a new
  // session holds it, and stops every timer: with AbortExchange first, one session serves run
  // after run as a fresh one would (the fuzz target of the link messages). The settings, dates
  // and list kind FormShow sets are left as they are.
  static void ForgetExchanges(LinkSession& s) {
    for (QTimer* timer : {&s.ConnectTimer, &s.WaitTimer, &s.SendTimer, &s.NextTimer}) timer->stop();
    s.awaited_reply = AwaitedReply::None;
    s.send_run = {};
    s.send_request_sent_at.clear();
    s.last_block_journaled = false;
    s.van_sent_list.reset();
    s.sent_list_open = false;
    s.send_run_files = 0;
    s.send_listed_facts.clear();
    s.sending_trade_code = 0;
    s.sending_trade_date.clear();
    s.sending_institution_code.clear();
    s.list_awaited = false;
    s.send_row = 0;
    s.recv_index = 0;
    s.recv_selected_count = 0;
    s.recv_block_count = 0;
    s.recv_record_count = 0;
    s.file_size = 0;
    s.send_file_done = false;
    s.send_record_count = 0;
    s.next_frame_length = 0;
    s.notice_ms = 0;
    s.notice_text.clear();
    s.recv_work_list.clear();
    s.recv_date_list.clear();
    s.recv_sender_list.clear();
    s.recv_serial_list.clear();
    s.recv_request_serial_list.clear();
    s.recv_start_time.clear();
    s.recv_end_time.clear();
    ForgetSecret(s.sent_password_);
    ForgetSecret(s.session_key);
    ForgetSecret(s.wrapped_key);
    s.next_frame.fill(0);
    s.recv_frame.fill(0);
    s.send_kind.fill(0);
    s.send_start_time.fill(0);
    s.send_end_time.fill(0);
    s.send_file.setFileName(QString());
    s.recv_file.setFileName(QString());
  }
};

}  // namespace vanlink
