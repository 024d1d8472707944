#pragma once
// Text types of the runtime. Wide texts are UTF-16 and count UTF-16 units, as the toolkit's
// routines do; 8-bit texts are UTF-8, which is the "system code page" here.

#include <string>
#include <string_view>

using WideChar = char16_t;
using WideString = std::u16string;
using WideStringView = std::u16string_view;

// Both conversions are total: malformed input (bad UTF-8, lone surrogates) becomes U+FFFD.
WideString Utf8ToWide(std::string_view text);
std::string WideToUtf8(WideStringView text);

// Appends one code point (up to U+10FFFF) as one or two UTF-16 units.
void AppendCodePoint(WideString &out, char32_t cp);

// An ASCII literal as a wide text, for tests and fixed keys: W("Root").
inline WideString W(std::string_view ascii) { return WideString(ascii.begin(), ascii.end()); }
