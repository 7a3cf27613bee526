#pragma once

#include "message_boxes.h"
#include "station_root.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace databak {

// 자료백업: the station's archives in its backup/ folder, a new one on a click, and a restore from
// the chosen one or from another file, each step's result in the window's log.
class TDataBakFrm final : public QDialog {
  Q_OBJECT

 public:
  TDataBakFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent = nullptr);

  // The archive to restore from when it is not one of the list; a file dialog unless a test sets
  // another. Empty: cancelled.
  std::function<QString()> ask_archive_path;

  QString ArchiveFolder() const;
  void LoadArchives();
  void BitBtn1Click();  // 백업
  void BitBtn2Click();  // 복원 (the chosen archive)
  void BitBtn3Click();  // 다른 파일에서 복원

 private:
  void Restore(const QString& archive);
  void Log(const QString& text);

  station::StationRoot root_;
  station::MessageBoxes& boxes_;

  QLabel* Label1;             // the station
  QTableWidget* StringGrid1;  // archives: file, made, size
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;
  QPushButton* BitBtn4;  // 닫기
  QPlainTextEdit* Memo1;
};

}  // namespace databak
