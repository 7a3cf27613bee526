#pragma once

#include "station_root.h"

#include <QDialog>

class QPlainTextEdit;

namespace station {
class MessageBoxes;
}

// The station's user manual, readme.txt (the station folder's own or the default), read-only.
class TFlowfrm final : public QDialog {
  Q_OBJECT

 public:
  TFlowfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
           QWidget* parent = nullptr);

  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;

  QPlainTextEdit* Memo1;
};
