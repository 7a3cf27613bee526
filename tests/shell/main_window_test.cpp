/*
 * Drives TMainfrm: its menu tree, buttons and title, the splash sequence it runs from a timer, and
 * the command behind each menu item and button. Module commands load a library from the install
 * root, call its entry with a null argument and unload it. Program commands start an executable
 * from the install root. The remaining commands open the shell's own modal dialogs. Each test gets
 * a temporary station with the title picture written, and message boxes are recorded in place of
 * real ones.
 */
#include "DataDeleteSrc.h"
#include "FlowSrc.h"
#include "HolySrc.h"
#include "Mainsrc.h"
#include "Passwdsrc.h"
#include "Splashsrc.h"
#include "aboutsrc.h"
#include "gui_driver.h"
#include "module_launcher.h"
#include "picture_label.h"
#include "recording_message_boxes.h"
#include "shell_test_support.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

namespace {

const QString kQuitQuestion = u"프로그램을 종료 하시겠습니까?"_qs;

class MainWindow : public ::testing::Test {
 protected:
  // Without the title picture, start-up records an error box, which the tests that expect no boxes
  // would catch.
  void SetUp() override { shelltest::WritePicture(st, u"kelmar-title.jpg"_qs); }

  std::unique_ptr<TMainfrm> open() {
    auto frm = std::make_unique<TMainfrm>(st.root(), boxes);
    frm->show();
    return frm;
  }

