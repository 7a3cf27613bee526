/*
 * Decides which names may be used as a station's schema.
 */
#include "schema_name.h"

#include <QRegularExpression>

namespace station {

bool IsStationSchemaName(QStringView name) {
  // One letter plus up to 62 more gives 1 to 63 characters.
  static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
  return plain.match(name).hasMatch() && name != QLatin1StringView(kChainSchema) &&
         !name.startsWith(QLatin1StringView("pg_"));
}

}  // namespace station
