// 통신에뮬레이터 and 통신환경설정's 연결 시험, offscreen, against the VAN host simulator over
// loopback: each step shown as it ends, the failing one marked, and what to tell the help desk.
#include "linksim/link_test_window.h"
#include "cipher_fixture.h"
#include "link_test_station.h"
#include "linkcfg/link_settings_window.h"
#include "program_stays_up.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <functional>
#include <memory>

namespace {

// Column indexes in StringGrid1: the result column shows 정상 or 실패, and the text column explains
// the step.
constexpr int kResultColumn = 3;
constexpr int kTextColumn = 4;

// A station served by the simulator, with the program folder's vanlink the window runs.
std::unique_ptr<LinkTestStation> ServedStation() {
  auto t = std::make_unique<LinkTestStation>();
  // The station's clock is set to now before the configuration is written.
  t->clock.set(QDateTime::currentDateTime());
  t->writeConfig();
  t->station.createDatabase(u"link-test-window"_qs);
  EXPECT_TRUE(QFile::copy(u"" STATION_BUILD_DIR "/vanlink"_qs, t->station.path(u"vanlink"_qs)));
  // If the simulator fails to start, host_error is printed; EXPECT lets the test go on and fail
  // later.
  EXPECT_TRUE(t->startHost()) << t->host_error.toStdString();
  return t;
}

// Each case breaks the link one way and names the grid row that must fail: row 0 when the host is
// down, 1 for a foreign public key, 2 for a wrong password, and -1 when every row passes. named
// must appear in the failing row and in the box.
TEST(LinkTestWindows, ShowEachStepAndWhatToTellTheHelpDesk) {
  const struct {
    const char* name;
    std::function<void(LinkTestStation&)> make;
    int failing_row;  // -1: none
    QString named;
  } cases[] = {
      {"good link", [](LinkTestStation&) {}, -1, {}},
      {"wrong public key", [](LinkTestStation& t) { InstallForeignPublicKey(t.station); }, 1,
       u"공개키"_qs},
      {"wrong password", [](LinkTestStation& t) { t.writeConfig(t.station_code, u"wrong-pw"_qs); },
       2, u"응답코드 11"_qs},
      {"host down", [](LinkTestStation& t) { t.stopHost(); }, 0, u"연결할 수 없습니다"_qs},
  };
  for (const auto& c : cases) {
    // Each case runs twice: once through 통신환경설정's BitBtn2, which opens the test window as a child
    // found by findChild, and once in linksim's own window through BitBtn1.
    for (const bool from_settings : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (from_settings ? " from 통신환경설정" : " in linksim"));
      const auto t = ServedStation();
      c.make(*t);
      RecordingMessageBoxes boxes;
      std::unique_ptr<linkcfg::TLinkCfgFrm> settings;
      std::unique_ptr<linksim::TLinkSimFrm> own;
      linksim::TLinkSimFrm* window = nullptr;
      if (from_settings) {
        settings = std::make_unique<linkcfg::TLinkCfgFrm>(t->station.root(), boxes);
        settings->show();
        settings->BitBtn2Click();
        window = settings->findChild<linksim::TLinkSimFrm*>();
      } else {
        own = std::make_unique<linksim::TLinkSimFrm>(t->station.root(), boxes);
        own->show();
        own->BitBtn1Click();
        window = own.get();
      }
      ASSERT_NE(window, nullptr);
      // Polls running() for up to 120 seconds while the steps go on.
      ASSERT_TRUE(LinkTestStation::waitUntil([window] { return !window->running(); }, 120000));

      auto* grid = window->findChild<QTableWidget*>(u"StringGrid1"_qs);
      auto* memo = window->findChild<QPlainTextEdit*>(u"Memo1"_qs);
      const QString shown = boxes.texts().join(u'\n');
      // Exactly one message box per run, whether the link test passes or fails.
      ASSERT_EQ(boxes.boxes.size(), 1) << shown.toStdString();
      // A passing run shows an information box, marks every row 정상 and leaves the memo empty.
      if (c.failing_row < 0) {
        EXPECT_EQ(boxes.boxes[0].kind, RecordingMessageBoxes::Kind::Information);
        for (int row = 0; row < grid->rowCount(); ++row)
          EXPECT_EQ(grid->item(row, kResultColumn)->text(), u"정상"_qs) << row;
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        continue;
      }
      EXPECT_EQ(boxes.boxes[0].kind, RecordingMessageBoxes::Kind::Warning);
      // Rows before the failing one passed, and the failing row is 실패 with text naming the cause.
      for (int row = 0; row < c.failing_row; ++row)
        EXPECT_EQ(grid->item(row, kResultColumn)->text(), u"정상"_qs) << row;
      EXPECT_EQ(grid->item(c.failing_row, kResultColumn)->text(), u"실패"_qs);
      EXPECT_TRUE(grid->item(c.failing_row, kTextColumn)->text().contains(c.named))
          << grid->item(c.failing_row, kTextColumn)->text().toStdString();
      // The memo gives either what to tell the VAN help desk or refers the clerk to the
      // administrator.
      EXPECT_TRUE(memo->toPlainText().contains(u"VAN 고객센터에 알릴 내용"_qs) ||
                  memo->toPlainText().contains(u"관리자"_qs))
          << memo->toPlainText().toStdString();
      EXPECT_TRUE(shown.contains(c.named)) << shown.toStdString();
      // The station password never appears in any box.
      EXPECT_FALSE(shown.contains(t->station_password));
    }
  }
}

TEST(LinkTestWindows, SettingsAskToSaveAChangedAddressBeforeTheTest) {
  const auto t = ServedStation();
  RecordingMessageBoxes boxes;
  linkcfg::TLinkCfgFrm settings(t->station.root(), boxes);
  // The port in Edit2 is changed and not saved. BitBtn2 then asks to save, in a box mentioning 저장,
  // and opens no test window.
  settings.findChild<QLineEdit*>(u"Edit2"_qs)->setText(u"1"_qs);
  settings.BitBtn2Click();
  EXPECT_EQ(settings.findChild<linksim::TLinkSimFrm*>(), nullptr);
  ASSERT_EQ(boxes.texts().size(), 1);
  EXPECT_TRUE(boxes.texts()[0].contains(u"저장"_qs)) << boxes.texts()[0].toStdString();
}

TEST(LinkSimProgram, ComesUpOverTheStationTheShellNamesAndStaysUp) {
  TempStation st;
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}});
  ExpectProgramStaysUp(u"" STATION_BUILD_DIR "/linksim"_qs, st.path());
}

}  // namespace
