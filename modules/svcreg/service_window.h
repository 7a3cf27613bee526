#pragma once

#include "message_boxes.h"
#include "registers/trade_names.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QTableWidget;

namespace modules {

// 서비스등록: the names of the station's trade codes, edited in a grid.
class TSvcRegFrm final : public QDialog {
  Q_OBJECT

 public:
  TSvcRegFrm(QSqlDatabase db, station::MessageBoxes& boxes, QWidget* parent = nullptr);

  bool SaveNames();

 private:
  void Reload();

  QSqlDatabase db_;
  station::MessageBoxes& boxes_;
  QList<registers::TradeEntry> shown_;

  QTableWidget* StringGrid1;  // 업무구분, 입출금, 업무명
  QPushButton* BitBtn1;       // 저장
  QPushButton* BitBtn2;       // 닫기
};

void RunServiceModule();

}  // namespace modules
