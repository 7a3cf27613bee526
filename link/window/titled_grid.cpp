/*
 * Keeps the link window's grids in the session's numbering, where row 0 is the table's horizontal
 * header and data row r is table row r - 1, translating on every read and write. Writing a text
 * widens its column to fit it, so columns only grow. WatchGridPointer hangs an event filter on a
 * grid's viewport that forwards presses and double clicks, and the constructor opens the popup for
 * right clicks inside the rows only.
 */
#include "window/titled_grid.h"

#include "widgets/grid_keys.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

namespace vanlink {
namespace {

// Room on each side of a cell's text, beyond the 2 pixels the drawing keeps from the right edge.
constexpr int kCellMargin = 6;

class GridPointer final : public QObject {
 public:
  GridPointer(QObject* parent, std::function<void(QPoint)> press,
              std::function<void()> double_click)
      : QObject(parent), press_(std::move(press)), double_click_(std::move(double_click)) {}

 protected:
  // The filter only watches: it returns the base result, false, so the table still selects and
  // scrolls as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      press_(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::MouseButtonDblClick)
      double_click_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QPoint)> press_;
  std::function<void()> double_click_;
};

}  // namespace

void WatchGridPointer(TitledGrid* grid, std::function<void(QPoint)> press,
                      std::function<void()> double_click) {
  grid->viewport()->installEventFilter(
      new GridPointer(grid, std::move(press), std::move(double_click)));
}

TitledGrid::TitledGrid(QWidget* owner, const char* name, std::span<const int> widths, QMenu* popup)
    : QTableWidget(1, static_cast<int>(widths.size()), owner) {
  setObjectName(QString::fromLatin1(name));
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(20);
  QHeaderView* titles = horizontalHeader();
  titles->setSectionsClickable(false);
  titles->setHighlightSections(false);
  titles->setContextMenuPolicy(Qt::PreventContextMenu);
  titles->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A stop in the tab order so the last row can be reached from the keyboard, never a trap.
  station::LeaveGridByTab(this);
  for (int column = 0; column < columnCount(); ++column) {
    setHorizontalHeaderItem(column, new QTableWidgetItem);
    setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
  // The popup belongs to the rows: a right click on the titles offers nothing.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this, popup](QPoint at) {
    // The signal's point is in the grid's own coordinates; mapped into the viewport, a point over
    // the header lies outside the viewport's rect and opens nothing.
    const QPoint in_rows = viewport()->mapFrom(this, at);
    if (viewport()->rect().contains(in_rows)) popup->popup(mapToGlobal(at));
  });
}

QString TitledGrid::cellText(int column, int row) const {
  const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  return cell ? cell->text() : QString();
}

void TitledGrid::setCellText(int column, int row, const QString& text) {
  if (row < 0 || column < 0 || column >= columnCount()) return;
  if (row == 0) {
    if (QTableWidgetItem* title = horizontalHeaderItem(column)) title->setText(text);
    FitColumn(column, TitleWidth(text));
    return;
  }
  // An empty text never creates an item, so clearing an untouched cell leaves it without one;
  // cellText reads both cases as empty.
  if (QTableWidgetItem* cell = item(row - 1, column))
    cell->setText(text);
  else if (!text.isEmpty())
    setItem(row - 1, column, new QTableWidgetItem(text));
  // FitColumn never narrows, so a column keeps the width of the longest text it ever held, even
  // after that text is cleared.
  if (!text.isEmpty()) FitColumn(column, DataWidth(text));
}

// The count includes the title row: setRows(1) leaves no data rows, and 0 or less is clamped to
// none.
void TitledGrid::setRows(int rows) { setRowCount(std::max(0, rows - 1)); }

int TitledGrid::rowAtPoint(QPoint at) const { return SessionRow(rowAt(at.y())); }

int TitledGrid::DataWidth(const QString& text) const {
  return fontMetrics().horizontalAdvance(text) + 2 * kCellMargin;
}

int TitledGrid::TitleWidth(const QString& text) const {
  // PM_HeaderMargin is the style's room at each end of a header section, so a title needs it twice
  // as well as the cell margins.
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
  return horizontalHeader()->fontMetrics().horizontalAdvance(text) + 2 * margin + 2 * kCellMargin;
}

void TitledGrid::FitColumn(int column, int width) {
  if (columnWidth(column) < width) setColumnWidth(column, width);
}

}  // namespace vanlink
