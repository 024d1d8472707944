/*
 * Produces 8 x 8 hatch patterns as one byte per row. make_rows picks a pattern by style number,
 * either computed by the line and dot helpers or written out as literal rows. hatch_rows hands
 * those bytes out directly, while hatch_tile turns them into premultiplied pixels.
 */
#include "platform/gfx/hatch.h"

#include "platform/gfx/color.h"

namespace plat::gfx {
namespace {

using Rows = std::array<uint8_t, 8>;

// Diagonal lines of the given period and thickness, running from top-left to bottom-right
// (Down) or from bottom-left to top-right.
Rows diagonal(int period, int thickness, bool down) {
  // Neighbouring tiles join without a break only if the period divides 8, as the 4 and 8 used
  // below do.
  Rows rows{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The remainder of a negative number is negative in C++, so the period is added and the
      // remainder taken again. For x = 0, y = 1, period 8, downward: -1 becomes 7, outside a line
      // of thickness 1.
      const int d = ((down ? x - y : x + y) % period + period) % period;
      if (d < thickness)
        rows[y] |= static_cast<uint8_t>(0x80 >> x);
    }
  return rows;
}

// Each row is the same: period 4 and thickness 2 set columns 0, 1, 4 and 5, giving 0xCC.
Rows vertical(int period, int thickness) {
  uint8_t row = 0;
  for (int x = 0; x < 8; ++x)
    if (x % period < thickness)
      row |= static_cast<uint8_t>(0x80 >> x);
  return {row, row, row, row, row, row, row, row};
}

Rows horizontal(int period, int thickness) {
  Rows rows{};
  for (int y = 0; y < 8; ++y)
    rows[y] = y % period < thickness ? 0xFF : 0x00;
  return rows;
}

// Takes a by value and ORs b into that copy, so a pixel is set where either pattern has it.
Rows combine(Rows a, const Rows &b) {
  for (int i = 0; i < 8; ++i)
    a[i] |= b[i];
  return a;
}

// Evenly spread dots covering Count of the 64 pixels (an ordered-dither threshold map).
Rows percent(int count) {
  static constexpr uint8_t kOrder[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  Rows rows{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (kOrder[y][x] < count)
        rows[y] |= static_cast<uint8_t>(0x80 >> x);
  return rows;
}

// Case numbers are the public style numbers. A new case also needs a larger kHatchStyleCount, or
// hatch_tile rejects it.
Rows make_rows(int style) {
  switch (style) {
  case 0:
    return horizontal(8, 1);
  case 1:
    return vertical(8, 1);
  case 2:
    return diagonal(8, 1, true);
  case 3:
    return diagonal(8, 1, false);
  case 4:
    // Row 0 is full and the other rows keep only the left column, 0x80.
    return combine(horizontal(8, 1), vertical(8, 1));
  case 5:
    return combine(diagonal(8, 1, true), diagonal(8, 1, false));
  case 6:
    // The counts are the named share of 64 rounded to the nearest whole: 5 % is 3.2, so 3, and 20
    // % is 12.8, so 13.
    return percent(3); // 5 %
  case 7:
    return percent(6); // 10 %
  case 8:
    return percent(13); // 20 %
  case 9:
    return percent(16); // 25 %
  case 10:
    return percent(19); // 30 %
  case 11:
    return percent(26); // 40 %
  case 12:
    // Half the thresholds give an exact checkerboard, with rows alternating between 0xAA and 0x55.
    return percent(32); // 50 %
  case 13:
    return percent(38); // 60 %
  case 14:
    return percent(45); // 70 %
  case 15:
    return percent(48); // 75 %
  case 16:
    return percent(51); // 80 %
  case 17:
    return percent(58); // 90 %
  case 18:
    // Period 4 puts two lines in each tile: row 0 is 0x88 and row 1 is 0x44. Thickness 2 in the
    // dark variants doubles the coverage from a quarter to a half.
    return diagonal(4, 1, true); // light downward
  case 19:
    return diagonal(4, 1, false); // light upward
  case 20:
    return diagonal(4, 2, true); // dark downward
  case 21:
    return diagonal(4, 2, false); // dark upward
  case 22:
    // Three of eight columns are set in each row, starting with 0xE0 and then 0x70.
    return diagonal(8, 3, true); // wide downward
  case 23:
    return diagonal(8, 3, false); // wide upward
  case 24:
    return vertical(4, 1); // light vertical
  case 25:
    return horizontal(4, 1); // light horizontal
  case 26:
    return vertical(2, 1); // narrow vertical
  case 27:
    return horizontal(2, 1); // narrow horizontal
  case 28:
    return vertical(4, 2); // dark vertical
  case 29:
    return horizontal(4, 2); // dark horizontal
  case 30:
    // Literal rows serve patterns the helpers do not produce. Here the set bit moves one column
    // right per row, and the four empty rows form the gap between dashes.
    return {0x80, 0x40, 0x20, 0x10, 0x00, 0x00, 0x00, 0x00}; // dashed downward
  case 31:
    return {0x00, 0x00, 0x00, 0x00, 0x10, 0x20, 0x40, 0x80}; // dashed upward
  case 32:
    return {0xF0, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00}; // dashed horizontal
  case 33:
    return {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08}; // dashed vertical
  case 34:
    return {0x80, 0x08, 0x40, 0x02, 0x10, 0x01, 0x20, 0x04}; // small confetti
  case 35:
    return {0xC0, 0xC6, 0x06, 0x30, 0x30, 0x03, 0x63, 0x60}; // large confetti
  case 36:
    return {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18}; // zigzag
  case 37:
    return {0x00, 0x18, 0x24, 0xC3, 0x00, 0x00, 0x00, 0x00}; // wave
  case 38:
    return {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81}; // diagonal brick
  case 39:
    return {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}; // horizontal brick
  case 40:
    return {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51}; // weave
  case 41:
    return {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0}; // plaid
  case 42:
    return {0x00, 0x20, 0x10, 0x20, 0x00, 0x02, 0x01, 0x02}; // divot
  case 43:
    return {0xAA, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00}; // dotted grid
  case 44:
    return {0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00}; // dotted diamond
  case 45:
    return {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01}; // shingle
  case 46:
    return {0xFF, 0x33, 0xFF, 0xCC, 0xFF, 0x33, 0xFF, 0xCC}; // trellis
  case 47:
    return {0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8}; // sphere
  case 48:
    // Rows 0 and 4 are full; the others are 0x88.
    return combine(horizontal(4, 1), vertical(4, 1)); // small grid
  case 49:
    return {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}; // small checker board
  case 50:
    return {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}; // large checker board
  case 51:
    return {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41, 0x80}; // outlined diamond
  case 52:
    return {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00}; // solid diamond
  default:
    // Value-initialised to eight zero bytes, which is how hatch_rows answers an unknown style.
    return {};
  }
}

} // namespace

std::array<uint8_t, 8> hatch_rows(int style) { return make_rows(style); }

PixelBuffer hatch_tile(int style, uint32_t foreground_argb, uint32_t background_argb) {
  // Checked here because the zero rows of an unknown style would otherwise yield a tile filled
  // with the background.
  if (style < 0 || style >= kHatchStyleCount)
    return {};
  const Rows rows = make_rows(style);
  // Converted once before the loop, since the buffer stores premultiplied words: 0x80FF0000
  // becomes 0x80800000.
  const uint32_t fg = premultiply(foreground_argb), bg = premultiply(background_argb);
  PixelBuffer tile(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      tile.at(x, y) = (rows[y] & (0x80 >> x)) ? fg : bg;
  return tile;
}

} // namespace plat::gfx
