#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What kelmar-chain does on a chain's central PostgreSQL database, connected as an administrator
// who may create roles and schemas. Each command is one transaction: done whole or not at all.
//
//   init             the owner role, the chain schema with its summary tables, the head
//                    office's read-only login role; closes the database's public schema and
//                    temporary tables to everyone else
//   add-station      the station's schema owned by the owner role, its tables and summary
//                    triggers, its login role with rights on its own tables only
//   upgrade          the chain schema again, and every station's tables and triggers
//   remove-station   the station's role goes; its tables and summary rows stay unless asked
namespace chain {

// Gives a new login role its password; called only when the role is made. nullopt with the
// reason when there is none.
using PasswordSource = std::function<std::optional<QString>(QString* error)>;

struct ChainResult {
  bool ok = false;
  QStringList done;  // what was made or changed, one line each, in Korean
  QString error;     // why nothing was done
  bool role_created = false;
};

ChainResult InitChain(const QSqlDatabase& db, const PasswordSource& head_office_password);

// A station code is its schema and role name: lower-case letters, digits and '_', starting with
// a letter. Run again on a station of the chain, it upgrades it and leaves its role alone; on a
// removed station whose data was kept, it gives it a new role. A schema of that name the chain
// did not make is refused, unless adopt is given and it holds a station's tables (a chain set up
// before kelmar-chain): it then becomes the owner's, and the summary is made from its rows.
ChainResult AddStation(const QSqlDatabase& db, const QString& code, const PasswordSource& password,
                       bool adopt = false);

ChainResult UpgradeChain(const QSqlDatabase& db);

ChainResult RemoveStation(const QSqlDatabase& db, const QString& code, bool drop_data);

// Why the code cannot name a station, in Korean; nullopt when it can.
std::optional<QString> StationCodeFault(const QString& code);

}  // namespace chain
