// linksim (통신에뮬레이터), started from the shell's menu 자료송수신 > 통신에뮬레이터: the link
// test.
#include "file_modes.h"
#include "linksim/link_test_window.h"
#include "station_root.h"
#include "widgets/program_setup.h"
#include "widgets/qt_message_boxes.h"

#include <QApplication>

int main(int argc, char** argv) {
  station::UseStationFileModes();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("linksim"));
  station::PrepareApplication(QStringLiteral("통신에뮬레이터"));
  station::QtMessageBoxes boxes;
  linksim::TLinkSimFrm window(station::StationRoot::installed(), boxes);
  boxes.setParent(&window);
  window.show();
  return app.exec();
}
