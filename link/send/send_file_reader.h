#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>

namespace vanlink {

inline constexpr int kSendRecordLength = 80;
inline constexpr int kRecordsPerBlock = 12;
inline constexpr int kBlockDataLength = kSendRecordLength * kRecordsPerBlock;  // 960

// A send file holds one record per line: the line's bytes without its line end (LF or CR LF); a
// last line without a line end is a record as well. A record longer than 80 bytes is never cut:
// it is reported, and the file must not be sent.
enum class RecordRead { Record, End, TooLong, Failed };
RecordRead ReadSendRecord(QFile& file, QByteArray& record);

// What a send file holds before any of it goes out: whether it opens, how many records it has,
// and the first line (1-based) that is too long to be a record, 0 when there is none.
struct SendFileCheck {
  bool opened = false;
  int records = 0;
  int first_long_line = 0;
};
SendFileCheck CheckSendFile(const QString& path);

// One data block's worth of records: 12 slots of 80 bytes, spaces where no record text lies.
struct RecordBlock {
  std::array<char, kBlockDataLength> data;
  int records = 0;
  bool file_done = false;  // the file ended while this block was cut
  bool too_long = false;   // a record over 80 bytes stopped the cutting; the block must not go out
  bool read_failed = false;
};

// Reads up to `max_records` records of an open send file into a block. After the last slot it
// stops without trying the next line, so a file of a multiple of 12 records ends with an empty
// block.
RecordBlock CutBlock(QFile& file, int max_records = kRecordsPerBlock);

}  // namespace vanlink
