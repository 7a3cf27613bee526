/*
 * The in-memory grids of the recording window. Each grid is a list of rows, and every row holds
 * the full column count of its grid. Reads outside the grid return an empty string, writes outside
 * it are ignored, and resizing adds blank full-width rows.
 */
#include "recording_link_ui.h"

#include <algorithm>

using vanlink::LinkGrid;

namespace {

// Any grid that is not StringGrid1 uses the receive grid's column count.
int ColumnsOf(LinkGrid grid) {
  return grid == LinkGrid::StringGrid1 ? vanlink::kSendGridColumns : vanlink::kRecvGridColumns;
}

}  // namespace

RecordingLinkUi::RecordingLinkUi()
    : list_kinds({QStringLiteral("A[송신+수신]"), QStringLiteral("S [송신전체]"),
                  QStringLiteral("R [수신전체]"), QStringLiteral("E [미수신]"),
                  QStringLiteral("B [기수신]")}),
      grid_caption(QStringLiteral("송신 Data 목록")) {
  // Both grids start with two rows.
  for (LinkGrid grid : {LinkGrid::StringGrid1, LinkGrid::StringGrid2}) setRowCount(grid, 2);
}

QString RecordingLinkUi::cellText(LinkGrid grid, int column, int row) const {
  // value() gives an empty string for a row or column outside the grid, so reading never fails.
  return grids[static_cast<std::size_t>(grid)].value(row).value(column);
}

void RecordingLinkUi::setCellText(LinkGrid grid, int column, int row, const QString& text) {
  QList<QStringList>& rows = grids[static_cast<std::size_t>(grid)];
  if (row < 0 || row >= rows.size() || column < 0 || column >= ColumnsOf(grid)) return;
  // Rows share their storage until one is written (a cleared grid is mostly empty rows).
  const QString& cell = std::as_const(rows)[row][column];
  // The null check matters because a null string and an empty string compare equal. Writing ""
  // into a null cell must still store it.
  if (cell == text && cell.isNull() == text.isNull()) return;
  rows[row][column] = text;
}

int RecordingLinkUi::rowCount(LinkGrid grid) const {
  return static_cast<int>(grids[static_cast<std::size_t>(grid)].size());
}

void RecordingLinkUi::setRowCount(LinkGrid grid, int rows) {
  // A negative count becomes 0. New rows get every column, and shrinking drops rows from the end.
  grids[static_cast<std::size_t>(grid)].resize(std::max(rows, 0), QStringList(ColumnsOf(grid)));
}

QStringList RecordingLinkUi::noticeTexts() const {
  QStringList texts;
  for (const Notice& n : notices) texts << n.text;
  return texts;
}

void RecordingLinkUi::forgetRecords() {
  notices.clear();
  status_lines.clear();
  memo_history.clear();
  memo_clears = 0;
  edit1_focus_count = 0;
  close_requests = 0;
}
