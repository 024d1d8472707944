#pragma once
// The caption font's styles as text ("Bold|Italic") and as bits.

#include <cstdint>
#include <string>
#include <string_view>

enum FontStyleBits : uint32_t {
  fsBold = 1,
  fsItalic = 2,
  fsUnderline = 4,
  fsStrikeout = 8,
};

// Looks for "|Bold", "|Italic", "|Underline", "|Strikeout" in "|" + Text (case-sensitive).
uint32_t TextToFontStyles(std::string_view text);
// The names of the set bits in the order Bold, Italic, Underline, Strikeout, joined by "|".
std::string FontStylesToText(uint32_t styles);
