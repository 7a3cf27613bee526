/*
 * Reads and writes section "지점" of the station's config.ini. ReadBranchSettings loads the file
 * once into a BranchSettings, and value() then looks keys up in it. WriteBranchSetting writes
 * straight to the file through WriteIniText.
 */
#include "shell_settings.h"

#include "cp949.h"

namespace station {

QString BranchSettings::value(const QString& key) const {
  // Section and key are encoded as CP949 for the lookup, and the found bytes are decoded back from
  // CP949.
  const auto bytes = ini.value(cp949::Encode(u"지점"), cp949::Encode(key));
  return bytes ? cp949::Decode(*bytes) : QString();
}

BranchSettings ReadBranchSettings(const StationRoot& root) {
  IniRead read = IniFile::read(root.configIni());
  BranchSettings settings;
  settings.exists = read.state != IniRead::State::Missing;
  settings.problem = UnusableIniText(root.configIni(), read);
  if (read.state == IniRead::State::Read) settings.ini = std::move(read.ini);
  return settings;
}

QString ReadBranchSetting(const StationRoot& root, const QString& key) {
  return ReadBranchSettings(root).value(key);
}

bool WriteBranchSetting(const StationRoot& root, const QString& key, const QString& value,
                        QString* error) {
  return WriteIniText(root.configIni(), QStringLiteral("지점"), key, value, error);
}

}  // namespace station
