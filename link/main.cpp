#include "clock.h"
#include "file_modes.h"
#include "qt_message_boxes.h"
#include "station_root.h"
#include "tmainfrm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

// The link program: the link window as main window, running until it is closed. An error that
// escapes the event loop goes to the standard error display.
int main(int argc, char** argv) {
  station::UseStationFileModes();
  QApplication app(argc, argv);
  QTranslator korean;
  if (korean.load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&korean);

  station::QtMessageBoxes boxes;
  try {
    station::SystemClock clock;
    vanlink::TMainFrm window(station::StationRoot::installed(), boxes, clock);
    boxes.setParent(&window);
    window.show();
    const int result = QApplication::exec();
    boxes.setParent(nullptr);
    return result;
  } catch (const std::exception& error) {
    boxes.setParent(nullptr);
    boxes.error(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    boxes.setParent(nullptr);
    boxes.error(QString());
  }
  return 1;
}
