// kelmar-demo-day: a day at the branch, run unattended through the programs' own windows.
//
// The clerk's order: log in to the shell; start the link program; connect, open the business
// day, load and send the waiting transfer files; connect again, open, ask for the list of result
// files, fetch and book them; close the link program; look at the holidays, the old data
// deletion, the help text and the about box, the registers and a group transfer; open the backup
// window, the link settings and run the link test; quit the shell. A picture of every window is
// saved at each step, and a summary of what the day left in the station is printed. The exit status
// says whether the day went through.
//
// The link program runs in this process beside the shell (as the same window the shell's
// "자료송,수신" button starts as a program), so that its buttons can be clicked here too.
#include "clock.h"
#include "databak/backup_window.h"
#include "day_report.h"
#include "linkcfg/link_settings_window.h"
#include "linksim/link_test_window.h"
#include "message_boxes.h"
#include "shell_look.h"
#include "shell_start.h"
#include "station_root.h"
#include "ui_script.h"
#include "widgets/program_setup.h"
#include "window/tmainfrm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <memory>
#include <vector>

namespace {

using demo::findControl;
using demo::findWindow;
using demo::UiScript;

// Boxes are answered as a careful clerk would: every question with Yes; every text is printed.
class ClerkBoxes final : public station::MessageBoxes {
 public:
  // The button choice is ignored; the text is only printed.
  void information(const QString& text, station::BoxButton) override { print(u"info", text); }
  void warning(const QString& text) override { print(u"warning", text); }
  bool question(const QString& text) override {
    print(u"question (예)", text);
    return true;
  }
  void error(const QString& text) override {
    print(u"error", text);
    // Each error box is counted in errors as well as printed.
    ++errors;
  }
  int errors = 0;

 private:
  static void print(QStringView kind, const QString& text) {
    // Newlines are flattened so that each box prints as one indented line.
    QTextStream(stdout) << "    [" << kind << "] " << QString(text).replace(u'\n', u' ')
                        << Qt::endl;
  }
};

class Pictures {
 public:
  // Creates the picture folder, with any missing parents, as soon as the object is made.
  explicit Pictures(QString dir) : dir_(std::move(dir)) { QDir().mkpath(dir_); }
  void take(const QString& name, const QString& windowName) {
    QWidget* window = findWindow(windowName);
    // A window that is not open is skipped and uses up no number.
    if (!window) return;
    // Files are numbered in the order taken, with two digits; e.g. the third picture, named main,
    // is saved as 03-main.png, so a listing sorts by step.
    const QString file =
        QStringLiteral("%1/%2-%3.png").arg(dir_).arg(++count_, 2, 10, QChar(u'0')).arg(name);
    window->grab().save(file);
  }
  const QString& dir() const { return dir_; }

