#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <array>
#include <cstddef>

namespace vanlink {

// Record kinds of the traffic log: an event record "A[time][text]" or a data record
// "D[time][SIZE:%03d][sender->receiver][text]". Any other kind writes nothing.
inline constexpr int kLogEvent = 0;
inline constexpr int kLogData = 1;

// Everything of a record in front of its text; the text and kRecordTail follow. Empty for a kind
// that writes nothing.
using RecordHead = std::array<char, 256>;
std::size_t FormatRecordHead(RecordHead& head, int kind, const QTime& time, int size,
                             QByteArrayView sender, QByteArrayView receiver);
inline constexpr char kRecordTail[] = "]\r\n";
inline constexpr char kWriteErrorRecord[] = "Write Error.\r\n";

enum class LogWrite { Written, NothingToWrite, WriteError, CannotOpen };

// Appends one record to log/yyyymm/dd.log below the root (the root as a file-system name), making
// the two folders when missing. The file is opened, written and closed again on every call. The
// text is written up to its first zero byte, exactly as held in memory.
LogWrite AppendTrafficRecord(const QByteArray& rootPath, const QDateTime& now, int kind,
                             QByteArrayView sender, QByteArrayView receiver, int size,
                             QByteArrayView text);

}  // namespace vanlink
