// A canvas lays out a plain text once for boxes of one size at one fraction of a pixel and draws
// it moved; the pixels must be those of the text laid out afresh in each box.

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TextBox {
  TkpRect rect;
  const char16_t *text;
  bool wrap;
  TkpTextAlign align;
};

void UseFont(TkpCanvas &canvas) {
  canvas.Font()->SetFamily("DejaVu Sans");
  canvas.Font()->SetSize(14);
  canvas.Fill()->SetSolidColor(0xC0203040);
}

std::vector<uint32_t> Pixels(TkpCanvas &canvas) {
  const uint32_t *bits = canvas.BufferBits();
  return {bits, bits + static_cast<size_t>(canvas.Width()) * canvas.Height()};
}

void Draw(TkpCanvas &canvas, const TextBox &box) {
  canvas.FillText(box.rect, box.rect, box.text, box.wrap, 1, box.align, plTextAlignCenter);
}

TEST(CanvasTextReuse, DrawsWhatAFreshLayoutDraws) {
  const TextBox boxes[] = {
      {{10, 10, 110, 40}, u"Label", false, plTextAlignCenter},
      {{47, 52, 147, 82}, u"Label", false, plTextAlignCenter},           // moved whole pixels
      {{10.5, 10.25, 110.5, 40.25}, u"Label", false, plTextAlignCenter}, // another fraction
      {{47.5, 60.25, 147.5, 90.25}, u"Label", false, plTextAlignCenter},
      {{3, 4, 83, 64}, u"words that wrap in the box", true, plTextAlignNear},
      {{90, 30, 170, 90}, u"words that wrap in the box", true, plTextAlignNear},
      {{90, 30, 170, 90}, u"words that wrap in the box", true, plTextAlignFar}, // other format
      {{20, 20, 120, 50}, u"Label", false, plTextAlignCenter},                  // the first, again
  };
  TkpCanvasGdiPlus kept(200, 120);
  UseFont(kept);
  for (const TextBox &box : boxes) {
    kept.ClearRect({0, 0, 200, 120}, 0);
    Draw(kept, box);
    TkpCanvasGdiPlus fresh(200, 120);
    UseFont(fresh);
    Draw(fresh, box);
    EXPECT_EQ(Pixels(kept), Pixels(fresh)) << box.rect.Left << ", " << box.rect.Top;
    EXPECT_NE(Pixels(fresh), std::vector<uint32_t>(200 * 120, 0u)); // something was drawn
  }
}

} // namespace
