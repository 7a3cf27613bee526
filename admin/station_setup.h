#pragma once

#include "file_modes.h"

#include <QString>
#include <QStringList>
#include <optional>

// Lays out a new station folder: its folders, config.ini and com_cfg.ini in CP949 with the keys
// the programs read, the login password hashed as the shell checks it, the database with every
// table, and the station's modes and group.
namespace admin {

struct StationSetup {
  QString folder;
  QString van_code;
  QString van_password;
  QString bank_code;
  QString firm_kind;  // "0" or "1"
  QString host;
  int port = 0;
  std::optional<QString> login_password;  // none: the build's factory password stays in force
  QString database_url;                   // empty: SQLite in db/kelmarfb.db
  QString group = QString::fromLatin1(station::kStationGroup);  // used when the system has it
  bool overwrite = false;  // replace the settings of an existing station; rows are always kept
};

// A host name or an IP address, nothing more (no port, no scheme).
bool IsHostNameOrAddress(const QString& host);

// False with the reason in Korean when a value or a step fails; `done` lists what was made.
bool InitStation(const StationSetup& setup, QStringList* done, QString* error);

}  // namespace admin
