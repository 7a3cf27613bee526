#pragma once

#include "station_root.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

namespace vanlink::receive {

// The temp file a fetched file is stored in until the import books it: temp/<sender>_<send
// date>_<serial>.txt. Two listed files with the same serial number from different senders (or
// days) each keep their own records. No value when a part is not safe as a file name.
std::optional<QString> ReceiveTempPath(const station::StationRoot& root, const QString& sender_code,
                                       const QString& send_date, const QString& serial);

// What the status line says before the names of result files left unbooked in temp.
inline constexpr char kLeftInTempText[] = "반영하지 못한 수신파일이 temp에 남아 있습니다: ";

// Every receive temp file in temp, by name: files fetched whose import has not booked them.
QStringList LeftoverResultFiles(const station::StationRoot& root);

// A booked file that could not move into the archive (no recv folder) stays in temp as
// "<name>.booked", so it is neither booked again nor taken for a file still to book.
bool KeepBookedInTemp(const QString& path);

// Creates the temp file (a path below the station folder) for appending, replacing a file of the
// same name left by an earlier run. A link in its place or in place of temp/ is never followed.
bool CreateReceiveTempFile(QFile& file, const station::StationRoot& root, const QString& path);

// One record as one line ending in CR LF; a record that holds a zero byte is written only up to
// it. False when the bytes did not all reach the file.
bool WriteReceivedRecord(QFile& file, QByteArrayView record);

}  // namespace vanlink::receive
