#pragma once

#include <QSqlDatabase>
#include <QString>

// A station database as the first release made it: its two schema scripts (kept as they shipped in
// tests/station/first_release), run on an open connection with no schema_version table. The
// migrations must bring such a station up to date in place.
bool MakeFirstReleaseTables(QSqlDatabase& db, QString* error = nullptr);
