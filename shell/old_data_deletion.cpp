/*
 * Deletes one transfer kind's rows in a trade-date range, in a fixed order. It counts the detail
 * rows, refuses if files in doubt are in the range, asks the clerk, takes the station lock, and
 * checks for files in doubt again. It then deletes the detail rows, then the link run records, and
 * finally counts and deletes the history rows. Each step that fails or finds nothing reports
 * through the boxes and returns its own DeletionOutcome. Steps already done before a later failure
 * are not undone here.
 */
#include "old_data_deletion.h"

#include "database.h"
#include "link_runs.h"
#include "send_journal.h"
#include "station_lock.h"
#include "trade_codes.h"

namespace shell {

// Built once on first use. Each entry pairs the list text with its detail table and history table.
const std::array<TransferKind, 4>& TransferKinds() {
  static const std::array<TransferKind, 4> kinds{{
      {QStringLiteral("대량입금"), station::Table::kelmarin, station::Table::kinhistory},
      {QStringLiteral("대량출금"), station::Table::kelmarout, station::Table::kouthistory},
      {QStringLiteral("아파트뱅킹"), station::Table::apt, station::Table::apthistory},
      {QStringLiteral("행정빙킹"), station::Table::bokji, station::Table::bokjihistory},
  }};
  return kinds;
}

namespace {

// The kind's files in doubt with a trade date in [from, to], one line each; a file whose trade
// code names no table counts for every kind. Nullopt when the journal cannot be read.
std::optional<QStringList> FilesInDoubt(const QSqlDatabase& db, const TransferKind& kind,
                                        const QString& from, const QString& to, QString* error) {
  const auto in_doubt = station::ListInDoubtFiles(db, error);
  if (!in_doubt) return std::nullopt;
  QStringList lines;
  for (const station::InDoubtFile& f : *in_doubt) {
    const station::SendFileKey& key = f.file;
    // A plain string comparison is enough here because both ends and the key are eight-character
    // yyyymmdd texts. For example, "20230115" falls between "20230101" and "20230131".
    if (key.trade_date < from || key.trade_date > to) continue;
    const station::TradeCode* trade = station::FindTradeCode(QStringView(key.trade_code));
    // A trade code that FindTradeCode does not know returns null and so is not skipped. Such a
    // file counts against every kind.
    if (trade && trade->data_table != kind.data) continue;
    const QString line = QStringLiteral("%1 기관코드 %2 업무구분 %3")
                             .arg(key.trade_date, key.institution_code, key.trade_code);
    // Several journal entries can share date, institution and trade code. They would produce the
    // same line, so each line is listed once.
    if (!lines.contains(line)) lines << line;
  }
  return lines;
}

// False, with the clerk told why, when a file in doubt stands in the range.
bool NoFileInDoubt(const QSqlDatabase& db, const TransferKind& kind, const QString& from,
                   const QString& to, station::MessageBoxes& boxes) {
  QString error;
  const auto in_doubt = FilesInDoubt(db, kind, from, to, &error);
  if (!in_doubt) {
    boxes.error(
        station::DatabaseErrorText(QStringLiteral("송신 기록을 조회할 수 없습니다."), error));
    return false;
  }
  if (in_doubt->isEmpty()) return true;
  boxes.warning(QStringLiteral("선택한 기간에 확인필요 파일이 있어 삭제하지 않습니다.\n") +
                in_doubt->join(u'\n') + QStringLiteral("\n자료송수신 화면에서 먼저 처리하십시오."));
  return false;
}

}  // namespace

DeletionOutcome DeleteOldData(const station::StationRoot& root, const QSqlDatabase& db,
                              const TransferKind& kind, const QString& from, const QString& to,
                              station::MessageBoxes& boxes) {
  QString error;
  const auto details = station::CountTradeDateRange(db, kind.data, from, to, &error);
  if (!details) {
    boxes.error(station::DatabaseErrorText(
        kind.text + QStringLiteral(" 세부자료를 조회할 수 없습니다."), error));
    return DeletionOutcome::DatabaseError;
  }
  // With no detail rows, the function stops before the check for files in doubt and the question,
  // and the history table is not looked at, even if it holds rows in the range.
  if (*details == 0) {
    boxes.warning(QStringLiteral("삭제할 세부자료가 없습니다."));
    return DeletionOutcome::NoDetailRows;
  }
  if (!NoFileInDoubt(db, kind, from, to, boxes)) return DeletionOutcome::FilesInDoubt;
  // The count shown to the clerk comes from before the lock is taken.
  if (!boxes.question(QStringLiteral("선택한 기간내의 자료(") + QString::number(*details) +
                      QStringLiteral("건)를 정말 삭제 하시겠습니까?"))) {
    boxes.information(QStringLiteral("취소 되었습니다."));
    return DeletionOutcome::Cancelled;
  }

  // The lock is requested only after the clerk confirms. A refusal returns StationBusy with
  // nothing deleted.
  station::StationLock lock(root);
  if (!lock.acquire()) {
    boxes.warning(lock.errorText());
    return DeletionOutcome::StationBusy;
  }
  // Looked at under the lock: a send run may have left a file in doubt while the question was
  // open.
  if (!NoFileInDoubt(db, kind, from, to, boxes)) return DeletionOutcome::FilesInDoubt;

  // Detail rows go first. If a later step fails, they stay deleted and the outcome is
  // DatabaseError.
  const station::SqlResult detailsDeleted = station::DeleteTradeDateRange(db, kind.data, from, to);
  if (!detailsDeleted.ok) {
    boxes.error(station::DatabaseErrorText(
        kind.text + QStringLiteral(" 세부자료를 삭제할 수 없습니다."), detailsDeleted.error));
    return DeletionOutcome::DatabaseError;
  }
  // The link program's run records of those days go with the data they moved.
  if (!station::DeleteLinkRuns(db, from, to, &error)) {
    boxes.error(
        station::DatabaseErrorText(QStringLiteral("자료송수신 기록을 삭제할 수 없습니다."), error));
    return DeletionOutcome::DatabaseError;
  }

  // History rows are counted only after the details are gone. Zero here returns NoGroupRows, with
  // the detail deletion already done.
  const auto groups = station::CountTradeDateRange(db, kind.history, from, to, &error);
  if (!groups) {
    boxes.error(station::DatabaseErrorText(
        kind.text + QStringLiteral(" 그룹자료를 조회할 수 없습니다."), error));
    return DeletionOutcome::DatabaseError;
  }
  if (*groups == 0) {
    boxes.warning(QStringLiteral("세부자료는 삭제되었으나 삭제할 그룹자료가 없습니다."));
    return DeletionOutcome::NoGroupRows;
  }
  const station::SqlResult groupsDeleted =
      station::DeleteTradeDateRange(db, kind.history, from, to);
  if (!groupsDeleted.ok) {
    boxes.error(station::DatabaseErrorText(
        kind.text + QStringLiteral(" 그룹자료를 삭제할 수 없습니다."), groupsDeleted.error));
    return DeletionOutcome::DatabaseError;
  }
  boxes.information(QStringLiteral("삭제가 완료 되었습니다."));
  return DeletionOutcome::Completed;
}

}  // namespace shell
