// The clerk's choice of the listed files to fetch: the selected row and the popup items of the
// receive grid.
#include "receive/list_messages.h"
#include "receive/receive_texts.h"
#include "session/link_session.h"

namespace vanlink {

void LinkSession::StringGrid2SelectCell(int /*column*/, int row) { recv_grid_selected_row = row; }

void LinkSession::StringGrid2MouseDown(int x, int y) {
  recv_grid_mouse_x = x;
  recv_grid_mouse_y = y;
}

int LinkSession::PopupRow() const {
  return recv_grid_selected_row == 0 ? 1 : recv_grid_selected_row;
}

void LinkSession::N3Click() {
  const int row = PopupRow();
  if (!receive::IsReceiveKind(ui_.cellText(LinkGrid::StringGrid2, kRecvKindColumn, row))) {
    ShowNotice(QStringLiteral("송신된 데이타는 수신받을 수 없습니다!"), 2);
    return;
  }
  ui_.setCellText(LinkGrid::StringGrid2, kRecvStatusColumn, row, receive::WaitingText());
}

void LinkSession::N4Click() {
  ui_.setCellText(LinkGrid::StringGrid2, kRecvStatusColumn, PopupRow(), receive::RefusedText());
}

}  // namespace vanlink