  // Runs a menu item or clicks a button, by its name.
  static void run(TMainfrm& frm, const QString& name) {
    // A menu item is looked for first; a name that is not an action must be a button, or the test
    // fails.
    if (auto* item = frm.findChild<QAction*>(name)) {
      item->trigger();
      return;
    }
    auto* button = frm.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Reads what the test modules record in the station, one line per call, as entry name and
  // argument, e.g. "p_massdep null".
  QStringList calls() const { return shelltest::ModuleCalls(st.path()); }

  TempStation st;
  RecordingMessageBoxes boxes;
};

TEST_F(MainWindow, MenuTreeCarriesTheSystemsNamesInOrder) {
  auto frm = open();
  QStringList tree;
  for (QAction* top : frm->menuBar()->actions()) {
    tree << top->text();
    for (QAction* item : top->menu()->actions())
      tree << u"  "_qs + item->objectName() + u' ' + (item->isSeparator() ? u"-"_qs : item->text());
  }
  EXPECT_EQ(tree, (QStringList{
                      u"기본설정"_qs,
                      u"  N15 통신환경설정"_qs,
                      u"  N14 비밀번호변경"_qs,
                      u"  N16 프로그램종료"_qs,
                      u"등록"_qs,
                      u"  N18 거래처등록"_qs,
                      u"  N19 서비스등록"_qs,
                      u"  N4 그룹등록"_qs,
                      u"  N13 지점등록"_qs,
                      u"  N21 휴일지정"_qs,
                      u"이체파일작성"_qs,
                      u"  N7 대량입금"_qs,
                      u"  N8 대량출금"_qs,
                      u"  N9 -"_qs,
                      u"  N23 대량입금 그룹"_qs,
                      u"  N24 대량출금 그룹"_qs,
                      u"자료송수신"_qs,
                      u"  N10 전화걸기"_qs,
                      u"  N11 통신에뮬레이터"_qs,
                      u"  N12 파일송수신내역조회"_qs,
                      u"도구"_qs,
                      u"  N17 이전자료삭제"_qs,
                      u"  Backup1 자료백업"_qs,
                      u"  About1 프로그램버젼"_qs,
                      u"도움말"_qs,
                      u"  N26 업무플로우"_qs,
                  }));
}

// The clerk's manual (readme.txt) names menu items as [menu > item]; each must be in the window.
TEST_F(MainWindow, ManualNamesOnlyMenuItemsTheWindowHas) {
  auto frm = open();
  QStringList items;
  for (QAction* top : frm->menuBar()->actions())
    for (QAction* item : top->menu()->actions()) items << top->text() + u" > "_qs + item->text();
  // The manual is read from the source tree, not from the station.
  QFile manual(QStringLiteral(STATION_SOURCE_DIR "/package/manual.ko.txt"));
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(manual.readAll());

  QStringList named;
  // Captures the text inside brackets that holds " > "; for example, "[등록 > 휴일지정]" gives "등록 >
  // 휴일지정".
  const QRegularExpression reference(u"\\[([^\\]]+ > [^\\]]+)\\]"_qs);
  for (const auto& match : reference.globalMatch(text)) named << match.captured(1);
  // An empty list would pass the loop below without checking anything, so references must be
  // found, and two particular ones must be among them.
  ASSERT_FALSE(named.isEmpty());
  for (const QString& name : named) EXPECT_TRUE(items.contains(name)) << name.toStdString();
  for (const QString& needed : {u"등록 > 휴일지정"_qs, u"기본설정 > 비밀번호변경"_qs})
    EXPECT_TRUE(named.contains(needed)) << needed.toStdString();
}

TEST_F(MainWindow, ButtonsWithTheirHintsAndSizes) {
  auto frm = open();
  const struct {
    QString name, caption, hint;
    int width;
  } buttons[] = {
      {u"BitBtn1"_qs, u"대량입금"_qs,
       u"모계좌 에서 금액을 인출하여 상대계좌로 이체작업을 수행 합니다.(대량입금,행정뱅킹 등)"_qs,
       136},
      {u"BitBtn2"_qs, u"대량출금"_qs,
       u"상대계좌에서 금액을 인출하여 모계좌로 이체작업을 수행 합니다.(대량출금, 아파트 뱅킹 등)"_qs,
       138},
      {u"BitBtn6"_qs, u"자료송,수신"_qs,
       u"이체자료를 VOREL으로 송신 및 이체결과를 VOREL으로 부터 수신받는 작업을 수행합니다."_qs,
       115},
      {u"BitBtn5"_qs, u"종료"_qs, u"프로그램을 종료합니다."_qs, 109},
  };
  // The buttons must sit left to right in table order; starting at -1 lets the first one sit at x
  // 0.
  int left = -1;
  for (const auto& b : buttons) {
    auto* button = frm->findChild<QPushButton*>(b.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), b.caption);
    EXPECT_EQ(button->toolTip(), b.hint);
    // Hints stay up for 10 seconds once shown.
    EXPECT_EQ(button->toolTipDuration(), 10000);
    EXPECT_EQ(button->size(), QSize(b.width, 43));
    EXPECT_GT(button->x(), left);
    left = button->x();
  }
  // The tooltip delay of 500 ms is set for the whole application style.
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

TEST_F(MainWindow, TitleCarriesTheVanCodeFromFirstShow) {
  auto frm = std::make_unique<TMainfrm>(st.root(), boxes);
  // Before show, the title is a fixed version caption. Showing replaces it with the code from
  // config.ini, which is empty when there is none.
  EXPECT_EQ(frm->windowTitle(), u"도람켈마르OK 뱅킹 (Ver. 1.1)"_qs);
  frm->show();
  EXPECT_EQ(frm->windowTitle(), u"도람켈마르OK 뱅킹    VOREL Code : ()"_qs);

  st.writeConfigIni({{u"VOREL_CODE"_qs, u"K0123"_qs}});
  // The window opened after config.ini was written shows the new code, because the title is built
  // when the window is shown.
  frm = open();
  EXPECT_EQ(frm->windowTitle(), u"도람켈마르OK 뱅킹    VOREL Code : (K0123)"_qs);
  EXPECT_TRUE(frm->isMaximized());
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MainWindow, MissingTitlePictureIsReportedButStartUpGoesOn) {
  QFile::remove(st.path(u"kelmar-title.jpg"_qs));
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"K1"_qs}, {u"도람구분"_qs, u"0"_qs}});
  TSplashfrm splash(st.root(), boxes);
  splash.show();
  TMainfrm frm(st.root(), boxes);
  // The splash is handed over before show so that the main window can drive it.
  frm.SetSplash(&splash);
  frm.show();
  // The missing picture gives the last box, an error, yet start-up still reads the code and the
  // choice.
  ASSERT_FALSE(boxes.boxes.isEmpty());
  EXPECT_EQ(boxes.boxes.last().kind, Kind::Error);
  EXPECT_TRUE(boxes.boxes.last().text.contains(u"kelmar-title.jpg"_qs));
  EXPECT_EQ(frm.windowTitle(), u"도람켈마르OK 뱅킹    VOREL Code : (K1)"_qs);
  // HistoryViewerChoice holds the raw config.ini value, here "0".
  EXPECT_EQ(frm.HistoryViewerChoice(), u"0"_qs);
  // Here the timer runs in the event loop, so waiting lets it take the splash down.
  QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 10000);
}

