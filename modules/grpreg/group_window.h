#pragma once

#include "message_boxes.h"
#include "registers/account_groups.h"
#include "registers/institutions.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace modules {

// 그룹등록: an institution's saved account groups, each edited in a grid, imported from a list
// and exported.
class TGrpRegFrm final : public QDialog {
  Q_OBJECT

 public:
  TGrpRegFrm(QSqlDatabase db, station::TransferLayout layout, station::MessageBoxes& boxes,
             QWidget* parent = nullptr);

  // Where a list comes from and where an export goes; file dialogs unless a test sets others.
  std::function<QString()> ask_import_path;
  std::function<QString()> ask_export_path;

  void SelectInstitution(const QString& code);
  void SelectGroup(const QString& name);
  void ImportList(const QString& path);
  bool SaveGroup();
  bool DeleteGroup();
  bool ExportGroup(const QString& path);

 private:
  void FillGroups();
  void FillGrid(const QList<registers::GroupMember>& members);
  QList<registers::GroupMember> GridMembers() const;
  registers::AccountGroup Entered() const;
  void CheckGrid();

  QSqlDatabase db_;
  station::TransferLayout layout_;
  station::MessageBoxes& boxes_;
  QList<registers::Institution> institutions_;

  QComboBox* ComboBox1;       // 거래처
  QComboBox* ComboBox2;       // 그룹
  QLineEdit* Edit1;           // 그룹명
  QLineEdit* Edit2;           // 메모
  QTableWidget* StringGrid1;  // 계좌번호, 금액, 메모
  QLabel* Panel1;             // count and faults
  QPushButton* BitBtn1;       // 파일 불러오기
  QPushButton* BitBtn2;       // 행 추가
  QPushButton* BitBtn3;       // 행 삭제
  QPushButton* BitBtn4;       // 저장
  QPushButton* BitBtn5;       // 그룹 삭제
  QPushButton* BitBtn6;       // 내보내기
  QPushButton* BitBtn7;       // 닫기
};

void RunGroupModule();

}  // namespace modules
