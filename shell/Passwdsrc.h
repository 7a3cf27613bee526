#pragma once

#include "station_root.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace station {
class MessageBoxes;
}

// Replaces the branch's login password in config.ini; the login asks for it from the next start.
class TPasswdfrm final : public QDialog {
  Q_OBJECT

 public:
  TPasswdfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
             QWidget* parent = nullptr);

  void FormShow();
  void ReadStoredPassword();
  void ChangePassword();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;
  QString stored_password_;

  QLabel* Panel3;
  QLineEdit* Edit3;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPushButton* Button1;
  QPushButton* Button2;
};
