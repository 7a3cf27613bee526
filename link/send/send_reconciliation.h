#pragma once

#include "send_journal.h"
#include "session/van_sent_file.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// What the VAN host's list says of the files the station sent: the facts a clerk needs before
// settling a file in doubt.
namespace vanlink {

// The kind S entries of a list message; entries are taken only from within the text, and a
// count that is not a number gives none.
QList<VanSentFile> SentFilesOfList(QByteArrayView message);

// The first listed file of the same send date, business and record count as one run of the file
// in doubt, sent at or after that run's send request.
std::optional<VanSentFile> MatchingSentFile(const QList<VanSentFile>& listed,
                                            const QList<station::InDoubtFile>& runs,
                                            char kind_code);

}  // namespace vanlink
