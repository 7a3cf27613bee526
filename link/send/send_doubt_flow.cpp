// Files in doubt: the last data block left and no booked answer came back, so the VAN host may
// hold the file whole. "데이타 송신" passes them over; only the clerk settles them, through the
// send grid's popup, by sending again or booking as sent, each after a question.
#include "send/book_sent_file.h"
#include "send/send_list.h"
#include "send/send_reconciliation.h"
#include "send/send_trade.h"
#include "session/link_session.h"

namespace vanlink {
namespace {

QString InstitutionAndDate(const station::SendFileKey& key) {
  return u"[기관코드 %1, 이체일자 %2]"_qs.arg(key.institution_code, key.trade_date);
}

}  // namespace

// Built from the sending_* fields that OpenSendFile fills, so it names the file of the run's
// current row.
station::SendFileKey LinkSession::SendingFileKey() const {
  return {sending_trade_date, TwoDigitTradeCode(sending_trade_code), sending_institution_code};
}

// grid_row is 1-based while send_trade_codes is indexed from 0, hence grid_row - 1.
station::SendFileKey LinkSession::SendRowFileKey(int grid_row) const {
  return {ui_.cellText(LinkGrid::StringGrid1, kSendDateColumn, grid_row),
          TwoDigitTradeCode(send_trade_codes[std::size_t(grid_row - 1)]),
          ui_.cellText(LinkGrid::StringGrid1, kSendInstitutionColumn, grid_row)};
}

// RequestNextFile calls this for a row in doubt. The row keeps its in-doubt status, the skip is
// reported, and the run goes on to the next row.
void LinkSession::PassOverInDoubtRow(int grid_row) {
  ui_.setCellText(LinkGrid::StringGrid1, kSendStatusColumn, grid_row,
                  QString::fromUtf8(station::kInDoubtStatus));
  ShowStatus(u"%1 파일은 송신결과 확인이 필요하여 송신하지 않습니다. (확인필요)"_qs.arg(
                 InstitutionAndDate(SendRowFileKey(grid_row))),
             true);
}

void LinkSession::MarkSendingFileInDoubt() {
  last_block_journaled = false;
  // send_row is 0-based, so the file's grid row is send_row + 1.
  const int grid_row = send_row + 1;
  // The row is marked only while it still shows the institution and date of the file being sent; a
  // row that no longer holds that file is left as it is.
  if (ui_.cellText(LinkGrid::StringGrid1, kSendInstitutionColumn, grid_row) !=
          sending_institution_code ||
      ui_.cellText(LinkGrid::StringGrid1, kSendDateColumn, grid_row) != sending_trade_date)
    return;
  ui_.setCellText(LinkGrid::StringGrid1, kSendStatusColumn, grid_row,
                  QString::fromUtf8(station::kInDoubtStatus));
  ShowStatus(
      u"%1 파일의 마지막 블록을 송신한 후 응답을 받지 못했습니다. 확인필요로 표시합니다."_qs.arg(
          InstitutionAndDate(SendingFileKey())),
      true);
}

int LinkSession::SelectedSendRow() const {
  // With no selection (0), the first row is used.
  return send_grid_selected_row == 0 ? 1 : send_grid_selected_row;
}

// The unsettled runs of the selected row's file; nullopt (with a notice) when the row is not one
// in doubt or the journal cannot be read.
std::optional<QList<station::InDoubtFile>> LinkSession::SelectedInDoubtRuns(int grid_row) {
  // Nothing is settled while a run waits for an answer, because the run may be sending that very
  // file.
  if (SendRunUnderWay()) {
    ShowNotice(QString::fromUtf8(kSendRunUnderWayText), 2);
    return std::nullopt;
  }
  // The row must lie within the loaded list and show the in-doubt status.
  if (grid_row < 1 || grid_row > send_row_count ||
      ui_.cellText(LinkGrid::StringGrid1, kSendStatusColumn, grid_row) !=
          QString::fromUtf8(station::kInDoubtStatus)) {
    ShowNotice(u"확인필요 상태의 파일만 처리할 수 있습니다."_qs, 2);
    return std::nullopt;
  }
  QString error;
  // InDoubtRunsOf gives nullopt when the journal cannot be read, with the reason in error.
  auto runs = station::InDoubtRunsOf(Database1, SendRowFileKey(grid_row), &error);
  if (!runs) {
    ShowStatus(u"송신기록(send_journal) 조회 오류: "_qs + error, true);
    return std::nullopt;
  }
  return runs;
}

QString LinkSession::ReconciliationText(const QList<station::InDoubtFile>& runs, int grid_row) {
  const auto kind = TradeKindOf(send_trade_codes[std::size_t(grid_row - 1)]);
  QString from_day;
  QString to_day;
  // Finds the earliest and latest day among the runs' request times (their first eight
  // characters), so the journal is searched only over that span.
  for (const station::InDoubtFile& run : runs) {
    const QString day = run.request_sent_at.left(8);
    // The empty check is needed because an empty string sorts below every day. qMax needs no such
    // check, since any day beats the empty start.
    if (from_day.isEmpty() || day < from_day) from_day = day;
    to_day = qMax(to_day, day);
  }
  QString error;
  const auto others = station::RunsWithLastBlockSent(Database1, from_day, to_day, &error);
  if (!others)
    return u"송신기록(send_journal) 조회 오류로 VAN의 송신목록과 비교할 수 없습니다: "_qs + error;
  // A trade code with no known kind compares with kind code '\0'.
  return ReconcileInDoubt(van_sent_list, runs, *others, kind ? kind->kind_code : '\0',
                          QString::fromLatin1(van_user_code))
      .text;
}

void LinkSession::N5Click() {
  const int grid_row = SelectedSendRow();
  const auto runs = SelectedInDoubtRuns(grid_row);
  if (!runs) return;
  const station::SendFileKey key = SendRowFileKey(grid_row);
  const QString question =
      u"%1 파일은 마지막 블록을 송신한 후 VAN의 응답을 받지 못했습니다.\n"
      "VAN에 이미 파일이 도착했을 수 있으며, 다시 송신하면 이중으로 이체될 수 있습니다.\n"
      "%2\n\n다시 송신하시겠습니까?"_qs.arg(InstitutionAndDate(key),
                                            ReconciliationText(*runs, grid_row));
  if (!boxes_.question(question)) return;
  // Taken after the question, so an open question never holds up the evening run.
  const bool run_holds_lock = HoldsExchangeLock();
  // If the lock cannot be taken, nothing is journaled and the row stays in doubt.
  if (!TakeExchangeLock()) return;
  QString error;
  const bool journaled = station::JournalClerkChoice(
      Database1, key, station::ClerkChoice::SendAgain, clock_.now(), &error);
  // The lock is released only when this click took it; a lock already held by a running exchange
  // stays held.
  if (!run_holds_lock) ReleaseExchangeLock();
  if (!journaled) {
    ShowStatus(u"송신기록(send_journal)에 기록할 수 없어 처리하지 않았습니다: "_qs + error, true);
    return;
  }
  // The row goes back to waiting only after the choice is journaled, so the next "데이타 송신" sends it
  // again.
  ui_.setCellText(LinkGrid::StringGrid1, kSendStatusColumn, grid_row,
                  QString::fromUtf8(kWaitingStatus));
  ShowStatus(u"%1 파일을 송신대기로 바꾸었습니다. 데이타 송신으로 다시 송신합니다."_qs.arg(
                 InstitutionAndDate(key)),
             true);
}

void LinkSession::N6Click() {
  const int grid_row = SelectedSendRow();
  const auto runs = SelectedInDoubtRuns(grid_row);
  if (!runs) return;
  const station::SendFileKey key = SendRowFileKey(grid_row);
  const QString question =
      u"%1 파일을 송신하지 않고 송신완료로 처리합니다.\n"
      "VAN에 파일이 도착한 것을 확인한 경우에만 처리하시기 바랍니다.\n"
      "%2\n\n송신완료로 처리하시겠습니까?"_qs.arg(InstitutionAndDate(key),
                                                  ReconciliationText(*runs, grid_row));
  if (!boxes_.question(question)) return;
  // The lock is held the same way as in N5Click: taken after the question, and released below only
  // if this click took it.
  const bool run_holds_lock = HoldsExchangeLock();
  if (!TakeExchangeLock()) return;
  // The send date and start time are those of the run that sent the file.
  const QString started = runs->isEmpty() ? QString() : runs->first().run_started_at;
  // The start time is characters 8 to 13 of run_started_at. The journal step runs inside the
  // booking's transaction, so the clerk's choice is recorded only if the booking commits.
  const Booking booking = vanlink::BookSentFile(
      Database1, root_,
      {send_trade_codes[std::size_t(grid_row - 1)], key.trade_date, key.institution_code,
       started.mid(8, 6).toLatin1(), firm_kind},
      clock_, [&](QString* error) {
        return station::JournalClerkChoice(Database1, key, station::ClerkChoice::BookAsSent,
                                           clock_.now(), error);
      });
  if (!run_holds_lock) ReleaseExchangeLock();
  // Failures are shown even when nothing was booked; only a committed booking marks the row sent.
  for (const QString& failure : booking.failures) ShowStatus(failure, true);
  if (!booking.booked) return;
  ui_.setCellText(LinkGrid::StringGrid1, kSendStatusColumn, grid_row,
                  QString::fromUtf8(kSentStatus));
  ShowStatus(u"%1 파일을 송신완료로 처리했습니다."_qs.arg(InstitutionAndDate(key)), true);
}

}  // namespace vanlink
