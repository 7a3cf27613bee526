#pragma once

#include "station_root.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;
class TSplashfrm;

namespace station {
class MessageBoxes;
}
namespace shell {
class PictureLabel;
}

// The clerk's home screen: the title picture under the menu bar and four large buttons. Most
// commands call an outside module library or start an outside program; the rest open the shell's
// own windows. Closing it ends the shell.
class TMainfrm final : public QMainWindow {
  Q_OBJECT

 public:
  // The splash sequence: five short steps, then a last pause before the splash closes.
  static constexpr int SplashStepCount = 5;
  static constexpr int SplashStepInterval = 10;
  static constexpr int SplashFinalPause = 200;

  TMainfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
           QWidget* parent = nullptr);

  // The splash window the sequence takes down; set before the window is first shown.
  void SetSplash(TSplashfrm* splash) { splash_ = splash; }

  // "0" selects the second transfer-history viewer.
  const QString& HistoryViewerChoice() const { return history_viewer_choice_; }
  const QString& VanCode() const { return van_code_; }

  void FormShow();
  void Timer1Timer();
  void ReadStationSettings();
  // False when the library could not be loaded (its message was shown).
  bool LaunchModule(const QString& fileName, const QString& entryName);
  bool StartProgram(const QString& fileName);
  void ConfirmQuit();

  void BitBtn6Click();
  void N13Click();
  void N12Click();
  void N14Click();
  void N21Click();
  void N17Click();
  void About1Click();
  void N26Click();

 Q_SIGNALS:
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPushButton* AddButton(const QString& name, const QString& caption, const QString& hint,
                         int width);
  QAction* AddItem(QMenu* menu, const QString& name, const QString& caption);
  void BuildMenu();
  QWidget* BuildButtonBar();

  station::StationRoot root_;
  station::MessageBoxes& boxes_;
  QPointer<TSplashfrm> splash_;
  bool shown_ = false;

  QString history_viewer_choice_;
  QString van_code_;
  int splash_step_ = 0;
  bool splash_finishing_ = false;

  QWidget* Panel1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn6;
  QPushButton* BitBtn5;
  shell::PictureLabel* Image1;
  QTimer* Timer1;
};
