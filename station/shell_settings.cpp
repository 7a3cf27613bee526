#include "shell_settings.h"

#include "ini_file.h"

#include <QFileInfo>

namespace station {

QString ReadBranchSetting(const StationRoot& root, const QString& key) {
  if (!QFileInfo::exists(root.configIni())) return QString();
  return readIniText(root.configIni(), QStringLiteral("지점"), key, QString());
}

bool WriteBranchSetting(const StationRoot& root, const QString& key, const QString& value,
                        QString* error) {
  return writeIniText(root.configIni(), QStringLiteral("지점"), key, value, error);
}

}  // namespace station
