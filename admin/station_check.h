#pragma once

#include "station_root.h"

#include <QList>
#include <QString>

// What `kelmar-station check` looks at, one line each: settings readable and in CP949 with every
// key, the database reachable with every table (on a chain's central database, and the station's
// role kept out of every other station's schema and the head office's), the cipher library with the
// VAN host's public key beside it, the link to the VAN host proven step by step (vanlink
// --check-link of the program folder, run as a child), modes of the station and program folders,
// free disk space.
namespace admin {

enum class CheckItem {
  ConfigIni,
  ConfigKeys,
  LoginPassword,
  ComCfgIni,
  ComCfgKeys,
  Database,
  Tables,
  Isolation,  // on a chain's central database: the station's role reads no other station
  Cipher,
  ProgramFolder,
  VanHost,
  StationModes,
  DiskSpace,
};

struct CheckLine {
  CheckItem item;
  bool ok;
  QString text;  // what was found, or what to do
};

struct CheckOptions {
  bool prove_link = true;  // false: kelmar-station check --offline
  int link_timeout_ms = 120000;
  qint64 minimum_free_bytes = 200LL * 1024 * 1024;
  QString group = QStringLiteral("kelmarfb");
};

QList<CheckLine> CheckStation(const station::StationRoot& root, const CheckOptions& options = {});

// "OK   config.ini: ..." or "오류 config.ini: ..."
QString FormatCheckLine(const CheckLine& line);

}  // namespace admin
