/*
 * Drives the password window TPasschkfrm and the whole start-up in shell::RunShell. The window
 * compares the entry with the Password value in config.ini, and accepts 4719 when that file or
 * value is absent. A stored hash is matched only against its clear text. Each miss warns and
 * clears the field, and the third miss within one showing rejects the window. A short date format
 * that fails the dash check ends the window before any input. Whole-run tests record which
 * top-level windows appear, to show that only a good login leads on to the splash and the main
 * window.
 */
#include "Mainsrc.h"
#include "Splashsrc.h"
#include "gui_driver.h"
#include "login_password.h"
#include "passchksrc.h"
#include "recording_message_boxes.h"
#include "shell_start.h"
#include "shell_test_support.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

namespace {

const QString kWrongPassword = u"Password(대소문자 확인)가 정확하지 않습니다."_qs;
const QString kThreeTimes = u"3회이상 입력오류 입니다."_qs;

class LoginWindow : public ::testing::Test {
 protected:
  // The format is set before show because the window checks it when shown; the default passes the
  // dash check.
  std::unique_ptr<TPasschkfrm> open(const QString& dateFormat = u"yyyy-MM-dd"_qs) {
    auto frm = std::make_unique<TPasschkfrm>(st.root(), boxes);
    frm->SetShortDateFormat(dateFormat);
    frm->show();
    edit = frm->findChild<QLineEdit*>(u"Edit1"_qs);
    ok = frm->findChild<QPushButton*>(u"BitBtn1"_qs);
    cancel = frm->findChild<QPushButton*>(u"BitBtn2"_qs);
    return frm;
  }

  void enter(const QString& text) {
    // The text is set directly rather than typed, then O.K is clicked.
    edit->setText(text);
    QTest::mouseClick(ok, Qt::LeftButton);
  }

  TempStation st;
  RecordingMessageBoxes boxes;
  QLineEdit* edit = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
};

TEST_F(LoginWindow, LooksAsTheClerkKnowsIt) {
  auto frm = open();
  EXPECT_EQ(frm->windowTitle(), u"Password Check"_qs);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  // 32767 is QLineEdit's default maxLength, so no limit has been set on the field.
  EXPECT_EQ(edit->maxLength(), 32767);
  EXPECT_EQ(ok->text(), u"O.K"_qs);
  EXPECT_EQ(cancel->text(), u"Cancel"_qs);
}

TEST_F(LoginWindow, AcceptsExactlyTheExpectedPassword) {
  // Typing the stored hash itself must fail, so a hashed value is matched only against the clear
  // password.
  const QString hashed = station::HashLoginPassword(u"Zx9!"_qs, 1000);
  // An absent file or an empty Password both fall back to 4719. A stored plain value must match
  // exactly, with case and a trailing space counting, and once it is set 4719 no longer works.
  const struct {
    std::optional<QString> stored;  // nullopt: no config.ini
    QString entry;
    bool accepted;
  } cases[] = {
      {std::nullopt, u"4719"_qs, true}, {std::nullopt, u"4718"_qs, false},
      {std::nullopt, QString(), false}, {QString(), u"4719"_qs, true},
      {QString(), u"0000"_qs, false},   {u"AbC9"_qs, u"AbC9"_qs, true},
      {u"AbC9"_qs, u"abc9"_qs, false},  {u"AbC9"_qs, u"ABC9"_qs, false},
      {u"AbC9"_qs, u"AbC9 "_qs, false}, {u"AbC9"_qs, QString(), false},
      {u"AbC9"_qs, u"4719"_qs, false},  {hashed, u"Zx9!"_qs, true},
      {hashed, u"zx9!"_qs, false},      {hashed, hashed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.stored.value_or(u"(no config.ini)"_qs) + u" / "_qs + c.entry).toStdString());
    // Each case deletes config.ini and writes it again only when the case gives a value.
    QFile::remove(st.root().configIni());
    if (c.stored) st.writeConfigIni({{u"VOREL_CODE"_qs, u"V1"_qs}, {u"Password"_qs, *c.stored}});
    boxes.boxes.clear();
    auto frm = open();
    enter(c.entry);
    if (c.accepted) {
      EXPECT_EQ(frm->result(), QDialog::Accepted);
      EXPECT_TRUE(boxes.boxes.isEmpty());
    } else {
      // A miss leaves the window open and records exactly one warning.
      EXPECT_TRUE(frm->isVisible());
      EXPECT_EQ(boxes.texts(), QStringList{kWrongPassword});
    }
  }
}

