/*
 * Translates between style bits and text through one table, whose order is also the order of the
 * written names.
 */
#include "util/font_styles.h"

namespace {
struct StyleName {
  uint32_t bit;
  const char *name;
};
constexpr StyleName kStyles[] = {
    {fsBold, "Bold"}, {fsItalic, "Italic"}, {fsUnderline, "Underline"}, {fsStrikeout, "Strikeout"}};
} // namespace

uint32_t TextToFontStyles(std::string_view text) {
  // The added bar lets the first name match like the later ones: "Bold|Italic" becomes
  // "|Bold|Italic" and gives 1 | 2 = 3.
  const std::string haystack = "|" + std::string(text);
  uint32_t styles = 0;
  for (const StyleName &s : kStyles)
    if (haystack.find(std::string("|") + s.name) != std::string::npos)
      styles |= s.bit;
  return styles;
}

std::string FontStylesToText(uint32_t styles) {
  std::string text;
  for (const StyleName &s : kStyles)
    if (styles & s.bit) {
      if (!text.empty())
        text += '|';
      text += s.name;
    }
  return text;
}
