// Captions with halo and shadow on a launcher page: drawn again unchanged (from the canvas's kept
// pictures) against copying per caption one bitmap of the kept picture's size and pixels, and drawn
// for the first time (nothing kept) against the same captions without halo and shadow.

#include "bench/ratio.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_caption_cache.h"
#include "vector/graphics/kp_font.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// 200 captions in 20 columns make 10 rows, and cells of 96 x 108 then cover the 1920 x 1080
// surface exactly.
constexpr int kCaptions = 200, kColumns = 20;
constexpr float kCellWidth = 96, kCellHeight = 108, kCaptionWidth = 90, kCaptionHeight = 20;
constexpr float kFontSize = 13, kHaloOffset = 1, kShadowOffset = 1;
constexpr uint32_t kColor = 0xFFFFFFFF, kHaloColor = 0x40000000, kShadowColor = 0x80000000;

struct Caption {
  WideString text;
  TkpRect box;
};

const std::vector<Caption> &Captions() {
  static const std::vector<Caption> captions = [] {
    static const char *names[] = {"Terminal", "Files",    "Web Browser", "Mail",   "Music",
                                  "Settings", "Calendar", "Notes",       "Photos", "Calculator"};
    std::vector<Caption> out;
    for (int i = 0; i < kCaptions; ++i) {
      // The 3 centres a 90-wide box in its 96-wide cell. Caption 21 is in column 1 of row 1, so
      // its box starts at 3 + 96 = 99 and 80 + 108 = 188. The last row starts at 80 + 9 * 108 =
      // 1052 and ends at 1072, still on the surface.
      const float x = 3 + kCellWidth * static_cast<float>(i % kColumns);
      const float y = 80 + kCellHeight * static_cast<float>(i / kColumns);
      // The number keeps all 200 texts different, so no caption can be served by another one's
      // picture.
      out.push_back({Utf8ToWide(std::string(names[i % 10]) + " " + std::to_string(i)),
                     {x, y, x + kCaptionWidth, y + kCaptionHeight}});
    }
    return out;
  }();
  return captions;
}

// Shared by the four benchmarks, so that font, size and colour cannot differ between the two sides
// of a ratio.
void UseCaptionFont(TkpCanvas &canvas) {
  canvas.Font()->SetFamily("DejaVu Sans");
  canvas.Font()->SetSize(kFontSize);
  canvas.Fill()->SetSolidColor(kColor);
}

// The flag turns halo and shadow on or off together and leaves the other arguments alone, so the
// plain and the decorated captions differ in nothing else.
void DrawCaption(TkpCanvas &canvas, const Caption &c, bool decorated) {
  canvas.FillTextEx(c.box, c.box, c.text, false, 1, plTextAlignCenter, plTextAlignNear,
                    xstEllipsisPath, 0, false, 0, 0, false, decorated, kHaloOffset, kHaloColor,
                    decorated, kShadowOffset, kShadowOffset, kShadowColor);
}

void BM_CaptionDrawnAgain(benchmark::State &state) {
  TkpCanvasGdiPlus canvas(kWidth, kHeight);
  UseCaptionFont(canvas);
  // An untimed pass that leaves the pictures in the canvas; without it the first iteration would
  // include making them.
  for (const Caption &c : Captions())
    DrawCaption(canvas, c, true);
  for (auto _ : state) {
    for (const Caption &c : Captions())
      DrawCaption(canvas, c, true);
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
}
BENCHMARK(BM_CaptionDrawnAgain)->Unit(benchmark::kMicrosecond);

// Baseline: per caption one picture of its kept picture's size and pixels, copied to its place.
void BM_CaptionPictureCopy(benchmark::State &state) {
  TkpCanvasGdiPlus canvas(kWidth, kHeight);
  UseCaptionFont(canvas);
  std::vector<TkpBitmap *> pictures;
  std::vector<TkpRect> places;
  for (const Caption &c : Captions()) {
    // Newest() has to follow its own DrawCaption directly, because the next caption's picture
    // would take its place. The canvas is new and the texts differ, so each draw makes a picture.
    DrawCaption(canvas, c, true);
    const TkpCaptionCache::Picture *kept = canvas.CaptionPictures()->Newest();
    auto *picture = new TkpBitmap;
    // A copy, because TakePixels takes the buffer over and the kept picture still belongs to the
    // canvas.
    plat::PixelBuffer pixels = kept->pixels;
    picture->TakePixels(std::move(pixels));
    // The kept position is relative to the box's corner rounded down to a whole pixel. With the
    // box at 99, a kept left of -1 would put the picture at 98.
    const float left = std::floor(c.box.Left) + static_cast<float>(kept->left);
    const float top = std::floor(c.box.Top) + static_cast<float>(kept->top);
    pictures.push_back(picture);
    // The target has the picture's own size, so DrawBitmap copies pixel for pixel, with no scaling
    // in the baseline.
    places.push_back({left, top, left + static_cast<float>(picture->Width()),
                      top + static_cast<float>(picture->Height())});
  }
  for (auto _ : state) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      const TkpRect whole{0, 0, static_cast<float>(pictures[i]->Width()),
                          static_cast<float>(pictures[i]->Height())};
      canvas.DrawBitmap(pictures[i], whole, places[i], 1, true);
    }
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
  for (TkpBitmap *picture : pictures)
    TObject::Free(picture);
}
BENCHMARK(BM_CaptionPictureCopy)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_CaptionDrawnAgain", "BM_CaptionPictureCopy", 1.3);

void BM_CaptionFirstDraw(benchmark::State &state) {
  TkpCanvasGdiPlus canvas(kWidth, kHeight);
  UseCaptionFont(canvas);
  for (auto _ : state) {
    // Inside the loop on purpose: it makes each iteration start with nothing kept, and the cost of
    // freeing the pictures counts in the result.
    canvas.FreeCaptionPictures();
    for (const Caption &c : Captions())
      DrawCaption(canvas, c, true);
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
}
BENCHMARK(BM_CaptionFirstDraw)->Unit(benchmark::kMicrosecond);

void BM_CaptionPlain(benchmark::State &state) {
  TkpCanvasGdiPlus canvas(kWidth, kHeight);
  UseCaptionFont(canvas);
  for (auto _ : state) {
    // Same canvas size, font, texts and boxes as BM_CaptionFirstDraw, which leaves the halo and
    // shadow, and the pictures kept for them, as the difference in the ratio.
    for (const Caption &c : Captions())
      DrawCaption(canvas, c, false);
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
}
BENCHMARK(BM_CaptionPlain)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_CaptionFirstDraw", "BM_CaptionPlain", 2.0);

} // namespace
