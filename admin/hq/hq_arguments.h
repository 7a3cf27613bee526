#pragma once

#include "hq/hq_server.h"

#include <QString>
#include <QStringList>
#include <variant>

// The command line of kelmar-hq, over the settings file (/etc/kelmarfb/hq.ini unless --settings
// names another; options given on the line win):
//
//   [hq]
//   database=postgresql://kelmar_hq:PASSWORD@db.example:5432/kelmar?sslmode=verify-full&...
//   users=/etc/kelmarfb/hq-users
//   listen=127.0.0.1:8080
//   cert=/etc/kelmarfb/hq.crt
//   key=/etc/kelmarfb/hq.key
//
// The database's password stands in the settings file only: an address on the command line that
// carries one is refused, so it never shows in the process list.
namespace hq {

inline constexpr char kDefaultSettingsFile[] = "/etc/kelmarfb/hq.ini";
inline constexpr char kDefaultUsersFile[] = "/etc/kelmarfb/hq-users";

struct ServeCommand {
  ListenOptions listen;
  QString database_url;
  QString users_file;
};
struct AddUserCommand {
  QString name;
  QString users_file;
};
struct RemoveUserCommand {
  QString name;
  QString users_file;
};
struct HqHelpRequest {};
struct HqUsageError {
  QString text;
};

using HqCommand =
    std::variant<ServeCommand, AddUserCommand, RemoveUserCommand, HqHelpRequest, HqUsageError>;

// `arguments` without the program name.
HqCommand ParseHqArguments(const QStringList& arguments);

// "ADDRESS:PORT" or "[IPv6]:PORT"; false when it is neither.
bool ParseListen(const QString& text, ListenOptions* listen);

QString HqHelpText();

}  // namespace hq
