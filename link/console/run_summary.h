#pragma once

#include "console/console_link_ui.h"
#include "console/unattended_run.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vanlink::console {

// A file of the run's list: its grid status and the cells that name it.
struct ListedFile {
  QString status;
  QString name;
};

struct RunSummary {
  RunKind kind = RunKind::Send;
  RunStatus status = RunStatus::Done;
  QString reason;
  QList<ListedFile> files;
  QStringList notes;
  int files_moved = 0;  // sent, or fetched
  int records_moved = 0;
};

// The rows of the send grid. With the list taken at the start of the run, the statuses are taken
// from the rows that still name the same files (a flow may clear the grid when it ends).
QList<ListedFile> ListedSendFiles(const ConsoleLinkUi& ui, const QList<ListedFile>& before = {});
// The rows of the receive grid waiting to be fetched when the list came, likewise.
QList<ListedFile> ListedReceiveFiles(const ConsoleLinkUi& ui, const QList<ListedFile>& before = {});

// The closing lines: every file with its status, the notes, what moved, and the exit status with
// its reason.
QStringList SummaryLines(const RunSummary& summary);

}  // namespace vanlink::console
