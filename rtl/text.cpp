/*
 * Copies, searches, trims, compares, replaces and changes the case of 8-bit and 16-bit strings,
 * with character positions counted from 1 and 0 meaning not found. Shared templates do most of the
 * work for both widths, and the ignore-case functions hand them the equality to use. Two notions
 * of case run side by side: an ASCII one that leaves everything from 0x80 up alone, and a Unicode
 * one that goes unit by unit through MapUnit. 8-bit functions that need the second convert to wide
 * text first.
 */
#include "rtl/text.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {

// An index below 1 is raised to 1 without shortening count, so ("abcde", -3, 2) gives "ab". A
// start past the end or a count below 1 gives an empty string.
template <typename Char>
std::basic_string<Char> CopyImpl(std::basic_string_view<Char> text, long long index,
                                 long long count) {
  if (index < 1)
    index = 1;
  const auto size = static_cast<long long>(text.size());
  if (index > size || count < 1)
    return {};
  // Limiting count by what is left avoids forming index + count, which could overflow for a huge
  // count: ("abcde", 4, 10) has 2 available and gives "de".
  const long long available = size - index + 1;
  return std::basic_string<Char>(text.substr(index - 1, std::min(count, available)));
}

// The result counts from the start of text, not from offset: "b" in "abcb" from offset 3 is found
// at 4. An empty sub is not found anywhere.
template <typename Char>
int PosImpl(std::basic_string_view<Char> sub, std::basic_string_view<Char> text, int offset) {
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > text.size())
    return 0;
  const auto found = text.find(sub, offset - 1);
  return found == std::basic_string_view<Char>::npos ? 0 : static_cast<int>(found) + 1;
}

// Takes control characters as well as the space. The unsigned comparison matters where char is
// signed: a UTF-8 byte such as 0xC3 would be negative there and be trimmed as a blank.
template <typename Char> bool IsTrimmed(Char c) {
  return static_cast<std::make_unsigned_t<Char>>(c) <= 0x20;
}

template <typename Char>
std::basic_string_view<Char> TrimImpl(std::basic_string_view<Char> text, bool left, bool right) {
  size_t begin = 0, end = text.size();
  if (left)
    while (begin < end && IsTrimmed(text[begin]))
      ++begin;
  if (right)
    while (end > begin && IsTrimmed(text[end - 1]))
      --end;
  // Text made up only of trimmed characters ends with begin equal to end, so the view is empty.
  return text.substr(begin, end - begin);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// C.UTF-8 carries the full Unicode case tables and is built into glibc, so the mapping does
// not depend on the user's locale.
locale_t UnicodeLocale() {
  // Opened once, on first use, and kept for the life of the program; the static initialisation is
  // thread-safe.
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // The plain C locale is the fallback, without the Unicode case tables.
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

WideChar MapUnit(WideChar c, bool lower) {
  // ASCII is settled by arithmetic, so it does not depend on which locale could be opened.
  if (c < 0x80) {
    if (lower)
      return c >= u'A' && c <= u'Z' ? static_cast<WideChar>(c + 32) : c;
    return c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - 32) : c;
  }
  if (c >= 0xD800 && c <= 0xDFFF)
    return c; // surrogate halves are left alone, as the system's per-unit mapping does
  const wint_t mapped = lower ? towlower_l(c, UnicodeLocale()) : towupper_l(c, UnicodeLocale());
  // A result that needs more than one 16-bit unit is given up and c is kept, so mapped text keeps
  // its length.
  return mapped <= 0xFFFF ? static_cast<WideChar>(mapped) : c;
}

WideString MapCase(WideStringView text, bool lower) {
  WideString out(text);
  for (auto &c : out)
    c = MapUnit(c, lower);
  return out;
}

template <typename Char, typename Eq>
bool StartsWithIf(std::basic_string_view<Char> prefix, std::basic_string_view<Char> text, Eq eq) {
  // The size test has to come first, because std::equal reads as many units from text as prefix
  // has. An empty prefix matches.
  return prefix.size() <= text.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), eq);
}

