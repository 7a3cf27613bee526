#include "clock.h"
#include "console/link_check.h"
#include "console/unattended_options.h"
#include "console/unattended_run.h"
#include "file_modes.h"
#include "station_root.h"
#include "widgets/program_setup.h"
#include "widgets/qt_message_boxes.h"
#include "window/link_title.h"
#include "window/tmainfrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <exception>

namespace {

// vanlink --send / --receive: the same flows without a window, for a scheduler; vanlink
// --check-link: the link test, its report on standard output. Neither needs a display.
int RunWithoutWindow(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  QString error;
  const auto options =
      vanlink::console::ParseUnattendedOptions(QCoreApplication::arguments(), &error);
  if (!options) {
    err << "vanlink: " << error << Qt::endl << vanlink::console::UnattendedUsage();
    return int(vanlink::console::RunStatus::LocalFault);
  }
  if (options->help) {
    QTextStream(stdout) << vanlink::console::UnattendedUsage();
    return 0;
  }
  const station::SystemClock clock;
  if (options->check_link) {
    QTextStream report(stdout);
    return int(vanlink::console::CheckLink(station::StationRoot::installed(), clock, report, err));
  }
  return int(
      vanlink::console::RunUnattended(station::StationRoot::installed(), *options, clock, err));
}

}  // namespace

// The link program: the link window as main window, running until it is closed. An error that
// escapes the event loop goes to the standard error display.
int main(int argc, char** argv) {
  station::UseStationFileModes();
  {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (vanlink::console::AsksForUnattendedRun(arguments)) return RunWithoutWindow(argc, argv);
  }
  QApplication app(argc, argv);
  station::PrepareApplication(QString::fromUtf8(vanlink::kLinkTitle));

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
