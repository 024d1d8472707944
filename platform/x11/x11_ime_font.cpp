/*
 * Turns a font description into a comma-separated list of XLFD names and makes an Xlib font set
 * from it at most once per pattern. The family is cleaned first, and the finished pattern is the
 * cache key, so descriptions that clean to the same text share one set. Callers borrow the sets;
 * they are freed with the cache, which needs the display still open then.
 */
#include "platform/x11/x11_ime_font.h"

#include <algorithm>
#include <string>

namespace plat::x11 {
namespace {

constexpr size_t kMaxFamilyBytes = 100;
// The largest pixel height put in a pattern; servers scale fonts to any size asked.
constexpr int kMaxPixelHeight = 1000;

std::string Xlfd(std::string_view family, std::string_view weight, std::string_view slant,
                 std::string_view pixels) {
  std::string name = "-*-";
  // The empty field between the last two hyphens is the additional style; the pixel height follows
  // it, as in -*-Sans-bold-i-*--24-*-*-*-*-*-*-*.
  name.append(family).append("-").append(weight).append("-").append(slant).append("-*--");
  name.append(pixels).append("-*-*-*-*-*-*-*");
  return name;
}

// The pattern for a font whose family was made safe by xlfd_family.
std::string PatternOf(const std::string &family, const ImeFont &font) {
  if (family.empty())
    return {};
  const std::string_view weight = font.bold ? "bold" : "medium";
  const std::string_view slant = font.italic ? "i" : "r";
  // A height of zero or less leaves the size open, and 1500 becomes 1000.
  const std::string pixels = font.pixel_height > 0
                                 ? std::to_string(std::min(font.pixel_height, kMaxPixelHeight))
                                 : std::string("*");
  return Xlfd(family, weight, slant, pixels) + "," + Xlfd(family, "*", "*", pixels) + "," +
         Xlfd("*", weight, slant, pixels);
}

} // namespace

std::string xlfd_family(std::string_view family) {
  std::string out;
  bool blank = false;
  for (const char ch : family) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80)
      return {};
    if (c < 0x20 || c == 0x7F || c == ' ' || c == '-' || c == '*' || c == '?' || c == ',') {
      // A separator is only noted here and written before the next kept character, so blanks at
      // either end never get in: "-My--Font*" gives "My Font".
      blank = !out.empty();
      continue;
    }
    if (blank)
      out.push_back(' ');
    blank = false;
    out.push_back(ch);
  }
  return out.size() > kMaxFamilyBytes ? std::string{} : out;
}

std::string ime_font_pattern(const ImeFont &font) {
  return PatternOf(xlfd_family(font.family), font);
}

ImeFontSets::ImeFontSets(Display *display) : m_display(display) {
  m_default = create("-*-*-medium-r-normal--*-120-*-*-*-*-*-*,*");
}

ImeFontSets::~ImeFontSets() {
  for (const auto &[pattern, set] : m_sets)
    if (set)
      XFreeFontSet(m_display, set);
  if (m_default)
    XFreeFontSet(m_display, m_default);
}

XFontSet ImeFontSets::create(const std::string &pattern) {
  char **missing = nullptr;
  int missing_count = 0;
  char *fallback = nullptr;
  XFontSet set = XCreateFontSet(m_display, pattern.c_str(), &missing, &missing_count, &fallback);
  // The list of missing charsets is ours to free, but the fallback string belongs to Xlib. A set
  // that lacks some charsets is still returned.
  if (missing)
    XFreeStringList(missing);
  return set;
}

XFontSet ImeFontSets::get(const ImeFont &font) {
  const std::string family = xlfd_family(font.family);
  const std::string pattern = PatternOf(family, font);
  if (pattern.empty())
    return m_default;
  if (const auto it = m_sets.find(pattern); it != m_sets.end())
    return it->second ? it->second : m_default;
  // Patterns already held are still found above once the cache is full; new ones are not
  // remembered.
  if (m_sets.size() >= kMaxSets)
    return m_default;
  // Without a font of the family the later names would make a set of other fonts, which is no
  // better than the default.
  XFontSet set = nullptr;
  int count = 0;
  const std::string any_face = "-*-" + family + "-*";
  if (char **names = XListFonts(m_display, any_face.c_str(), 1, &count)) {
    XFreeFontNames(names);
    if (count > 0)
      set = create(pattern);
  }
  // A failure is stored as null, not as the default set, so the server is not asked again and the
  // destructor frees the default only once.
  m_sets.emplace(pattern, set);
  return set ? set : m_default;
}

} // namespace plat::x11