 private:
  QString dir_;
  int count_ = 0;
};

// A button that cannot be found counts as disabled.
bool enabled(const QString& window, const QString& button) {
  auto* b = findControl<QPushButton>(window, button);
  return b && b->isEnabled();
}

void click(const QString& window, const QString& button) {
  // A button that cannot be found is passed over.
  if (auto* b = findControl<QPushButton>(window, button)) b->click();
}

// Menu commands open modal windows, so they are triggered from the event loop, not from here.
void trigger(const QString& item) {
  QWidget* main = findWindow(QStringLiteral("Mainfrm"));
  if (!main) return;
  // The action is the timer's context object, so nothing fires if the action is destroyed before
  // the event loop runs.
  if (auto* action = main->findChild<QAction*>(item))
    QTimer::singleShot(0, action, &QAction::trigger);
}

int gridRowsWith(const QString& grid, const QString& status) {
  // This is the link program's window, MainFrm; the shell's main window is Mainfrm, which differs
  // only in case.
  auto* table = findControl<QTableWidget>(QStringLiteral("MainFrm"), grid);
  if (!table) return 0;
  int rows = 0;
  for (int r = 0; r < table->rowCount(); ++r)  // the titles are the header, not a row
    if (table->item(r, 0) && table->item(r, 0)->text() == status) ++rows;
  return rows;
}

void addLinkSteps(UiScript& script, Pictures& pictures, std::unique_ptr<vanlink::TMainFrm>& link,
                  const station::StationRoot& root, station::MessageBoxes& boxes,
                  const station::Clock& clock) {
  const QString w = QStringLiteral("MainFrm");
  // Adds three steps on each use. The first clicks FlatButton1 and waits for FlatButton9 to
  // enable. The second clicks FlatButton9 and waits for FlatButton2. The third takes a picture
  // whose name carries when, so the send and receive rounds are told apart.
  const auto connectAndOpen = [&script, &pictures, w](const QString& when) {
    script.add({QStringLiteral("VOREL 접속 (%1)").arg(when),
                [w] { click(w, QStringLiteral("FlatButton1")); },
                [w] { return enabled(w, QStringLiteral("FlatButton9")); }});
    script.add({QStringLiteral("업무개시 (%1)").arg(when),
                [w] { click(w, QStringLiteral("FlatButton9")); },
                [w] { return enabled(w, QStringLiteral("FlatButton2")); }});
    script.add({QStringLiteral("업무개시 완료"),
                [&pictures, w, when] { pictures.take(QStringLiteral("link-opened-") + when, w); }});
  };

  // The link window is created only at this step. link owns it, and main resets it after the shell
  // has returned.
  script.add({QStringLiteral("송수신 프로그램 시작"),
              [&link, &root, &boxes, &clock] {
                link = std::make_unique<vanlink::TMainFrm>(root, boxes, clock);
                link->show();
              },
              [w] { return findWindow(w) != nullptr; }});
  script.add({QStringLiteral("송수신 프로그램 화면"),
              [&pictures, w] { pictures.take(QStringLiteral("link-start"), w); }});

  connectAndOpen(QStringLiteral("send"));
  // The list request waits until at least one row of StringGrid1 shows the send-waiting status.
  script.add(
      {QStringLiteral("송신목록요청"), [w] { click(w, QStringLiteral("FlatButton2")); },
       [] { return gridRowsWith(QStringLiteral("StringGrid1"), QStringLiteral("송신대기")) > 0; }});
  script.add({QStringLiteral("송신 목록"),
              [&pictures, w] { pictures.take(QStringLiteral("send-list"), w); }});
  // Sending counts as done when no waiting row is left and FlatButton9 is disabled again. This
  // step is given the longer limit of 300000.
  script.add({QStringLiteral("데이타 송신"), [w] { click(w, QStringLiteral("FlatButton7")); },
              [w] {
                return gridRowsWith(QStringLiteral("StringGrid1"), QStringLiteral("송신대기")) ==
                           0 &&
                       !enabled(w, QStringLiteral("FlatButton9"));
              },
              300000});
  script.add({QStringLiteral("송신 완료"),
              [&pictures, w] { pictures.take(QStringLiteral("send-done"), w); }});

  connectAndOpen(QStringLiteral("receive"));
  script.add({QStringLiteral("목록 수신 (미수신)"),
              [w] {
                if (auto* kind = findControl<QComboBox>(w, QStringLiteral("ComboBox1")))
                  kind->setCurrentIndex(3);  // "E [미수신]"
                // The list kind is set before the request button is clicked, so the request is
                // made for that kind.
                click(w, QStringLiteral("FlatButton3"));
              },
              [w] { return enabled(w, QStringLiteral("FlatButton4")); }});
  script.add({QStringLiteral("수신 목록"),
              [&pictures, w] { pictures.take(QStringLiteral("receive-list"), w); }});
  script.add({QStringLiteral("데이타 수신"), [w] { click(w, QStringLiteral("FlatButton4")); },
              [w] {
                // Receiving mirrors sending: StringGrid2 must have no receive-waiting row left,
                // and FlatButton9 must be disabled.
                return gridRowsWith(QStringLiteral("StringGrid2"), QStringLiteral("수신대기")) ==
                           0 &&
                       !enabled(w, QStringLiteral("FlatButton9"));
              },
              300000});
  script.add({QStringLiteral("수신 완료"),
              [&pictures, w] { pictures.take(QStringLiteral("receive-done"), w); }});
  // The link window must be gone before the shell menu steps begin.
  script.add({QStringLiteral("프로그램 종료 (송수신)"),
              [w] { click(w, QStringLiteral("FlatButton6")); },
              [w] { return findWindow(w) == nullptr; }});
}

void addShellWindowStep(UiScript& script, Pictures& pictures, const QString& item,
                        const QString& window, const QString& what) {
  // The first step starts the window from its menu action and waits for it to appear; the second
  // step pictures it under its own name, rejects it and waits until it is gone.
  script.add({what, [item] { trigger(item); }, [window] { return findWindow(window) != nullptr; }});
  script.add({what + QStringLiteral(" 닫기"),
              [&pictures, window] {
                pictures.take(window, window);
                // Only a QDialog is closed here; any other window has to close some other way
                // before the wait ends.
                if (auto* dialog = qobject_cast<QDialog*>(findWindow(window)))
                  dialog->done(QDialog::Rejected);
              },
              [window] { return findWindow(window) == nullptr; }});
}

// 그룹등록 showing the first institution's saved group that there is.
void addGroupRegisterStep(UiScript& script, Pictures& pictures) {
  const QString window = QStringLiteral("TGrpRegFrm");
  script.add({QStringLiteral("그룹등록"), [] { trigger(QStringLiteral("N4")); },
              [window] { return findWindow(window) != nullptr; }});
  script.add({QStringLiteral("그룹등록: 그룹 보기"), [window] {
                auto* institutions = findControl<QComboBox>(window, QStringLiteral("ComboBox1"));
                auto* groups = findControl<QComboBox>(window, QStringLiteral("ComboBox2"));
                if (!institutions || !groups) return;
                // The first entry of the group list starts a new group.
                for (int i = 0; i < institutions->count() && groups->count() < 2; ++i)
                  institutions->setCurrentIndex(i);
                if (groups->count() > 1) groups->setCurrentIndex(1);
              }});
  script.add({QStringLiteral("그룹등록 닫기"),
              [&pictures, window] {
                pictures.take(window, window);
                if (auto* dialog = qobject_cast<QDialog*>(findWindow(window)))
                  dialog->done(QDialog::Rejected);
              },
              [window] { return findWindow(window) == nullptr; }});
}

// 대량입금 그룹 with the first institution that has a saved group, its accounts loaded.
void addGroupPrepareStep(UiScript& script, Pictures& pictures) {
  const QString window = QStringLiteral("TDepGroupFrm");
  script.add({QStringLiteral("대량입금 그룹"), [] { trigger(QStringLiteral("N23")); },
              [window] { return findWindow(window) != nullptr; }});
  script.add({QStringLiteral("대량입금 그룹: 그룹 불러오기"), [window] {
                auto* code = findControl<QLineEdit>(window, QStringLiteral("Edit1"));
                auto* groups = findControl<QComboBox>(window, QStringLiteral("ComboBox2"));
                // The completer's model holds the institution codes the field offers.
                if (!code || !groups || !code->completer()) return;
                QAbstractItemModel* offered = code->completer()->model();
                // Types each offered code into Edit1 until the group list fills, then clicks
                // BitBtn7. If no code fills it, the last code tried stays in the field.
                for (int row = 0; row < offered->rowCount() && groups->count() == 0; ++row)
                  code->setText(offered->index(row, 0).data().toString());
                click(window, QStringLiteral("BitBtn7"));
              }});
  script.add({QStringLiteral("대량입금 그룹 닫기"),
              [&pictures, window] {
                // The picture is named DepGroupFrm although the window is TDepGroupFrm.
                pictures.take(QStringLiteral("DepGroupFrm"), window);
                if (auto* dialog = qobject_cast<QDialog*>(findWindow(window)))
                  dialog->done(QDialog::Rejected);
              },
              [window] { return findWindow(window) == nullptr; }});
}

// The station's own programs the menu starts (자료백업, 통신환경설정, 통신에뮬레이터) are shown
// here as the same windows those programs open; the link test runs against the demo's VAN host.
void addProgramWindowSteps(UiScript& script, Pictures& pictures, const station::StationRoot& root,
                           station::MessageBoxes& boxes,
                           std::vector<std::unique_ptr<QDialog>>& programs) {
  // programs owns each program window, so clearing the list destroys the dialogs.
  const auto show = [&programs](QDialog* window) {
    programs.emplace_back(window);
    window->show();
  };
  const auto closeAfterPicture = [&pictures, &programs](const QString& window) {
    pictures.take(window, window);
    // Clearing destroys every window held, so these steps expect one program window open at a
    // time.
    programs.clear();
  };
  script.add({QStringLiteral("자료백업 (databak): 백업"),
              [&root, &boxes, show] {
                auto* window = new databak::TDataBakFrm(root, boxes);
                show(window);
                // The backup starts right after the window is shown; the wait only checks that the
                // window exists.
                window->BitBtn1Click();
              },
              [] { return findWindow(QStringLiteral("TDataBakFrm")) != nullptr; }});
  script.add({QStringLiteral("자료백업 닫기"),
              [closeAfterPicture] { closeAfterPicture(QStringLiteral("TDataBakFrm")); }});
  script.add({QStringLiteral("통신환경설정 (linkcfg)"),
              [&root, &boxes, show] { show(new linkcfg::TLinkCfgFrm(root, boxes)); },
              [] { return findWindow(QStringLiteral("TLinkCfgFrm")) != nullptr; }});
  script.add({QStringLiteral("통신환경설정 닫기"),
              [closeAfterPicture] { closeAfterPicture(QStringLiteral("TLinkCfgFrm")); }});
  script.add({QStringLiteral("통신에뮬레이터 (linksim): 연결 시험"),
              [&root, &boxes, show, &programs] {
                auto* window = new linksim::TLinkSimFrm(root, boxes);
                show(window);
                window->BitBtn1Click();
              },
              [&programs] {
                auto* window = programs.empty()
                                   ? nullptr
                                   : qobject_cast<linksim::TLinkSimFrm*>(programs.back().get());
                return window && !window->running();
              },
              120000});
  script.add({QStringLiteral("통신에뮬레이터 닫기"),
              [closeAfterPicture] { closeAfterPicture(QStringLiteral("TLinkSimFrm")); }});
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kelmar-demo-day"));
  QApplication::setFont(shell::ShellFont());
  station::PrepareApplication(QString::fromUtf8(shell::kShellTitle));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Runs a day at the branch through the station's own windows."));
  parser.addHelpOption();
  const QCommandLineOption stationOption(
      QStringLiteral("station"), QStringLiteral("the station folder"), QStringLiteral("folder"));
  const QCommandLineOption picturesOption(QStringLiteral("pictures"),
                                          QStringLiteral("where the pictures go"),
                                          QStringLiteral("folder"));
  const QCommandLineOption loginOption(QStringLiteral("login"),
                                       QStringLiteral("the branch login password"),
                                       QStringLiteral("password"));
  parser.addOptions({stationOption, picturesOption, loginOption});
  parser.process(app);
  // If the station folder or the login is missing, Qt prints the help and exits with status 2.
  if (!parser.isSet(stationOption) || !parser.isSet(loginOption)) parser.showHelp(2);

  const station::StationRoot root(parser.value(stationOption));
  // Without --pictures, the pictures go to a folder inside the station.
  Pictures pictures(parser.isSet(picturesOption) ? parser.value(picturesOption)
                                                 : root.file(QStringLiteral("pictures")));
  ClerkBoxes boxes;
  station::SystemClock clock;
  // link and programs are declared here because the steps capture them by reference and fill them
  // later, so they must outlive the script.
  std::unique_ptr<vanlink::TMainFrm> link;
  std::vector<std::unique_ptr<QDialog>> programs;
  const QString login = parser.value(loginOption);

  UiScript script;
  // The first step has no action; it only waits for Passchkfrm to appear.
  script.add({QStringLiteral("로그인 창"), {}, [] {
                return findWindow(QStringLiteral("Passchkfrm")) != nullptr;
              }});
  script.add({QStringLiteral("비밀번호 입력, O.K"),
              [&pictures, login] {
                const QString w = QStringLiteral("Passchkfrm");
                if (auto* edit = findControl<QLineEdit>(w, QStringLiteral("Edit1")))
                  edit->setText(login);
                pictures.take(QStringLiteral("login"), w);
                click(w, QStringLiteral("BitBtn1"));
              },
              [] {
                // Login is complete once the shell's Mainfrm is up and Splashfrm has gone.
                return findWindow(QStringLiteral("Mainfrm")) != nullptr &&
                       findWindow(QStringLiteral("Splashfrm")) == nullptr;
              }});
  script.add({QStringLiteral("메인 화면"),
              [&pictures] { pictures.take(QStringLiteral("main"), QStringLiteral("Mainfrm")); }});
  addLinkSteps(script, pictures, link, root, boxes, clock);
  addShellWindowStep(script, pictures, QStringLiteral("N21"), QStringLiteral("HolyFrm"),
                     QStringLiteral("휴일지정"));
  addShellWindowStep(script, pictures, QStringLiteral("N17"), QStringLiteral("DataDeletefrm"),
                     QStringLiteral("이전자료삭제"));
  addShellWindowStep(script, pictures, QStringLiteral("N26"), QStringLiteral("Flowfrm"),
                     QStringLiteral("업무플로우"));
  addShellWindowStep(script, pictures, QStringLiteral("About1"), QStringLiteral("AboutFrm"),
                     QStringLiteral("프로그램버젼"));
  // The station's own modules: the registers, and a transfer prepared from a saved group.
  addShellWindowStep(script, pictures, QStringLiteral("N19"), QStringLiteral("TSvcRegFrm"),
                     QStringLiteral("서비스등록"));
  addShellWindowStep(script, pictures, QStringLiteral("N18"), QStringLiteral("TCustRegFrm"),
                     QStringLiteral("거래처등록"));
  addGroupRegisterStep(script, pictures);
  addGroupPrepareStep(script, pictures);
  addProgramWindowSteps(script, pictures, root, boxes, programs);
  script.add({QStringLiteral("프로그램 종료 (셸)"), [] { trigger(QStringLiteral("N16")); },
              [] { return findWindow(QStringLiteral("Mainfrm")) == nullptr; }});

  // On failure the failing step is printed and the application is told to exit with 1. Nothing is
  // needed on success, since the last step quits the shell.
  QObject::connect(&script, &UiScript::finished, [&](bool ok) {
    if (!ok) {
      QTextStream(stdout) << "the day stopped at: " << script.failure() << Qt::endl;
      QApplication::exit(1);
    }
  });
  QTextStream(stdout) << "a day at the branch, station " << root.path() << Qt::endl;
  // The script is started before RunShell, so its steps run while the shell's windows are up. The
  // code after RunShell runs once the shell has returned.
  script.start();
  shell::RunShell(root, boxes);
  // The link window is destroyed after the shell has returned and before the report reads the
  // station.
  link.reset();

  // The report reads what the day left in the station, together with the pictures folder.
  const demo::DayReport report = demo::ReadDayReport(root, pictures.dir());
  QTextStream(stdout) << "\n" << report.text;
  // The day counts as gone through only when the script did not fail and the station report
  // confirms it; this gives exit status 0, otherwise 1.
  const bool ok = !script.failed() && report.dayWentThrough();
  QTextStream(stdout) << (ok ? "the day went through." : "the day did NOT go through.") << Qt::endl;
  return ok ? 0 : 1;
}