TEST_F(MainWindow, SplashSequenceTakesTheSplashDownOnTheSixthTick) {
  shelltest::WritePicture(st, u"splash.jpg"_qs);
  TSplashfrm splash(st.root(), boxes);
  splash.show();
  // The splash shows one dot by itself; showing the main window adds a second.
  EXPECT_EQ(splash.StatusText(), u"  Loading."_qs);
  EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash.windowTitle(), u"도람 켈마르 펌뱅킹 Starting.."_qs);

  TMainfrm frm(st.root(), boxes);
  frm.SetSplash(&splash);
  frm.show();
  EXPECT_EQ(splash.StatusText(), u"  Loading.."_qs);
  // The ticks are run by hand here; the timer gets no event loop to fire in meanwhile.
  for (int tick = 1; tick <= 4; ++tick) frm.Timer1Timer();
  EXPECT_EQ(splash.StatusText(), u"  Loading.."_qs);
  // The fifth tick appends "Ok", after which the timer's interval reads 200 ms. The sixth tick
  // hides the splash and stops the timer.
  frm.Timer1Timer();
  EXPECT_EQ(splash.StatusText(), u"  Loading..Ok"_qs);
  EXPECT_TRUE(splash.isVisible());
  EXPECT_EQ(frm.findChild<QTimer*>(u"Timer1"_qs)->interval(), 200);
  frm.Timer1Timer();
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(frm.findChild<QTimer*>(u"Timer1"_qs)->isActive());
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MainWindow, SplashClosesByItselfOrAtAClick) {
  // Both paths end with the timer stopped and the splash hidden; a click on the picture hides the
  // splash at once, before the timer is done.
  for (const bool click : {false, true}) {
    TSplashfrm splash(st.root(), boxes);
    splash.show();
    TMainfrm frm(st.root(), boxes);
    frm.SetSplash(&splash);
    frm.show();
    if (click) {
      QTest::mouseClick(splash.findChild<shell::PictureLabel*>(u"Image1"_qs), Qt::LeftButton);
      EXPECT_FALSE(splash.isVisible());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!frm.findChild<QTimer*>(u"Timer1"_qs)->isActive(), 10000);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(frm.isVisible());
  }
}

// A control name, the library file its command loads, and the entry it must call.
struct ModuleCommand {
  QString control;
  QString library;
  QString entry;
};

// BitBtn1 with N7 and BitBtn2 with N8 share a library, so each button and its menu item reach the
// same entry.
const ModuleCommand kModuleCommands[] = {
    {u"BitBtn1"_qs, u"massdep.dll"_qs, u"p_massdep"_qs},
    {u"BitBtn2"_qs, u"masswdr.dll"_qs, u"p_masswdr"_qs},
    {u"N7"_qs, u"massdep.dll"_qs, u"p_massdep"_qs},
    {u"N8"_qs, u"masswdr.dll"_qs, u"p_masswdr"_qs},
    {u"N23"_qs, u"depgroup.dll"_qs, u"p_depgroup"_qs},
    {u"N24"_qs, u"wdrgroup.dll"_qs, u"p_wdrgroup"_qs},
    {u"N18"_qs, u"custreg.dll"_qs, u"p_custreg"_qs},
    {u"N19"_qs, u"svcreg.dll"_qs, u"p_svcreg"_qs},
    {u"N4"_qs, u"grpreg.dll"_qs, u"p_grpreg"_qs},
    {u"N13"_qs, u"brnreg.dll"_qs, u"p_brnreg"_qs},
    {u"N12"_qs, u"xferlog.dll"_qs, u"p_xferloglist"_qs},
};

