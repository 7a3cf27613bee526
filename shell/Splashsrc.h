#pragma once

#include "station_root.h"

#include <QWidget>

class QLabel;

namespace station {
class MessageBoxes;
}
namespace shell {
class PictureLabel;
}

// The splash window: shown after the login while the other windows come up, on top of them;
// the main window's timer takes it down, or a click on its picture.
class TSplashfrm final : public QWidget {
  Q_OBJECT

 public:
  TSplashfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
             QWidget* parent = nullptr);

  void SetStatusText(const QString& text);
  QString StatusText() const;

  void Image1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;

  shell::PictureLabel* Image1;
  QLabel* Panel1;
};
