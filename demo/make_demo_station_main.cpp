// kelmar-demo-station FOLDER [--port N] [--firm-kind K] [--date yyyymmdd]: lays out a demo station.
#include "demo_station.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  // Uses the offscreen platform unless one is already set, so QGuiApplication starts without a
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Lays out a demo station folder: settings, database with a day of prepared transfers, "
      "send files, pictures and the clerk's manual."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the station folder"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("VAN host port"),
                                QStringLiteral("port"), QStringLiteral("29998"));
  const QCommandLineOption firmKind(QStringLiteral("firm-kind"),
                                    QStringLiteral("도람구분: 1 numbered layout, 0 lettered"),
                                    QStringLiteral("kind"), QStringLiteral("1"));
  const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("trade date yyyymmdd"),
                                QStringLiteral("date"));
  parser.addOptions({port, firmKind, date});
  parser.process(app);
  // Exactly one folder is required; anything else prints the help and exits with code 2.
  if (parser.positionalArguments().size() != 1) parser.showHelp(2);

  demo::DemoOptions options;
  // A --port value that is not a number becomes 0, because toInt returns 0 when it fails.
  options.hostPort = parser.value(port).toInt();
  options.firmKind = parser.value(firmKind);
  // Without --date the trade date is today; a --date that does not parse as yyyyMMdd gives an
  // invalid date, which is rejected below with exit code 2.
  options.tradeDate = parser.isSet(date)
                          ? QDate::fromString(parser.value(date), QStringLiteral("yyyyMMdd"))
                          : QDate::currentDate();
  QTextStream err(stderr);
  if (!options.tradeDate.isValid()) {
    err << "kelmar-demo-station: bad --date\n";
    return 2;
  }
  QString error;
  // Exit code 1 means the station could not be laid out; the message comes from the first step
  // that failed.
  if (!demo::MakeDemoStation(station::StationRoot(parser.positionalArguments().first()), options,
                             &error)) {
    err << "kelmar-demo-station: " << error << '\n';
    return 1;
  }
  return 0;
}
