// What the shell sets up before its first window, seen from its windows: Enter on a focused button
// runs it, dates and calendars are Korean whatever the desktop says, and the message boxes carry
// the shell's Korean title.
#include "widgets/program_setup.h"
#include "DataDeleteSrc.h"
#include "HolySrc.h"
#include "Mainsrc.h"
#include "Passwdsrc.h"
#include "Splashsrc.h"
#include "modal_box_probe.h"
#include "passchksrc.h"
#include "recording_message_boxes.h"
#include "shell_start.h"
#include "shell_test_support.h"
#include "temp_station.h"
#include "widgets/qt_message_boxes.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

namespace {

class ShellSetUp : public ::testing::Test {
 protected:
  // Every test starts after the same application setup, with a database and a title picture in
  // place.
  void SetUp() override {
    station::PrepareApplication(QString::fromUtf8(shell::kShellTitle));
    st.createDatabase();
    shelltest::WritePicture(st, u"kelmar-title.jpg"_qs);
  }

  // Return goes to the focused button itself, so the test sees whether Enter activates it. A
  // failed ASSERT here ends only this helper.
  static void pressEnter(QWidget* window, const char* button) {
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
  }

  TempStation st;
  RecordingMessageBoxes boxes;
};

// Each window lives in its own scope. Before each new window the recorded boxes are cleared, so
// every check sees only that window's boxes.
TEST_F(ShellSetUp, EnterRunsTheFocusedButtonInEveryWindow) {
  {
    TPasschkfrm login(st.root(), boxes);
    login.SetShortDateFormat(u"yyyy-MM-dd"_qs);
    login.show();
    pressEnter(&login, "BitBtn2");
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_EQ(boxes.texts(), QStringList{u"취소 되었습니다."_qs});
  }
  {
    boxes.boxes.clear();
    TPasschkfrm login(st.root(), boxes);
    login.SetShortDateFormat(u"yyyy-MM-dd"_qs);
    login.show();
    login.findChild<QLineEdit*>(u"Edit1"_qs)->setText(u"4719"_qs);
    // Under the yyyy-MM-dd date format, the code 4719 is accepted and no box is shown.
    pressEnter(&login, "BitBtn1");
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.boxes.isEmpty());
  }
  {
    // With no config.ini, the two new-password fields are enough to reach the change question.
    TPasswdfrm passwd(st.root(), boxes);
    passwd.show();
    for (const char* name : {"Edit1", "Edit2"})
      passwd.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(u"1234"_qs);
    pressEnter(&passwd, "Button1");
    EXPECT_EQ(boxes.texts(), QStringList{u"암호를 변경하시겠습니까?"_qs});
    pressEnter(&passwd, "Button2");
    EXPECT_FALSE(passwd.isVisible());
  }
  {
    boxes.boxes.clear();
    THolyFrm holidays(st.root(), boxes);
    holidays.show();
    pressEnter(&holidays, "Button1");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(u" 일자를 휴일로 등록 하시겠습니까?"_qs));
    pressEnter(&holidays, "Button2");
    EXPECT_FALSE(holidays.isVisible());
  }
  {
    boxes.boxes.clear();
    TDataDeletefrm deletion(st.root(), boxes);
    deletion.show();
    pressEnter(&deletion, "Button1");
    EXPECT_EQ(boxes.texts(), QStringList{u"삭제할 세부자료가 없습니다."_qs});
    pressEnter(&deletion, "Button2");
    EXPECT_FALSE(deletion.isVisible());
  }
  {
    boxes.boxes.clear();
    TMainfrm main(st.root(), boxes);
    main.show();
    pressEnter(&main, "BitBtn5");
    EXPECT_EQ(boxes.texts(), QStringList{u"프로그램을 종료 하시겠습니까?"_qs});
    // Enter held down asks once.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_qs, true);
    // This event is marked as auto-repeat and sent straight to the button; the box count must stay
    // at one.
    QApplication::sendEvent(main.findChild<QPushButton*>(u"BitBtn5"_qs), &repeat);
    EXPECT_EQ(boxes.boxes.size(), 1);
  }
}

// Enter inside a line edit moves focus to the next field. It presses no button and shows no box.
TEST_F(ShellSetUp, EnterInAFieldStillFollowsTheWindowsRule) {
  TPasswdfrm passwd(st.root(), boxes);
  passwd.show();
  auto* fresh = passwd.findChild<QLineEdit*>(u"Edit1"_qs);
  fresh->setFocus();
  QTest::keyClick(fresh, Qt::Key_Return);
  EXPECT_EQ(passwd.focusWidget(), passwd.findChild<QLineEdit*>(u"Edit2"_qs));
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

// A German default locale is set and then PrepareApplication runs again. Afterwards the default is
// Korean, and every date picker's calendar uses Korean month names and starts the week on Sunday.
// Each picker also shows yyyy-MM-dd.
TEST_F(ShellSetUp, CalendarsAreKoreanWhateverTheDesktopSays) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  station::PrepareApplication(QString::fromUtf8(shell::kShellTitle));
  EXPECT_EQ(QLocale().language(), QLocale::Korean);

  THolyFrm holidays(st.root(), boxes);
  holidays.show();
  TDataDeletefrm deletion(st.root(), boxes);
  deletion.show();
  const QList<QDateEdit*> pickers = {holidays.findChild<QDateEdit*>(u"DateTimePicker1"_qs),
                                     deletion.findChild<QDateEdit*>(u"DateTimePicker1"_qs),
                                     deletion.findChild<QDateEdit*>(u"DateTimePicker2"_qs)};
  for (QDateEdit* picker : pickers) {
    ASSERT_NE(picker, nullptr);
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale().language(), QLocale::Korean);
    EXPECT_EQ(calendar->locale().standaloneMonthName(12), u"12월"_qs);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(picker->displayFormat(), u"yyyy-MM-dd"_qs);
  }
}

// The real QtMessageBoxes is used here. Each of the four box kinds must carry the expected title.
TEST_F(ShellSetUp, MessageBoxesCarryTheShellsTitle) {
  station::QtMessageBoxes real;
  const QString title = u"도람켈마르OK 뱅킹"_qs;
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.information(u"i"_qs, station::BoxButton::Yes); }),
            title);
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.warning(u"w"_qs); }), title);
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.question(u"q"_qs); }), title);
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.error(u"e"_qs); }), title);
}

}  // namespace
