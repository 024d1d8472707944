#pragma once
// The fonts the input method draws compositions in (over the spot): font sets made from a font
// description through an XLFD pattern, kept by description while the connection lives.
// Included only under platform/x11/.

#include "platform/window.h"

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <string_view>

namespace plat::x11 {

// A family name as it may stand in an XLFD field: '-', '*', '?', ',' and control characters
// become blanks (they would change what the pattern names), runs of blanks become one, and
// blanks at the ends go. Empty for a family with bytes outside ASCII (core font names are in
// the portable set) and for one longer than 100 bytes.
std::string xlfd_family(std::string_view family);

// The base font names for a font set in this font, best first: the family in the weight, slant
// and pixel height asked for, the family at that height in any face, then any family in that
// face and height. Empty when the family is empty once made safe.
std::string ime_font_pattern(const ImeFont &font);

class ImeFontSets {
public:
  explicit ImeFontSets(Display *display);
  ~ImeFontSets();
  ImeFontSets(const ImeFontSets &) = delete;
  ImeFontSets &operator=(const ImeFontSets &) = delete;

  // The default font set; null when the server has no font for it.
  XFontSet default_set() const { return m_default; }
  // The font set for a font, made on first use; the default set for the default font, a family
  // the server has no fonts of, a font set the server cannot make, and once kMaxSets were made.
  XFontSet get(const ImeFont &font);
  // Font sets made for fonts (not the default), failures included.
  size_t size() const { return m_sets.size(); }

  static constexpr size_t kMaxSets = 32;

private:
  XFontSet create(const std::string &pattern);

  Display *m_display;
  XFontSet m_default = nullptr;
  std::map<std::string, XFontSet> m_sets; // by pattern; null where none could be made
};

} // namespace plat::x11
