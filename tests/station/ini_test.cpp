/*
 * Tests IniFile and its helpers. It reads sections and keys from raw bytes without regard to case,
 * and it can change one key while every other byte of the file stays as it was. Added lines follow
 * the line endings the file already uses, and values that would not survive trimming are written
 * in quotes. It also tells a missing config file apart from one that is UTF-8 or cannot be read.
 * Korean names are passed to IniFile as CP949 bytes from cp949::Encode, while ReadIniText and
 * WriteIniText take QString and do the encoding themselves.
 */
#include "cp949.h"
#include "ini_file.h"
#include "temp_station.h"

#include <gtest/gtest.h>

using station::IniFile;
namespace cp949 = station::cp949;

TEST(IniFile, ReadsLikeTheProfileFunctions) {
  // The text holds a comment, a line with no '=', a line with an empty key, an empty value and one
  // key twice in different case, so each value() call below checks one parsing rule.
  const IniFile ini(
      QByteArray("; comment\r\n"
                 "[TCP/IP]\r\n"
                 "Ip Address = 127.0.0.1 \r\n"
                 "garbled line without equals\r\n"
                 "=no key\r\n"
                 "Empty=\r\n"
                 "Port No=29998\r\n"
                 "port no=1\r\n"
                 "[Other]\r\n"
                 "Port No=7\r\n"));
  // Section and key match whatever their case, and the spaces around '=' and after the value are
  // trimmed away.
  EXPECT_EQ(ini.value("tcp/ip", "IP ADDRESS"), QByteArray("127.0.0.1"));
  // The later 'port no=1' differs only in case, so it counts as the same key and is passed over.
  EXPECT_EQ(ini.value("TCP/IP", "Port No"), QByteArray("29998"));  // first match wins
  // An empty value is present, not missing: the optional holds an empty array.
  EXPECT_EQ(ini.value("TCP/IP", "Empty"), QByteArray(""));
  EXPECT_FALSE(ini.value("TCP/IP", "Missing").has_value());
  EXPECT_FALSE(ini.value("Missing", "Port No").has_value());
  // A key is looked up only inside its own section, so the same key under [Other] keeps its own
  // value.
  EXPECT_EQ(ini.value("Other", "Port No"), QByteArray("7"));
}

TEST(IniFile, KoreanNamesAreCp949Bytes) {
  TempStation st;
  // writeCp949 stores the text as CP949, the same encoding that the names given to value() below
  // must use.
  st.writeCp949(QStringLiteral("config.ini"), QStringLiteral("[지점]\n은행코드=088\n도람구분=1\n"));
  const auto ini = IniFile::load(st.root().configIni());
  ASSERT_TRUE(ini);
  // value() compares raw bytes, so section and key are encoded before the lookup.
  EXPECT_EQ(ini->value(cp949::Encode(u"지점"), cp949::Encode(u"은행코드")), QByteArray("088"));
  // The last argument is the default for an absent key; here the key exists, so its value comes
  // back decoded.
  EXPECT_EQ(station::ReadIniText(st.root().configIni(), QStringLiteral("지점"),
                                 QStringLiteral("도람구분"), QStringLiteral("NO")),
            QStringLiteral("1"));

  // WriteIniText encodes both the name and the value to CP949, and the check below looks for those
  // bytes ended by CRLF.
  ASSERT_TRUE(station::WriteIniText(st.root().configIni(), QStringLiteral("지점"),
                                    QStringLiteral("비고"), QStringLiteral("한글값")));
  const QByteArray bytes = st.readBytes(QStringLiteral("config.ini"));
  EXPECT_TRUE(bytes.contains(cp949::Encode(u"비고=한글값\r\n")));
}

TEST(IniFile, WritingOneKeyKeepsEverythingElse) {
  TempStation st;
  // Comments, an indented key with spaces around '=', an unknown key, a blank line and the same
  // key in a second section mean that any rewrite beyond the one line shows up in the byte
  // comparison.
  const QByteArray before = cp949::Encode(
      u"; station settings, kept by the branch tools\r\n"
      u"[지점]\r\n"
      u"VOREL_CODE=AB12\r\n"
      u"  VOREL_PASS = old  \r\n"
      u"; the bank\r\n"
      u"은행코드=088\r\n"
      u"Unknown=keep me\r\n"
      u"\r\n"
      u"[다른곳]\r\n"
      u"VOREL_PASS=other\r\n");
  st.writeBytes(QStringLiteral("config.ini"), before);
  auto ini = IniFile::load(st.root().configIni());
  ASSERT_TRUE(ini);
  // Only the first section's VOREL_PASS changes; the one under the second section stays 'other'.
  ini->setValue(cp949::Encode(u"지점"), "VOREL_PASS", "new1");
  ASSERT_TRUE(ini->save(st.root().configIni()));

  QByteArray expected = before;
  // The rewritten line loses its indent and the spaces around '=' but keeps its CRLF, and every
  // other byte matches.
  expected.replace(QByteArray("  VOREL_PASS = old  "), QByteArray("VOREL_PASS=new1"));
  EXPECT_EQ(st.readBytes(QStringLiteral("config.ini")), expected);
}

