#pragma once
// Text routines with the class library's semantics: 1-based positions, clamped copies,
// trimming of every character up to U+0020, and case-insensitive comparisons.
// Overloads exist for 8-bit (UTF-8) and wide (UTF-16) texts.

#include "rtl/wide_string.h"

#include <string>
#include <string_view>

// Characters from Index (1-based) on, at most Count of them. An Index below 1 counts from 1
// (the characters before it are not taken back), an Index past the end or a Count below 1
// gives an empty text.
std::string Copy(std::string_view text, long long index, long long count);
WideString Copy(WideStringView text, long long index, long long count);
// Everything from Index on.
std::string Copy(std::string_view text, long long index);
WideString Copy(WideStringView text, long long index);

// 1-based position of the first occurrence of Sub at or after Offset, 0 when absent or when
// Sub is empty. Case-sensitive.
int Pos(std::string_view sub, std::string_view text, int offset = 1);
int Pos(WideStringView sub, WideStringView text, int offset = 1);

// Remove leading and/or trailing characters up to U+0020 (blanks and control characters).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
WideString Trim(WideStringView text);
WideString TrimLeft(WideStringView text);
WideString TrimRight(WideStringView text);
// Views of the same parts, without copying.
std::string_view TrimView(std::string_view text);
WideStringView TrimView(WideStringView text);

// ASCII-only case mapping (the class library's LowerCase/UpperCase).
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
// Unicode simple case mapping, locale-independent.
WideString WideLowerCase(WideStringView text);
WideString WideUpperCase(WideStringView text);
std::string AnsiLowerCase(std::string_view text);
std::string AnsiUpperCase(std::string_view text);
WideChar WideLowerChar(WideChar c);

// ASCII case-insensitive comparisons (the class library's SameText/CompareText); the
// comparison result is <0, 0 or >0.
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(WideStringView a, WideStringView b); // ASCII letters only, other units as-is
// Unicode case-insensitive comparisons of wide texts (lower-cased code units compared).
bool WideSameText(WideStringView a, WideStringView b);
int WideCompareText(WideStringView a, WideStringView b);
bool AnsiSameText(std::string_view a, std::string_view b);

// Case-insensitive prefix and substring tests (Unicode for wide texts).
bool WideStartsText(WideStringView prefix, WideStringView text);
bool WideEndsText(WideStringView suffix, WideStringView text);
bool StartsText(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);
// 1-based position, ignoring case, 0 when absent or when Sub is empty.
int WidePosText(WideStringView sub, WideStringView text, int offset = 1);

// Replace occurrences of Pattern (every one, or the first), optionally ignoring case.
enum class ReplaceFlags { First = 0, All = 1, IgnoreCase = 2, AllIgnoreCase = 3 };
std::string StringReplace(std::string_view text, std::string_view pattern,
                          std::string_view replacement, ReplaceFlags flags);
WideString WideStringReplace(WideStringView text, WideStringView pattern,
                             WideStringView replacement, ReplaceFlags flags);
