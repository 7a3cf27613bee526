#pragma once

#include <QStringView>

namespace station {

// A schema a station's tables may live in on a chain's central server: lower-case letters, digits
// and '_', starting with a letter, at most 63 characters, not the head office's "chain" schema
// and not one of the server's own ("pg_..."). The name is written into statements (a schema
// cannot be bound), so nothing else passes.
bool IsStationSchemaName(QStringView name);

inline constexpr char kChainSchema[] = "chain";

}  // namespace station
