/*
 * Tests login password checks. HashLoginPassword makes a salted PBKDF2-SHA256 string of four
 * '$'-separated fields: name, rounds, salt and hash. PasswordMatches checks typed text against
 * either such a string or a plain stored value. ExpectedLoginPassword falls back to
 * DefaultLoginPassword when the branch settings hold no password.
 */
#include "login_password.h"
#include "shell_settings.h"
#include "temp_station.h"

#include <gtest/gtest.h>

using station::PasswordMatches;

namespace {

// The tests hash with few rounds; the program's own count is checked once below.
constexpr int kFewRounds = 1000;

TEST(LoginPassword, HashedValueMatchesOnlyTheExactText) {
  const QString stored = station::HashLoginPassword(u"aB3$"_qs, kFewRounds);
  ASSERT_TRUE(station::IsHashedPassword(stored));
  EXPECT_TRUE(PasswordMatches(u"aB3$"_qs, stored));
  // Changed case, a shorter text, a trailing space, empty input and the factory value all fail
  // against the hash.
  for (const QString& wrong : {u"ab3$"_qs, u"aB3"_qs, u"aB3$ "_qs, QString(), u"4719"_qs})
    EXPECT_FALSE(PasswordMatches(wrong, stored)) << wrong.toStdString();
}

TEST(LoginPassword, EachHashHasItsOwnSaltAndTheProgramsRoundCount) {
  // With no round count given, the program's own count is used, shown in the prefix as 600000.
  const QString first = station::HashLoginPassword(u"1234"_qs);
  const QString second = station::HashLoginPassword(u"1234"_qs);
  // A new salt on each call makes two hashes of the same text differ, yet each one still verifies.
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.startsWith(u"pbkdf2-sha256$600000$"_qs)) << first.toStdString();
  EXPECT_TRUE(PasswordMatches(u"1234"_qs, second));
}

TEST(LoginPassword, PlainValueOfAnotherToolIsComparedExactly) {
  // A stored value not in hashed form is compared as plain text, with no trimming and no case
  // folding.
  EXPECT_TRUE(PasswordMatches(u"AbC9"_qs, u"AbC9"_qs));
  for (const QString& wrong : {u"abc9"_qs, u" AbC9"_qs, u"AbC9 "_qs, QString()})
    EXPECT_FALSE(PasswordMatches(wrong, u"AbC9"_qs)) << wrong.toStdString();
}

TEST(LoginPassword, DamagedHashMatchesNothing) {
  const QStringList parts = station::HashLoginPassword(u"1234"_qs, kFewRounds).split(u'$');
  ASSERT_EQ(parts.size(), 4);
  const QString salt = parts[2];
  const QString hash = parts[3];
  // Each entry breaks one part: missing fields, round counts of 'many', 1 and 99999999, a
  // shortened hash, a bad salt, or an extra field.
  const QStringList damaged = {
      u"pbkdf2-sha256$"_qs,
      u"pbkdf2-sha256$1000$"_qs + salt,
      u"pbkdf2-sha256$many$"_qs + salt + u'$' + hash,
      u"pbkdf2-sha256$1$"_qs + salt + u'$' + hash,
      u"pbkdf2-sha256$99999999$"_qs + salt + u'$' + hash,
      u"pbkdf2-sha256$1000$"_qs + salt + u'$' + hash.left(20),
      u"pbkdf2-sha256$1000$!!$"_qs + hash,
      u"pbkdf2-sha256$1000$"_qs + salt + u'$' + hash + u"$x"_qs,
  };
  for (const QString& stored : damaged) {
    EXPECT_FALSE(PasswordMatches(u"1234"_qs, stored)) << stored.toStdString();
    // Giving the stored string as the typed text checks that a damaged hash does not fall back to
    // a plain comparison.
    EXPECT_FALSE(PasswordMatches(stored, stored)) << stored.toStdString();
  }
}

TEST(LoginPassword, FactoryValueStandsInForAMissingOrEmptyPassword) {
  EXPECT_EQ(station::DefaultLoginPassword(), u"4719"_qs);

  TempStation st;
  // Reads the Password setting again on each call, so every writeConfigIni below is seen.
  const auto expected = [&st] {
    return station::ExpectedLoginPassword(
        station::ReadBranchSettings(st.root()).value(u"Password"_qs));
  };
  EXPECT_EQ(expected(), u"4719"_qs);
  st.writeConfigIni({{u"VOREL_CODE"_qs, u"V123"_qs}});
  EXPECT_EQ(expected(), u"4719"_qs);
  // An empty Password counts as missing, the same as having no such key.
  st.writeConfigIni({{u"Password"_qs, QString()}});
  EXPECT_EQ(expected(), u"4719"_qs);
  st.writeConfigIni({{u"Password"_qs, u"AbC9"_qs}});
  EXPECT_EQ(expected(), u"AbC9"_qs);
}

}  // namespace
