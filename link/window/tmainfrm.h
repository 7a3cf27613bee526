/*
 * Declares the link window, which is both a QWidget and the session's LinkUi: it creates and owns
 * the LinkSession and exposes its controls as public pointers. The session drives the window only
 * through the LinkUi overrides, while the window's private handlers forward clicks and changes
 * back to the session. session_ is a member, destroyed in ~TMainFrm before the QWidget base
 * deletes the child controls, so the session is gone before the controls it reached.
 */
#pragma once

#include "session/link_session.h"
#include "session/link_ui.h"
#include "widgets/date_field.h"
#include "window/titled_grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <memory>

namespace vanlink {

// The link window: every control of the link program, the session behind them, and the notices.
// Each handler forwards to the session; the session reaches the controls through LinkUi.
class TMainFrm final : public QWidget, public LinkUi {
  Q_OBJECT

 public:
  TMainFrm(station::StationRoot root, station::MessageBoxes& boxes, const station::Clock& clock,
           LinkTiming timing = {}, QWidget* parent = nullptr);
  ~TMainFrm() override;

  // Valid from construction on; the reference is to the session the window owns, so it must not be
  // kept past the window's life.
  LinkSession& session() { return *session_; }

  // LinkUi
  void showNotice(const QString& text, int ms) override;
  void setStatusLine(const QString& line) override;
  void appendMemoLine(const QString& line) override;
  void clearMemo() override;
  void setButtonEnabled(LinkButton button, bool enabled) override;
  void setProgress(int position) override;
  void setListDates(const QDate& from, const QDate& to) override;
  QDate listFromDate() const override;
  QDate listToDate() const override;
  void selectFirstListKind() override;
  QString listKindText() const override;
  QString editText(PasswordEdit edit) const override;
  void setEditText(PasswordEdit edit, const QString& text) override;
  void focusEdit1() override;
  QString cellText(LinkGrid grid, int column, int row) const override;
  void setCellText(LinkGrid grid, int column, int row, const QString& text) override;
  int rowCount(LinkGrid grid) const override;
  void setRowCount(LinkGrid grid, int rows) override;
  void showGrid(LinkGrid grid) override;
  LinkGrid shownGrid() const override;
  void setGridCaption(const QString& caption) override;
  void closeWindow() override;
  // The clerk reads the texts; the outcome is for windows without a clerk.
  void exchangeEnded(const ExchangeOutcome& /*outcome*/) override {}

  // Set once in BuildControls and owned by the window as Qt children; the names match the
  // LinkButton, PasswordEdit and LinkGrid values that select them.
  QPushButton* FlatButton1;
  QPushButton* FlatButton9;
  QPushButton* FlatButton5;
  QPushButton* FlatButton6;
  QPushButton* FlatButton10;
  QPushButton* FlatButton2;
  QPushButton* FlatButton7;
  QPushButton* FlatButton3;
  QPushButton* FlatButton4;
  QPushButton* FlatButton8;
  QLabel* Panel4;
  QProgressBar* ProgressBar1;
  QLabel* Panel6;
  QLabel* Panel7;
  QLineEdit* Edit1;
  QLabel* Panel8;
  QLineEdit* Edit2;
  QLabel* Panel9;
  QLineEdit* Edit3;
  QLabel* Panel13;
  station::DateField* DateTimePicker1;
  QLabel* Label1;
  station::DateField* DateTimePicker2;
  QLabel* Panel14;
  QComboBox* ComboBox1;
  QLabel* Panel3;
  TitledGrid* StringGrid1;
  TitledGrid* StringGrid2;
  // Built in BuildControls before the grids, which take them as their popups.
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QPlainTextEdit* Memo1;
  QLabel* Panel11;
  QLabel* Panel12;

 protected:
  // Runs FormShow at the first show only; later shows reach just QWidget's handler.
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void FlatButton1Click();
  void FlatButton9Click();
  void FlatButton5Click();
  void FlatButton6Click();
  void FlatButton10Click();
  void FlatButton8Click();
  void FlatButton2Click();
  void FlatButton7Click();
  void FlatButton3Click();
  void FlatButton4Click();
  void DateTimePicker1Change();
  void DateTimePicker2Change();
  void ComboBox1Change();
  void BuildControls();
  QPushButton* Button(const char* name, const QString& caption, bool enabled,
                      void (TMainFrm::*click)());
  TitledGrid* Grid(LinkGrid grid) const;

  // ---------------------------------------------------------------------------------------------
  // Send flow
  void WireSendGrid();
  // Opens PopupMenu1 at the last recorded press, only over a data row whose status cell holds a
  // status.
  void StringGrid1DblClick();
  // End of send flow
  // ---------------------------------------------------------------------------------------------

  // ---------------------------------------------------------------------------------------------
  // Receive flow
  void WireReceiveGrid();
  void StringGrid2DblClick();
  // End of receive flow
  // ---------------------------------------------------------------------------------------------

  station::MessageBoxes& boxes_;
  // Keeps FormShow to the first show event.
  bool shown_ = false;
  // Created in the constructor after the controls are built; null before that, so no handler may
  // run earlier.
  std::unique_ptr<LinkSession> session_;
};

}  // namespace vanlink
