// databak (자료백업), started from the shell's menu 도구 > 자료백업: the station's backup window.
#include "databak/backup_window.h"
#include "file_modes.h"
#include "station_root.h"
#include "widgets/program_setup.h"
#include "widgets/qt_message_boxes.h"

#include <QApplication>

int main(int argc, char** argv) {
  station::UseStationFileModes();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("databak"));
  station::PrepareApplication(QStringLiteral("자료백업"));
  station::QtMessageBoxes boxes;
  databak::TDataBakFrm window(station::StationRoot::installed(), boxes);
  boxes.setParent(&window);
  window.show();
  return app.exec();
}
