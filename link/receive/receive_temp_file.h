#pragma once

#include "station_root.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <optional>

namespace vanlink::receive {

// The temp file a fetched file is stored in until the import books it: temp/<sender>_<send
// date>_<serial>.txt. Two listed files with the same serial number from different senders (or
// days) each keep their own records. No value when a part is not safe as a file name.
std::optional<QString> ReceiveTempPath(const station::StationRoot& root, const QString& sender_code,
                                       const QString& send_date, const QString& serial);

// Creates the temp file for appending, replacing a file of the same name left by an earlier run.
bool CreateReceiveTempFile(QFile& file, const QString& path);

// One record as one line ending in CR LF; a record that holds a zero byte is written only up to
// it. False when the bytes did not all reach the file.
bool WriteReceivedRecord(QFile& file, QByteArrayView record);

}  // namespace vanlink::receive
