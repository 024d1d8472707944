/*
 * Compares, splits and edits texts for callers that must not trip over case or stray blanks. The
 * 8-bit prefix tests meet in StartsNoCase, the wide ones hand over to the wide text routines. The
 * two splitting routines shorten the caller's source, so repeated calls walk a list piece by piece
 * until the source is empty.
 */
#include "util/string_utils.h"

#include "platform/random.h"

#include <cstdio>

namespace {

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  // The count given to compare is cut to what the text holds, so a text shorter than the prefix
  // compares unequal; an empty prefix matches any text.
  const std::string t = AnsiLowerCase(text), p = AnsiLowerCase(prefix);
  return t.compare(0, p.size(), p) == 0 && p.size() <= t.size();
}

} // namespace

bool SameTextTrim(std::string_view a, std::string_view b) {
  return AnsiLowerCase(TrimView(a)) == AnsiLowerCase(TrimView(b));
}

bool WideSameTextTrim(WideStringView a, WideStringView b) {
  return WideSameText(TrimView(a), TrimView(b));
}

bool WideSameTextTrim2(WideStringView a, WideStringView b) { return WideSameTextTrim(a, b); }

bool StartsTextTrim(std::string_view text, std::string_view prefix) {
  return StartsNoCase(TrimView(text), TrimView(prefix));
}

bool WideStartsTextTrim(WideStringView text, WideStringView prefix) {
  return WideStartsText(TrimView(prefix), TrimView(text));
}

bool StartsWithText(std::string_view prefix, std::string_view text) {
  return StartsNoCase(text, prefix);
}

bool WideContainsText(WideStringView text, WideStringView part) {
  return WidePosText(part, text) > 0;
}

std::string SplitFirst(std::string &source, std::string_view delimiter) {
  const int at = Pos(delimiter, source);
  if (at == 0) {
    std::string all = std::move(source);
    source.clear();
    return all;
  }
  std::string head = source.substr(0, static_cast<size_t>(at - 1));
  // With "a,b" and ",", Pos gives 2: the head is the one character before it, and two are erased,
  // leaving "b".
  source.erase(0, static_cast<size_t>(at - 1) + delimiter.size());
  return head;
}

WideString WideSplitFirst(WideString &source, WideStringView delimiter) {
  const int at = WidePosText(delimiter, source);
  if (at == 0) {
    WideString all = std::move(source);
    source.clear();
    return all;
  }
  WideString head = source.substr(0, static_cast<size_t>(at - 1));
  source.erase(0, static_cast<size_t>(at - 1) + delimiter.size());
  return head;
}

WideString StripEnclosingChar(WideStringView text, WideChar c) {
  WideStringView t = TrimView(text);
  if (!t.empty() && t.front() == c)
    t.remove_prefix(1);
  // Emptiness is tested again because a text of a single C is already used up by the first
  // removal.
  if (!t.empty() && t.back() == c)
    t.remove_suffix(1);
  return WideString(t);
}

WideString WideReplaceText(WideStringView text, WideStringView pattern, WideStringView replacement,
                           ReplaceFlags flags) {
  return WideStringReplace(text, pattern, replacement, flags);
}

WideString NewGUIDText() {
  uint8_t b[16];
  plat::fill_random(b);
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40); // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
  // Room for 38 characters and the terminating NUL.
  char text[39];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return W(text);
}
