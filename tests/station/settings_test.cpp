/*
 * Tests how the station reads and writes its two settings files in a TempStation folder:
 * config.ini for the VAN code, password, bank code and firm kind, and com_cfg.ini for the host
 * address and port. Each message box LoadSettings would show is captured by RecordingMessageBoxes,
 * so tests compare the box kind, button and text. The cases cover missing files, which value
 * triggers a box, port parsing, and bytes that are not valid CP949. Write-back tests compare whole
 * files byte for byte, so that only the targeted value changes. A parameterized fixture makes one
 * file unusable in three ways and checks that every reader and writer reports it by name.
 */
#include "cp949.h"
#include "link_settings.h"
#include "recording_message_boxes.h"
#include "shell_settings.h"
#include "temp_station.h"
#include "unusable_file.h"

#include <gtest/gtest.h>

using station::LinkSettings;
using Kind = RecordingMessageBoxes::Kind;

namespace {

// The expected text of the information box raised for each missing settings file. It is converted
// once so that it can be compared with recorded box texts as a QString.
const QString kUnreadable = QString::fromUtf8(station::kUnreadableIniText);
const QString kBadPort = QString::fromUtf8(station::kBadPortText);

// A config.ini that raises no box: all four keys are present and none is the default "NO".
// ReadsBothFiles expects these exact values back as bytes.
void WriteGoodConfig(const TempStation& st) {
  st.writeConfigIni({{QStringLiteral("VOREL_CODE"), QStringLiteral("AB12")},
                     {QStringLiteral("VOREL_PASS"), QStringLiteral("pw")},
                     {QStringLiteral("은행코드"), QStringLiteral("088")},
                     {QStringLiteral("도람구분"), QStringLiteral("1")}});
}

}  // namespace

TEST(LoadSettings, ReadsBothFiles) {
  TempStation st;
  WriteGoodConfig(st);
  st.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("29998"));
  RecordingMessageBoxes boxes;
  const LinkSettings s = station::LoadSettings(st.root(), boxes);
  // Both files are complete, so loading them must not record any box at all.
  EXPECT_TRUE(boxes.boxes.isEmpty());
  EXPECT_EQ(s.van_user_code, QByteArray("AB12"));
  EXPECT_EQ(s.van_password, QByteArray("pw"));
  EXPECT_EQ(s.bank_code, QByteArray("088"));
  EXPECT_EQ(s.firm_kind, QByteArray("1"));
  EXPECT_EQ(s.host_address, QByteArray("127.0.0.1"));
  EXPECT_EQ(s.host_port, 29998);
}

// With neither file present, every field keeps its default. The two missing files give two
// separate boxes in one call; reading does not stop at the first failure.
TEST(LoadSettings, MissingFilesGiveBothBoxesAtOneStart) {
  TempStation st;
  RecordingMessageBoxes boxes;
  const LinkSettings s = station::LoadSettings(st.root(), boxes);
  EXPECT_EQ(s.van_user_code, QByteArray("NO"));
  EXPECT_EQ(s.firm_kind, QByteArray("NO"));
  // The address default is the text "0", while the port default is the integer 0.
  EXPECT_EQ(s.host_address, QByteArray("0"));
  EXPECT_EQ(s.host_port, 0);
  ASSERT_EQ(boxes.boxes.size(), 2);
  for (const auto& box : boxes.boxes) {
    EXPECT_EQ(box.kind, Kind::Information);
    EXPECT_EQ(box.button, station::BoxButton::Yes);
    EXPECT_EQ(box.text, kUnreadable);
  }
}

