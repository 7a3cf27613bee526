#pragma once

#include "temp_station.h"

#include <QSqlDatabase>

// The file most booking tests start from: 1 December 2026, trade 70, institution 7000000, two
// accounts of 5 won each, prepared (state 1, two requested accounts, 10 won) and its send file
// written. Fails the test when a row cannot be written.
void SeedPreparedFile(const QSqlDatabase& db, TempStation& station);