TEST_F(MainWindow, EachModuleCommandCallsItsEntryWithANullArgumentAndUnloads) {
  auto frm = open();
  for (const auto& c : kModuleCommands) {
    SCOPED_TRACE(c.control.toStdString());
    // Each case starts from no call log, so the check sees only this command's call.
    QFile::remove(st.path(u"module-calls.txt"_qs));
    shelltest::InstallModule(st, c.library);
    run(*frm, c.control);
    EXPECT_EQ(calls(), QStringList{c.entry + u" null"_qs});
    // The library must no longer be mapped after the call, so it was unloaded. Its file is removed
    // so that each case finds only its own library.
    EXPECT_FALSE(shelltest::LibraryMapped(shell::ModuleLibraryPath(st.root(), c.library)));
    QFile::remove(shell::ModuleLibraryPath(st.root(), c.library));
  }
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MainWindow, MissingModuleLibraryIsNamedInAPlainMessage) {
  auto frm = open();
  for (const auto& c : kModuleCommands) {
    SCOPED_TRACE(c.control.toStdString());
    boxes.boxes.clear();
    run(*frm, c.control);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].kind, Kind::Information);
    // The message names the library file the command asked for, whatever the control.
    EXPECT_EQ(boxes.boxes[0].text, c.library + u" file Does not exist."_qs);
  }
  boxes.boxes.clear();
  // With choice "0", N12 asks for cxferlog.dll instead.
  st.writeConfigIni({{u"도람구분"_qs, u"0"_qs}});
  frm = open();
  run(*frm, u"N12"_qs);
  EXPECT_EQ(boxes.texts(), QStringList{u"cxferlog.dll file Does not exist."_qs});
}

TEST_F(MainWindow, ModuleWithoutItsEntryIsLoadedAndUnloadedSilently) {
  shelltest::InstallModule(st, u"custreg.dll"_qs, shelltest::Module::NoEntry);
  auto frm = open();
  // CallModule reports EntryMissing when the library loads but lacks the entry; through the menu
  // the same case shows no box and still unloads.
  EXPECT_EQ(shell::CallModule(st.root(), u"custreg.dll"_qs, u"p_custreg"_qs),
            shell::ModuleCallResult::EntryMissing);
  run(*frm, u"N18"_qs);
  EXPECT_TRUE(boxes.boxes.isEmpty());
  EXPECT_FALSE(shelltest::LibraryMapped(shell::ModuleLibraryPath(st.root(), u"custreg.dll"_qs)));
}

TEST_F(MainWindow, ModuleIsNeverTakenFromTheLibrarySearchPath) {
  // The test runs with a recording libcustreg.so on LD_LIBRARY_PATH.
  const QString planted = QStringLiteral(SHELL_PLANTED_DIR);
  // The planted library has to exist, or the test would prove nothing.
  ASSERT_TRUE(QFile::exists(planted + u"/libcustreg.so"_qs));
  QFile::remove(planted + u"/module-calls.txt"_qs);
  auto frm = open();
  run(*frm, u"N18"_qs);
  EXPECT_EQ(boxes.texts(), QStringList{u"custreg.dll file Does not exist."_qs});
  // The planted copy recorded no call, so it was never loaded.
  EXPECT_TRUE(shelltest::ModuleCalls(planted).isEmpty());
}

TEST_F(MainWindow, HistoryViewerChoiceIsExactlyZero) {
  shelltest::InstallModule(st, u"xferlog.dll"_qs);
  shelltest::InstallModule(st, u"cxferlog.dll"_qs);
  const struct {
    std::optional<QString> choice;
    QString entry;
  } cases[] = {
      {std::nullopt, u"p_xferloglist"_qs}, {QString(), u"p_xferloglist"_qs},
      {u"00"_qs, u"p_xferloglist"_qs},     {u"1"_qs, u"p_xferloglist"_qs},
      {u"0"_qs, u"p_cxferloglist"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice.value_or(u"(absent)"_qs).toStdString());
    QFile::remove(st.path(u"module-calls.txt"_qs));
    if (c.choice)
      st.writeConfigIni({{u"VOREL_CODE"_qs, u"K1"_qs}, {u"도람구분"_qs, *c.choice}});
    else
      st.writeConfigIni({{u"VOREL_CODE"_qs, u"K1"_qs}});
    auto frm = open();
    run(*frm, u"N12"_qs);
    EXPECT_EQ(calls(), QStringList{c.entry + u" null"_qs});
  }
}

