#pragma once

#include "message_boxes.h"
#include "station_root.h"
#include "trade_codes.h"
#include "transfer/account_lines.h"
#include "transfer/prepare_transfer.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace station {
class DateField;
}

namespace modules {

class AccountLinesFilter;
class AccountLinesModel;
class BackgroundWork;
class GroupSource;

// 대량입금 / 대량출금: one transfer file of one institution, trade code and trade date, its
// accounts typed into the grid or read from a CSV or .xlsx file.
class TransferPrepareWindow final : public QDialog {
  Q_OBJECT

 public:
  TransferPrepareWindow(station::StationRoot root, QSqlDatabase db, station::Direction direction,
                        station::MessageBoxes& boxes, QWidget* parent = nullptr);
  ~TransferPrepareWindow() override;

  // Where the file to import comes from; a file dialog unless a test sets another.
  std::function<QString()> ask_import_path;

  // 대량입금 그룹 / 대량출금 그룹: the accounts come from a saved group of the institution, and a
  // list file gives only this time's amounts.
  void UseGroups();
  void LoadChosenGroup();

  // Reads and checks the file off the window's thread; the grid takes it when both are done.
  void ImportAccountsFile(const QString& path);
  bool Busy() const;
  void CheckLines();  // re-checks the grid and shows each line's fault and the totals
  bool SaveTransferFile();
  void AddLine();        // 행 추가: the cursor goes into the new line's account cell
  void GoToNextFault();  // F8: the next line with a fault after the current one
  bool Unsaved() const { return unsaved_; }
  const transfer::CheckedAccounts& checked() const { return checked_; }

  // Escape and the close box: typed or read accounts not yet saved are given up only after a
  // question, whose default is No.
  void reject() override;

 private:
  void FillTradeCodes();
  void ShowInstitution();
  void ShowTotals();
  void ShowBusy(bool busy);
  transfer::TransferRequest Request() const;

  station::StationRoot root_;
  QSqlDatabase db_;
  station::Direction direction_;
  station::MessageBoxes& boxes_;
  station::TransferLayout layout_;
  transfer::CheckedAccounts checked_;
  AccountLinesModel* lines_;
  AccountLinesFilter* shown_lines_;
  bool unsaved_ = false;
  GroupSource* groups_ = nullptr;
  QFormLayout* form_;

  QLineEdit* Edit1;                     // 기관코드, offering the registered institutions
  QLabel* Label1;                       // the institution's name
  QComboBox* ComboBox1;                 // 업무구분
  station::DateField* DateTimePicker1;  // 이체일자
  QTableView* StringGrid1;              // 행, 계좌번호, 금액, 오류
  QCheckBox* CheckBox1;                 // 오류만
  QLabel* Panel1;                       // totals
  BackgroundWork* work_;
  QPushButton* BitBtn1;  // 파일 불러오기
  QPushButton* BitBtn2;  // 행 추가
  QPushButton* BitBtn3;  // 행 삭제
  QPushButton* BitBtn4;  // 검사
  QPushButton* BitBtn5;  // 저장
  QPushButton* BitBtn6;  // 닫기
  QPushButton* BitBtn9;  // 다음 오류
};

// The module entry's work: opens the station database, shows the window modally, closes it again.
void RunPrepareModule(station::Direction direction);
void RunGroupPrepareModule(station::Direction direction);

}  // namespace modules
