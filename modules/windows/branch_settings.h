#pragma once

#include "station_root.h"

#include <QString>
#include <optional>

// The branch's settings: "VOREL_CODE", "VOREL_PASS", "은행코드" and "도람구분" of config.ini
// (section "지점") and "Ip Address" and "Port No" of com_cfg.ini (section "TCP/IP").
namespace modules {

struct BranchSettings {
  QString van_code;
  QString van_password;
  QString bank_code;
  QString firm_kind;
  QString host_address;
  QString host_port;
};

// Missing keys read as empty texts.
BranchSettings ReadBranchSettings(const station::StationRoot& root);

// The first field that is not as the link program needs it, as the clerk reads it.
std::optional<QString> CheckBranchSettings(const BranchSettings& settings);

// Writes those six keys and nothing else; every other byte of both files stays. Each file is
// replaced atomically.
bool WriteBranchSettings(const station::StationRoot& root, const BranchSettings& settings,
                         QString* error);

}  // namespace modules