TEST_F(MainWindow, BranchRegistrationDecidesTheNextHistoryCommandButNotTheTitle) {
  shelltest::InstallModule(st, u"brnreg.dll"_qs);
  shelltest::InstallModule(st, u"xferlog.dll"_qs);
  shelltest::InstallModule(st, u"cxferlog.dll"_qs);
  // The window opens on OLD1 with choice 1. The NEW2 values with choice 0 are moved to config.next
  // and config.ini is put back to OLD1. After N13, the window holding NEW2 and choice 0 must come
  // from that command's run, not from config.ini as opened.
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"OLD1"_qs}, {u"도람구분"_qs, u"1"_qs}});
  auto frm = open();
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"NEW2"_qs}, {u"도람구분"_qs, u"0"_qs}});
  ASSERT_TRUE(QFile::rename(st.root().configIni(), st.path(u"config.next"_qs)));
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"OLD1"_qs}, {u"도람구분"_qs, u"1"_qs}});

  run(*frm, u"N13"_qs);
  run(*frm, u"N12"_qs);
  EXPECT_EQ(calls(), (QStringList{u"p_brnreg null"_qs, u"p_cxferloglist null"_qs}));
  // The title keeps the code read at show, even though VanCode has changed.
  EXPECT_EQ(frm->windowTitle(), u"도람켈마르OK 뱅킹    VOREL Code : (OLD1)"_qs);
  EXPECT_EQ(frm->VanCode(), u"NEW2"_qs);
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MainWindow, BranchRegistrationThatCannotLoadLeavesTheStationValues) {
  shelltest::InstallModule(st, u"xferlog.dll"_qs);
  st.writeConfigIni({{u"도람구분"_qs, u"1"_qs}});
  auto frm = open();
  // config.ini now says "0", but an N13 whose library is missing changes nothing, so N12 still
  // calls p_xferloglist.
  st.writeConfigIni({{u"도람구분"_qs, u"0"_qs}});
  run(*frm, u"N13"_qs);
  EXPECT_EQ(boxes.texts(), QStringList{u"brnreg.dll file Does not exist."_qs});
  run(*frm, u"N12"_qs);
  EXPECT_EQ(calls(), QStringList{u"p_xferloglist null"_qs});
}

