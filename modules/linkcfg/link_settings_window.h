#pragma once

#include "message_boxes.h"
#include "station_root.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace linkcfg {

// 통신환경설정: the VAN host's address and port in com_cfg.ini, checked as kelmar-station init
// checks them, written without touching any other byte of the file; 연결 시험 opens the link test
// (통신에뮬레이터) on the saved settings.
class TLinkCfgFrm final : public QDialog {
  Q_OBJECT

 public:
  TLinkCfgFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent = nullptr);

  bool BitBtn1Click();  // 저장; false when nothing was written
  void BitBtn2Click();  // 연결 시험

 private:
  station::StationRoot root_;
  station::MessageBoxes& boxes_;
  bool file_usable_ = true;
  QString saved_host_;
  QString saved_port_;

  QLineEdit* Edit1;  // Ip Address
  QLineEdit* Edit2;  // Port No
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;  // 연결 시험
  QPushButton* BitBtn3;  // 닫기
};

}  // namespace linkcfg
