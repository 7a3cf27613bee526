/*
 * Checks the CP949 codec the station uses. Hangul round-trips at two bytes a syllable, and invalid
 * bytes decode to U+FFFD while the surrounding text is kept. Characters the code page lacks encode
 * as '?', and truncation to a byte limit only cuts between whole characters.
 */
#include "cp949.h"

#include <gtest/gtest.h>

using namespace station;

TEST(Cp949, RoundTripsHangul) {
  const QString text = QStringLiteral("지점 은행코드 도람구분");
  const QByteArray bytes = cp949::Encode(text);
  EXPECT_EQ(bytes.size(), 2 * 10 + 2);                  // ten syllables of two bytes, two blanks
  EXPECT_EQ(bytes.left(2), QByteArray("\xC1\xF6", 2));  // 지
  EXPECT_EQ(cp949::Decode(bytes), text);
}

TEST(Cp949, InvalidBytesDecodeToReplacementWithoutLosingTheRest) {
  const QByteArray bytes(
      "AB\xFF\xFF"
      "C\xC1",
      6);  // two bad bytes, then a lead byte cut short
  const QString text = cp949::Decode(bytes);
  EXPECT_TRUE(text.startsWith(QStringLiteral("AB")));
  EXPECT_TRUE(text.contains(u'C'));
  EXPECT_TRUE(text.contains(QChar::ReplacementCharacter));
}

TEST(Cp949, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(cp949::Encode(u"a\U0001F600b"), QByteArray("a?b"));
}

TEST(Cp949, TruncationNeverSplitsASyllable) {
  struct Case {
    QString text;
    int max_bytes;
    QString expected;
  };
  const QString fifteen = QStringLiteral("가나다라마바사아자차카타파하가");  // 30 bytes
  const Case cases[] = {
      {fifteen + QStringLiteral("나다라마바"), 30, fifteen},  // 40 bytes cut to 30
      {QStringLiteral("a") + fifteen, 30, QStringLiteral("a") + fifteen.left(14)},  // 29 bytes
      {QStringLiteral("abc"), 30, QStringLiteral("abc")},
      {QString(), 30, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // In the second case, "a" plus fifteen syllables is 1 + 30 = 31 bytes. Cutting at 30 would
    // halve the last syllable, so that syllable is dropped, leaving 29 bytes.
    const QString cut = cp949::TruncateToBytes(c.text, c.max_bytes);
    EXPECT_EQ(cut, c.expected);
    // Whatever the cut, encoding its result again must fit within the limit.
    EXPECT_LE(cp949::Encode(cut).size(), c.max_bytes);
  }
}
