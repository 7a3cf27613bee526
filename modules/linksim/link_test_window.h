#pragma once

#include "link_check_process.h"
#include "message_boxes.h"
#include "station_root.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace linksim {

// 통신에뮬레이터: the link test in a window. The test is vanlink --check-link of the program
// folder, the same one kelmar-station check runs: connect, session key, business opening, the
// host's time, close, each step shown with its time and result as it ends; no file is sent. When a
// step fails, the window says what went wrong and what to tell the VAN's help desk.
class TLinkSimFrm final : public QDialog {
  Q_OBJECT

 public:
  TLinkSimFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent = nullptr);

  void BitBtn1Click();  // 연결 시험
  bool running() const { return test_.running() || waiting_; }

 Q_SIGNALS:
  // The test has ended; status is vanlink's exit status (0 when the link is fine).
  void testEnded(int status);

 private:
  void showLine(const station::LinkCheckLine& line);
  void ended(int status, const QString& error);

  station::StationRoot root_;
  station::MessageBoxes& boxes_;
  station::LinkCheckProcess test_;
  bool waiting_ = false;
  std::optional<station::LinkCheckLine> failed_;
  QStringList help_;

  QLabel* Label1;             // the station and the host
  QTableWidget* StringGrid1;  // one row per step
  QLabel* Label2;             // how the test ended
  QPlainTextEdit* Memo1;      // what to tell the VAN's help desk
  QPushButton* BitBtn1;       // 연결 시험
  QPushButton* BitBtn2;       // 닫기
};

}  // namespace linksim
