/*
 * Declares the about dialog, which is built from the station root and message boxes that its
 * picture loading uses.
 */
#pragma once

#include "station_root.h"

#include <QDialog>

class QLabel;

namespace station {
class MessageBoxes;
}
namespace shell {
class PictureLabel;
}

// The about box: the product picture with the program's version.
class TAboutFrm final : public QDialog {
  Q_OBJECT

 public:
  TAboutFrm(const station::StationRoot& root, station::MessageBoxes& boxes,
            QWidget* parent = nullptr);

  void Image1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;

  shell::PictureLabel* Image1;
  QLabel* Panel1;
};
