#pragma once
// Trimmed and case-insensitive text tests, splitting and small text edits shared by the
// launcher, the widgets and the other utility units. Every routine is total: bad input gives
// false, 0 or an empty text.

#include "rtl/text.h"

#include <string>
#include <string_view>

// Both texts trimmed, then equal without regard to case.
bool SameTextTrim(std::string_view a, std::string_view b);
bool WideSameTextTrim(WideStringView a, WideStringView b);
bool WideSameTextTrim2(WideStringView a, WideStringView b);

// Both trimmed; the text begins with the prefix, without regard to case.
bool StartsTextTrim(std::string_view text, std::string_view prefix);
bool WideStartsTextTrim(WideStringView text, WideStringView prefix);

// No trimming; the text begins with the prefix without regard to case (prefix first).
bool StartsWithText(std::string_view prefix, std::string_view text);
// No trimming; Part occurs in Text without regard to case (an empty part never does).
bool WideContainsText(WideStringView text, WideStringView part);

// Returns the part of Source before the first Delimiter and removes it and the delimiter from
// Source; without a delimiter returns all of Source and empties it. The 8-bit form matches
// the delimiter exactly, the wide form without regard to case.
std::string SplitFirst(std::string &source, std::string_view delimiter);
WideString WideSplitFirst(WideString &source, WideStringView delimiter);

// Trims, then removes one C at the start and one at the end, each only where present.
WideString StripEnclosingChar(WideStringView text, WideChar c);

WideString WideReplaceText(WideStringView text, WideStringView pattern, WideStringView replacement,
                           ReplaceFlags flags);

// A new random GUID in its 38-character form with braces, upper-case hexadecimal.
WideString NewGUIDText();