// Only the literal upper-case "NO" (the default) and a missing bank code raise a box. An empty
// code and lower-case "no" are taken as real values. The last case has no firm-kind key and still
// raises no box.
TEST(LoadSettings, TheNoRuleAndEmptyValues) {
  struct Case {
    const char* name;
    QList<std::pair<QString, QString>> config;
    bool box;
  };
  const Case cases[] = {
      {"empty code passes",
       {{QStringLiteral("VOREL_CODE"), QString()},
        {QStringLiteral("VOREL_PASS"), QStringLiteral("p")},
        {QStringLiteral("은행코드"), QStringLiteral("088")}},
       false},
      {"lower-case no is a value",
       {{QStringLiteral("VOREL_CODE"), QStringLiteral("no")},
        {QStringLiteral("VOREL_PASS"), QStringLiteral("p")},
        {QStringLiteral("은행코드"), QStringLiteral("088")}},
       false},
      {"NO is the default",
       {{QStringLiteral("VOREL_CODE"), QStringLiteral("NO")},
        {QStringLiteral("VOREL_PASS"), QStringLiteral("p")},
        {QStringLiteral("은행코드"), QStringLiteral("088")}},
       true},
      {"missing bank code",
       {{QStringLiteral("VOREL_CODE"), QStringLiteral("AB12")},
        {QStringLiteral("VOREL_PASS"), QStringLiteral("p")}},
       true},
      {"firm kind is not tested",
       {{QStringLiteral("VOREL_CODE"), QStringLiteral("AB12")},
        {QStringLiteral("VOREL_PASS"), QStringLiteral("p")},
        {QStringLiteral("은행코드"), QStringLiteral("088")}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempStation st;
    st.writeConfigIni(c.config);
    // Port "1" is accepted, so com_cfg.ini adds no box, and any box counted here comes from
    // config.ini.
    st.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
    RecordingMessageBoxes boxes;
    station::LoadSettings(st.root(), boxes);
    EXPECT_EQ(boxes.boxes.size(), c.box ? 1 : 0);
  }
}

TEST(LoadSettings, PortRule) {
  struct Case {
    const char* port;
    int expected;
    bool port_box;
  };
  // The whole text must be an integer. Zero and negative numbers pass without a box. Trailing
  // letters, empty text and letters alone give 0 plus the bad-port box, so "123a" becomes 0, not
  // 123.
  const Case cases[] = {{"29998", 29998, false}, {"0", 0, false}, {"-5", -5, false},
                        {"123a", 0, true},       {"", 0, true},   {"abc", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    TempStation st;
    WriteGoodConfig(st);
    st.writeComCfgIni(QStringLiteral("10.0.0.1"), QString::fromLatin1(c.port));
    RecordingMessageBoxes boxes;
    const LinkSettings s = station::LoadSettings(st.root(), boxes);
    EXPECT_EQ(s.host_port, c.expected);
    // The address is kept even when the port beside it is rejected.
    EXPECT_EQ(s.host_address, QByteArray("10.0.0.1"));
    EXPECT_EQ(boxes.texts(), c.port_box ? QStringList{kBadPort} : QStringList{});
  }
}

TEST(LoadSettings, ConfigWithInvalidCp949LoadsWithoutCrash) {
  TempStation st;
  // Neither the section name nor one of the keys is valid CP949. VOREL_CODE must come back byte
  // for byte. VOREL_PASS is absent from the file, so it keeps "NO".
  st.writeBytes(QStringLiteral("config.ini"),
                QByteArray("[\xC1\xF6\xC1\xA1]\r\nVOREL_CODE=\xFF\xFE\x80\r\n\xFF=\xFF\r\n"));
  RecordingMessageBoxes boxes;
  const LinkSettings s = station::LoadSettings(st.root(), boxes);
  EXPECT_EQ(s.van_user_code, QByteArray("\xFF\xFE\x80"));
  EXPECT_EQ(s.van_password, QByteArray("NO"));
}

TEST(VanPassword, OnlyThatKeyChanges) {
  TempStation st;
  WriteGoodConfig(st);
  // The whole file is compared before and after the save, so any change to line endings, key order
  // or other keys would fail the test.
  const QByteArray before = st.readBytes(QStringLiteral("config.ini"));
  ASSERT_TRUE(station::SaveVanPassword(st.root(), "newpw"));
  QByteArray expected = before;
  expected.replace(QByteArray("VOREL_PASS=pw"), QByteArray("VOREL_PASS=newpw"));
  EXPECT_EQ(st.readBytes(QStringLiteral("config.ini")), expected);
}

// Both fault checks must come back empty for a case to pass. The host must be a dotted four-part
// address with no part above 255, or a name with no spaces, no leading hyphen and no port or path.
// The port must be plain digits from 1 to 65535, so "+7001", "7001 ", 0 and 65536 all fail.
TEST(LinkAddress, TakesAnAddressOrANameAndAPortOnly) {
  const struct {
    const char* host;
    const char* port;
    bool ok;
  } cases[] = {
      {"10.1.2.3", "7001", true},      {"van-host.example", "1", true},
      {"vanhost", "65535", true},      {"10.1.2.3:7001", "7001", false},
      {"10.1.2", "7001", false},       {"10.1.2.256", "7001", false},
      {"van host", "7001", false},     {"", "7001", false},
      {"-van.example", "7001", false}, {"10.1.2.3", "0", false},
      {"10.1.2.3", "65536", false},    {"10.1.2.3", "+7001", false},
      {"10.1.2.3", "7001 ", false},    {"/etc/passwd", "7001", false},
  };
  for (const auto& c : cases) {
    const QString host = QString::fromLatin1(c.host);
    const QString port = QString::fromLatin1(c.port);
    EXPECT_EQ(!station::HostAddressFault(host) && !station::PortFault(port), c.ok)
        << c.host << " " << c.port;
  }
}

TEST(LinkAddress, SavingKeepsEveryOtherByteAndRefusesABadValue) {
  TempStation st;
  // The file holds a comment line, an unrelated key between the two targets, and a second section,
  // none of which may change.
  const QByteArray before =
      "; VAN\r\n[TCP/IP]\r\nIp Address=10.0.0.1\r\nTimeout=30\r\nPort "
      "No=7001\r\n\r\n[etc]\r\nx=1\r\n";
  st.writeBytes(u"com_cfg.ini"_qs, before);
  QString error;
  // An address with a port suffix is refused, and the file keeps every byte it had.
  EXPECT_FALSE(station::SaveLinkAddress(st.root(), u"10.0.0.2:7002"_qs, u"7002"_qs, &error));
  EXPECT_EQ(st.readBytes(u"com_cfg.ini"_qs), before);
  ASSERT_TRUE(station::SaveLinkAddress(st.root(), u"10.0.0.2"_qs, u"7002"_qs, &error))
      << error.toStdString();
  QByteArray expected = before;
  // Only the two values change: the address, and the value of the "Port No" key.
  expected.replace("10.0.0.1", "10.0.0.2").replace("=7001", "=7002");
  EXPECT_EQ(st.readBytes(u"com_cfg.ini"_qs), expected);
}

// Without config.ini, `exists` is false and `problem` is empty: a missing file is not treated as a
// problem. Keys that are not present read as an empty QString.
TEST(ShellSettings, NothingReadWithoutConfigIni) {
  TempStation st;
  station::BranchSettings settings = station::ReadBranchSettings(st.root());
  EXPECT_FALSE(settings.exists);
  EXPECT_TRUE(settings.problem.isEmpty());
  EXPECT_EQ(settings.value(QStringLiteral("Password")), QString());
  WriteGoodConfig(st);
  settings = station::ReadBranchSettings(st.root());
  EXPECT_TRUE(settings.exists);
  EXPECT_EQ(settings.value(QStringLiteral("VOREL_CODE")), QStringLiteral("AB12"));
  EXPECT_EQ(settings.value(QStringLiteral("Password")), QString());
}

// WriteBranchSetting creates config.ini holding just that one key under its section, encoded as
// CP949 with CRLF line endings. A later SaveVanPassword adds its key to that same file, and the
// key reads back.
TEST(ShellSettings, AMissingConfigIniIsCreatedWithTheOneKey) {
  TempStation st;
  ASSERT_TRUE(
      station::WriteBranchSetting(st.root(), QStringLiteral("Password"), QStringLiteral("x")));
  EXPECT_EQ(st.readBytes(QStringLiteral("config.ini")),
            station::cp949::Encode(u"[지점]\r\nPassword=x\r\n"));
  ASSERT_TRUE(station::SaveVanPassword(st.root(), "vp"));
  EXPECT_EQ(station::ReadBranchSettings(st.root()).value(QStringLiteral("VOREL_PASS")),
            QStringLiteral("vp"));
}

// A config.ini or com_cfg.ini that exists but cannot be used: the link program names it in a
// warning of its own and keeps its defaults, the shell gets the same text as its problem, and
// neither the VAN password write-back nor the shell's password change writes over it.
class UnusableSettingsFile : public ::testing::TestWithParam<Unusable> {
 protected:
  // Each parameter gets a fresh folder and box recorder, so boxes from one run never mix with
  // another's.
  TempStation st;
  RecordingMessageBoxes boxes;
};

// MakeUnusable returns false when running as root. The test then skips, because the
// NoReadPermission way cannot be produced.
#define MAKE_UNUSABLE_OR_SKIP(name)        \
  if (!MakeUnusable(st, name, GetParam())) \
    GTEST_SKIP() << "running as root: a file without read permission is read anyway";

TEST_P(UnusableSettingsFile, ConfigIniIsNamedAndNeverWrittenOver) {
  WriteGoodConfig(st);
  st.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("29998"));
  const QString path = st.root().configIni();
  MAKE_UNUSABLE_OR_SKIP(QStringLiteral("config.ini"));
  // Taking the snapshot needs read access. For the NoReadPermission way that access is taken away
  // again before the load.
  MakeReadableAgain(st, QStringLiteral("config.ini"));
  const QByteArray before = st.readBytes(QStringLiteral("config.ini"));
  if (GetParam() == Unusable::NoReadPermission)
    MakeUnusable(st, QStringLiteral("config.ini"), GetParam());

  // All config.ini values fall back to "NO". com_cfg.ini is still read, so the port is 29998: one
  // unusable file does not block the other.
  const LinkSettings s = station::LoadSettings(st.root(), boxes);
  EXPECT_EQ(s.van_user_code, QByteArray("NO"));
  EXPECT_EQ(s.van_password, QByteArray("NO"));
  EXPECT_EQ(s.bank_code, QByteArray("NO"));
  EXPECT_EQ(s.host_port, 29998);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  // The expected text is built with the same UnusableIniText call from what IniFile::read reports
  // for the path, so no per-way message is written into the test. It must start with the path.
  const QString expected = station::UnusableIniText(path, station::IniFile::read(path));
  EXPECT_TRUE(expected.startsWith(path + QStringLiteral(" 파일"))) << expected.toStdString();
  EXPECT_EQ(boxes.boxes[0].text, expected);

  // The shell sees the file as existing, gets the same text as its problem, and gets no values
  // from the file.
  const station::BranchSettings shell = station::ReadBranchSettings(st.root());
  EXPECT_TRUE(shell.exists);
  EXPECT_EQ(shell.problem, expected);
  EXPECT_EQ(shell.value(QStringLiteral("VOREL_CODE")), QString());

  QString error;
  // Both writers refuse the write and put that same text into `error`.
  EXPECT_FALSE(station::SaveVanPassword(st.root(), "newpw", &error));
  EXPECT_EQ(error, expected);
  error.clear();
  EXPECT_FALSE(station::WriteBranchSetting(st.root(), QStringLiteral("Password"),
                                           QStringLiteral("1"), &error));
  EXPECT_EQ(error, expected);
  // Read access is restored so that the file can be compared with the snapshot taken before the
  // failed writes.
  MakeReadableAgain(st, QStringLiteral("config.ini"));
  EXPECT_EQ(st.readBytes(QStringLiteral("config.ini")), before);
}

// When com_cfg.ini is unusable, config.ini values are still read, the host keeps its defaults, and
// the one warning box names the com_cfg.ini path instead of the general text.
TEST_P(UnusableSettingsFile, ComCfgIniIsNamedInsteadOfTheGeneralBox) {
  WriteGoodConfig(st);
  st.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("29998"));
  MAKE_UNUSABLE_OR_SKIP(QStringLiteral("com_cfg.ini"));
  const LinkSettings s = station::LoadSettings(st.root(), boxes);
  EXPECT_EQ(s.van_user_code, QByteArray("AB12"));
  EXPECT_EQ(s.host_address, QByteArray("0"));
  EXPECT_EQ(s.host_port, 0);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  EXPECT_TRUE(boxes.boxes[0].text.startsWith(st.root().comCfgIni() + QStringLiteral(" 파일")));
}

// Each of the three ways runs both tests. UnusableName gives each instance a readable test name.
INSTANTIATE_TEST_SUITE_P(Ways, UnusableSettingsFile,
                         ::testing::Values(Unusable::Folder, Unusable::Utf8,
                                           Unusable::NoReadPermission),
                         [](const auto& way) { return std::string(UnusableName(way.param)); });
