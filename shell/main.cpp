/*
 * Entry point: sets the station's file modes before the QApplication exists, then the application
 * name, font and shared preparation, and finally runs the shell with Qt message boxes.
 */
#include "file_modes.h"
#include "shell_look.h"
#include "shell_start.h"
#include "station_root.h"
#include "widgets/program_setup.h"
#include "widgets/qt_message_boxes.h"

#include <QApplication>

int main(int argc, char** argv) {
  station::UseStationFileModes();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kelmarfb"));
  QApplication::setFont(shell::ShellFont());
  station::PrepareApplication(QString::fromUtf8(shell::kShellTitle));

  station::QtMessageBoxes boxes;
  return shell::RunShell(station::StationRoot::installed(), boxes);
}
