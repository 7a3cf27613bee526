// kelmar-draw-defaults FOLDER: draws the station's default pictures and launcher icons and writes
// the clerk's manual (readme.txt, CP949) into FOLDER. The build runs it for the program folder.
#include "station_defaults.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 2) {
    err << "usage: kelmar-draw-defaults FOLDER\n";
    return 2;
  }
  QString error;
  if (!defaults::WriteDefaults(args.at(1), &error)) {
    err << "kelmar-draw-defaults: " << error << '\n';
    return 1;
  }
  return 0;
}
