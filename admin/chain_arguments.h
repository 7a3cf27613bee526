#pragma once

#include <QString>
#include <QStringList>
#include <variant>

// The command line of kelmar-chain:
//   kelmar-chain init --database URL
//   kelmar-chain add-station CODE --database URL [--adopt]
//   kelmar-chain upgrade --database URL
//   kelmar-chain remove-station CODE --database URL [--drop-data]
// No password is ever an argument: a new role's password comes from standard input.
namespace chain {

struct ChainHelp {};
struct ChainCommand {
  QString command;   // init, add-station, upgrade, remove-station
  QString code;      // the station, for add-station and remove-station
  QString database;  // the administrator's address; "-" reads it from standard input
  bool drop_data = false;
  bool adopt = false;  // add-station: take over a station's schema made before the chain
};
struct ChainUsageError {
  QString text;
};

using ChainArguments = std::variant<ChainHelp, ChainCommand, ChainUsageError>;

// `arguments` without the program name.
ChainArguments ParseChainArguments(const QStringList& arguments);

QString ChainHelpText();

}  // namespace chain
