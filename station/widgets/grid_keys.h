#pragma once

class QAbstractItemView;

namespace station {

// A grid is one stop in its window's tab order, never a trap: Tab and Shift+Tab leave it, and so
// do Ctrl+Tab, Ctrl+Shift+Tab, F6 and Shift+F6, which clerks press to get out of a list; the
// arrow keys move from cell to cell inside it. A cell being edited takes its text first.
void LeaveGridByTab(QAbstractItemView* grid);

}  // namespace station
