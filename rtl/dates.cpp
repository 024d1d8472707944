/*
 * Converts between calendar dates, times of day and a double of days, by way of a whole-day number
 * counted from 0001-01-01. DayNumber holds the calendar arithmetic: encoding subtracts the epoch
 * shift from its result, while decoding adds the shift back and searches for the year and month
 * that contain the day. The text, weekday and month functions start from DecodeDateTime and return
 * a fallback when it fails.
 */
#include "rtl/dates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t kEpochShift = 693593; // 1899-12-30 counted from 0001-01-01 as day 0

int DaysInMonth(int year, int month) { return DaysInAMonth(year, month); }

// Days from 0001-01-01 (day 0) to the date.
int64_t DayNumber(int year, int month, int day) {
  const int64_t y = year - 1;
  // Each fourth year adds a leap day, except centuries not divisible by 400. For 1899-12-30, y =
  // 1898 gives 693230; the months add 334 and the day 29, which makes kEpochShift.
  int64_t n = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m)
    n += DaysInMonth(year, m);
  return n + day - 1;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, double &out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  out = static_cast<double>(DayNumber(year, month, day) - kEpochShift);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, double &out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    return false;
  out = ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
  return true;
}

bool DecodeDateTime(double value, TDateParts &out) {
  if (!std::isfinite(value) || value <= -693594.0 || value >= 2958466.0)
    return false;
  // Cutting towards zero splits -1.25 into day -1 and a fraction of 0.25, which is 21600000 ms or
  // 06:00.
  const double days = std::trunc(value);
  // The time of day is the fraction's size, so times before the epoch count forward too.
  int64_t ms = std::llround(std::fabs(value - days) * 86400000.0);
  int64_t n = static_cast<int64_t>(days) + kEpochShift;
  if (ms >= 86400000) { // rounding reached the next midnight
    ms -= 86400000;
    n += value < 0 ? -1 : 1;
  }
  if (n < 0 || n >= DayNumber(9999, 12, 31) + 1)
    return false;
  // No year is longer than 366 days, so this guess is never too late and the loop only steps
  // forward. For 9999-12-31, n = 3652058 starts at 9979 and takes 20 steps.
  int year = static_cast<int>(n / 366) + 1;
  while (DayNumber(year + 1, 1, 1) <= n)
    ++year;
  int month = 1;
  while (month < 12 && DayNumber(year, month + 1, 1) <= n)
    ++month;
  out.year = year;
  out.month = month;
  out.day = static_cast<int>(n - DayNumber(year, month, 1)) + 1;
  out.hour = static_cast<int>(ms / 3600000);
  out.minute = static_cast<int>(ms / 60000 % 60);
  out.second = static_cast<int>(ms / 1000 % 60);
  out.millisecond = static_cast<int>(ms % 1000);
  return true;
}

std::string DateTimeToIsoText(double value) {
  TDateParts p;
  if (!DecodeDateTime(value, p))
    return {};
  char text[32];
  // Milliseconds are dropped, not rounded into the seconds.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12)
    return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

double DateOf(double value) { return std::isfinite(value) ? std::trunc(value) : value; }

double TimeOf(double value) {
  return std::isfinite(value) ? std::fabs(value - std::trunc(value)) : 0;
}

double ComposeDateTime(double date, double time) { return date < 0 ? date - time : date + time; }

int DayOfWeek(double value) {
  TDateParts p;
  double day = 0;
  if (!DecodeDateTime(value, p) || !TryEncodeDate(p.year, p.month, p.day, day))
    return 0;
  // 30 December 1899 (day 0) was a Saturday.
  const int64_t n = static_cast<int64_t>(day);
  // The remainder keeps the sign of n, so 7 is added before the second one: day -8 gives -2, then
  // 5, then 6 for Friday.
  return static_cast<int>(((n + 6) % 7 + 7) % 7) + 1;
}

double IncMonth(double value, int months) {
  TDateParts p;
  if (!DecodeDateTime(value, p))
    return value;
  const int64_t total = int64_t{p.year} * 12 + (p.month - 1) + months;
  // Division cuts towards zero, so a negative total needs the -11 to round down and keep month
  // within 1 .. 12.
  const int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = static_cast<int>(total - year * 12) + 1;
  if (year < 1 || year > 9999)
    return value;
  double date = 0;
  // 31 January 2023 plus one month has total 24277, hence year 2023, month 2 and the day cut to
  // 28.
  if (!TryEncodeDate(static_cast<int>(year), month,
                     std::min(p.day, DaysInAMonth(static_cast<int>(year), month)), date))
    return value;
  return ComposeDateTime(date, TimeOf(value));
}
