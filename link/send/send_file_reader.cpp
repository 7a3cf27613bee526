/*
 * Reads a send file as one record per line. CheckSendFile reads the whole file once to count its
 * records and find the first overlong line. CutBlock takes up to twelve records at a time from a
 * file the caller keeps open and puts them into 80-byte slots. Both stop on whatever
 * ReadSendRecord reports.
 */
#include "send/send_file_reader.h"

#include <algorithm>

namespace vanlink {

RecordRead ReadSendRecord(QFile& file, QByteArray& record) {
  record.clear();
  if (!file.isOpen()) return RecordRead::Failed;
  if (file.atEnd()) return RecordRead::End;
  record = file.readLine();
  // An empty read at the end only means the file is finished; an empty read before the end is a
  // read failure.
  if (record.isEmpty()) return file.atEnd() ? RecordRead::End : RecordRead::Failed;
  if (record.endsWith('\n')) record.chop(1);
  if (record.endsWith('\r')) record.chop(1);
  return record.size() > kSendRecordLength ? RecordRead::TooLong : RecordRead::Record;
}

SendFileCheck CheckSendFile(const QString& path) {
  SendFileCheck check;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return check;
  check.opened = true;
  QByteArray record;
  for (int line = 1;; ++line) {
    switch (ReadSendRecord(file, record)) {
      case RecordRead::Record:
        ++check.records;
        break;
      case RecordRead::End:
        return check;
      case RecordRead::TooLong:
        check.first_long_line = line;
        return check;
      case RecordRead::Failed:
        check.opened = false;
        return check;
    }
  }
}

RecordBlock CutBlock(QFile& file, int max_records) {
  RecordBlock block;
  block.data.fill(' ');
  QByteArray record;
  while (block.records < max_records) {
    switch (ReadSendRecord(file, record)) {
      case RecordRead::Record:
        // A record goes into slot block.records, and the spaces after a short record stay in
        // place. A 50-byte second record fills bytes 80 to 129 and leaves bytes 130 to 159 blank.
        std::copy(record.cbegin(), record.cend(),
                  block.data.begin() + block.records * kSendRecordLength);
        ++block.records;
        continue;
      case RecordRead::End:
        block.file_done = true;
        return block;
      case RecordRead::TooLong:
        block.too_long = true;
        return block;
      case RecordRead::Failed:
        block.read_failed = true;
        return block;
    }
  }
  return block;
}

}  // namespace vanlink
