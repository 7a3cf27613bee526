#pragma once

#include "message_boxes.h"
#include "registers/institutions.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace modules {

// 거래처등록: the institutions the branch serves; a list above, the chosen one's fields below.
class TCustRegFrm final : public QDialog {
  Q_OBJECT

 public:
  TCustRegFrm(QSqlDatabase db, station::TransferLayout layout, station::MessageBoxes& boxes,
              QWidget* parent = nullptr);

  void NewInstitution();
  void ShowInstitution(const QString& code);
  bool SaveInstitution();
  bool DeleteInstitution();
  bool ToggleClosed();

 private:
  void Reload();
  void FillTradeCodes();
  registers::Institution Entered() const;

  QSqlDatabase db_;
  station::TransferLayout layout_;
  station::MessageBoxes& boxes_;
  QList<registers::Institution> shown_;
  bool editing_existing_ = false;

  QTableWidget* StringGrid1;  // 기관코드, 거래처명, 구분, 업무구분, 연락처, 상태
  QCheckBox* CheckBox1;       // 해지된 거래처도 보기
  QLineEdit* Edit1;           // 기관코드
  QLineEdit* Edit2;           // 거래처명
  QComboBox* ComboBox1;       // 구분 (입금/출금)
  QComboBox* ComboBox2;       // 업무구분
  QLineEdit* Edit3;           // 연락처
  QLineEdit* Edit4;           // 메모
  QPushButton* BitBtn1;       // 신규
  QPushButton* BitBtn2;       // 저장
  QPushButton* BitBtn3;       // 삭제
  QPushButton* BitBtn4;       // 해지 / 해지취소
  QPushButton* BitBtn5;       // 닫기
};

void RunCustomerModule();

}  // namespace modules
