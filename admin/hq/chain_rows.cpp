#include "hq/chain_rows.h"

#include <QHash>

namespace hq {

bool DidNotRun(const StationDay& day, QDate date) {
  const auto ran = [date](const std::optional<RunRecord>& run) {
    return run && run->at.date() == date;
  };
  return !ran(day.last_send) && !ran(day.last_receive);
}

QString RunOutcomeName(const RunRecord& run) {
  if (!run.ended) return QStringLiteral("끝나지 않음");
  static const QHash<QString, QString> names{
      {QStringLiteral("done"), QStringLiteral("정상")},
      {QStringLiteral("nothing_to_do"), QStringLiteral("정상 (대상 없음)")},
      {QStringLiteral("refused"), QStringLiteral("실패: 거절됨")},
      {QStringLiteral("no_answer"), QStringLiteral("실패: 응답없음")},
      {QStringLiteral("dropped"), QStringLiteral("실패: 연결끊김")},
      {QStringLiteral("local_fault"), QStringLiteral("실패: 지점 오류")},
      {QStringLiteral("in_doubt"), QStringLiteral("실패: 확인필요")}};
  return names.value(run.outcome, QStringLiteral("실패: ") + run.outcome);
}

}  // namespace hq
