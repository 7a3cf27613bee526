#pragma once

#include "clock.h"
#include "link_session_access.h"
#include "recording_link_ui.h"
#include "recording_message_boxes.h"
#include "session/link_session.h"
#include "temp_station.h"

#include <QProcess>
#include <QStringList>
#include <functional>
#include <memory>

// Timers of the link run at a fifth of their length in the end-to-end tests: the key guard 1 s,
// SendTimer 100 ms, NextTimer 40 ms. The reply time-out keeps 6 s, so a host answering late on a
// loaded machine (sanitizer builds, parallel tests) is not mistaken for a silent one.
inline constexpr double kTestTimingScale = 0.2;
inline constexpr double kTestReplyScale = 0.6;

// A station folder with its settings, database and cipher library, the VAN host simulator serving
// it over loopback, and a LinkSession on a recording window, for one end-to-end test.
//
//   LinkTestStation t;
//   ASSERT_TRUE(t.startHost());        // optional fault options: {"--refuse-key"}
//   t.makeSession();
//   ASSERT_TRUE(t.connectLink());
//   ASSERT_TRUE(t.openBusinessDay());
class LinkTestStation {
 public:
  explicit LinkTestStation(double timing_scale = kTestTimingScale);
  ~LinkTestStation();

  // config.ini, section "지점"; the defaults match the station the host registers.
  void writeConfig(const QString& code = QStringLiteral("AB12"),
                   const QString& password = QStringLiteral("pass1234"),
                   const QString& bank = QStringLiteral("0880"),
                   const QString& firm_kind = QStringLiteral("1"));

  // Installs the cipher library, starts build/station/vanhost with the station registered under
  // the config's code and password and the extra arguments, and writes com_cfg.ini with its
  // port. Writes config.ini first when it is missing.
  bool startHost(const QStringList& extra_args = {});
  void stopHost();

  // The session on the recording window, after its first show (database created when missing).
  vanlink::LinkSession& makeSession();
  vanlink::LinkSession& session() { return *session_; }

  // Clicks "VOREL 접속" and waits for the key reply "OK".
  bool connectLink();
  // Clicks "업무개시" and waits for the accepted opening.
  bool openBusinessDay();

  // Polls the event loop until the condition holds; false after the time-out.
  static bool waitUntil(const std::function<bool()>& condition, int timeout_ms = 30000);

  QStringList transcript() const;      // the host's transcript lines
  QByteArray todaysLog() const;        // log/yyyymm/dd.log of the clock's day
  QStringList todaysLogLines() const;  // its records, CR LF removed, decoded from CP949

  TempStation station;
  RecordingMessageBoxes boxes;
  station::ManualClock clock;
  RecordingLinkUi ui;
  QProcess host;
  quint16 host_port = 0;
  QString host_error;
  QString station_code = QStringLiteral("AB12");
  QString station_password = QStringLiteral("pass1234");

 private:
  vanlink::LinkTiming timing_;
  std::unique_ptr<vanlink::LinkSession> session_;
};
