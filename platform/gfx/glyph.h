#pragma once
// One character of a font at a time, for glyph atlases: its advance and ink extents, and its
// coverage drawn into an 8-bit buffer. The font is resolved like every other text (font.h), so
// the pinned families of data/fonts.conf apply.

#include "platform/gfx/font.h"

#include <cstdint>
#include <memory>

namespace plat::gfx {

// Extents in whole pixels; the pen starts at x 0 on the line's top (y 0 is the top of the line,
// the baseline lies Ascent below it).
struct GlyphExtents {
  float advance = 0;   // where the next character's pen starts
  int ink_left = 0;    // the leftmost inked column, relative to the pen (may be negative)
  int ink_width = 0;   // 0 for a character without ink (a space)
  int line_height = 0; // the font's line height
};

class GlyphFont {
public:
  virtual ~GlyphFont() = default;
  // The font of Spec; null when no face can be had for it.
  static std::unique_ptr<GlyphFont> open(const FontSpec &spec);

  virtual int line_height() const = 0;
  // False when no face the font resolves to has the character (it would draw as a box).
  virtual bool extents(char32_t code, GlyphExtents &out) = 0;
  // Draws the character's coverage (0..255, added onto what is there) with its pen at column X
  // and the line's top at row Y of a Width x Height buffer of Stride bytes a row; what falls
  // outside is clipped. False when the font has no such character or the drawing failed.
  virtual bool draw(char32_t code, uint8_t *coverage, int width, int height, int stride, int x,
                    int y) = 0;
};

} // namespace plat::gfx
