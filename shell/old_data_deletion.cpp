#include "old_data_deletion.h"

#include "database.h"

namespace shell {

const std::array<TransferKind, 4>& TransferKinds() {
  static const std::array<TransferKind, 4> kinds{{
      {QStringLiteral("대량입금"), station::Table::kelmarin, station::Table::kinhistory},
      {QStringLiteral("대량출금"), station::Table::kelmarout, station::Table::kouthistory},
      {QStringLiteral("아파트뱅킹"), station::Table::apt, station::Table::apthistory},
      {QStringLiteral("행정빙킹"), station::Table::bokji, station::Table::bokjihistory},
  }};
  return kinds;
}

DeletionOutcome DeleteOldData(const QSqlDatabase& db, const TransferKind& kind, const QString& from,
                              const QString& to, station::MessageBoxes& boxes) {
  QString error;
  const auto details = station::CountTradeDateRange(db, kind.data, from, to, &error);
  if (!details) {
    boxes.error(station::DatabaseErrorText(
        kind.text + QStringLiteral(" 세부자료를 조회할 수 없습니다."), error));
    return DeletionOutcome::DatabaseError;
  }
  if (*details == 0) {
    boxes.warning(QStringLiteral("삭제할 세부자료가 없습니다."));
    return DeletionOutcome::NoDetailRows;
  }
  if (!boxes.question(QStringLiteral("선택한 기간내의 자료(") + QString::number(*details) +
                      QStringLiteral("건)를 정말 삭제 하시겠습니까?"))) {
    boxes.information(QStringLiteral("취소 되었습니다."));
    return DeletionOutcome::Cancelled;
  }

  const station::SqlResult detailsDeleted = station::DeleteTradeDateRange(db, kind.data, from, to);
  if (!detailsDeleted.ok) {
    boxes.error(station::DatabaseErrorText(
        kind.text + QStringLiteral(" 세부자료를 삭제할 수 없습니다."), detailsDeleted.error));
    return DeletionOutcome::DatabaseError;
  }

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
