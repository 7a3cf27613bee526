#pragma once

#include "session/exchange_outcome.h"

#include <QDate>
#include <QString>

namespace vanlink {

// The buttons whose state follows the link; "VOREL 접속", "프로그램 종료" and
// "송,수신현황 Clear" are always enabled.
enum class LinkButton {
  FlatButton2,  // 송신목록요청
  FlatButton7,  // 데이타 송신
  FlatButton3,  // 목록 수신
  FlatButton4,  // 데이타 수신
  FlatButton8,  // 패스워드변경
  FlatButton9,  // 업무개시
  FlatButton5,  // 연결종료
};

enum class LinkGrid {
  StringGrid1,  // send list, 6 columns
  StringGrid2,  // receive list, 10 columns
};

enum class PasswordEdit {
  Edit1,  // current password
  Edit2,  // new password
  Edit3,  // new password, repeated
};

inline constexpr int kSendGridColumns = 6;
inline constexpr int kRecvGridColumns = 10;

// Columns of StringGrid1 and StringGrid2, with their titles. Every reader and writer of a cell
// names its column.
enum SendColumn : int {
  kSendStatusColumn = 0,       // 송신상태
  kSendTradeColumn = 1,        // 업무구분: the trade code's name
  kSendInstitutionColumn = 2,  // 기관코드
  kSendDateColumn = 3,         // 이체일자
  kSendCountColumn = 4,        // 자료건수
  kSendAmountColumn = 5,       // 이체금액
};
enum RecvColumn : int {
  kRecvStatusColumn = 0,    // 수신상태
  kRecvKindColumn = 1,      // 수신구분: "수신", "미수신", "기수신", "송신"
  kRecvSenderColumn = 2,    // 송신자코드
  kRecvTradeColumn = 3,     // 업무구분: "입금" or "출금"
  kRecvDateColumn = 4,      // 송신일자
  kRecvTimeColumn = 5,      // 송신시간
  kRecvDoneTimeColumn = 6,  // 송신완료시간
  kRecvCountColumn = 7,     // 데이터건수
  kRecvSerialColumn = 8,    // 일련번호
  kRecvFetchedColumn = 9,   // 수신횟수
};

// What the session needs of the link window. Boxes go through station::MessageBoxes.
class LinkUi {
 public:
  virtual ~LinkUi() = default;

  // Opens a new notice window that closes itself after `ms` milliseconds.
  virtual void showNotice(const QString& text, int ms) = 0;
  virtual void setStatusLine(const QString& line) = 0;   // Panel12
  virtual void appendMemoLine(const QString& line) = 0;  // Memo1
  virtual void clearMemo() = 0;

  virtual void setButtonEnabled(LinkButton button, bool enabled) = 0;
  virtual void setProgress(int position) = 0;  // ProgressBar1, 0..100

  // DateTimePicker1, DateTimePicker2 and ComboBox1.
  virtual void setListDates(const QDate& from, const QDate& to) = 0;
  virtual QDate listFromDate() const = 0;
  virtual QDate listToDate() const = 0;
  virtual void selectFirstListKind() = 0;
  virtual QString listKindText() const = 0;

  virtual QString editText(PasswordEdit edit) const = 0;
  virtual void setEditText(PasswordEdit edit, const QString& text) = 0;
  virtual void focusEdit1() = 0;

  virtual QString cellText(LinkGrid grid, int column, int row) const = 0;
  virtual void setCellText(LinkGrid grid, int column, int row, const QString& text) = 0;
  virtual int rowCount(LinkGrid grid) const = 0;
  virtual void setRowCount(LinkGrid grid, int rows) = 0;
  // Shows the grid in the shared place and hides the other one.
  virtual void showGrid(LinkGrid grid) = 0;
  virtual LinkGrid shownGrid() const = 0;
  virtual void setGridCaption(const QString& caption) = 0;  // Panel3

  // Closes the link window, which ends the program once the event in progress has finished.
  virtual void closeWindow() = 0;

  // How an exchange ended, reported after the texts that tell the clerk.
  virtual void exchangeEnded(const ExchangeOutcome& outcome) = 0;
};

}  // namespace vanlink
