// The branch registration module's write-back over settings files that exist but cannot be used:
// it is refused with the text that names the file, and the file keeps every byte.
#include "windows/branch_settings.h"
#include "ini_file.h"
#include "temp_station.h"
#include "unusable_file.h"

#include <gtest/gtest.h>

namespace {

// Each value listed in INSTANTIATE_TEST_SUITE_P below makes one instance of the test.
class UnusableBranchFile : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableBranchFile, IsNeverWrittenOver) {
  // Both settings files the write-back touches are tried, each in a fresh TempStation, so only one
  // file is unusable in each pass.
  for (const QString& name : {u"config.ini"_qs, u"com_cfg.ini"_qs}) {
    SCOPED_TRACE(name.toStdString());
    TempStation st;
    st.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}, {u"기타"_qs, u"외부도구 값"_qs}});
    st.writeComCfgIni(u"127.0.0.1"_qs, u"29998"_qs);
    // When MakeUnusable returns false the test is skipped, not failed.
    if (!MakeUnusable(st, name, GetParam()))
      GTEST_SKIP() << "running as root: a file without read permission is read anyway";
    const QString path = st.path(name);
    // The expected refusal is built by UnusableIniText from a read of the broken file, so the test
    // follows that function's wording.
    const QString problem = station::UnusableIniText(path, station::IniFile::read(path));
    MakeReadableAgain(st, name);
    const QByteArray before = st.readBytes(name);
    // The file is readable only long enough to record its bytes, and only NoReadPermission is made
    // unusable again here.
    if (GetParam() == Unusable::NoReadPermission) MakeUnusable(st, name, GetParam());

    const modules::BranchSettings s{u"NEW1"_qs, u"pw"_qs,       u"0880"_qs,
                                    u"1"_qs,    u"10.0.0.1"_qs, u"1234"_qs};
    QString error;
    EXPECT_FALSE(modules::WriteBranchSettings(st.root(), s, &error));
    EXPECT_EQ(error, problem);
    // Read permission is restored so the final comparison can read the file.
    MakeReadableAgain(st, name);
    EXPECT_EQ(st.readBytes(name), before);
  }
}

// Each instance is named by UnusableName, so a failure reports the way the file was broken.
INSTANTIATE_TEST_SUITE_P(Ways, UnusableBranchFile,
                         ::testing::Values(Unusable::Folder, Unusable::Utf8,
                                           Unusable::NoReadPermission),
                         [](const auto& way) { return std::string(UnusableName(way.param)); });

}  // namespace
