#include "send/send_reconciliation.h"

namespace vanlink {
namespace {

constexpr qsizetype kEntriesStart = 64;
constexpr qsizetype kEntryWidth = 41;

QString Field(QByteArrayView entry, qsizetype at, qsizetype width) {
  return QString::fromLatin1(entry.sliced(at, width));
}

}  // namespace

QList<VanSentFile> SentFilesOfList(QByteArrayView message) {
  QList<VanSentFile> files;
  if (message.size() < 32) return files;
  bool ok = false;
  const int count = message.sliced(30, 2).toByteArray().toInt(&ok);
  if (!ok) return files;
  for (int i = 0; i < count; ++i) {
    const qsizetype at = kEntriesStart + kEntryWidth * i;
    if (at + kEntryWidth > message.size()) break;
    const QByteArrayView entry = message.sliced(at, kEntryWidth);
    if (entry[0] != 'S') continue;
    bool count_ok = false;
    const int records = Field(entry, 28, 6).trimmed().toInt(&count_ok);
    files << VanSentFile{Field(entry, 5, 3), Field(entry, 8, 8), Field(entry, 16, 6),
                         count_ok ? records : -1};
  }
  return files;
}

std::optional<VanSentFile> MatchingSentFile(const QList<VanSentFile>& listed,
                                            const QList<station::InDoubtFile>& runs,
                                            char kind_code) {
  for (const station::InDoubtFile& run : runs) {
    if (run.request_sent_at.size() != 14 || run.record_count < 0) continue;
    for (const VanSentFile& file : listed) {
      if (file.business.isEmpty() || file.business.at(0) != QLatin1Char(kind_code)) continue;
      if (file.record_count != run.record_count) continue;
      if (file.send_date != run.request_sent_at.left(8)) continue;
      if (file.send_date + file.send_time < run.request_sent_at) continue;
      return file;
    }
  }
  return std::nullopt;
}

}  // namespace vanlink
