#pragma once

#include "message_boxes.h"
#include "station_root.h"
#include "windows/branch_settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace modules {

// 지점등록: the branch's settings in one window, each field checked before anything is written.
class TBranchFrm final : public QDialog {
  Q_OBJECT

 public:
  TBranchFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent = nullptr);

  bool SaveSettings();

 private:
  BranchSettings Entered() const;

  station::StationRoot root_;
  station::MessageBoxes& boxes_;

  QLineEdit* Edit1;      // VOREL_CODE
  QLineEdit* Edit2;      // VOREL_PASS
  QLineEdit* Edit3;      // 은행코드
  QComboBox* ComboBox1;  // 도람구분
  QLineEdit* Edit4;      // Ip Address
  QLineEdit* Edit5;      // Port No
};

void RunBranchModule();

}  // namespace modules
