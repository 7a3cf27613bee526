#include "tmainfrm.h"
#include "clock.h"
#include "recording_message_boxes.h"
#include "temp_station.h"
#include "tmsgboxfrm.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

using vanlink::TMainFrm;
using vanlink::TMsgBoxFrm;

namespace {

// The link window on a fresh station with its settings and database, shown offscreen.
struct ShownWindow {
  ShownWindow() {
    station.writeConfigIni({{QStringLiteral("VOREL_CODE"), QStringLiteral("AB12")},
                            {QStringLiteral("VOREL_PASS"), QStringLiteral("pw")},
                            {QStringLiteral("은행코드"), QStringLiteral("0880")},
                            {QStringLiteral("도람구분"), QStringLiteral("1")}});
    station.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("29998"));
    station.createDatabase(QStringLiteral("window-test-setup"));
    frm = std::make_unique<TMainFrm>(station.root(), boxes, clock);
    frm->show();
  }
  ~ShownWindow() {
    frm.reset();
    for (TMsgBoxFrm* notice : notices()) delete notice;
  }

  static QList<TMsgBoxFrm*> notices() {
    QList<TMsgBoxFrm*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* notice = qobject_cast<TMsgBoxFrm*>(w); notice && notice->isVisible())
        found << notice;
    return found;
  }
  static QStringList noticeTexts() {
    QStringList texts;
    for (TMsgBoxFrm* n : notices()) texts << n->Panel2->text();
    return texts;
  }

  template <typename T>
  T* control(const char* name) {
    return frm->findChild<T*>(QString::fromLatin1(name));
  }

  TempStation station;
  RecordingMessageBoxes boxes;
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
  std::unique_ptr<TMainFrm> frm;
};

}  // namespace

TEST(TMainFrm, ControlsCarryTheirNamesCaptionsAndFirstStates) {
  ShownWindow w;
  EXPECT_EQ(w.frm->windowTitle(), QStringLiteral("입출금 데이타 송/수신(TCPIP Ver. 0.6)"));
  EXPECT_TRUE(w.boxes.boxes.isEmpty());
  const struct {
    const char* name;
    QString caption;
    bool enabled;
  } buttons[] = {
      {"FlatButton1", u"VOREL 접속"_qs, true},         {"FlatButton9", u"업무개시"_qs, false},
      {"FlatButton5", u"연결종료"_qs, false},          {"FlatButton6", u"프로그램 종료"_qs, true},
      {"FlatButton10", u"송,수신현황 Clear"_qs, true}, {"FlatButton2", u"송신목록요청"_qs, false},
      {"FlatButton7", u"데이타 송신"_qs, false},       {"FlatButton3", u"목록 수신"_qs, false},
      {"FlatButton4", u"데이타 수신"_qs, false},       {"FlatButton8", u"패스워드변경"_qs, false},
  };
  for (const auto& b : buttons) {
    auto* button = w.control<QPushButton>(b.name);
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->text(), b.caption) << b.name;
    EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
  }
  for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
    auto* edit = w.control<QLineEdit>(name);
    ASSERT_NE(edit, nullptr) << name;
    EXPECT_EQ(edit->maxLength(), 10);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->text().isEmpty());
  }
  EXPECT_EQ(w.control<QDateEdit>("DateTimePicker1")->date(), QDate(2026, 12, 16));
  EXPECT_EQ(w.control<QDateEdit>("DateTimePicker2")->date(), QDate(2026, 12, 16));
  auto* kinds = w.control<QComboBox>("ComboBox1");
  ASSERT_EQ(kinds->count(), 5);
  EXPECT_EQ(kinds->currentText(), QStringLiteral("A[송신+수신]"));
  EXPECT_EQ(kinds->itemText(4), QStringLiteral("B [기수신]"));
  EXPECT_EQ(w.control<QTableWidget>("StringGrid1")->columnCount(), 6);
  EXPECT_EQ(w.control<QTableWidget>("StringGrid2")->columnCount(), 10);
  EXPECT_TRUE(w.control<QTableWidget>("StringGrid1")->isVisible());
  EXPECT_FALSE(w.control<QTableWidget>("StringGrid2")->isVisible());
  EXPECT_EQ(w.control<QLabel>("Panel3")->text(), QStringLiteral("송신 Data 목록"));
  EXPECT_TRUE(w.control<QPlainTextEdit>("Memo1")->isReadOnly());
  EXPECT_EQ(w.control<QProgressBar>("ProgressBar1")->value(), 0);
  EXPECT_EQ(w.control<QMenu>("PopupMenu1")->actions().size(), 2);
  EXPECT_EQ(w.control<QMenu>("PopupMenu2")->actions().value(1)->text(), QStringLiteral("수신불가"));
  for (const char* name : {"Panel4", "Panel6", "Panel7", "Panel8", "Panel9", "Panel11", "Panel12",
                           "Panel13", "Panel14", "Label1"})
    EXPECT_NE(w.control<QLabel>(name), nullptr) << name;

  w.frm->showGrid(vanlink::LinkGrid::StringGrid2);
  EXPECT_FALSE(w.control<QTableWidget>("StringGrid1")->isVisible());
  EXPECT_TRUE(w.control<QTableWidget>("StringGrid2")->isVisible());
  EXPECT_EQ(w.frm->shownGrid(), vanlink::LinkGrid::StringGrid2);
}

TEST(TMainFrm, ButtonsReachTheSession) {
  ShownWindow w;
  w.control<QPlainTextEdit>("Memo1")->appendPlainText(QStringLiteral("earlier"));
  w.control<QPushButton>("FlatButton10")->click();
  EXPECT_TRUE(w.control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());

  w.frm->setButtonEnabled(vanlink::LinkButton::FlatButton5, true);
  w.control<QPushButton>("FlatButton5")->click();
  EXPECT_EQ(w.control<QLabel>("Panel12")->text(), QStringLiteral("  현재 접속중이 아닙니다."));
  EXPECT_FALSE(w.control<QPushButton>("FlatButton5")->isEnabled());
  EXPECT_EQ(ShownWindow::noticeTexts(), QStringList{QStringLiteral("현재 접속중이 아닙니다.")});

  w.boxes.answers = {true};
  w.control<QPushButton>("FlatButton6")->click();
  EXPECT_FALSE(w.frm->isVisible());
}

// Notices are not modal: two open at once, each closing after its own lifetime.
TEST(TMainFrm, TwoNoticesCloseEachAfterItsOwnTime) {
  ShownWindow w;
  w.frm->session().ShowNotice(QStringLiteral("first"), 1);
  w.frm->session().ShowNotice(QStringLiteral("second"), 3);
  QTRY_COMPARE_WITH_TIMEOUT(ShownWindow::noticeTexts().size(), 2, 5000);
  for (TMsgBoxFrm* n : ShownWindow::notices()) {
    EXPECT_EQ(n->windowTitle(), QStringLiteral("Message"));
    EXPECT_FALSE(n->isModal());
  }
  QTRY_COMPARE_WITH_TIMEOUT(ShownWindow::noticeTexts(), QStringList{QStringLiteral("second")},
                            20000);
  QTRY_VERIFY_WITH_TIMEOUT(ShownWindow::notices().isEmpty(), 20000);
}