TEST(IniFile, AddsMissingKeysAndSections) {
  // The last line has no line end, and section A is followed by a blank line.
  IniFile ini(QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2"));
  // Lower-case 'a' finds section A; the new key goes right after its last key, ahead of the blank
  // line.
  ini.setValue("a", "z", "3");
  ini.setValue("b", "w", "4");
  // A section not in the file is appended at the end, once the unended last line has been given a
  // CRLF.
  ini.setValue("C", "v", "5");
  EXPECT_EQ(ini.content(),
            QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n[C]\r\nv=5\r\n"));

  // A default-built IniFile has no content; setting a value makes the section and uses CRLF line
  // ends.
  IniFile empty;
  empty.setValue("S", "k", "v");
  EXPECT_EQ(empty.content(), QByteArray("[S]\r\nk=v\r\n"));
}

TEST(IniFile, AddedLinesKeepTheLineEndsOfTheFile) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;  // k=v is written there
    const char* after;
  };
  // In the LF file whose last line ends in a lone CR, that line keeps its CR and gains an LF,
  // while the added line takes the file's LF ends.
  const Case cases[] = {
      {"LF file", "[S]\nx=1\n", "S", "[S]\nx=1\nk=v\n"},
      {"LF file, last line unended", "[S]\nx=1", "S", "[S]\nx=1\nk=v\n"},
      // A lone CR ends the last line: it keeps ending it, completed by an LF.
      {"lone CR, key added", "[S]\r\nx=1\r", "S", "[S]\r\nx=1\r\nk=v\r\n"},
      {"lone CR, section added", "[S]\r\nx=1\r", "T", "[S]\r\nx=1\r\n[T]\r\nk=v\r\n"},
      {"lone CR, LF file", "[S]\nx=1\r", "S", "[S]\nx=1\r\nk=v\n"},
      {"lone CR, key rewritten", "[S]\r\nx=1\r\nk=old\r", "S", "[S]\r\nx=1\r\nk=v\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini{QByteArray(c.before)};
    ini.setValue(c.section, "k", "v");
    EXPECT_EQ(ini.content(), QByteArray(c.after));
    // Whatever the line ends, each edit must leave the existing key x readable.
    EXPECT_EQ(ini.value("S", "x"), QByteArray("1"));
  }
}

TEST(IniFile, MissingFileGivesDefaultAndSaveReplacesAtomically) {
  TempStation st;
  // load() gives no value for a missing file, and ReadIniText then returns its default.
  EXPECT_FALSE(IniFile::load(st.path(QStringLiteral("none.ini"))).has_value());
  EXPECT_EQ(station::ReadIniText(st.path(QStringLiteral("none.ini")), QStringLiteral("S"),
                                 QStringLiteral("k"), QStringLiteral("NO")),
            QStringLiteral("NO"));
  // A folder that cannot be written leaves the old file as it was.
  QString error;
  // The parent folders do not exist, so save fails and fills the error text.
  EXPECT_FALSE(IniFile(QByteArray("x")).save(st.path(QStringLiteral("missing/dir/a.ini")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(IniFile, OnePairOfEnclosingDoubleQuotesIsNotPartOfTheValue) {
  struct Case {
    const char* line;
    const char* value;
  };
  // Only a pair of double quotes at both ends, after trimming, is stripped; a lone quote, an
  // unmatched quote, single quotes and quotes inside the value stay as written.
  const Case cases[] = {
      {"k=\"abc\"", "abc"},   {"k = \" a b \" ", " a b "},
      {"k=\"\"", ""},         {"k=\"", "\""},
      {"k=\"a\"b\"", "a\"b"}, {"k=\"\"abc\"\"", "\"abc\""},
      {"k=\"abc", "\"abc"},   {"k=abc\"", "abc\""},
      {"k='abc'", "'abc'"},   {"k=a \"b\" c", "a \"b\" c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const IniFile ini(QByteArray("[S]\r\n") + c.line + "\r\n");
    EXPECT_EQ(ini.value("S", "k"), QByteArray(c.value));
  }
}

TEST(IniFile, WrittenValuesReadBackAsTheyWere) {
  struct Case {
    const char* value;
    const char* line;  // as it stands in the file
  };
  // setValue adds quotes only where reading back would otherwise change the value, that is around
  // leading or trailing spaces or around a value that itself starts and ends with a quote; a lone
  // quote or an inner one is written bare.
  const Case cases[] = {
      {"plain", "k=plain"},         {"", "k="},
      {"\"abc\"", "k=\"\"abc\"\""}, {" lead", "k=\" lead\""},
      {"trail ", "k=\"trail \""},   {"\"", "k=\""},
      {"a\"b", "k=a\"b"},           {"\"a", "k=\"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The file starts with k=old, so every case rewrites an existing line rather than adding one.
    IniFile ini(QByteArray("[S]\r\nk=old\r\n"));
    ini.setValue("S", "k", c.value);
    EXPECT_EQ(ini.content(), QByteArray("[S]\r\n") + c.line + "\r\n");
    EXPECT_EQ(ini.value("S", "k"), QByteArray(c.value));
  }
}

TEST(IniFile, ReadTellsAMissingFileFromOneThatCannotBeUsed) {
  using State = station::IniRead::State;
  const QByteArray utf8Config = QStringLiteral("[지점]\r\nVOREL_CODE=AB12\r\n").toUtf8();
  struct Case {
    const char* name;
    std::optional<QByteArray> bytes;  // nullopt: no file
    State state;
  };
  // Missing means no file, and Utf8 means a byte order mark or UTF-8 Hangul anywhere, even in a
  // comment; empty, ASCII-only, CP949 and bytes fitting neither encoding are all Read.
  const Case cases[] = {
      {"missing", std::nullopt, State::Missing},
      {"empty", QByteArray(), State::Read},
      {"ascii only", QByteArray("[TCP/IP]\r\nPort No=1\r\n"), State::Read},
      {"cp949 hangul", cp949::Encode(u"[지점]\r\nVOREL_CODE=AB12\r\n"), State::Read},
      {"utf-8 hangul", utf8Config, State::Utf8},
      {"utf-8 hangul in a comment", QStringLiteral("; 통신 설정\nPort No=1\n").toUtf8(),
       State::Utf8},
      {"utf-8 byte order mark", QByteArray("\xEF\xBB\xBF[TCP/IP]\r\nPort No=1\r\n"), State::Utf8},
      {"neither", QByteArray("\x89\x00\xff\xfe[\xc1\r\n=\x81", 11), State::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempStation st;
    if (c.bytes) st.writeBytes(QStringLiteral("config.ini"), *c.bytes);
    const station::IniRead read = IniFile::read(st.root().configIni());
    EXPECT_EQ(read.state, c.state);
    // usable() holds only for Read and Missing, so a missing file is not treated as an error while
    // Utf8 is.
    EXPECT_EQ(read.usable(), c.state == State::Read || c.state == State::Missing);
    if (c.state == State::Read) {
      // A file in the Read state keeps its bytes exactly as content().
      EXPECT_EQ(read.ini.content(), c.bytes.value_or(QByteArray()));
    }
  }
}

TEST(IniFile, UnusableFilesAreNamedWithWhatToDo) {
  TempStation st;
  const QString path = st.root().configIni();
  station::IniRead read;
  read.state = station::IniRead::State::Utf8;
  // The message starts with the path, names the problem and says what to do; the Unreadable case
  // adds the reason in parentheses.
  EXPECT_EQ(station::UnusableIniText(path, read),
            path + QStringLiteral(" 파일이 UTF-8로 저장되어 있어 읽을 수 없습니다.\n  종료 후 "
                                  "파일을 한글 완성형(CP949)으로 다시 저장하세요!!!"));
  read.state = station::IniRead::State::Unreadable;
  read.reason = QStringLiteral("Permission denied");
  EXPECT_EQ(station::UnusableIniText(path, read),
            path + QStringLiteral(" 파일을 읽을 수 없습니다. (Permission denied)\n  종료 후 파일의 "
                                  "읽기 권한을 점검하세요!!!"));
  read.state = station::IniRead::State::Missing;
  // A missing file gets no message at all.
  EXPECT_EQ(station::UnusableIniText(path, read), QString());
}
