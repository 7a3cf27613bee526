#pragma once

#include <QCalendarWidget>
#include <QDateEdit>
#include <QMap>
#include <QSqlDatabase>

class QLabel;

namespace station {

// The drop-down calendar of the station's date fields: its header reads "2026년 12월", Saturdays
// are blue, Sundays and the registered holidays red on a tinted cell with the holiday's name as
// the tip.
class StationCalendar final : public QCalendarWidget {
  Q_OBJECT

 public:
  explicit StationCalendar(QWidget* parent = nullptr);

  void MarkHolidays(const QMap<QDate, QString>& holidays);
  QString HeaderText() const;

 private:
  void ShowHeader();

  QLabel* header_;
  QMap<QDate, QString> holidays_;
};

// A date field as on the branch PCs: Alt+Down, Alt+Up and F4 open the calendar and change
// nothing else; Tab leaves the field in one step instead of walking its year, month and day;
// Ctrl with an arrow or page key changes nothing (no silent ten-year jumps).
class DateField final : public QDateEdit {
  Q_OBJECT

 public:
  explicit DateField(QWidget* parent = nullptr);

  StationCalendar* Calendar() const { return calendar_; }
  void MarkHolidays(const QMap<QDate, QString>& holidays) { calendar_->MarkHolidays(holidays); }
  void OpenCalendar();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  StationCalendar* calendar_;
};

// Every date of table holyday with its description; empty when the table cannot be read.
QMap<QDate, QString> RegisteredHolidays(const QSqlDatabase& db);

}  // namespace station
