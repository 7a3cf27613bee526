#pragma once

#include "ini_file.h"
#include "station_root.h"

#include <QString>

namespace station {

// config.ini as the shell reads it, section "지점": a missing file or key gives the empty text. A
// file that exists but cannot be used gives no values and a problem text, which the window shows.
struct BranchSettings {
  bool exists = false;
  QString problem;
  IniFile ini;

  QString value(const QString& key) const;
};

BranchSettings ReadBranchSettings(const StationRoot& root);

// One value of section "지점", empty when config.ini, the key or a usable file is missing. For
// readers that have no clerk to tell; the shell's windows use ReadBranchSettings.
QString ReadBranchSetting(const StationRoot& root, const QString& key);

// Writes one key of section "지점", creating config.ini when there is none. A config.ini that
// exists but cannot be used is left as it is: false, with the problem text in *error.
bool WriteBranchSetting(const StationRoot& root, const QString& key, const QString& value,
                        QString* error = nullptr);

}  // namespace station