TEST_F(LoginWindow, ThirdWrongEntryCancels) {
  auto frm = open();
  enter(u"1111"_qs);
  // Each miss empties the field for the next try.
  EXPECT_TRUE(edit->text().isEmpty());
  enter(u"2222"_qs);
  EXPECT_TRUE(edit->text().isEmpty());
  ASSERT_TRUE(frm->isVisible());
  enter(u"3333"_qs);
  EXPECT_FALSE(frm->isVisible());
  // The third miss records a third warning, distinct from the first two, and rejects the window.
  EXPECT_EQ(frm->result(), QDialog::Rejected);
  ASSERT_EQ(boxes.boxes.size(), 3);
  EXPECT_EQ(boxes.texts(), (QStringList{kWrongPassword, kWrongPassword, kThreeTimes}));
  for (const auto& box : boxes.boxes) EXPECT_EQ(box.kind, Kind::Warning);
}

TEST_F(LoginWindow, EachShowingGetsThreeFreshAttempts) {
  auto frm = open();
  enter(u"1111"_qs);
  enter(u"2222"_qs);
  // Hiding and showing again resets the count, so the third miss overall is only the first of this
  // showing.
  frm->hide();
  frm->show();
  enter(u"3333"_qs);
  EXPECT_TRUE(frm->isVisible());
  enter(u"4719"_qs);
  EXPECT_EQ(frm->result(), QDialog::Accepted);
}

TEST_F(LoginWindow, CancelTellsTheClerkAndTheCloseBoxDoesNot) {
  auto frm = open();
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_EQ(frm->result(), QDialog::Rejected);
  EXPECT_FALSE(frm->isVisible());
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Information);
  EXPECT_EQ(boxes.boxes[0].text, u"취소 되었습니다."_qs);

  boxes.boxes.clear();
  frm = open();
  // Closing through the window frame also rejects, but without the cancel notice.
  frm->close();
  EXPECT_EQ(frm->result(), QDialog::Rejected);
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

// Enter on a focused button runs that button: see program_setup_test.
TEST_F(LoginWindow, EnterInThePasswordFieldChecks) {
  auto frm = open();
  edit->setFocus();
  QTest::keyClicks(edit, u"4718"_qs);
  // Return and keypad Enter in the field both run the check, and after a miss the focus stays in
  // the field.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(boxes.texts(), QStringList{kWrongPassword});
  EXPECT_EQ(frm->focusWidget(), edit);

  edit->setFocus();
  QTest::keyClicks(edit, u"4719"_qs);
  QTest::keyClick(edit, Qt::Key_Enter);
  EXPECT_EQ(frm->result(), QDialog::Accepted);
}

