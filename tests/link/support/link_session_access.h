#pragma once

#include "link_session.h"

namespace vanlink {

// What the link tests read and set of the session's private state.
struct LinkSessionTestAccess {
  static int& awaited_reply(LinkSession& s) { return s.awaited_reply; }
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
};

}  // namespace vanlink
