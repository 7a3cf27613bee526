#pragma once

#include <QMenu>
#include <QString>
#include <QTableWidget>
#include <functional>
#include <span>

namespace vanlink {

// A grid of the link window in the session's row numbers: row 0 is the title row, kept in the
// table's header so it stays in sight while the rows scroll and can never be selected or marked;
// data row r is table row r - 1. Every column grows to hold its longest text in the grid's font
// and never shrinks below its given width.
class TitledGrid final : public QTableWidget {
  Q_OBJECT

 public:
  TitledGrid(QWidget* owner, const char* name, std::span<const int> widths, QMenu* popup);

  QString cellText(int column, int row) const;
  void setCellText(int column, int row, const QString& text);
  int rows() const { return rowCount() + 1; }  // with the title row
  void setRows(int rows);
  // The session row under a point of the viewport; -1 below the last row.
  int rowAtPoint(QPoint at) const;
  // The session row of a table row.
  static int SessionRow(int table_row) { return table_row < 0 ? table_row : table_row + 1; }

  // The room a text needs in a data cell and in a title: the text and a margin on both sides.
  int DataWidth(const QString& text) const;
  int TitleWidth(const QString& text) const;

 private:
  void FitColumn(int column, int width);
};

// Passes the presses and double clicks on the grid's viewport to the window.
void WatchGridPointer(TitledGrid* grid, std::function<void(QPoint)> press,
                      std::function<void()> double_click);

}  // namespace vanlink
