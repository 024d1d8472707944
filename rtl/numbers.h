#pragma once
// Rounding and locale-free number texts. Decimal separator is always ".".

#include "rtl/wide_string.h"

#include <cstdint>
#include <string>
#include <string_view>

// Nearest integer, halves to the even neighbour. NaN gives 0; values beyond the range of
// int64 are clamped.
int64_t Round(double value);
// Fraction cut toward zero, with the same guards as Round.
int64_t Trunc(double value);

std::string IntToStr(int64_t value);
// Upper-case hexadecimal, zero-padded to at least Digits digits.
std::string IntToHex(uint64_t value, int digits);

// General format with up to 15 significant digits (the class library's FloatToStr); the
// exponent form is used from 1E15 up and below 0.0001:
// 0.600000023841858, 1.5, 1E20, 1E-7, "NAN", "INF", "-INF".
std::string FloatToStr(double value);
// General format with the given number of significant digits (1..17).
std::string FloatToStrG(double value, int precision);
// Fixed format with exactly Decimals digits after ".", rounded to nearest.
std::string FloatToStrFixed(double value, int decimals);

// Integers: optional blanks before, optional sign, decimal digits or "$"/"0x" hexadecimal.
// False (and Value untouched) on anything else or on overflow.
bool TryStrToInt(std::string_view text, int32_t &value);
bool TryStrToInt64(std::string_view text, int64_t &value);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
int64_t StrToInt64Def(std::string_view text, int64_t fallback);
// Floats: surrounding blanks, optional sign, digits with "." and an optional exponent.
// Rejects infinities, NaN texts and trailing garbage.
bool TryStrToFloat(std::string_view text, double &value);
double StrToFloatDef(std::string_view text, double fallback);

// Wide-text forms of the same routines, for wide callers (settings, streams).
bool TryStrToInt(WideStringView text, int32_t &value);
bool TryStrToInt64(WideStringView text, int64_t &value);
bool TryStrToFloat(WideStringView text, double &value);
