/*
 * Translates cursor values to shapes, names and text and back through one constant table that is
 * scanned from the top. Searches go by value for shapes and identifiers and by name, ignoring
 * case, for parsing. The two string conversions build on the identifier lookups and fall back to
 * decimal numbers, so a value without a name survives being written and read again.
 */
#include "forms/cursors.h"

#include "rtl/text.h"

#include <charconv>

namespace {

struct CursorName {
  TCursor value;
  const char *name;
  TCursorShape shape;
};

// Values are unique, so the first match decides. crDefault and crArrow share a shape but keep
// separate rows, so 0 is written as crDefault and -2 as crArrow.
constexpr CursorName kCursors[] = {
    {crDefault, "crDefault", TCursorShape::Arrow},
    {crNone, "crNone", TCursorShape::None},
    {crArrow, "crArrow", TCursorShape::Arrow},
    {crCross, "crCross", TCursorShape::Cross},
    {crIBeam, "crIBeam", TCursorShape::IBeam},
    {crSizeNESW, "crSizeNESW", TCursorShape::SizeNESW},
    {crSizeNS, "crSizeNS", TCursorShape::SizeNS},
    {crSizeNWSE, "crSizeNWSE", TCursorShape::SizeNWSE},
    {crSizeWE, "crSizeWE", TCursorShape::SizeWE},
    {crUpArrow, "crUpArrow", TCursorShape::UpArrow},
    {crHourGlass, "crHourGlass", TCursorShape::Wait},
    {crDrag, "crDrag", TCursorShape::Drag},
    {crNoDrop, "crNoDrop", TCursorShape::NoDrop},
    {crHSplit, "crHSplit", TCursorShape::HSplit},
    {crVSplit, "crVSplit", TCursorShape::VSplit},
    {crMultiDrag, "crMultiDrag", TCursorShape::MultiDrag},
    {crSQLWait, "crSQLWait", TCursorShape::SQLWait},
    {crNo, "crNo", TCursorShape::No},
    {crAppStart, "crAppStart", TCursorShape::AppStarting},
    {crHelp, "crHelp", TCursorShape::Help},
    {crHandPoint, "crHandPoint", TCursorShape::HandPoint},
    {crSizeAll, "crSizeAll", TCursorShape::SizeAll},
};

} // namespace

TCursorShape StandardCursorShape(TCursor cursor) {
  for (const CursorName &c : kCursors)
    if (c.value == cursor)
      return c.shape;
  return TCursorShape::Arrow;
}

bool CursorToIdent(TCursor cursor, std::string &ident) {
  for (const CursorName &c : kCursors)
    if (c.value == cursor) {
      ident = c.name;
      return true;
    }
  return false;
}

bool IdentToCursor(std::string_view ident, TCursor &cursor) {
  for (const CursorName &c : kCursors)
    if (SameText(ident, c.name)) {
      cursor = c.value;
      return true;
    }
  // Kept out of the table because both names share -22: text read as crSize is written back as
  // crSizeAll.
  if (SameText(ident, "crSize")) { // the older name of crSizeAll
    cursor = crSizeAll;
    return true;
  }
  return false;
}

std::string CursorToString(TCursor cursor) {
  std::string ident;
  return CursorToIdent(cursor, ident) ? ident : std::to_string(cursor);
}

TCursor StringToCursor(std::string_view text) {
  TCursor cursor = crDefault;
  if (IdentToCursor(text, cursor))
    return cursor;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text, so "12px" gives crDefault. The range is tested before
  // narrowing: 40000 fits an int but not a TCursor and gives crDefault too.
  if (ec == std::errc() && end == text.data() + text.size() && value >= INT16_MIN &&
      value <= INT16_MAX)
    return static_cast<TCursor>(value);
  return crDefault;
}
