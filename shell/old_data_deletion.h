#pragma once

#include "message_boxes.h"
#include "station_root.h"
#include "tables.h"

#include <QSqlDatabase>
#include <QString>
#include <array>

// Deleting the transfer rows of one kind by trade date range.
namespace shell {

struct TransferKind {
  QString text;            // as the kind list shows it
  station::Table data;     // detail records
  station::Table history;  // group records
};

// In the order of the kind list.
const std::array<TransferKind, 4>& TransferKinds();

enum class DeletionOutcome {
  NoDetailRows,
  Cancelled,
  Completed,
  NoGroupRows,  // the detail rows went, the history table had none in the range
  DatabaseError,
  FilesInDoubt,  // the range holds files in doubt: nothing was deleted
  StationBusy,   // another exchange holds the station lock: nothing was deleted
};

// Counts the kind's detail rows in [from, to] (yyyymmdd, both ends included), asks the clerk with
// that count, deletes them and then the history rows of the same range, telling the clerk each
// outcome through the boxes. A database error goes to the standard error display, saying which
// step failed with the driver's detail below, and stops the deletion where it is.
//
// The deletion holds the station lock (taken after the question, so an open question holds up
// no send run) and deletes nothing while a file in doubt of the kind lies in the range: its rows
// are what settles it once the clerk has decided. The refusal names every such file.
DeletionOutcome DeleteOldData(const station::StationRoot& root, const QSqlDatabase& db,
                              const TransferKind& kind, const QString& from, const QString& to,
                              station::MessageBoxes& boxes);

}  // namespace shell
