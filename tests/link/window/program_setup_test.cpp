// What the link program sets up before its window, seen from the window: Enter on a focused button
// runs it, the date pickers' calendars are Korean whatever the desktop says, and the message
// boxes carry the program's Korean title.
#include "widgets/program_setup.h"
#include "clock.h"
#include "modal_box_probe.h"
#include "recording_message_boxes.h"
#include "temp_station.h"
#include "widgets/qt_message_boxes.h"
#include "window/link_title.h"
#include "window/tmainfrm.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Fixture that builds and shows the link window with recorded message boxes and a fixed clock,
// after the application itself has been prepared with the program's title.
class LinkSetUp : public ::testing::Test {
 protected:
  // The default locale is set to US English before anything else, so a Korean calendar can only
  // come from the program's own setup and not from the locale the test runs under.
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The title given here is what the real message boxes in the last test are expected to carry.
    station::PrepareApplication(QString::fromUtf8(vanlink::kLinkTitle));
    // The station's settings, link config and database all exist before the window is built,
    // because TMainFrm is handed the station root when it is constructed.
    station.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs},
                            {u"VOREL_PASS"_qs, u"pw"_qs},
                            {u"은행코드"_qs, u"0880"_qs},
                            {u"도람구분"_qs, u"1"_qs}});
    station.writeComCfgIni(u"127.0.0.1"_qs, u"29998"_qs);
    station.createDatabase(u"setup-test"_qs);
    // The window holds references to boxes and clock. Those members are declared before frm, so
    // they are destroyed after it and are still alive while the window is torn down.
    frm = std::make_unique<vanlink::TMainFrm>(station.root(), boxes, clock);
    frm->show();
  }

  TempStation station;
  RecordingMessageBoxes boxes;
  // A manual clock keeps every date the window derives the same on each run.
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
  std::unique_ptr<vanlink::TMainFrm> frm;
};

TEST_F(LinkSetUp, EnterRunsTheFocusedButton) {
  auto* memo = frm->findChild<QPlainTextEdit*>(u"Memo1"_qs);
  ASSERT_NE(memo, nullptr);
  memo->setPlainText(u"지난 줄"_qs);
  auto* clear = frm->findChild<QPushButton*>(u"FlatButton10"_qs);
  clear->setFocus();
  // Return is sent to the focused button itself, and the memo being empty afterwards shows the key
  // triggered the button.
  QTest::keyClick(clear, Qt::Key_Return);
  EXPECT_TRUE(memo->toPlainText().isEmpty());

  auto* exit = frm->findChild<QPushButton*>(u"FlatButton6"_qs);
  exit->setFocus();
  // The keypad Enter key, with the keypad modifier, is checked separately from Return. The exit
  // button's question is the only box recorded.
  QTest::keyClick(exit, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(boxes.texts(), QStringList{u"프로그램을 종료하시겠습니까?"_qs});
}

TEST_F(LinkSetUp, CalendarsAreKoreanWhateverTheDesktopSays) {
  // Both date pickers are checked, and each failure message carries the picker's name.
  for (const char* name : {"DateTimePicker1", "DateTimePicker2"}) {
    auto* picker = frm->findChild<QDateEdit*>(QString::fromLatin1(name));
    ASSERT_NE(picker, nullptr) << name;
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr) << name;
    EXPECT_EQ(calendar->locale().language(), QLocale::Korean) << name;
    // Month 12 in the Korean locale is named "12월", so this checks the names the calendar shows
    // and not just the locale tag.
    EXPECT_EQ(calendar->locale().standaloneMonthName(12), u"12월"_qs) << name;
  }
}

TEST_F(LinkSetUp, MessageBoxesCarryTheProgramsTitle) {
  // The real Qt-backed boxes are used here rather than the recorder, so the title checked is the
  // title of an actual box shown on screen.
  station::QtMessageBoxes real;
  const QString title = u"입출금 데이타 송/수신"_qs;
  // Each of the four kinds of box must carry the same title.
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.information(u"i"_qs, station::BoxButton::Yes); }),
            title);
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.warning(u"w"_qs); }), title);
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.question(u"q"_qs); }), title);
  EXPECT_EQ(TitleOfTheBoxShownBy([&] { real.error(u"e"_qs); }), title);
}

}  // namespace
