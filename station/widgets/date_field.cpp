/*
 * Builds the station's calendar and date field. StationCalendar hides the toolkit's navigation bar
 * and puts its own above the grid: a label between two page buttons, kept current from
 * currentPageChanged. It colours the weekends and keeps the last holiday map so that a later call
 * can undo those marks. DateField shows that calendar as its popup and opens it from the keyboard
 * by faking a press on its arrow. It also filters keys before the date edit sees them.
 * RegisteredHolidays reads table holyday into the map that MarkHolidays takes.
 */
#include "widgets/date_field.h"

#include "tables.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QTextCharFormat>
#include <QToolButton>

namespace station {
namespace {

QToolButton* PageButton(QWidget* parent, const QString& text, const QString& name) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setAccessibleName(name);
  button->setAutoRaise(true);
  // PageUp and PageDown turn the pages from the keyboard; the buttons are for the mouse.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

StationCalendar::StationCalendar(QWidget* parent) : QCalendarWidget(parent) {
  setObjectName(QStringLiteral("Calendar"));
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setGridVisible(true);
  // The toolkit's own bar puts the month before the year ("12월 2026"); a Korean clerk reads the
  // year first.
  setNavigationBarVisible(false);
  auto* bar = new QWidget(this);
  auto* previous = PageButton(bar, QStringLiteral("◀"), QStringLiteral("이전 달"));
  auto* next = PageButton(bar, QStringLiteral("▶"), QStringLiteral("다음 달"));
  header_ = new QLabel(bar);
  header_->setObjectName(QStringLiteral("CalendarHeader"));
  header_->setAlignment(Qt::AlignCenter);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  row->addWidget(previous);
  row->addWidget(header_, 1);
  row->addWidget(next);
  // The bar goes in only when the widget's layout is a box layout; index 0 puts it above the grid.
  if (auto* column = qobject_cast<QBoxLayout*>(layout())) column->insertWidget(0, bar);
  connect(previous, &QToolButton::clicked, this, &QCalendarWidget::showPreviousMonth);
  connect(next, &QToolButton::clicked, this, &QCalendarWidget::showNextMonth);
  connect(this, &QCalendarWidget::currentPageChanged, this, &StationCalendar::ShowHeader);

  // Each weekday format is read and only its colour is changed, so the rest of the toolkit's
  // format stays.
  QTextCharFormat saturday = weekdayTextFormat(Qt::Saturday);
  saturday.setForeground(QColor(0, 0, 200));
  setWeekdayTextFormat(Qt::Saturday, saturday);
  QTextCharFormat sunday = weekdayTextFormat(Qt::Sunday);
  sunday.setForeground(QColor(200, 0, 0));
  setWeekdayTextFormat(Qt::Sunday, sunday);
  // Sets the label once here, since currentPageChanged fires only on a later page change.
  ShowHeader();
}

QString StationCalendar::HeaderText() const { return header_->text(); }

void StationCalendar::ShowHeader() {
  header_->setText(QStringLiteral("%1년 %2월").arg(yearShown()).arg(monthShown()));
}

void StationCalendar::MarkHolidays(const QMap<QDate, QString>& holidays) {
  // Clears the marks of the previous map first, so a date missing from the new map goes back to
  // plain. An empty map clears them all.
  for (auto it = holidays_.cbegin(); it != holidays_.cend(); ++it)
    setDateTextFormat(it.key(), QTextCharFormat());
  holidays_ = holidays;
  for (auto it = holidays_.cbegin(); it != holidays_.cend(); ++it) {
    QTextCharFormat marked;
    marked.setForeground(QColor(200, 0, 0));
    marked.setBackground(QColor(255, 225, 225));
    marked.setFontWeight(QFont::Bold);
    marked.setToolTip(it.value().isEmpty() ? QStringLiteral("휴일") : it.value());
    setDateTextFormat(it.key(), marked);
  }
}

DateField::DateField(QWidget* parent) : QDateEdit(parent), calendar_(new StationCalendar(this)) {
  // The branch's short date form; a desktop locale's form ("16 Dec 2026", "26. 12. 16.") would
  // differ from every other date the station shows.
  setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  setCalendarPopup(true);
  setCalendarWidget(calendar_);
}

void DateField::OpenCalendar() {
  if (isReadOnly() || !isEnabled()) return;
  // The toolkit opens its calendar only from a press on the drop-down arrow.
  QStyleOptionComboBox option;
  // Describes the field as an editable, framed combo box to ask the style where it draws the
  // drop-down arrow.
  option.initFrom(this);
  option.editable = true;
  option.frame = true;
  option.subControls = QStyle::SC_All;
  const QPoint arrow =
      style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this)
          .center();
  QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  mousePressEvent(&press);
  // Focus goes to the calendar so the arrow keys then move through its days.
  calendar_->setFocus(Qt::PopupFocusReason);
}

void DateField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The keypad flag is dropped so that keypad arrows count like the others.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
  if ((key == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
      (vertical && modifiers == Qt::AltModifier)) {
    event->accept();
    OpenCalendar();
    return;
  }
  // Ctrl or Alt with an arrow or page key is taken and dropped. Alt+Up and Alt+Down never get
  // here, since they opened the calendar above.
  if ((modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
      (vertical || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    event->accept();
    return;
  }
  QDateEdit::keyPressEvent(event);
}

// Calls QWidget's version and skips QDateTimeEdit's, which would move Tab between the year, month
// and day sections.
bool DateField::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

QMap<QDate, QString> RegisteredHolidays(const QSqlDatabase& db) {
  QMap<QDate, QString> holidays;
  auto query =
      SelectWhere(db, Table::holyday, {QStringLiteral("HolyDate"), QStringLiteral("Content")}, {});
  // A failed select gives no query, so the loop does not run and the map stays empty.
  while (query && query->next()) {
    const QDate date = QDate::fromString(query->value(0).toString(), QStringLiteral("yyyyMMdd"));
    // Rows whose date text is not a valid yyyyMMdd date are skipped. For a date on two rows, the
    // row read last gives the text.
    if (date.isValid()) holidays.insert(date, query->value(1).toString().trimmed());
  }
  return holidays;
}

}  // namespace station