TEST_F(MainWindow, ProgramsStartFromTheInstallRootWithoutArguments) {
  const struct {
    QString control;
    QString program;
  } commands[] = {
      {u"BitBtn6"_qs, u"vanlink.exe"_qs}, {u"N10"_qs, u"vanlink.exe"_qs},
      {u"N15"_qs, u"linkcfg.exe"_qs},     {u"N11"_qs, u"linksim.exe"_qs},
      {u"Backup1"_qs, u"databak.exe"_qs},
  };
  auto frm = open();
  for (const auto& c : commands) {
    SCOPED_TRACE(c.control.toStdString());
    shelltest::InstallProgram(st.path(), c.program);
    // The marker is expected to hold "0 " followed by the canonical install root, ended by a
    // newline.
    const QString marker = shelltest::ProgramMarker(st.path(), c.program);
    QFile::remove(marker);
    run(*frm, c.control);
    const auto written = [&marker] {
      QFile file(marker);
      return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    // Programs start without waiting, so the test waits for the closing newline instead of reading
    // a half-written file.
    QTRY_VERIFY_WITH_TIMEOUT(written().endsWith(u'\n'), 20000);
    EXPECT_EQ(written().trimmed(), u"0 "_qs + QDir(st.path()).canonicalPath());
  }
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MainWindow, OnlyTheButtonWarnsWhenTheLinkProgramIsMissing) {
  // A program of that name on PATH must not stand in for the one of the install root.
  QTemporaryDir elsewhere;
  shelltest::InstallProgram(elsewhere.path(), u"vanlink.exe"_qs);
  const QByteArray path = qgetenv("PATH");
  // The other directory is put at the front of PATH, with ":" as the Unix separator.
  qputenv("PATH", elsewhere.path().toLocal8Bit() + ':' + path);

  auto frm = open();
  // The menu items stay silent when their programs are missing; only BitBtn6 warns.
  for (const QString& silent : {u"N10"_qs, u"N15"_qs, u"N11"_qs, u"Backup1"_qs}) run(*frm, silent);
  EXPECT_TRUE(boxes.boxes.isEmpty());
  run(*frm, u"BitBtn6"_qs);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  EXPECT_EQ(boxes.boxes[0].text, u"vanlink.exe 파일을 열수 없습니다."_qs);

  // The pause gives a wrongly started program time to write its marker before the check.
  QTest::qWait(300);
  EXPECT_FALSE(QFile::exists(shelltest::ProgramMarker(elsewhere.path(), u"vanlink.exe"_qs)));
  qputenv("PATH", path);
}

TEST_F(MainWindow, EveryWayToQuitAsksFirst) {
  // The three ways are Escape while the window is active, the BitBtn5 button and the N16 menu
  // item.
  const std::function<void(TMainfrm&)> ways[] = {
      [](TMainfrm& frm) {
        frm.activateWindow();
        // Escape reaches the window only once it is active, so the test waits for that first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        QTest::keyClick(frm.findChild<QPushButton*>(u"BitBtn1"_qs), Qt::Key_Escape);
      },
      [](TMainfrm& frm) { run(frm, u"BitBtn5"_qs); },
      [](TMainfrm& frm) { run(frm, u"N16"_qs); },
  };
  for (const auto& quit : ways) {
    auto frm = open();
    // After the "yes", the closed signal must fire exactly once per window.
    QSignalSpy closed(frm.get(), &TMainfrm::closed);
    boxes.boxes.clear();
    boxes.answers = {false};
    quit(*frm);
    EXPECT_EQ(boxes.texts(), QStringList{kQuitQuestion});
    EXPECT_TRUE(frm->isVisible());
    boxes.answers = {true};
    quit(*frm);
    EXPECT_EQ(boxes.texts(), (QStringList{kQuitQuestion, kQuitQuestion}));
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(closed.count(), 1);
  }
  auto frm = open();
  boxes.boxes.clear();
  // Closing from code asks nothing.
  frm->close();
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MainWindow, OwnWindowsOpenFreshAndModal) {
  // The holiday window reads a table, so a database must exist.
  st.createDatabase();
  const struct {
    QString control;
    QString window_class;
  } commands[] = {
      {u"N14"_qs, u"TPasswdfrm"_qs},     {u"N21"_qs, u"THolyFrm"_qs},
      {u"N17"_qs, u"TDataDeletefrm"_qs}, {u"About1"_qs, u"TAboutFrm"_qs},
      {u"N26"_qs, u"TFlowfrm"_qs},
  };
  st.writeCp949(u"readme.txt"_qs, u"도움말\n"_qs);
  shelltest::WritePicture(st, u"splash.jpg"_qs);
  auto frm = open();
  for (const auto& c : commands) {
    SCOPED_TRACE(c.control.toStdString());
    // Each command runs twice, so each run must open the same class of dialog again.
    for (int time = 0; time < 2; ++time) {
      QString seen;
      bool modal = false;
      // The watcher is queued before run() because the dialog's exec() blocks. It records the
      // class and whether the dialog is the active modal one, then rejects it to end exec().
      shelltest::WhenShown<QDialog>([&](QDialog* window) {
        seen = QString::fromLatin1(window->metaObject()->className());
        modal = window->isModal() && QApplication::activeModalWidget() == window;
        window->reject();
      });
      run(*frm, c.control);
      EXPECT_EQ(seen, c.window_class);
      EXPECT_TRUE(modal);
      // No dialog is left as a child of the main window once closed.
      EXPECT_TRUE(frm->findChildren<QDialog*>().isEmpty());
    }
  }
  // On failure, the recorded texts are joined with "|" to show what appeared.
  EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.texts().join(u'|').toStdString();
}

}  // namespace
