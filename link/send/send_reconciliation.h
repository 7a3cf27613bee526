#pragma once

#include "send_journal.h"
#include "session/van_sent_file.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// What the VAN host's list says of the files the station sent: the facts a clerk needs before
// settling a file in doubt. Only facts decide: a list that cannot tell says so and gives no
// verdict, since either verdict given wrongly pays a transfer twice or books one never sent.
namespace vanlink {

// Entries one list message holds; a longer list follows in further messages, and a message of
// fewer entries ends it.
inline constexpr int kListEntriesPerMessage = 23;

// The kind S entries of a list message; entries are taken only from within the text, and a
// count that is not a number gives none.
QList<VanSentFile> SentFilesOfList(QByteArrayView message);

// Adds one list message of the inquiry to the list.
void AddListMessage(VanSentList& list, QByteArrayView message);

// Whether a message is a further message of a long list (0620/100 numbered 2 or more).
bool IsListContinuation(QByteArrayView message);

enum class ReconcileVerdict { CannotDecide, Held, NotHeld };

struct Reconciliation {
  ReconcileVerdict verdict = ReconcileVerdict::CannotDecide;
  std::optional<VanSentFile> held;  // the host's entry of the file, for Held
  QString text;                     // what the question tells the clerk
};

// A host entry is the file in doubt when it was sent by this station, on the side (business) of
// the file's trade code, on the day and within the moments of one of its runs (send request to
// last block), with its record count, and no other file the journal knows was sent then with the
// same facts. Only a kind S list asked after that run, whole, whose dates cover the run, decides.
// others: journal rows of every file whose last block left on the run's days.
Reconciliation ReconcileInDoubt(const std::optional<VanSentList>& list,
                                const QList<station::InDoubtFile>& runs,
                                const QList<station::InDoubtFile>& others, char kind_code,
                                const QString& station_code);

}  // namespace vanlink
