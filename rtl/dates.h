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
