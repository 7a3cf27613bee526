#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

namespace station {

// A schema a station's tables may live in on a chain's central server: lower-case letters, digits
// and '_', starting with a letter, at most 63 characters, not the head office's "chain" schema
// and not one of the server's own ("pg_..."). The name is written into statements (a schema
// cannot be bound), so nothing else passes.
bool IsStationSchemaName(QStringView name);

inline constexpr char kChainSchema[] = "chain";

// The head office's views on a chain's central PostgreSQL database: in schema "chain" one view
// per station table, the rows of every station schema on the server one after the other, each
// with the name of its schema in a first column "station". Made again from the schemas there
// now, so a new station shows once its tables exist. Safe to run from several stations at once.
bool CreateChainViews(const QSqlDatabase& db, int* stations = nullptr, QString* error = nullptr);

}  // namespace station
