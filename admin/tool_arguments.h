#pragma once

#include "station_setup.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <variant>

// The command line of kelmar-station:
//   kelmar-station init STATION_FOLDER --van-code CODE --van-password PASSWORD --bank-code CODE
//                       --firm-kind 0|1 --host HOST --port PORT [--login-password PASSWORD]
//                       [--database URL] [--group NAME] [--overwrite]
//   kelmar-station check STATION_FOLDER [--group NAME]
// A password or URL given as "-" is read from standard input, one line each, in the order
// --van-password, --login-password, --database, so it never stands in the process list.
namespace admin {

struct HelpRequest {};
struct InitCommand {
  StationSetup setup;
};
struct CheckCommand {
  QString folder;
  QString group;
};
struct UsageError {
  QString text;
};

using ToolCommand = std::variant<HelpRequest, InitCommand, CheckCommand, UsageError>;

// `arguments` without the program name; `input` serves the values given as "-".
ToolCommand ParseToolArguments(const QStringList& arguments, QTextStream& input);

// In Korean, then in English.
QString ToolHelpText();

}  // namespace admin
