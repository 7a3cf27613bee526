// kelmar-station: the administrator's tool that lays out a station folder (init) and checks one
// (check). Run `kelmar-station --help`.
#include "file_modes.h"
#include "station_check.h"
#include "station_root.h"
#include "station_setup.h"
#include "tool_arguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
  station::UseStationFileModes();
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QTextStream in(stdin);

  const admin::ToolCommand command = admin::ParseToolArguments(app.arguments().mid(1), in);
  if (std::holds_alternative<admin::HelpRequest>(command)) {
    out << admin::ToolHelpText();
    return 0;
  }
  if (const auto* usage = std::get_if<admin::UsageError>(&command)) {
    err << "kelmar-station: " << usage->text << '\n';
    return 2;
  }
  if (const auto* init = std::get_if<admin::InitCommand>(&command)) {
    QStringList done;
    QString error;
    if (!admin::InitStation(init->setup, &done, &error)) {
      err << "kelmar-station init: " << error << '\n';
      return 1;
    }
    for (const QString& made : done) out << "  " << made << '\n';
    out << "지점 폴더를 만들었습니다: " << QDir(init->setup.folder).absolutePath() << '\n'
        << "다음으로 kelmar-station check " << init->setup.folder << " 를 실행하십시오.\n";
    return 0;
  }
  const auto& check = std::get<admin::CheckCommand>(command);
  if (!QDir(check.folder).exists()) {
    err << "kelmar-station check: 지점 폴더가 없습니다: " << check.folder << '\n';
    return 1;
  }
  // The tool sits in the program folder beside the programs whose libraries it checks.
  const station::StationRoot root(QCoreApplication::applicationDirPath(),
                                  QDir(check.folder).absolutePath());
  admin::CheckOptions options;
  options.group = check.group;
  bool allWell = true;
  for (const admin::CheckLine& line : admin::CheckStation(root, options)) {
    out << admin::FormatCheckLine(line) << '\n';
    allWell = allWell && line.ok;
  }
  return allWell ? 0 : 1;
}
