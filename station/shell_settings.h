#pragma once

#include "station_root.h"

#include <QString>

namespace station {

// The shell's way of reading config.ini, section "지점": nothing is read when the file is missing,
// and every key defaults to the empty text.
QString ReadBranchSetting(const StationRoot& root, const QString& key);

// Writes one key of section "지점", creating config.ini when there is none.
bool WriteBranchSetting(const StationRoot& root, const QString& key, const QString& value,
                        QString* error = nullptr);

}  // namespace station