TEST_F(LoginWindow, ShortDateFormatWithoutDashEndsBeforeAnyPassword) {
  for (const QString& format : {u"yy-MM-dd"_qs, u"MM/dd/yyyy"_qs}) {
    boxes.boxes.clear();
    TPasschkfrm frm(st.root(), boxes);
    frm.SetShortDateFormat(format);
    // exec() comes back Rejected by itself, so the window shuts before asking for a password.
    EXPECT_EQ(frm.exec(), QDialog::Rejected) << format.toStdString();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
    EXPECT_EQ(boxes.boxes[0].text,
              u"날짜 형식변경 (제어판->국가별설정->날짜->간단하게표시 YYYY-MM-DD로 변경..)"_qs);
  }
  boxes.boxes.clear();
  auto frm = open(u"yyyy-MM-dd"_qs);
  // The pause gives a failing check time to close the window; with the ISO format it must stay
  // open.
  QTest::qWait(50);
  EXPECT_TRUE(frm->isVisible());
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

// Notes which of the shell's windows were shown during a run.
class ShownWindows : public QObject {
 public:
  // A filter on the application sees the events of every object; this one only records and returns
  // false, so nothing is blocked.
  ShownWindows() { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only Show events of windows count, recorded by class name, so a window shown twice is listed
    // twice.
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
      shown << QString::fromLatin1(watched->metaObject()->className());
    return false;
  }
  QStringList shown;
};

TEST_F(LoginWindow, FailedOrCancelledLoginShowsNothingElse) {
  for (int cancelled = 0; cancelled < 2; ++cancelled) {
    ShownWindows windows;
    // The action is queued before RunShell because that call returns only when the run ends;
    // WhenShown finds the login window once it is visible.
    shelltest::WhenShown<TPasschkfrm>([cancelled](TPasschkfrm* login) {
      auto* field = login->findChild<QLineEdit*>(u"Edit1"_qs);
      if (cancelled) {
        QTest::mouseClick(login->findChild<QPushButton*>(u"BitBtn2"_qs), Qt::LeftButton);
        return;
      }
      // Three misses in one showing reject the login.
      for (const QString& wrong : {u"1"_qs, u"2"_qs, u"3"_qs}) {
        field->setText(wrong);
        QTest::mouseClick(login->findChild<QPushButton*>(u"BitBtn1"_qs), Qt::LeftButton);
      }
    });
    // A failed or cancelled login still makes RunShell return 0.
    EXPECT_EQ(shell::RunShell(st.root(), boxes), 0);
    EXPECT_TRUE(windows.shown.contains(u"TPasschkfrm"_qs));
    EXPECT_FALSE(windows.shown.contains(u"TSplashfrm"_qs));
    EXPECT_FALSE(windows.shown.contains(u"TMainfrm"_qs));
  }
}

TEST_F(LoginWindow, GoodLoginRunsSplashAndMainWindowUntilQuit) {
  shelltest::WritePicture(st, u"splash.jpg"_qs);
  shelltest::WritePicture(st, u"kelmar-title.jpg"_qs);
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"K777"_qs}});
  ShownWindows windows;
  QString title;
  bool splashClosed = false;
  shelltest::WhenShown<TPasschkfrm>([&](TPasschkfrm* login) {
    login->findChild<QLineEdit*>(u"Edit1"_qs)->setText(u"4719"_qs);
    QTest::mouseClick(login->findChild<QPushButton*>(u"BitBtn1"_qs), Qt::LeftButton);
    shelltest::WhenShown<TMainfrm>([&](TMainfrm* main) {
      title = main->windowTitle();
      // Quit once the splash sequence has taken the splash down.
      auto* poll = new QTimer(main);
      // Polls every 10 ms until no splash is visible, then stops itself and quits through BitBtn5.
      QObject::connect(poll, &QTimer::timeout, main, [&, main, poll] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (qobject_cast<TSplashfrm*>(w) && w->isVisible()) return;
        poll->stop();
        splashClosed = true;
        // The yes is queued just before the click because quitting asks first.
        boxes.answers = {true};
        QTest::mouseClick(main->findChild<QPushButton*>(u"BitBtn5"_qs), Qt::LeftButton);
      });
      poll->start(10);
    });
  });
  EXPECT_EQ(shell::RunShell(st.root(), boxes), 0);
  EXPECT_TRUE(splashClosed);
  // Login must be the first window shown, and the splash must come before the main window.
  EXPECT_EQ(windows.shown.mid(0, 1), QStringList{u"TPasschkfrm"_qs});
  EXPECT_TRUE(windows.shown.contains(u"TSplashfrm"_qs));
  EXPECT_TRUE(windows.shown.contains(u"TMainfrm"_qs));
  EXPECT_LT(windows.shown.indexOf(u"TSplashfrm"_qs), windows.shown.indexOf(u"TMainfrm"_qs));
  // The title carries the code from config.ini in parentheses.
  EXPECT_EQ(title, u"도람켈마르OK 뱅킹    VOREL Code : (K777)"_qs);
  EXPECT_EQ(boxes.texts(), QStringList{u"프로그램을 종료 하시겠습니까?"_qs});
}

}  // namespace
