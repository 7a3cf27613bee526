/*
 * Reads the VAN host's kind S list messages and decides whether one file in doubt reached the
 * host. AddListMessage is called for each message of an inquiry: it appends the parsed entries and
 * marks the list whole when a message holds fewer than kListEntriesPerMessage entries that all
 * fit. IsListContinuation recognizes a further message numbered 2 or more. ReconcileInDoubt gives
 * a verdict only if the list was asked after the file's last block, covers the runs' days and is
 * whole. It then needs exactly one matching entry that no other journal file could share.
 */
#include "send/send_reconciliation.h"

#include "send/send_trade.h"

namespace vanlink {
namespace {

// Entry i begins at 64 + 41·i; entry 2 spans bytes 146 to 186.
constexpr qsizetype kEntriesStart = 64;
constexpr qsizetype kEntryWidth = 41;

QString Field(QByteArrayView entry, qsizetype at, qsizetype width) {
  return QString::fromLatin1(entry.sliced(at, width));
}

// The entry count is the two digits at bytes 30–31; a shorter message or non-digits give nullopt.
std::optional<int> CountOf(QByteArrayView message) {
  if (message.size() < 32) return std::nullopt;
  bool ok = false;
  const int count = message.sliced(30, 2).toByteArray().toInt(&ok);
  if (!ok) return std::nullopt;
  return count;
}

// An 8-digit date plus a 6-digit time gives 14 characters, which compare as strings in the same
// order as the journal's 14-digit times.
QString Moment(const VanSentFile& file) { return file.send_date + file.send_time; }

// Whether the entry could have been made by the run: its send request left at or before the
// entry's moment and its last block at or after it.
bool WithinRun(const VanSentFile& file, const station::InDoubtFile& run) {
  // A run without both full 14-digit times can never match.
  if (run.request_sent_at.size() != 14 || run.last_block_sent_at.size() != 14) return false;
  const QString moment = Moment(file);
  return moment >= run.request_sent_at && moment <= run.last_block_sent_at;
}

bool SameFacts(const VanSentFile& file, const station::InDoubtFile& run, char kind_code,
               const QString& station_code) {
  // The sender is trimmed before comparison, and the business field's first character must equal
  // the trade kind's code.
  return file.sender.trimmed() == station_code && !file.business.isEmpty() &&
         file.business.at(0) == QLatin1Char(kind_code) && file.record_count == run.record_count &&
         WithinRun(file, run);
}

bool SameFile(const station::InDoubtFile& a, const station::InDoubtFile& b) {
  return a.file.trade_date == b.file.trade_date && a.file.trade_code == b.file.trade_code &&
         a.file.institution_code == b.file.institution_code;
}

// An unknown trade code gives '\0'.
char KindCodeOf(const QString& trade_code) {
  const auto kind = TradeKindOf(trade_code);
  return kind ? kind->kind_code : '\0';
}

Reconciliation CannotDecide(const QString& why) {
  return {ReconcileVerdict::CannotDecide, std::nullopt,
          QStringLiteral("VAN의 송신목록으로는 판단할 수 없습니다: ") + why};
}

}  // namespace

QList<VanSentFile> SentFilesOfList(QByteArrayView message) {
  QList<VanSentFile> files;
  const auto count = CountOf(message);
  if (!count) return files;
  for (int i = 0; i < *count; ++i) {
    const qsizetype at = kEntriesStart + kEntryWidth * i;
    // Reading stops at the first entry that would run past the message, even if the count promises
    // more.
    if (at + kEntryWidth > message.size()) break;
    const QByteArrayView entry = message.sliced(at, kEntryWidth);
    if (entry[0] != 'S') continue;
    bool count_ok = false;
    // An unreadable record count becomes -1.
    const int records = Field(entry, 28, 6).trimmed().toInt(&count_ok);
    files << VanSentFile{Field(entry, 1, 4), Field(entry, 5, 3), Field(entry, 8, 8),
                         Field(entry, 16, 6), count_ok ? records : -1};
  }
  return files;
}

void AddListMessage(VanSentList& list, QByteArrayView message) {
  // Every message is counted and its entries kept; whole, once set, is never cleared. A count of
  // 23 leaves it unset and a further message is expected, while a count of 5 needs at least 64 +
  // 205 = 269 bytes.
  ++list.messages;
  list.files += SentFilesOfList(message);
  const auto count = CountOf(message);
  // A count the message cannot hold leaves the list unfinished: it decides nothing.
  if (count && *count < kListEntriesPerMessage &&
      kEntriesStart + kEntryWidth * *count <= message.size())
    list.whole = true;
}

bool IsListContinuation(QByteArrayView message) {
  // Bytes 1–7 carry the type and work code and bytes 32–38 the message number; ok is read after
  // toInt has set it.
  if (message.size() < 39 || message.sliced(1, 7) != "0620100") return false;
  bool ok = false;
  return message.sliced(32, 7).toByteArray().toInt(&ok) > 1 && ok;
}

Reconciliation ReconcileInDoubt(const std::optional<VanSentList>& list,
                                const QList<station::InDoubtFile>& runs,
                                const QList<station::InDoubtFile>& others, char kind_code,
                                const QString& station_code) {
  // Across all runs this finds the latest last block and the earliest and latest request days.
  // With no runs, first_day stays empty and no decision is possible.
  QString last_block;
  QString first_day;
  QString last_day;
  for (const station::InDoubtFile& run : runs) {
    last_block = qMax(last_block, run.last_block_sent_at);
    const QString day = run.request_sent_at.left(8);
    if (first_day.isEmpty() || day < first_day) first_day = day;
    last_day = qMax(last_day, day);
  }
  // The list must have been asked strictly after the last block left, or it may predate the file's
  // arrival.
  if (!list || station::JournalTime(list->asked_at) <= last_block)
    return CannotDecide(QStringLiteral(
        "이 파일을 송신한 후 조회한 송신목록이 없습니다. 목록 수신(S [송신전체])을 먼저 하시기 "
        "바랍니다."));
  if (first_day.isEmpty() || list->from_date > first_day || list->to_date < last_day)
    return CannotDecide(
        QStringLiteral("송신목록의 조회기간에 송신일자 %1이(가) 없습니다.").arg(first_day));
  if (!list->whole) return CannotDecide(QStringLiteral("송신목록을 끝까지 받지 못했습니다."));

  // Each host entry is added at most once, even if it matches several runs.
  QList<VanSentFile> candidates;
  for (const VanSentFile& file : list->files)
    for (const station::InDoubtFile& run : runs)
      if (SameFacts(file, run, kind_code, station_code)) {
        candidates << file;
        break;
      }
  if (candidates.isEmpty())
    return {ReconcileVerdict::NotHeld, std::nullopt,
            QStringLiteral("VAN의 송신목록에는 같은 파일이 없습니다.")};
  if (candidates.size() > 1)
    return CannotDecide(
        QStringLiteral("송신목록에 같은 건수의 파일이 %1건 있습니다.").arg(candidates.size()));
  const VanSentFile& held = candidates.first();
  // Another file with the same facts makes the entry ambiguous; the file in doubt itself is
  // skipped by its key.
  for (const station::InDoubtFile& other : others)
    if (!runs.isEmpty() && !SameFile(other, runs.first()) &&
        SameFacts(held, other, KindCodeOf(other.file.trade_code), station_code))
      return CannotDecide(
          QStringLiteral(
              "같은 시각에 같은 건수로 송신한 다른 파일(기관코드 %1)과 구별할 수 없습니다.")
              .arg(other.file.institution_code));
  return {ReconcileVerdict::Held, held,
          QStringLiteral(
              "VAN에 같은 파일이 도착한 기록이 있습니다. (송신일자 %1, 송신시간 %2, 데이터건수 %3)")
              .arg(held.send_date, held.send_time)
              .arg(held.record_count)};
}

}  // namespace vanlink