template <typename Char, typename Eq>
bool EndsWithIf(std::basic_string_view<Char> suffix, std::basic_string_view<Char> text, Eq eq) {
  return suffix.size() <= text.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), eq);
}

// Works with 0-based indexes: from and the result both count from the start of text, unlike the
// public functions.
template <typename Char, typename Eq>
size_t FindIf(std::basic_string_view<Char> text, std::basic_string_view<Char> sub, size_t from,
              Eq eq) {
  if (sub.empty() || from > text.size())
    return std::basic_string_view<Char>::npos;
  const auto it = std::search(text.begin() + from, text.end(), sub.begin(), sub.end(), eq);
  return it == text.end() ? std::basic_string_view<Char>::npos
                          : static_cast<size_t>(it - text.begin());
}

// Searches only the original text, so inserted text is not matched again: replacing every "a" in
// "aba" by "aa" gives "aabaa".
template <typename Char, typename Eq>
std::basic_string<Char>
ReplaceImpl(std::basic_string_view<Char> text, std::basic_string_view<Char> pattern,
            std::basic_string_view<Char> replacement, ReplaceFlags flags, Eq eq_ignore_case) {
  // The flags are read as bits: 1 replaces all matches instead of the first, 2 ignores case.
  const bool all = (static_cast<int>(flags) & 1) != 0;
  const bool ignore_case = (static_cast<int>(flags) & 2) != 0;
  std::basic_string<Char> out;
  // An empty pattern could match without moving from forward, and the loop would not end.
  if (pattern.empty())
    return std::basic_string<Char>(text);
  size_t from = 0;
  while (from <= text.size()) {
    const size_t at =
        ignore_case ? FindIf(text, pattern, from, eq_ignore_case) : text.find(pattern, from);
    if (at == std::basic_string_view<Char>::npos)
      break;
    out.append(text.substr(from, at - from));
    out.append(replacement);
    // Going on behind the whole match keeps matches from overlapping: replacing every "aa" in
    // "aaa" by "b" gives "ba".
    from = at + pattern.size();
    if (!all)
      break;
  }
  if (from < text.size())
    out.append(text.substr(from));
  return out;
}

// Two units are equal when their lower-case forms are; text that differs only in upper-case
// mapping stays different.
auto WideEqNoCase = [](WideChar a, WideChar b) { return MapUnit(a, true) == MapUnit(b, true); };
auto AsciiEqNoCase = [](char a, char b) { return AsciiLower(a) == AsciiLower(b); };

} // namespace

std::string Copy(std::string_view text, long long index, long long count) {
  return CopyImpl(text, index, count);
}
WideString Copy(WideStringView text, long long index, long long count) {
  return CopyImpl(text, index, count);
}
std::string Copy(std::string_view text, long long index) {
  // The full size is enough as a count for any start, since CopyImpl cuts it to what is left.
  return CopyImpl(text, index, static_cast<long long>(text.size()));
}
WideString Copy(WideStringView text, long long index) {
  return CopyImpl(text, index, static_cast<long long>(text.size()));
}

int Pos(std::string_view sub, std::string_view text, int offset) {
  return PosImpl(sub, text, offset);
}
int Pos(WideStringView sub, WideStringView text, int offset) { return PosImpl(sub, text, offset); }

// The view points into the caller's text and is valid only as long as that is; the Trim functions
// return a string of their own.
std::string_view TrimView(std::string_view text) { return TrimImpl(text, true, true); }
WideStringView TrimView(WideStringView text) { return TrimImpl(text, true, true); }
std::string Trim(std::string_view text) { return std::string(TrimImpl(text, true, true)); }
std::string TrimLeft(std::string_view text) { return std::string(TrimImpl(text, true, false)); }
std::string TrimRight(std::string_view text) { return std::string(TrimImpl(text, false, true)); }
WideString Trim(WideStringView text) { return WideString(TrimImpl(text, true, true)); }
WideString TrimLeft(WideStringView text) { return WideString(TrimImpl(text, true, false)); }
WideString TrimRight(WideStringView text) { return WideString(TrimImpl(text, false, true)); }

// Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay intact but their letters keep their
// case.
std::string LowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
  return out;
}
std::string UpperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
  return out;
}
WideString WideLowerCase(WideStringView text) { return MapCase(text, true); }
WideString WideUpperCase(WideStringView text) { return MapCase(text, false); }
WideChar WideLowerChar(WideChar c) { return MapUnit(c, true); }
// Going through wide text lets letters beyond ASCII change case too; the byte length may then
// differ from the input's.
std::string AnsiLowerCase(std::string_view text) {
  return WideToUtf8(MapCase(Utf8ToWide(text), true));
}
std::string AnsiUpperCase(std::string_view text) {
  return WideToUtf8(MapCase(Utf8ToWide(text), false));
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so those from 0x80 up sort after ASCII: "abc" against "ABD"
    // gives -1.
    const int d =
        static_cast<unsigned char>(AsciiLower(a[i])) - static_cast<unsigned char>(AsciiLower(b[i]));
    if (d != 0)
      return d;
  }
  // With one text a prefix of the other, the shorter sorts first: "ab" against "abcd" gives -2.
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), AsciiEqNoCase);
}
// Folds only A to Z, even for wide text; WideSameText is the one that also folds letters beyond
// ASCII.
bool SameText(WideStringView a, WideStringView b) {
  auto eq = [](WideChar x, WideChar y) {
    auto low = [](WideChar c) {
      return c >= u'A' && c <= u'Z' ? static_cast<WideChar>(c + 32) : c;
    };
    return low(x) == low(y);
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), eq);
}
// Orders by lower-case code unit, not by the rules of a language: "_" (0x5F) against "A" (taken as
// 0x61) gives -2.
int WideCompareText(WideStringView a, WideStringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = MapUnit(a[i], true) - MapUnit(b[i], true);
    if (d != 0)
      return d;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}
bool WideSameText(WideStringView a, WideStringView b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), WideEqNoCase);
}
// The byte lengths are not compared, because letters equal but for case can have UTF-8 forms of
// different length.
bool AnsiSameText(std::string_view a, std::string_view b) {
  return WideSameText(Utf8ToWide(a), Utf8ToWide(b));
}

bool WideStartsText(WideStringView prefix, WideStringView text) {
  return StartsWithIf(prefix, text, WideEqNoCase);
}
bool WideEndsText(WideStringView suffix, WideStringView text) {
  return EndsWithIf(suffix, text, WideEqNoCase);
}
// Only ASCII letters may differ in case; other bytes have to match exactly.
bool StartsText(std::string_view prefix, std::string_view text) {
  return StartsWithIf(prefix, text, AsciiEqNoCase);
}
bool EndsText(std::string_view suffix, std::string_view text) {
  return EndsWithIf(suffix, text, AsciiEqNoCase);
}
int WidePosText(WideStringView sub, WideStringView text, int offset) {
  if (offset < 1)
    return 0;
  // The offset becomes a 0-based start and the hit is turned back: "LO" in "Hello" from offset 1
  // is found at index 3 and returned as 4.
  const size_t at = FindIf(text, sub, static_cast<size_t>(offset - 1), WideEqNoCase);
  return at == WideStringView::npos ? 0 : static_cast<int>(at) + 1;
}

// When case is ignored, that covers ASCII letters only; the replacement goes in exactly as given.
std::string StringReplace(std::string_view text, std::string_view pattern,
                          std::string_view replacement, ReplaceFlags flags) {
  return ReplaceImpl(text, pattern, replacement, flags, AsciiEqNoCase);
}
// Here ignoring case uses the Unicode mapping, so letters beyond ASCII match as well.
WideString WideStringReplace(WideStringView text, WideStringView pattern,
                             WideStringView replacement, ReplaceFlags flags) {
  return ReplaceImpl(text, pattern, replacement, flags, WideEqNoCase);
}
