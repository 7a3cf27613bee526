#pragma once

#include "station_root.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace station {
class MessageBoxes;
}

// The login window: asks for the branch's login password before anything else is shown. Three
// wrong entries, the Cancel button or the close box end it as cancelled.
class TPasschkfrm final : public QDialog {
  Q_OBJECT

 public:
  TPasschkfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
              QWidget* parent = nullptr);

  // The short date format the start-up test writes today's date with.
  void SetShortDateFormat(const QString& format) { short_date_format_ = format; }

  void FormShow();
  void CheckPassword();
  void BitBtn2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;
  QString short_date_format_;
  int attempts_ = 0;
  QString expected_password_;

  QLineEdit* Edit1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
};
