#pragma once
// Captions and icon pages drawn with Cairo and Pango directly, as a program without our text
// layout would draw them. They exist as the yardsticks that the canvas's text benchmarks are
// measured against. Not for use outside benchmarks.

#include "platform/gfx/raster.h"
#include "platform/gfx/text_layout.h"

#include <span>
#include <string>
#include <vector>

namespace plat::gfx::bench {

// Caption i is centred in Boxes[i] (the shorter list decides how many are drawn): one layout per
// caption, filled with one colour.
void draw_captions_directly(MutablePixels target, std::span<const std::string> captions,
                            std::span<const RectF> boxes, const FontSpec &font, uint32_t argb);

// One tile of a launcher page: a picture scaled into Icon with high-quality filtering, and a
// caption centred at the top of Caption, cut in the middle with an ellipsis when it is wider.
struct PageTile {
  PixelsView picture;
  RectF icon;
  std::string caption;
  RectF caption_box;
};

// How captions are decorated: a halo (eight copies moved by Halo_offset around the caption), a
// shadow (one copy moved by Shadow_x, Shadow_y), then the caption itself.
struct CaptionStyle {
  uint32_t color = 0xFFFFFFFF;
  double halo_offset = 1;
  uint32_t halo_color = 0x40000000;
  double shadow_x = 1, shadow_y = 1;
  uint32_t shadow_color = 0x80000000;
};

// The tiles drawn in order: each caption laid out once and drawn ten times.
void draw_page_directly(MutablePixels target, std::span<const PageTile> tiles, const FontSpec &font,
                        const CaptionStyle &style);

// The floor of a page that keeps its pixels: each icon scaled once to its size and each caption
// drawn once with its halo and shadow into a picture of its own, then a frame copies the
// background and blends those pictures, nothing else.
struct PreparedPage {
  std::vector<PixelBuffer> icons, captions;
  std::vector<RectF> caption_areas; // where each caption picture goes, halo and shadow included
};
PreparedPage prepare_page(std::span<const PageTile> tiles, const FontSpec &font,
                          const CaptionStyle &style);
void blit_page(MutablePixels target, PixelsView background, std::span<const PageTile> tiles,
               const PreparedPage &page);

// Copies Background over the target's top left corner, replacing what was there.
void copy_background(MutablePixels target, PixelsView background);

} // namespace plat::gfx::bench
