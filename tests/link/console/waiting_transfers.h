#pragma once

#include "sql_rows.h"
#include "temp_station.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Transfer files waiting to be sent, laid out the way the file builder modules leave them: the
// numbered-layout file below send/, its detail rows and its history row with status "1".
struct WaitingTransfer {
  QString trade;        // "91", "70", "80" deposit side; "92", "01" withdrawal side
  QString institution;  // 7 characters
  int records = 3;      // account records
};

void AddWaitingTransfer(const TempStation& station, const QSqlDatabase& db, const QDate& date,
                        const WaitingTransfer& transfer);

// Five files of a day, as a branch sends them.
QList<WaitingTransfer> DayOfTransfers();
