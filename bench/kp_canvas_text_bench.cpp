// Text drawn through the canvas against the same drawn with Cairo and Pango directly: short
// captions (font resolution, layout with the string-format rules, the fill brush), and a
// launcher page of icons whose captions have a halo and a shadow.

#include "bench/ratio.h"
#include "platform/gfx/cairo/bench/direct_text.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"

#include <string>
#include <vector>

namespace {

constexpr int kCaptions = 1000;
constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kColor = 0xFF202020;

// Three lists with one index. Both encodings are prepared ahead, so neither side pays for
// converting text while it is timed: Pango takes the UTF-8 and the canvas the wide string.
struct Captions {
  std::vector<std::string> utf8;
  std::vector<WideString> wide;
  std::vector<plat::gfx::RectF> boxes;
};

// Captions of launcher tiles, in a grid of 100 x 24 cells (repeated over the surface).
const Captions &TheCaptions() {
  static const Captions captions = [] {
    static const char *names[] = {"Terminal", "Files",    "Web Browser", "Mail",   "Music",
                                  "Settings", "Calendar", "Notes",       "Photos", "Calculator"};
    Captions c;
    for (int i = 0; i < kCaptions; ++i) {
      // The number makes each text different, even where the name repeats: caption 0 is "Terminal
      // 0" and caption 10 is "Terminal 10".
      c.utf8.push_back(std::string(names[i % 10]) + " " + std::to_string(i));
      c.wide.push_back(Utf8ToWide(c.utf8.back()));
      // Eight columns of 100 and 25 rows of 24 fill the 800 x 600 surface exactly. Caption 9 is in
      // column 1 of row 1, at (100, 24); caption 200 wraps to row 0 and lands on caption 0.
      const double x = (i % 8) * 100.0, y = (i / 8 % 25) * 24.0;
      c.boxes.push_back({x, y, x + 100, y + 24});
    }
    return c;
  }();
  return captions;
}

void BM_CanvasCaptions(benchmark::State &state) {
  const Captions &captions = TheCaptions();
  // The canvas, its font and its brush are set up once, outside the timing; the loop measures the
  // text calls alone.
  TkpCanvasGdiPlus canvas(kWidth, kHeight);
  canvas.Font()->SetFamily("DejaVu Sans");
  canvas.Font()->SetSize(12);
  canvas.Fill()->SetSolidColor(kColor);
  for (auto _ : state) {
    for (int i = 0; i < kCaptions; ++i) {
      const plat::gfx::RectF &b = captions.boxes[i];
      const TkpRect r{float(b.left), float(b.top), float(b.right), float(b.bottom)};
      canvas.FillText(r, r, captions.wide[i], false, 1, plTextAlignCenter, plTextAlignCenter);
    }
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
}
BENCHMARK(BM_CanvasCaptions)->Unit(benchmark::kMillisecond);

void BM_CairoPangoCaptions(benchmark::State &state) {
  const Captions &captions = TheCaptions();
  plat::PixelBuffer target(kWidth, kHeight);
  for (auto _ : state) {
    // The family, size and colour repeat what BM_CanvasCaptions sets on its canvas and have to
    // change together with it.
    plat::gfx::bench::draw_captions_directly(plat::gfx::mutable_view(target), captions.utf8,
                                             captions.boxes, {"DejaVu Sans", 12}, kColor);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_CairoPangoCaptions)->Unit(benchmark::kMillisecond);

TAMSEL_BENCH_RATIO("BM_CanvasCaptions", "BM_CairoPangoCaptions", 1.3);

// A launcher page: 40 tiles on a full-HD surface, each a 256 x 256 picture scaled to 96 x 96
// with high-quality filtering and a caption with halo and shadow, trimmed with a path ellipsis
// when it is wider than its box.
constexpr int kPageWidth = 1920, kPageHeight = 1080;
// Eight columns make five rows, so a cell is 1920 / 8 = 240 wide and 1080 / 5 = 216 high. kTiles
// should stay a multiple of kColumns, because the row count is an integer division.
constexpr int kTiles = 40, kColumns = 8;
constexpr int kIconSource = 256;
constexpr double kIconSize = 96, kCaptionWidth = 150, kCaptionHeight = 20;
constexpr uint32_t kCaptionColor = 0xFFFFFFFF, kHaloColor = 0x40000000, kShadowColor = 0x80000000;
constexpr float kHaloOffset = 1, kShadowOffset = 1;
const plat::gfx::FontSpec kPageFont{"DejaVu Sans", 13};

// The lists share one index. A tile's picture is a view of the buffer in pictures, so that list
// must live as long as the tiles and must not be changed after the views are taken.
struct Page {
  std::vector<plat::PixelBuffer> pictures;
  std::vector<plat::gfx::bench::PageTile> tiles;
  std::vector<WideString> captions;
};

const Page &ThePage() {
  static const Page page = [] {
    // The two long paths are there to be wider than the 150-pixel caption box, so that the
    // ellipsis has work to do.
    static const char *names[] = {"Terminal",
                                  "Files",
                                  "Web Browser",
                                  "Mail",
                                  "Music Player",
                                  "/home/user/Documents/Quarterly report 2024 (final).pdf",
                                  "Visual Studio Code",
                                  "LibreOffice Calc",
                                  "/usr/share/applications/org.gnome.Settings.desktop",
                                  "Calculator"};
    Page p;
    const double cell_w = double(kPageWidth) / kColumns,
                 cell_h = double(kPageHeight) / (kTiles / kColumns);
    for (int i = 0; i < kTiles; ++i) {
      plat::PixelBuffer picture(kIconSource, kIconSource);
      for (int y = 0; y < kIconSource; ++y)
        for (int x = 0; x < kIconSource; ++x) {
          // The tile's index shifts red and green, wrapping at 256, so the 40 pictures differ from
          // each other. The top byte is 0xFF, which makes them opaque.
          const uint32_t r = (x + 7 * i) & 0xFF, g = (y + 13 * i) & 0xFF, b = (x ^ y) & 0xFF;
          picture.pixels[size_t(y) * kIconSource + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
      p.pictures.push_back(std::move(picture));
      // Icon and caption are centred across the cell. Tile 9 has its cell at (240, 216): the icon
      // starts at 240 + (240 - 96) / 2 = 312 and 216 + 40 = 256, the caption box at 240 + (240 -
      // 150) / 2 = 285 and 256 + 96 + 8 = 360. The box ends at 380, above the cell's end at 432.
      const double left = (i % kColumns) * cell_w, top = (i / kColumns) * cell_h;
      const double icon_left = left + (cell_w - kIconSize) / 2, icon_top = top + 40;
      const double caption_left = left + (cell_w - kCaptionWidth) / 2,
                   caption_top = icon_top + kIconSize + 8;
      std::string caption = names[i % 10];
      // Paths stay unnumbered, so they do repeat: tiles 5, 15, 25 and 35 have the same caption.
      if (caption[0] != '/')
        caption += " " + std::to_string(i);
      p.captions.push_back(Utf8ToWide(caption));
      // The picture view is left empty here and filled in once all pictures exist.
      p.tiles.push_back({{},
                         {icon_left, icon_top, icon_left + kIconSize, icon_top + kIconSize},
                         caption,
                         {caption_left, caption_top, caption_left + kCaptionWidth,
                          caption_top + kCaptionHeight}});
    }
    // Growing the vector may move the buffers, so the views are taken after the last push_back.
    // Returning the page is harmless to them, since a moved vector keeps its elements in place.
    for (int i = 0; i < kTiles; ++i)
      p.tiles[i].picture = p.pictures[i].view();
    return p;
  }();
  return page;
}

// Narrows to the canvas's float rectangles. The page's coordinates are whole numbers, so nothing
// is lost.
TkpRect ToRect(const plat::gfx::RectF &r) {
  return {float(r.left), float(r.top), float(r.right), float(r.bottom)};
}

void BM_CanvasIconPage(benchmark::State &state) {
  const Page &page = ThePage();
  std::vector<TkpBitmap *> bitmaps;
  for (const plat::PixelBuffer &picture : page.pictures) {
    // The pictures become toolkit bitmaps before the timing starts. The copy counts on Bits()
    // holding width x height pixels without gaps between rows, and SetSize has to come first to
    // provide them.
    auto *bitmap = new TkpBitmap;
    bitmap->SetSize(picture.width, picture.height);
    std::copy(picture.pixels.begin(), picture.pixels.end(), bitmap->Bits());
    bitmaps.push_back(bitmap);
  }
  TkpCanvasGdiPlus canvas(kPageWidth, kPageHeight);
  canvas.Font()->SetFamily(kPageFont.family);
  canvas.Font()->SetSize(static_cast<float>(kPageFont.size_px));
  canvas.Fill()->SetSolidColor(kCaptionColor);
  const TkpRect source{0, 0, kIconSource, kIconSource};
  for (auto _ : state) {
    for (int i = 0; i < kTiles; ++i) {
      const auto &tile = page.tiles[i];
      canvas.DrawBitmap(bitmaps[i], source, ToRect(tile.icon), 1, false);
      const TkpRect box = ToRect(tile.caption_box);
      // The captions are the same in each iteration and the canvas lives through all of them, so
      // later iterations can draw from the caption pictures it keeps. The first true switches the
      // halo on, the second the shadow.
      canvas.FillTextEx(box, box, page.captions[i], false, 1, plTextAlignCenter, plTextAlignNear,
                        xstEllipsisPath, 0, false, 0, 0, false, true, kHaloOffset, kHaloColor, true,
                        kShadowOffset, kShadowOffset, kShadowColor);
    }
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
  for (TkpBitmap *bitmap : bitmaps)
    TObject::Free(bitmap);
}
BENCHMARK(BM_CanvasIconPage)->Unit(benchmark::kMillisecond);

void BM_CairoPangoIconPage(benchmark::State &state) {
  const Page &page = ThePage();
  plat::PixelBuffer target(kPageWidth, kPageHeight);
  // Built from the same constants as the FillTextEx call in BM_CanvasIconPage. One shadow offset
  // serves both axes, as it does there.
  plat::gfx::bench::CaptionStyle style;
  style.color = kCaptionColor;
  style.halo_offset = kHaloOffset;
  style.halo_color = kHaloColor;
  style.shadow_x = style.shadow_y = kShadowOffset;
  style.shadow_color = kShadowColor;
  for (auto _ : state) {
    plat::gfx::bench::draw_page_directly(plat::gfx::mutable_view(target), page.tiles, kPageFont,
                                         style);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_CairoPangoIconPage)->Unit(benchmark::kMillisecond);

TAMSEL_BENCH_RATIO("BM_CanvasIconPage", "BM_CairoPangoIconPage", 1.15);

} // namespace
