/*
 * Builds the clerk's main window from a menu bar, a bar of four buttons and the title picture, and
 * routes each command one of three ways. LaunchModule calls an entry point in a module library,
 * StartProgram starts an outside program, and ShowModal opens one of the shell's own dialogs. On
 * the first show, FormShow loads the picture and reads the station values, then starts a
 * single-shot timer whose Timer1Timer steps the splash sequence until it closes the splash window.
 * SetSplash must be called before that first show. The closed signal is emitted only for a close
 * that was accepted.
 */
#include "Mainsrc.h"

#include "DataDeleteSrc.h"
#include "FlowSrc.h"
#include "HolySrc.h"
#include "Passwdsrc.h"
#include "Splashsrc.h"
#include "aboutsrc.h"
#include "message_boxes.h"
#include "module_launcher.h"
#include "picture_label.h"
#include "shell_look.h"
#include "shell_settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each of the shell's own windows is made fresh for its command, so it reads its data afresh.
template <typename Window>
void ShowModal(const station::StationRoot& root, station::MessageBoxes& boxes, QWidget* parent) {
  // exec blocks until the dialog is closed, and the dialog is destroyed when this function
  // returns, so no window is kept between commands.
  Window window(root, boxes, parent);
  window.exec();
}

// Shown when a library cannot be loaded; for example "massdep.dll" gives "massdep.dll file Does
// not exist.".
QString ModuleMissingText(const QString& fileName) {
  return fileName + QStringLiteral(" file Does not exist.");
}

}  // namespace

// The timer is only created here and is started on the first show; the station values are likewise
// read on the first show, not during construction.
TMainfrm::TMainfrm(const station::StationRoot& root, station::MessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), root_(root), boxes_(boxes) {
  setObjectName(QStringLiteral("Mainfrm"));
  setWindowTitle(QStringLiteral("도람켈마르OK 뱅킹 (Ver. 1.1)"));
  setFont(shell::ShellFont());
  shell::SetApplicationHintWakeUp();

  BuildMenu();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(BuildButtonBar());
  Image1 = new shell::PictureLabel(central);
  Image1->setObjectName(QStringLiteral("Image1"));
  // Stretch factor 1 gives the picture all the height left below the 47-pixel button bar.
  layout->addWidget(Image1, 1);
  setCentralWidget(central);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Timer1Timer restarts the timer itself after each tick, so every step can choose its own
  // interval (10 ms or 200 ms).
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TMainfrm::Timer1Timer);

  // Escape goes through the same quit confirmation as the 종료 button and the 프로그램종료 menu item.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &TMainfrm::ConfirmQuit);

  resize(800, 600);
  // The 800 by 600 size is what the window returns to when it leaves the maximised state.
  setWindowState(Qt::WindowMaximized);
}

// Requires Panel1 and its layout to exist already, which BuildButtonBar sets up before calling
// this. The fixed height of 43 plus the bar's top and bottom margins of 2 gives the bar's fixed
// height: 43 + 2 + 2 = 47.
QPushButton* TMainfrm::AddButton(const QString& name, const QString& caption, const QString& hint,
                                 int width) {
  auto* button = new QPushButton(caption, Panel1);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setToolTipDuration(shell::kHintShowMs);
  button->setFixedSize(width, 43);
  // With TabFocus, a click on a button does not take keyboard focus away from the window.
  button->setFocusPolicy(Qt::TabFocus);
  Panel1->layout()->addWidget(button);
  return button;
}

QWidget* TMainfrm::BuildButtonBar() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(47);
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(0, 2, 0, 2);
  bar->setSpacing(0);

  BitBtn1 = AddButton(
      QStringLiteral("BitBtn1"), QStringLiteral("대량입금"),
      QStringLiteral(
          "모계좌 에서 금액을 인출하여 상대계좌로 이체작업을 수행 합니다.(대량입금,행정뱅킹 등)"),
      136);
  BitBtn2 = AddButton(QStringLiteral("BitBtn2"), QStringLiteral("대량출금"),
                      QStringLiteral("상대계좌에서 금액을 인출하여 모계좌로 이체작업을 수행 "
                                     "합니다.(대량출금, 아파트 뱅킹 등)"),
                      138);
  BitBtn6 = AddButton(QStringLiteral("BitBtn6"), QStringLiteral("자료송,수신"),
                      QStringLiteral("이체자료를 VOREL으로 송신 및 이체결과를 VOREL으로 부터 "
                                     "수신받는 작업을 수행합니다."),
                      115);
  BitBtn5 = AddButton(QStringLiteral("BitBtn5"), QStringLiteral("종료"),
                      QStringLiteral("프로그램을 종료합니다."), 109);
  // The trailing stretch keeps the buttons packed to the left, at their fixed widths.
  bar->addStretch();

  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  BitBtn6->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  BitBtn5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  // The first two buttons call the same module entries as the 대량입금 and 대량출금 menu items. BitBtn6
  // starts the same program as 전화걸기, but it warns the clerk when the program cannot be started.
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { LaunchModule(QStringLiteral("massdep.dll"), QStringLiteral("p_massdep")); });
  connect(BitBtn2, &QPushButton::clicked, this,
          [this] { LaunchModule(QStringLiteral("masswdr.dll"), QStringLiteral("p_masswdr")); });
  connect(BitBtn6, &QPushButton::clicked, this, &TMainfrm::BitBtn6Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TMainfrm::ConfirmQuit);
  return Panel1;
}

