// The shell's windows over a station folder whose files are missing, empty, garbage or
// unreadable: each window shows the system's message for what it cannot use and goes on.
#include "DataDeleteSrc.h"
#include "FlowSrc.h"
#include "HolySrc.h"
#include "Mainsrc.h"
#include "Splashsrc.h"
#include "aboutsrc.h"
#include "file_state.h"
#include "passchksrc.h"
#include "recording_message_boxes.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

namespace {

// Bytes no reader of the station takes for its format: not a picture, not INI lines, not a
// database, with a zero byte, a lone CP949 lead byte and an overlong line.
QByteArray Garbage() {
  static constexpr char kStart[] = "\x89\x00\xff\xfe[\xc1\r\n=\x81";
  QByteArray bytes(kStart, sizeof kStart - 1);
  bytes += QByteArray(5000, '\xb0');
  return bytes;
}

// Puts the file in the state. The unreadable cases run as an unprivileged user (see
// tests/shell/CMakeLists.txt): root reads every file whatever its mode says.
void Prepare(const TempStation& st, const QString& name, FileState state) {
  switch (state) {
    case FileState::Missing:
      QFile::remove(st.path(name));
      return;
    case FileState::Empty:
      st.writeBytes(name, {});
      return;
    case FileState::Garbage:
      st.writeBytes(name, Garbage());
      return;
    case FileState::Unreadable:
      ASSERT_NE(geteuid(), 0u) << "an unreadable file is read by root all the same";
      st.writeBytes(name, Garbage());
      ASSERT_TRUE(QFile::setPermissions(st.path(name), QFileDevice::WriteOwner));
      return;
  }
}

const FileState kStates[] = {FileState::Missing, FileState::Empty, FileState::Garbage,
                             FileState::Unreadable};

class StationFiles : public ::testing::TestWithParam<FileState> {
 protected:
  void SetUp() override {
    st.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}, {u"도람구분"_qs, u"1"_qs}});
  }
  TempStation st;
  RecordingMessageBoxes boxes;
};

TEST_P(StationFiles, PicturesThatCannotBeShownAreReported) {
  const FileState state = GetParam();
  ASSERT_NO_FATAL_FAILURE(Prepare(st, u"splash.jpg"_qs, state));
  ASSERT_NO_FATAL_FAILURE(Prepare(st, u"kelmar-title.jpg"_qs, state));
  {
    TSplashfrm splash(st.root(), boxes);
    splash.show();
    TAboutFrm about(st.root(), boxes);
    about.show();
    TMainfrm main(st.root(), boxes);
    main.show();
    EXPECT_EQ(main.VanCode(), u"AB12"_qs);
  }
  const QString splash_error = st.path(u"splash.jpg"_qs) + u" 파일을 열수 없습니다."_qs;
  const QString title_error = st.path(u"kelmar-title.jpg"_qs) + u" 파일을 열수 없습니다."_qs;
  ASSERT_EQ(boxes.boxes.size(), 3) << boxes.texts().join(u'\n').toStdString();
  EXPECT_EQ(boxes.texts(), (QStringList{splash_error, splash_error, title_error}));
  for (const auto& box : boxes.boxes) EXPECT_EQ(box.kind, Kind::Error);
}

TEST_P(StationFiles, ManualThatCannotBeReadIsReportedAndAnyTextIsShown) {
  const FileState state = GetParam();
  ASSERT_NO_FATAL_FAILURE(Prepare(st, u"readme.txt"_qs, state));
  TFlowfrm frm(st.root(), boxes);
  frm.show();
  QTest::qWait(20);
  if (state == FileState::Missing || state == FileState::Unreadable) {
    EXPECT_EQ(boxes.texts(),
              QStringList{st.path(u"readme.txt"_qs) + u" 파일을 찾을수 없습니다."_qs});
    EXPECT_FALSE(frm.isVisible());
  } else {
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(frm.findChild<QPlainTextEdit*>(u"Memo1"_qs)->toPlainText().isEmpty(),
              state == FileState::Empty);
  }
}

TEST_P(StationFiles, SettingsThatCannotBeReadLeaveTheValuesEmpty) {
  const FileState state = GetParam();
  ASSERT_NO_FATAL_FAILURE(Prepare(st, u"config.ini"_qs, state));
  TPasschkfrm login(st.root(), boxes);
  login.SetShortDateFormat(u"yyyy-MM-dd"_qs);
  login.show();
  TMainfrm main(st.root(), boxes);
  main.show();
  EXPECT_EQ(main.VanCode(), QString());
  EXPECT_EQ(main.HistoryViewerChoice(), QString());
  // The missing title picture of this bare station; an unreadable config.ini is named by the
  // login and by the main window.
  int named = 0;
  for (const auto& box : boxes.boxes) {
    if (box.text.startsWith(st.path(u"config.ini"_qs) + u" 파일을 읽을 수 없습니다."_qs)) {
      EXPECT_EQ(box.kind, Kind::Warning);
      ++named;
      continue;
    }
    EXPECT_TRUE(box.text.endsWith(u"kelmar-title.jpg 파일을 열수 없습니다."_qs))
        << box.text.toStdString();
  }
  EXPECT_EQ(named, state == FileState::Unreadable ? 2 : 0);
}

TEST_P(StationFiles, DatabaseThatCannotBeOpenedIsReported) {
  const FileState state = GetParam();
  const QString name = QDir(st.path()).relativeFilePath(st.root().defaultDatabaseFile());
  ASSERT_NO_FATAL_FAILURE(Prepare(st, name, state));
  {
    THolyFrm holidays(st.root(), boxes);
    holidays.show();
    TDataDeletefrm deletion(st.root(), boxes);
    deletion.show();
    boxes.answers = {true, true};
    deletion.findChild<QPushButton*>(u"Button1"_qs)->click();
  }
  ASSERT_FALSE(boxes.boxes.isEmpty());
  bool reported = false;
  for (const auto& box : boxes.boxes) reported |= box.kind == Kind::Error;
  EXPECT_TRUE(reported) << boxes.texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, StationFiles, ::testing::ValuesIn(kStates),
                         [](const auto& state) { return std::string(StateName(state.param)); });

}  // namespace
