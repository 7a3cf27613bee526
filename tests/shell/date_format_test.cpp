/*
 * Checks that shell::DateFormatAccepted takes a short date format only when today's date, written
 * with it, has a dash as its fifth character, and that shell::ShellShortDateFormat gives a passing
 * format for each of several locales.
 */
#include "date_format_check.h"

#include <gtest/gtest.h>

namespace {

// A fixed date keeps the cases repeatable: "yyyy-M-d" gives "2026-12-16", with a dash fifth, while
// "yy-MM-dd" gives "26-12-16" and "dd-MM-yyyy" gives "16-12-2026", both with a digit fifth.
const QDate kToday(2026, 12, 16);

TEST(DateFormatCheck, FifthCharacterOfTodayMustBeADash) {
  const struct {
    QString format;
    bool accepted;
  } cases[] = {
      {u"yyyy-MM-dd"_qs, true},  {u"yyyy-M-d"_qs, true},    {u"yy-MM-dd"_qs, false},
      {u"MM/dd/yyyy"_qs, false}, {u"dd-MM-yyyy"_qs, false}, {u"yyyy/MM/dd"_qs, false},
      {u"yyyy"_qs, false},       {QString(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::DateFormatAccepted(c.format, kToday), c.accepted) << c.format.toStdString();
}

TEST(DateFormatCheck, EveryDesktopLocaleYieldsAFormatThatPasses) {
  for (const QLocale& locale :
       {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::Korean, QLocale::SouthKorea), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Swedish, QLocale::Sweden)}) {
    const QString format = shell::ShellShortDateFormat(locale);
    EXPECT_TRUE(shell::DateFormatAccepted(format, kToday))
        << locale.name().toStdString() << ' ' << format.toStdString();
  }
  // Passing is not enough for US English: it must map to exactly the ISO form.
  EXPECT_EQ(shell::ShellShortDateFormat(QLocale(QLocale::English, QLocale::UnitedStates)),
            u"yyyy-MM-dd"_qs);
}

}  // namespace
