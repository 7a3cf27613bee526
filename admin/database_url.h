#pragma once

#include "database.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace admin {

// database.ini for a PostgreSQL URL:
//   postgresql://USER:PASSWORD@HOST:PORT/DATABASE?sslmode=verify-full&sslrootcert=/etc/ssl/ca.pem
// Query items are PostgreSQL connection options database.ini carries (sslmode, sslrootcert,
// sslcert, sslkey, sslcrl, connect_timeout). nullopt with the reason for anything else.
std::optional<QByteArray> DatabaseIniFromUrl(const QString& url, QString* error);

// The same address as the connection it names (schema= included when given).
std::optional<station::DatabaseAlias> DatabaseAliasFromUrl(const QString& url, QString* error);

}  // namespace admin
