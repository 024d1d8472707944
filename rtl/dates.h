#pragma once
// Dates as the class library keeps them: a double counting days since 30 December 1899, the
// time of day as the fraction (for days before that date the fraction still counts forward from
// midnight: -1.25 is 29 December 1899, 06:00). Years 1 to 9999.

#include <string>

struct TDateParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// False (and Out untouched) for a day that does not exist.
bool TryEncodeDate(int year, int month, int day, double &out);
// False for a time outside 00:00:00.000 .. 23:59:59.999.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, double &out);
// The date and time of Value; false for NaN, infinities and values outside years 1 to 9999.
bool DecodeDateTime(double value, TDateParts &out);
// "yyyy-mm-dd hh:nn:ss", locale-independent; empty when Value does not decode.
std::string DateTimeToIsoText(double value);

bool IsLeapYear(int year);
// Days of Month in Year (Gregorian leap years); 0 for a month outside 1 .. 12.
int DaysInAMonth(int year, int month);
// The whole day of Value (its time of day dropped) and the time of day alone (0 <= t < 1).
double DateOf(double value);
double TimeOf(double value);
// Day Date (a whole day) at the time of day Time, the fraction counting forward from midnight
// for days before the epoch as well.
double ComposeDateTime(double date, double time);
// 1 = Sunday .. 7 = Saturday; 0 when Value does not decode.
int DayOfWeek(double value);
// The same day Months months later (earlier when negative), cut to the length of the month it
// lands in, at the same time of day. Value unchanged when it or the result does not decode.
double IncMonth(double value, int months);
