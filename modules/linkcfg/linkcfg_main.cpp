// linkcfg (통신환경설정), started from the shell's menu 기본설정 > 통신환경설정.
#include "file_modes.h"
#include "linkcfg/link_settings_window.h"
#include "station_root.h"
#include "widgets/program_setup.h"
#include "widgets/qt_message_boxes.h"

#include <QApplication>

// Starts the link settings window on the installed station root, with the message boxes parented
// to that window. The station's file modes are set before the application object is created.
int main(int argc, char** argv) {
  station::UseStationFileModes();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("linkcfg"));
  station::PrepareApplication(QStringLiteral("통신환경설정"));
  const station::StationRoot root = station::StationRoot::installed();
  station::QtMessageBoxes boxes;
  linkcfg::TLinkCfgFrm window(root, boxes);
  boxes.setParent(&window);
  window.show();
  return app.exec();
}
