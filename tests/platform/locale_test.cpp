// The locale service: a fixed locale for tests, the settable decimal separator, dates written
// and read back, names and the first weekday from glibc's locale data (C.UTF-8 always, de_DE
// where it is installed), and nothing for a value that is no date.

#include "platform/locale.h"
#include "rtl/dates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Serial value with days in the whole part and time of day in the fraction: 15 March 2010 is
// 40252, and 12:00 adds 0.5. A failed encode is reported as a non-fatal failure, so the calling
// test goes on.
double Date(int y, int m, int d, int hh = 0, int mm = 0) {
  double date = 0, time = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, date));
  EXPECT_TRUE(TryEncodeTime(hh, mm, 0, 0, time));
  return date + time;
}

TEST(Locale, AFixedLocaleWritesIsoDatesAndItsSeparator) {
  plat::FixedLocale fixed(u',');
  // From here CurrentLocale() hands out the object above, so a change made through it shows in
  // fixed itself, as the separator check below relies on. Being declared after fixed, this guard
  // is destroyed before it.
  plat::ScopedLocale scoped(fixed);
  EXPECT_EQ(plat::CurrentLocale().date_time_text(36526.5), "2000-01-01 12:00:00");
  EXPECT_EQ(plat::CurrentLocale().date_time_text(36526), "2000-01-01"); // midnight: no time
  EXPECT_EQ(plat::CurrentLocale().decimal_separator(), u',');
  plat::CurrentLocale().set_decimal_separator(u'.');
  EXPECT_EQ(fixed.decimal_separator(), u'.');
  EXPECT_EQ(plat::CurrentLocale().date_time_text(std::nan("")), "");
  EXPECT_EQ(fixed.long_month_name(3), "March");
  EXPECT_EQ(fixed.short_day_name(0), "Sun");
  // Months count from 1 and days from 0 (Sunday), so 13 and 7 are the first values past the end.
  // Both give an empty name.
  EXPECT_EQ(fixed.long_month_name(13), "");
  EXPECT_EQ(fixed.short_day_name(7), "");
}

// One text and its expected outcome. The value counts only when ok is true, so the 0 in the
// failing rows is never compared.
struct ParseCase {
  const char *text;
  bool ok;
  double value;
};
class FixedLocaleParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FixedLocaleParse, ReadsWhatItWritesAndLeavesTheValueOnAnythingElse) {
  plat::FixedLocale fixed;
  // A start value that no row expects, so a parser that wrote to its output before failing would
  // be caught.
  double value = -7;
  EXPECT_EQ(fixed.parse_date_time(GetParam().text, value), GetParam().ok) << GetParam().text;
  EXPECT_EQ(value, GetParam().ok ? GetParam().value : -7) << GetParam().text;
}
// Day 40252 is 15 March 2010, with .5 for noon and .75 for 18:00. The failing rows cover a day
// missing from its month, an hour past 23, another field order, trailing text and empty input.
INSTANTIATE_TEST_SUITE_P(Locale, FixedLocaleParse,
                         testing::Values(ParseCase{"2010-03-15", true, 40252},
                                         ParseCase{"2010-03-15 12:00", true, 40252.5},
                                         ParseCase{"2010-03-15 18:00:00", true, 40252.75},
                                         ParseCase{"2010-02-30", false, 0},
                                         ParseCase{"2010-03-15 25:00", false, 0},
                                         ParseCase{"15.03.2010", false, 0},
                                         ParseCase{"2010-03-15x", false, 0},
                                         ParseCase{"", false, 0}));

TEST(Locale, TheUsersLocaleWritesDatesWithTheirYear) {
  plat::Locale &user = plat::system_locale();
  // The user's format is unknown here, so the check looks just for "24", which is found in a
  // two-digit and in a four-digit year alike.
  EXPECT_NE(user.date_time_text(45351).find("24"), std::string::npos); // 29 February 2024
  EXPECT_EQ(user.date_time_text(1e300), "");
  const char16_t separator = user.decimal_separator();
  // Any separator outside ASCII is accepted, since some locales have their own. The cast prints
  // its code in a failure message.
  EXPECT_TRUE(separator == u'.' || separator == u',' || separator > 0x7F) << int(separator);
}

TEST(Locale, CUtf8GivesEnglishNamesASundayWeekAndItsOwnFormats) {
  const auto c = plat::make_named_locale("C.UTF-8");
  ASSERT_NE(c, nullptr);
  // Weekdays count from Monday = 0 here, so 6 is Sunday, whereas short_day_name counts from Sunday
  // = 0 and gives "Mon" for 1.
  EXPECT_EQ(c->first_weekday(), 6);
  EXPECT_EQ(c->long_month_name(1), "January");
  EXPECT_EQ(c->long_month_name(12), "December");
  EXPECT_EQ(c->short_day_name(1), "Mon");
  EXPECT_EQ(c->date_text(Date(2010, 3, 15)), "03/15/10");
  EXPECT_EQ(c->date_time_text(Date(2010, 3, 15, 8, 30)), "03/15/10 08:30:00");
  double value = 0;
  // The text written above is read back to the same value, which means the two-digit year 10 must
  // come out as 2010.
  ASSERT_TRUE(c->parse_date_time("03/15/10 08:30:00", value));
  EXPECT_EQ(value, Date(2010, 3, 15, 8, 30));
  ASSERT_TRUE(c->parse_date_time("03/15/10", value));
  EXPECT_EQ(value, Date(2010, 3, 15));
  EXPECT_FALSE(c->parse_date_time("02/30/10", value)); // no such day
  EXPECT_FALSE(c->parse_date_time("soon", value));
  // Still the date from the last successful parse: the two failed ones left it alone.
  EXPECT_EQ(value, Date(2010, 3, 15));
  EXPECT_EQ(plat::make_named_locale("xx_NOWHERE.UTF-8"), nullptr);
}

TEST(Locale, GermanStartsOnMondayAndWritesDayFirst) {
  const auto de = plat::make_named_locale("de_DE.UTF-8");
  // The locale data is optional on a machine, and a null result means it is missing. The skip
  // returns from the test before de is used.
  if (!de)
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(de->first_weekday(), 0);
  EXPECT_EQ(de->long_month_name(3), "März");
  EXPECT_EQ(de->date_text(Date(2010, 3, 15)), "15.03.2010");
  double value = 0;
  ASSERT_TRUE(de->parse_date_time("15.03.2010", value));
  EXPECT_EQ(value, Date(2010, 3, 15));
  EXPECT_EQ(de->decimal_separator(), u',');
}

} // namespace
