// Right before a listed file's send request the database is asked again: the list may be older
// than what another program (the evening run, a second window, a module) has done since.
#include "send/send_list.h"
#include "send/send_recheck.h"
#include "session/link_session.h"

namespace vanlink {
namespace {

// The row's real state, and why it does not go.
struct PassOver {
  const char* status;
  QString reason;
};

PassOver PassOverFor(const Recheck& recheck) {
  switch (recheck.verdict) {
    case RecheckVerdict::Sent:
      return {kSentStatus, u"이미 송신완료된 파일입니다"_qs};
    case RecheckVerdict::InDoubt:
      return {station::kInDoubtStatus, u"송신결과 확인이 필요합니다 (확인필요)"_qs};
    case RecheckVerdict::NotWaiting:
      return {kExcludedStatus, u"송신대기 상태가 아닙니다 (상태 %1)"_qs.arg(recheck.status)};
    case RecheckVerdict::Gone:
      return {kExcludedStatus, u"송신대기 이력 또는 송신 파일이 삭제되었습니다"_qs};
    case RecheckVerdict::Changed:
      return {kExcludedStatus,
              u"목록요청 후 이력 또는 송신 파일이 바뀌었습니다. 다시 목록요청 하십시오"_qs};
    case RecheckVerdict::Ambiguous:
      return {kExcludedStatus, u"송신대기 이력이 여러 건입니다"_qs};
    case RecheckVerdict::Unreadable:
      return {kWaitingStatus, u"송신대기 이력 조회 오류: "_qs + recheck.error};
    case RecheckVerdict::Waiting:
      break;
  }
  return {kWaitingStatus, QString()};
}

}  // namespace

bool LinkSession::SendRowMayGo(int grid_row) {
  const station::SendFileKey key = SendRowFileKey(grid_row);
  const Recheck recheck =
      RecheckListedFile(Database1, root_, key, send_listed_facts.value(grid_row - 1));
  if (recheck.verdict == RecheckVerdict::Waiting) return true;
  if (recheck.verdict == RecheckVerdict::InDoubt) {
    PassOverInDoubtRow(grid_row);
    return false;
  }
  const PassOver pass = PassOverFor(recheck);
  ui_.setCellText(LinkGrid::StringGrid1, kSendStatusColumn, grid_row,
                  QString::fromUtf8(pass.status));
  ShowStatus(u"[기관코드 %1, 이체일자 %2] 파일은 송신하지 않습니다: %3"_qs.arg(
                 key.institution_code, key.trade_date, pass.reason),
             true);
  return false;
}

}  // namespace vanlink
