#pragma once

#include "temp_station.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The file most booking tests start from: 1 December 2026, trade 70, institution 7000000, two
// accounts of 5 won each, prepared (state 1, two requested accounts, 10 won) and its send file
// written. Fails the test when a row cannot be written.
void SeedPreparedFile(const QSqlDatabase& db, TempStation& station);

// The bank's numbered result file for that file, written to temp/P.txt: the first account
// accepted, the second with `second_result` ("000" accepted, anything else refused); its path.
QString WritePreparedFileResult(TempStation& station, const QByteArray& second_result);
