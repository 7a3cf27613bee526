#pragma once

#include "station_root.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace station {
class DateField;
class MessageBoxes;
}  // namespace station

// Deletes the detail and group rows of one transfer kind whose trade date lies in a chosen range.
class TDataDeletefrm final : public QDialog {
  Q_OBJECT

 public:
  TDataDeletefrm(const station::StationRoot& root, station::MessageBoxes& boxes,
                 QWidget* parent = nullptr);
  ~TDataDeletefrm() override;

  void FormShow();
  void DeleteOldData();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;
  QString connection_name_;
  bool shown_ = false;

  QLabel* Panel2;
  QComboBox* ComboBox1;
  QLabel* Panel3;
  station::DateField* DateTimePicker1;
  QLabel* Panel4;
  station::DateField* DateTimePicker2;
  QPushButton* Button1;
  QPushButton* Button2;
};
