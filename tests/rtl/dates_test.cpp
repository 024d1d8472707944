// Dates as days since 30 December 1899: encoding, decoding (before the epoch too), bad values,
// and dates carried in a Variant.

#include "rtl/dates.h"
#include "rtl/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

struct DateCase {
  int year, month, day;
  double value;
};
class EncodedDates : public testing::TestWithParam<DateCase> {};

TEST_P(EncodedDates, CountDaysFromTheEpochBothWays) {
  // No row expects -1, so an encoder that returns true without storing a result is caught, also
  // for the epoch row, whose value is 0.
  double value = -1;
  ASSERT_TRUE(TryEncodeDate(GetParam().year, GetParam().month, GetParam().day, value));
  EXPECT_EQ(value, GetParam().value);
  TDateParts parts;
  ASSERT_TRUE(DecodeDateTime(value, parts));
  EXPECT_EQ(parts.year, GetParam().year);
  EXPECT_EQ(parts.month, GetParam().month);
  EXPECT_EQ(parts.day, GetParam().day);
}
// 30 December 1899 is day 0, so 1 January 1900 is day 2. Adding 31 and 28 days gives 61 for 1
// March, which holds only if 1900 is not a leap year.
INSTANTIATE_TEST_SUITE_P(Dates, EncodedDates,
                         testing::Values(DateCase{1899, 12, 30, 0}, DateCase{1900, 1, 1, 2},
                                         DateCase{1900, 3, 1, 61}, DateCase{2000, 1, 1, 36526},
                                         DateCase{2024, 2, 29, 45351}, DateCase{1, 1, 1, -693593},
                                         DateCase{9999, 12, 31, 2958465}));

TEST(Dates, DaysThatDoNotExistAreRefused) {
  // 7 is a marker: refused dates must leave the output as it was, which is checked once after the
  // loop. Years 0 and 10000 lie just outside the accepted range.
  double value = 7;
  for (const DateCase &bad :
       {DateCase{2023, 2, 29, 0}, DateCase{0, 1, 1, 0}, DateCase{2024, 13, 1, 0},
        DateCase{2024, 4, 31, 0}, DateCase{10000, 1, 1, 0}, DateCase{2024, 1, 0, 0}})
    EXPECT_FALSE(TryEncodeDate(bad.year, bad.month, bad.day, value)) << bad.year;
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, value));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, value));
}

TEST(Dates, TheFractionIsTheTimeOfDayCountedForwardBeforeTheEpochToo) {
  double time = 0;
  ASSERT_TRUE(TryEncodeTime(12, 0, 0, 0, time));
  EXPECT_EQ(time, 0.5);
  TDateParts parts;
  ASSERT_TRUE(DecodeDateTime(36526.75, parts));
  EXPECT_EQ(parts.hour, 18);
  // The whole part, -1, is 29 December, and the fraction 0.25 counts forward from that midnight,
  // giving 06:00. Rounding down to -2 and adding 0.75 would give 18:00 on the 28th instead.
  ASSERT_TRUE(DecodeDateTime(-1.25, parts));
  EXPECT_EQ(parts.day, 29);
  EXPECT_EQ(parts.hour, 6);
  // A day has 86400 seconds, so this is one second past noon. The sum is not exact in binary, yet
  // the text must show the full second.
  EXPECT_EQ(DateTimeToIsoText(36526.5 + 1.0 / 86400), "2000-01-01 12:00:01");
}

TEST(Dates, ValuesThatAreNoDatesDecodeToNothing) {
  TDateParts parts;
  // 2958466 is the day after 31 December 9999, and -693595 lies before 1 January of year 1
  // (-693593). The huge values would not fit an integer day count.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e300, -1e300, 2958466.0, -693595.0})
    EXPECT_FALSE(DecodeDateTime(bad, parts)) << bad;
  EXPECT_EQ(DateTimeToIsoText(std::nan("")), "");
}

// 1 January 2000 was a Saturday, 29 February 2024 a Thursday, 30 December 1899 a Saturday.
TEST(Dates, WeekdaysCountFromSunday) {
  EXPECT_EQ(DayOfWeek(36526.75), 7);
  EXPECT_EQ(DayOfWeek(45351), 5);
  EXPECT_EQ(DayOfWeek(0), 7);
  // The day is the whole part, -1: Friday, 29 December 1899. Taking the floor, -2, would give
  // Thursday, 5. For a value that is no date the result is 0, which is no weekday.
  EXPECT_EQ(DayOfWeek(-1.25), 6);
  EXPECT_EQ(DayOfWeek(std::nan("")), 0);
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2000, 2), 29);
  EXPECT_EQ(DaysInAMonth(2024, 13), 0);
}

struct MonthStep {
  const char *from;
  int months;
  const char *to;
};
class MonthSteps : public testing::TestWithParam<MonthStep> {};

// Reads "year-month-day hour:minute" and gives NaN if a field is missing or out of range. The `||`
// chain matters: the fields are used only after `sscanf` has filled all five.
double ParseIso(const char *text) {
  int y, m, d, hh, mm;
  double date = 0, time = 0;
  if (std::sscanf(text, "%d-%d-%d %d:%d", &y, &m, &d, &hh, &mm) != 5 ||
      !TryEncodeDate(y, m, d, date) || !TryEncodeTime(hh, mm, 0, 0, time))
    return std::nan("");
  // Plain addition would be wrong before the epoch: 29 December 1899, 06:00 is -1 and 0.25, which
  // must become -1.25, not -0.75.
  return ComposeDateTime(date, time);
}

TEST_P(MonthSteps, KeepTheDayWithinTheMonthAndTheTimeOfDay) {
  EXPECT_EQ(DateTimeToIsoText(IncMonth(ParseIso(GetParam().from), GetParam().months)),
            std::string(GetParam().to) + ":00");
}
// The day is cut to the length of the target month: 31 January becomes 28 February in 2010 and 29
// February in 2012. Fourteen months back from March 2010 crosses two year boundaries to January
// 2009. A step past year 9999 returns the date unchanged.
INSTANTIATE_TEST_SUITE_P(Dates, MonthSteps,
                         testing::Values(MonthStep{"2010-01-31 08:30", 1, "2010-02-28 08:30"},
                                         MonthStep{"2012-01-31 00:00", 1, "2012-02-29 00:00"},
                                         MonthStep{"2010-01-31 08:30", -1, "2009-12-31 08:30"},
                                         MonthStep{"2010-03-15 12:00", -14, "2009-01-15 12:00"},
                                         MonthStep{"2010-03-15 12:00", 24, "2012-03-15 12:00"},
                                         MonthStep{"9999-12-15 12:00", 1,
                                                   "9999-12-15 12:00"}, // past the last year
                                         MonthStep{"1899-12-29 06:00", 1, "1900-01-29 06:00"}));

TEST(Dates, AVariantKeepsADateApartFromItsNumber) {
  const Variant date(TVarDate{36526.5});
  EXPECT_TRUE(date.IsDate());
  EXPECT_EQ(date.Kind(), TVarKind::Date);
  EXPECT_EQ(date.ToDouble(), 36526.5);
  EXPECT_EQ(date.ToString(), "2000-01-01 12:00:00");
  // Equality looks at the kind as well as the number, so a date and a plain double holding 36526.5
  // differ.
  EXPECT_FALSE(date == Variant(36526.5));
  EXPECT_TRUE(date == Variant(TVarDate{36526.5}));
}

} // namespace
