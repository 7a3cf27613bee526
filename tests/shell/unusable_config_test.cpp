// The shell over a config.ini that exists but cannot be used (a folder in its place, saved as
// UTF-8, no read permission): each window names the file and what to do, the login lets no entry
// pass (the factory password least of all), and nothing is written over the file.
#include "Mainsrc.h"
#include "Passwdsrc.h"
#include "Splashsrc.h"
#include "ini_file.h"
#include "login_password.h"
#include "passchksrc.h"
#include "recording_message_boxes.h"
#include "shell_test_support.h"
#include "temp_station.h"
#include "unusable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QLineEdit>

using Kind = RecordingMessageBoxes::Kind;

namespace {

class UnusableConfigIni : public ::testing::TestWithParam<Unusable> {
 protected:
  void SetUp() override {
    st.writeConfigIni(
        {{u"Password"_qs, u"AbCd"_qs}, {u"VOREL_CODE"_qs, u"AB12"_qs}, {u"도람구분"_qs, u"0"_qs}});
    shelltest::WritePicture(st, u"kelmar-title.jpg"_qs);
    made = MakeUnusable(st, u"config.ini"_qs, GetParam());
    problem = station::UnusableIniText(st.root().configIni(),
                                       station::IniFile::read(st.root().configIni()));
  }
  void TearDown() override { MakeReadableAgain(st, u"config.ini"_qs); }

  TempStation st;
  RecordingMessageBoxes boxes;
  bool made = false;
  QString problem;
};

#define SKIP_UNLESS_MADE \
  if (!made) GTEST_SKIP() << "running as root: a file without read permission is read anyway";

TEST_P(UnusableConfigIni, LoginNamesTheFileAndLetsNoEntryPass) {
  SKIP_UNLESS_MADE;
  ASSERT_FALSE(problem.isEmpty());
  TPasschkfrm frm(st.root(), boxes);
  frm.SetShortDateFormat(u"yyyy-MM-dd"_qs);
  EXPECT_EQ(frm.exec(), QDialog::Rejected);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  EXPECT_EQ(boxes.boxes[0].text, problem);

  for (const QString& entry : {u"4719"_qs, u"AbCd"_qs, QString()}) {
    frm.findChild<QLineEdit*>(u"Edit1"_qs)->setText(entry);
    frm.CheckPassword();
    EXPECT_NE(frm.result(), QDialog::Accepted) << entry.toStdString();
  }
}

TEST_P(UnusableConfigIni, PasswordChangeNamesTheFileAndWritesNothing) {
  SKIP_UNLESS_MADE;
  TPasswdfrm frm(st.root(), boxes);
  EXPECT_EQ(frm.exec(), QDialog::Rejected);
  EXPECT_EQ(boxes.texts(), QStringList{problem});
  EXPECT_EQ(boxes.boxes.value(0).kind, Kind::Warning);

  // A change asked for all the same is refused before anything is written.
  boxes.boxes.clear();
  for (const char* name : {"Edit1", "Edit2"})
    frm.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(u"9999"_qs);
  boxes.answers = {true};
  frm.ChangePassword();
  EXPECT_EQ(boxes.texts().value(boxes.boxes.size() - 1), problem);
  MakeReadableAgain(st, u"config.ini"_qs);
  if (GetParam() != Unusable::Folder) {
    const QString text = QString::fromUtf8(st.readBytes(u"config.ini"_qs));
    EXPECT_TRUE(text.contains(u"Password=AbCd"_qs)) << text.toStdString();
  }
}

TEST_P(UnusableConfigIni, MainWindowNamesTheFileAndReadsNoValues) {
  SKIP_UNLESS_MADE;
  TMainfrm main(st.root(), boxes);
  main.show();
  EXPECT_EQ(boxes.texts(), QStringList{problem});
  EXPECT_EQ(main.VanCode(), QString());
  EXPECT_EQ(main.HistoryViewerChoice(), QString());
}

INSTANTIATE_TEST_SUITE_P(Ways, UnusableConfigIni,
                         ::testing::Values(Unusable::Folder, Unusable::Utf8,
                                           Unusable::NoReadPermission),
                         [](const auto& way) { return std::string(UnusableName(way.param)); });

// A station folder the clerk may not enter (not in the group, or added since the last login):
// config.ini is there but unreachable, which is not a missing one, so the factory password does
// not apply. Runs as an unprivileged user (tests/shell/CMakeLists.txt): root enters every folder.
TEST(ClosedStationFolder, LoginSaysWhyAndLetsNoEntryPass) {
  if (geteuid() == 0) GTEST_SKIP() << "root enters a closed folder all the same";
  TempStation st;
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}});
  const QByteArray folder = QFile::encodeName(st.path());
  ASSERT_EQ(::chmod(folder.constData(), 0), 0);
  RecordingMessageBoxes boxes;
  {
    TPasschkfrm frm(st.root(), boxes);
    frm.SetShortDateFormat(u"yyyy-MM-dd"_qs);
    EXPECT_EQ(frm.exec(), QDialog::Rejected);
    frm.findChild<QLineEdit*>(u"Edit1"_qs)->setText(station::DefaultLoginPassword());
    frm.CheckPassword();
    EXPECT_NE(frm.result(), QDialog::Accepted);
  }
  ::chmod(folder.constData(), 0700);
  ASSERT_FALSE(boxes.boxes.isEmpty());
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  EXPECT_TRUE(boxes.boxes[0].text.contains(st.path() + u" 에 접근할 권한이 없습니다."_qs))
      << boxes.boxes[0].text.toStdString();
}

}  // namespace
