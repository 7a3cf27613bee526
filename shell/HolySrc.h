#pragma once

#include "station_root.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace station {
class DateField;
class MessageBoxes;
}  // namespace station

// The holiday calendar: registers a picked date with a short description in holyday, or removes
// the listed holiday of the grid's current row.
class THolyFrm final : public QDialog {
  Q_OBJECT

 public:
  THolyFrm(const station::StationRoot& root, station::MessageBoxes& boxes,
           QWidget* parent = nullptr);
  ~THolyFrm() override;

  // "yyyymmdd" of the date the next registration applies to; follows the date picker.
  const QString& SelectedHolyDate() const { return SelectedHolyDate_; }

  void FormShow();
  // Re-reads the list into the grid; false when the database failed and the error was shown.
  bool RefreshHolidays();
  void DateTimePicker1Change();
  void DBGrid1DblClick();
  void ApplyHoliday();
  void DeleteHoliday();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;
  QString connection_name_;
  QString SelectedHolyDate_;
  bool shown_ = false;

  QLabel* Panel1;
  station::DateField* DateTimePicker1;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button2;
  QLabel* Panel2;
  QLineEdit* Edit1;
  QTableWidget* DBGrid1;
};
