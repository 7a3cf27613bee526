// The send-file reader and the trailer parser over any file: checking the file, cutting it into
// blocks until it ends and reading its trailer in both layouts never fail, and the reader's record
// count agrees with the blocks cut.
#include "send/send_file_reader.h"
#include "send/send_trailer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

const QString& FilePath() {
  static const QTemporaryDir dir;
  static const QString path = dir.filePath(QStringLiteral("send.dat"));
  return path;
}

void CutWholeFile(const QString& path, const vanlink::SendFileCheck& check) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  int records = 0;
  for (int blocks = 0;; ++blocks) {
    const vanlink::RecordBlock block = vanlink::CutBlock(file);
    if (block.records < 0 || block.records > vanlink::kRecordsPerBlock) std::abort();
    records += block.records;
    if (block.too_long || block.read_failed || block.file_done) break;
    if (blocks > check.records + 1) std::abort();  // cutting must come to the file's end
  }
  if (check.first_long_line == 0 && records != check.records) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString& path = FilePath();
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
      std::abort();
  }
  const vanlink::SendFileCheck check = vanlink::CheckSendFile(path);
  if (!check.opened) std::abort();
  CutWholeFile(path, check);
  for (const auto layout : {vanlink::TrailerLayout::Numbered, vanlink::TrailerLayout::Lettered}) {
    for (const int trade_code : {1, 2, 11})
      (void)vanlink::ReadSendTrailer(path, layout, trade_code);
    for (const QByteArray& line : bytes.split('\n'))
      if (vanlink::IsTrailerRecord(line, layout)) (void)vanlink::ParseSendTrailer(line, layout, 1);
  }
  return 0;
}
