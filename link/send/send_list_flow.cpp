// "송신목록요청": the send list in the send grid, and the clerk's marks on its rows.
#include "send/send_list.h"
#include "session/link_session.h"

#include <utility>

namespace vanlink {
namespace {

const QStringList& SendGridTitles() {
  static const QStringList titles{u"송신상태"_qs, u"업무구분"_qs, u"기관코드"_qs,
                                  u"이체일자"_qs, u"자료건수"_qs, u"이체금액"_qs};
  return titles;
}

const QStringList& RecvGridTitles() {
  static const QStringList titles{
      u"수신상태"_qs, u"수신구분"_qs,     u"송신자코드"_qs, u"업무구분"_qs, u"송신일자"_qs,
      u"송신시간"_qs, u"송신완료시간"_qs, u"데이터건수"_qs, u"일련번호"_qs, u"수신횟수"_qs};
  return titles;
}

}  // namespace

void LinkSession::FlatButton2Click() {
  // The run walks the grid by row number: a new list under it would send or book the wrong file.
  if (SendRunUnderWay()) {
    ShowNotice(QString::fromUtf8(kSendRunUnderWayText), 2);
    return;
  }
  PrepareListGrid(0);
  LoadSendList();
}

void LinkSession::PrepareListGrid(int mode) {
  if (mode == 0 || mode == 1) {
    const LinkGrid grid = mode == 0 ? LinkGrid::StringGrid1 : LinkGrid::StringGrid2;
    const QStringList& titles = mode == 0 ? SendGridTitles() : RecvGridTitles();
    ui_.setGridCaption(mode == 0 ? u"송신 Data 목록"_qs : u"수신 Data 목록"_qs);
    ui_.showGrid(grid);
    for (int column = 0; column < titles.size(); ++column)
      ui_.setCellText(grid, column, 0, titles[column]);
  }
  ClearGrids();
}

void LinkSession::LoadSendList() {
  send_trade_list.clear();
  send_listed_facts.clear();
  send_row_count = 0;

  const SendList list = vanlink::LoadSendList(Database1, root_);
  if (!list.error.isEmpty()) ShowStatus(u"송신목록 조회 오류: "_qs + list.error, true);

  const int n = int(list.rows.size());
  if (n > 0 && ui_.rowCount(LinkGrid::StringGrid1) - 1 < n)
    ui_.setRowCount(LinkGrid::StringGrid1, n + 1);
  for (int i = 0; i < n; ++i) {
    const SendListRow& row = list.rows[i];
    const std::pair<SendColumn, QString> cells[] = {{kSendStatusColumn, row.status},
                                                    {kSendTradeColumn, row.trade_name},
                                                    {kSendInstitutionColumn, row.institution_code},
                                                    {kSendDateColumn, row.trade_date},
                                                    {kSendCountColumn, row.count},
                                                    {kSendAmountColumn, row.amount}};
    for (const auto& [column, text] : cells)
      ui_.setCellText(LinkGrid::StringGrid1, column, i + 1, text);
    send_trade_list << row.trade_code;
    send_listed_facts << row.facts;
    send_trade_codes[std::size_t(i)] = row.trade_code_value;
  }
  send_row_count = n;

  if (n > 0) {
    ui_.setRowCount(LinkGrid::StringGrid1, n + 1);
    SetFlowButtons(true, true, true, false, true);
  } else {
    // A history table that could not be read says nothing about what waits to be sent.
    if (list.error.isEmpty()) {
      ShowNotice(u"송신할 목록이 없습니다."_qs, 2);
      ShowStatus(u"송신할 목록이 없습니다."_qs, true);
    }
    ui_.setRowCount(LinkGrid::StringGrid1, 2);
    for (int column = 0; column < kSendGridColumns; ++column)
      ui_.setCellText(LinkGrid::StringGrid1, column, 1, {});
  }

  // Files that could not be listed or cannot be sent stay waiting in their history tables; the
  // clerk is told instead of their rows quietly going missing.
  for (const QString& code : list.unknown_trade_codes)
    ShowStatus(u"업무구분 [%1]은 송신할 수 없는 업무입니다. 송신불가로 표시합니다."_qs.arg(code),
               true);
  if (list.unlisted > 0) {
    const QString text =
        u"송신대기 파일이 %1건을 넘어 %2건은 목록에 없습니다. 송신 후 다시 목록요청 하십시오."_qs
            .arg(kMaxSendRows)
            .arg(list.unlisted);
    ShowNotice(text, 5);
    ShowStatus(text, true);
  }
  // A list that cannot be read, or has nothing waiting, ends the send before it starts.
  if (!list.error.isEmpty())
    ReportOutcome({Exchange::SendRun, Ending::LocalFault, {}, LocalCause::Database, list.error});
  else if (n == 0)
    ReportOutcome({Exchange::SendRun, Ending::NothingToDo});
}

void LinkSession::StringGrid1SelectCell(int row) { send_grid_selected_row = row; }

void LinkSession::StringGrid1MouseDown(int x, int y) {
  send_grid_mouse_x = x;
  send_grid_mouse_y = y;
}

void LinkSession::N1Click() { MarkSelectedSendRow(kWaitingStatus); }

void LinkSession::N2Click() { MarkSelectedSendRow(kExcludedStatus); }

void LinkSession::MarkSelectedSendRow(const char* status) {
  const int row = SelectedSendRow();
  // A file in doubt is settled only by the clerk's two choices, each after its question.
  if (ui_.cellText(LinkGrid::StringGrid1, kSendStatusColumn, row) ==
      QString::fromUtf8(station::kInDoubtStatus)) {
    ShowNotice(u"확인필요 파일은 '다시 송신' 또는 '송신완료 처리'로 처리하시기 바랍니다."_qs, 3);
    return;
  }
  ui_.setCellText(LinkGrid::StringGrid1, kSendStatusColumn, row, QString::fromUtf8(status));
}

}  // namespace vanlink
