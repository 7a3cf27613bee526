#pragma once

#include "station_setup.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <variant>

// The command line of kelmar-station:
//   kelmar-station init STATION_FOLDER --van-code CODE --van-password PASSWORD --bank-code CODE
//                       --firm-kind 0|1 --host HOST --port PORT
//                       [--login-password PASSWORD | --keep-factory-password]
//                       [--database URL] [--group NAME] [--overwrite]
//   kelmar-station check STATION_FOLDER [--group NAME] [--offline]
//   kelmar-station backup STATION_FOLDER ARCHIVE|FOLDER/ [--keep N] [--wait SECONDS]
//   kelmar-station restore STATION_FOLDER ARCHIVE [--other-station] [--yes]
// A password or URL given as "-" is read from standard input, one line each, in the order
// --van-password, --login-password, --database, so it never stands in the process list.
namespace admin {

struct HelpRequest {};
struct InitCommand {
  StationSetup setup;
  bool keep_factory_password = false;  // no --login-password, and none is to be asked for
};
struct CheckCommand {
  QString folder;
  QString group;
  bool offline = false;  // the link is not tested
};
struct BackupCommand {
  QString folder;
  QString target;  // the archive, or a folder to make it in
  int keep = 0;    // with a folder: keep this many of its archives, 0 keeps all
  int wait_seconds = 0;
};
struct RestoreCommand {
  QString folder;
  QString archive;
  bool other_station = false;
  bool yes = false;  // asked nothing; without it the question is put on the terminal
};
struct UsageError {
  QString text;
};

using ToolCommand =
    std::variant<HelpRequest, InitCommand, CheckCommand, BackupCommand, RestoreCommand, UsageError>;

// `arguments` without the program name; `input` serves the values given as "-".
ToolCommand ParseToolArguments(const QStringList& arguments, QTextStream& input);

// In Korean, then in English.
QString ToolHelpText();

}  // namespace admin
