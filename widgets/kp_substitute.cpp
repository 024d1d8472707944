/*
 * Turns a pair list into TkpSubstitution entries and runs them over a text, one pass per pair.
 * Parsing cuts the pieces and cleans both sides of each, and the finished list can then be applied
 * to many texts.
 */
#include "widgets/kp_substitute.h"

#include "rtl/text.h"

namespace {

WideString Unquoted(WideStringView side) {
  WideStringView s = TrimView(side);
  if (!s.empty() && s.front() == u'"')
    s.remove_prefix(1);
  // Tested for empty again, since a side made of one lone quote is used up by now.
  if (!s.empty() && s.back() == u'"')
    s.remove_suffix(1);
  return WideString(s);
}

void AddPiece(WideStringView piece, std::vector<TkpSubstitution> &pairs) {
  piece = TrimView(piece);
  const size_t colon = piece.find(u':');
  TkpSubstitution pair;
  pair.from = Unquoted(piece.substr(0, colon));
  if (colon != WideStringView::npos)
    pair.to = Unquoted(piece.substr(colon + 1));
  if (!pair.from.empty())
    pairs.push_back(std::move(pair));
}

} // namespace

std::vector<TkpSubstitution> ParseSubstitutions(WideStringView value) {
  std::vector<TkpSubstitution> pairs;
  size_t comma;
  while ((comma = value.find(u',')) != WideStringView::npos) {
    AddPiece(value.substr(0, comma), pairs);
    value.remove_prefix(comma + 1);
  }
  if (TrimView(value).size() >= 2)
    AddPiece(value, pairs);
  return pairs;
}

WideString ApplySubstitutions(WideString text, const std::vector<TkpSubstitution> &pairs) {
  if (pairs.empty() || TrimView(text).empty())
    return text;
  // Each pair works on the result of the one before: "a:b, b:c" turns "a" into "c".
  for (const TkpSubstitution &pair : pairs) {
    // The case mapping maps unit for unit, so positions in the lowered text are positions in
    // the text itself.
    const WideString lower = WideLowerCase(text);
    const WideString from = WideLowerCase(pair.from);
    size_t at = lower.find(from);
    if (at == WideString::npos)
      continue;
    WideString out;
    out.reserve(text.size());
    size_t done = 0;
    // The search resumes behind the match in the old text, so the same pair does not search what
    // it inserted. An empty from text would never move on, so the list must not hold one.
    for (; at != WideString::npos; at = lower.find(from, done)) {
      out.append(text, done, at - done);
      out += pair.to;
      done = at + from.size();
    }
    out.append(text, done, WideString::npos);
    text = std::move(out);
  }
  return text;
}
