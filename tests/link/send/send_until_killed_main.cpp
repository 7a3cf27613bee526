// A link program for the killed-program test: loads the send list and sends, then waits to be
// killed. Arguments: the station folder and the station's clock, yyyyMMddHHmmss.
#include "link_session_access.h"
#include "link_test_station.h"
#include "recording_link_ui.h"
#include "recording_message_boxes.h"
#include "session/link_session.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  station::ManualClock clock(
      QDateTime::fromString(QString::fromLocal8Bit(argv[2]), QStringLiteral("yyyyMMddHHmmss")));
  RecordingLinkUi ui;
  RecordingMessageBoxes boxes;
  vanlink::LinkSession session(station::StationRoot(QString::fromLocal8Bit(argv[1])), ui, boxes,
                               clock, vanlink::LinkTiming{0.5});
  session.FormShow();
  session.FlatButton1Click();
  if (!LinkTestStation::waitUntil(
          [&] { return vanlink::LinkSessionTestAccess::link_ready(session); }))
    return 3;
  session.FlatButton9Click();
  if (!LinkTestStation::waitUntil(
          [&] { return vanlink::LinkSessionTestAccess::business_open(session); }))
    return 4;
  session.FlatButton2Click();
  session.FlatButton7Click();
  std::puts("sending");
  std::fflush(stdout);
  return app.exec();
}