QAction* TMainfrm::AddItem(QMenu* menu, const QString& name, const QString& caption) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  return item;
}

void TMainfrm::BuildMenu() {
  QMenuBar* MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // The file and entry names are captured by value because the slot runs long after BuildMenu has
  // returned.
  const auto module = [this](QMenu* menu, const QString& name, const QString& caption,
                             const QString& fileName, const QString& entryName) {
    connect(AddItem(menu, name, caption), &QAction::triggered, this,
            [this, fileName, entryName] { LaunchModule(fileName, entryName); });
  };
  // The result of StartProgram is dropped here, so a menu item whose program fails to start gives
  // no message.
  const auto program = [this](QMenu* menu, const QString& name, const QString& caption,
                              const QString& fileName) {
    connect(AddItem(menu, name, caption), &QAction::triggered, this,
            [this, fileName] { StartProgram(fileName); });
  };

  QMenu* settings = MainMenu1->addMenu(QStringLiteral("기본설정"));
  program(settings, QStringLiteral("N15"), QStringLiteral("통신환경설정"),
          QStringLiteral("linkcfg.exe"));
  connect(AddItem(settings, QStringLiteral("N14"), QStringLiteral("비밀번호변경")),
          &QAction::triggered, this, &TMainfrm::N14Click);
  connect(AddItem(settings, QStringLiteral("N16"), QStringLiteral("프로그램종료")),
          &QAction::triggered, this, &TMainfrm::ConfirmQuit);

  QMenu* registration = MainMenu1->addMenu(QStringLiteral("등록"));
  module(registration, QStringLiteral("N18"), QStringLiteral("거래처등록"),
         QStringLiteral("custreg.dll"), QStringLiteral("p_custreg"));
  module(registration, QStringLiteral("N19"), QStringLiteral("서비스등록"),
         QStringLiteral("svcreg.dll"), QStringLiteral("p_svcreg"));
  module(registration, QStringLiteral("N4"), QStringLiteral("그룹등록"),
         QStringLiteral("grpreg.dll"), QStringLiteral("p_grpreg"));
  connect(AddItem(registration, QStringLiteral("N13"), QStringLiteral("지점등록")),
          &QAction::triggered, this, &TMainfrm::N13Click);
  connect(AddItem(registration, QStringLiteral("N21"), QStringLiteral("휴일지정")),
          &QAction::triggered, this, &TMainfrm::N21Click);

  QMenu* transferFiles = MainMenu1->addMenu(QStringLiteral("이체파일작성"));
  module(transferFiles, QStringLiteral("N7"), QStringLiteral("대량입금"),
         QStringLiteral("massdep.dll"), QStringLiteral("p_massdep"));
  module(transferFiles, QStringLiteral("N8"), QStringLiteral("대량출금"),
         QStringLiteral("masswdr.dll"), QStringLiteral("p_masswdr"));
  transferFiles->addSeparator()->setObjectName(QStringLiteral("N9"));
  module(transferFiles, QStringLiteral("N23"), QStringLiteral("대량입금 그룹"),
         QStringLiteral("depgroup.dll"), QStringLiteral("p_depgroup"));
  module(transferFiles, QStringLiteral("N24"), QStringLiteral("대량출금 그룹"),
         QStringLiteral("wdrgroup.dll"), QStringLiteral("p_wdrgroup"));

  QMenu* dataTransfer = MainMenu1->addMenu(QStringLiteral("자료송수신"));
  program(dataTransfer, QStringLiteral("N10"), QStringLiteral("전화걸기"),
          QStringLiteral("vanlink.exe"));
  program(dataTransfer, QStringLiteral("N11"), QStringLiteral("통신에뮬레이터"),
          QStringLiteral("linksim.exe"));
  connect(AddItem(dataTransfer, QStringLiteral("N12"), QStringLiteral("파일송수신내역조회")),
          &QAction::triggered, this, &TMainfrm::N12Click);

  QMenu* tools = MainMenu1->addMenu(QStringLiteral("도구"));
  connect(AddItem(tools, QStringLiteral("N17"), QStringLiteral("이전자료삭제")),
          &QAction::triggered, this, &TMainfrm::N17Click);
  program(tools, QStringLiteral("Backup1"), QStringLiteral("자료백업"),
          QStringLiteral("databak.exe"));
  connect(AddItem(tools, QStringLiteral("About1"), QStringLiteral("프로그램버젼")),
          &QAction::triggered, this, &TMainfrm::About1Click);

  QMenu* help = MainMenu1->addMenu(QStringLiteral("도움말"));
  connect(AddItem(help, QStringLiteral("N26"), QStringLiteral("업무플로우")), &QAction::triggered,
          this, &TMainfrm::N26Click);
}

void TMainfrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show runs FormShow. Later shows, such as a restore from minimised, neither
  // reread the settings nor replay the splash sequence.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMainfrm::FormShow() {
  // A missing title picture is reported, but the station values, the title and the splash
  // sequence still follow: without them the history viewer choice would stay unread.
  Image1->LoadPicture(root_.shellAsset(QStringLiteral("kelmar-title.jpg")), boxes_);
  ReadStationSettings();
  // If the settings file is absent or reports a problem, van_code_ is not set, so on the first
  // show the title ends in "()".
  setWindowTitle(QStringLiteral("도람켈마르OK 뱅킹    VOREL Code : (") + van_code_ + u')');

  // The step state is reset before the timer starts, so the sequence always counts from step 0.
  splash_step_ = 0;
  splash_finishing_ = false;
  // splash_ is a QPointer, so a splash window that has already been destroyed reads as null and is
  // skipped.
  if (splash_) splash_->SetStatusText(QStringLiteral("  Loading.."));
  Timer1->start(SplashStepInterval);
}

// Worked through: FormShow starts 10 ms. Ticks 1 to 4 each restart 10 ms. Tick 5 finds step 5,
// which is not below 5, so it sets splash_finishing_, starts 200 ms and turns "  Loading.." into "
// Loading..Ok". Tick 6 closes the splash and leaves the timer stopped, about 250 ms after the
// start.
void TMainfrm::Timer1Timer() {
  Timer1->stop();
  ++splash_step_;
  if (splash_step_ < SplashStepCount) {
    Timer1->start(SplashStepInterval);
  } else if (!splash_finishing_) {
    splash_finishing_ = true;
    Timer1->start(SplashFinalPause);
    if (splash_) splash_->SetStatusText(splash_->StatusText() + QStringLiteral("Ok"));
  } else if (splash_) {
    splash_->close();
  }
}

// The history viewer choice is cleared first, so a missing file or a settings problem leaves it
// empty and N12Click then opens the xferlog viewer. van_code_ is not cleared and keeps any earlier
// value. A missing file is silent; a reported problem is shown as a warning.
void TMainfrm::ReadStationSettings() {
  history_viewer_choice_.clear();
  const station::BranchSettings settings = station::ReadBranchSettings(root_);
  if (!settings.exists) return;
  if (!settings.problem.isEmpty()) {
    boxes_.warning(settings.problem);
    return;
  }
  history_viewer_choice_ = settings.value(QStringLiteral("도람구분"));
  van_code_ = settings.value(QStringLiteral("VOREL_CODE"));
}

bool TMainfrm::LaunchModule(const QString& fileName, const QString& entryName) {
  // Only NotLoaded counts as a failure; every other result from CallModule returns true.
  if (shell::CallModule(root_, fileName, entryName) == shell::ModuleCallResult::NotLoaded) {
    boxes_.information(ModuleMissingText(fileName));
    return false;
  }
  return true;
}

bool TMainfrm::StartProgram(const QString& fileName) {
  return shell::StartDetachedProgram(root_, fileName);
}

void TMainfrm::ConfirmQuit() {
  // close() goes through closeEvent, which emits closed.
  if (boxes_.question(QStringLiteral("프로그램을 종료 하시겠습니까?"))) close();
}

void TMainfrm::BitBtn6Click() {
  if (!StartProgram(QStringLiteral("vanlink.exe")))
    boxes_.warning(QStringLiteral("vanlink.exe 파일을 열수 없습니다."));
}

void TMainfrm::N13Click() {
  // The branch registration module may change the station values in config.ini.
  if (LaunchModule(QStringLiteral("brnreg.dll"), QStringLiteral("p_brnreg"))) ReadStationSettings();
}

void TMainfrm::N12Click() {
  // Only the exact value "0" selects cxferlog. Any other value, including the empty one left by
  // missing settings, selects xferlog.
  if (history_viewer_choice_ == u"0")
    LaunchModule(QStringLiteral("cxferlog.dll"), QStringLiteral("p_cxferloglist"));
  else
    LaunchModule(QStringLiteral("xferlog.dll"), QStringLiteral("p_xferloglist"));
}

void TMainfrm::N14Click() { ShowModal<TPasswdfrm>(root_, boxes_, this); }

void TMainfrm::N21Click() { ShowModal<THolyFrm>(root_, boxes_, this); }

void TMainfrm::N17Click() { ShowModal<TDataDeletefrm>(root_, boxes_, this); }

void TMainfrm::About1Click() { ShowModal<TAboutFrm>(root_, boxes_, this); }

void TMainfrm::N26Click() { ShowModal<TFlowfrm>(root_, boxes_, this); }

void TMainfrm::closeEvent(QCloseEvent* event) {
  // The base handler runs first; closed is emitted only if the event is still accepted afterwards.
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) Q_EMIT closed();
}
