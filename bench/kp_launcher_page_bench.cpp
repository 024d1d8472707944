// The launcher's page as the toolkit draws it: a 1920 x 1080 offscreen scene holding a
// full-screen background picture blurred once and 200 items, each a 96 x 96 picture fitted to
// 72 x 72 by an image shape and a text shape whose caption has a halo and a shadow. Measured:
// - the first full paint of a fresh scene, against the same page drawn with Cairo and Pango
//   directly (every icon scaled and every caption laid out and drawn);
// - a warm full paint, against the floor of this design: the background copied and the icons
//   and captions blended from pictures made beforehand, with Cairo (blits only);
// - the hover change of one item (its caption's colour) against a warm full paint.

#include "bench/ratio.h"
#include "platform/gfx/cairo/bench/direct_text.h"
#include "rtl/wide_string.h"
#include "vector/core/kp_blur.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kItems = 200, kColumns = 20, kCellWidth = 96, kCellHeight = 108;
constexpr int kPicture = 96, kIcon = 72;
constexpr float kIconLeft = 12, kIconTop = 6, kCaptionLeft = 2, kCaptionTop = 82;
constexpr float kCaptionWidth = 92, kCaptionHeight = 18;
constexpr int kBackgroundBlur = 30;
constexpr uint32_t kCaptionColor = 0xFFFFFFFF, kHoverColor = 0xFFFFE080;
constexpr uint32_t kHaloColor = 0x40000000, kShadowColor = 0x80000000;
constexpr float kHaloOffset = 1, kShadowOffset = 1;
const plat::gfx::FontSpec kFont{"DejaVu Sans", 12};

// A caption as the launcher's tiles show it: centred at the top of its box, a path ellipsis when
// too wide, with halo and shadow.
class TPageCaption : public TkpText {
public:
  using TkpText::TkpText;
  void Paint() override {
    TkpCanvas *canvas = Canvas();
    canvas->Font()->Assign(Font());
    const TkpRect r = GetLocalRect();
    canvas->FillTextEx(r, r, Text(), false, GetAbsoluteOpacity(), plTextAlignCenter,
                       plTextAlignNear, xstEllipsisPath, 0, false, 0, 0, false, true, kHaloOffset,
                       kHaloColor, true, kShadowOffset, kShadowOffset, kShadowColor);
  }
};

// The pictures and captions every page is made of, made once per program.
struct Sources {
  std::vector<plat::PixelBuffer> pictures;
  plat::PixelBuffer background;
  std::vector<std::string> captions;
  std::vector<plat::gfx::bench::PageTile> tiles; // for the direct drawing
};

const Sources &TheSources() {
  static const Sources sources = [] {
    static const char *names[] = {"Terminal",     "Files",
                                  "Web Browser",  "Mail",
                                  "Music Player", "Quarterly report 2024 (final).pdf",
                                  "Text Editor",  "LibreOffice Calc",
                                  "Settings",     "Calculator"};
    Sources s;
    for (int i = 0; i < kItems; ++i) {
      plat::PixelBuffer picture(kPicture, kPicture);
      for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
          const uint32_t a = ((x + y + i) % 7 == 0) ? 0x80u : 0xFFu;
          const uint32_t c = static_cast<uint32_t>((x * 3 + y * 5 + i * 11) & 0x7F);
          picture.pixels[static_cast<size_t>(y) * kPicture + x] =
              a << 24 | c << 16 | (c / 2) << 8 | (c / 3);
        }
      s.pictures.push_back(std::move(picture));
      std::string caption = names[i % 10];
      caption += " " + std::to_string(i);
      s.captions.push_back(caption);
    }
    // The background: a picture of the screen, blurred once.
    TkpBitmap background(kWidth, kHeight);
    uint32_t *bits = background.Bits();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        bits[static_cast<size_t>(y) * kWidth + x] =
            0xFF000000u | static_cast<uint32_t>((x / 4) & 0xFF) << 16 |
            static_cast<uint32_t>((y / 4) & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
    Blur(nullptr, &background, kBackgroundBlur);
    s.background = plat::PixelBuffer(kWidth, kHeight);
    std::copy(bits, bits + static_cast<size_t>(kWidth) * kHeight, s.background.pixels.begin());
    for (int i = 0; i < kItems; ++i) {
      const double left = (i % kColumns) * kCellWidth, top = (i / kColumns) * kCellHeight;
      s.tiles.push_back(
          {s.pictures[static_cast<size_t>(i)].view(),
           {left + kIconLeft, top + kIconTop, left + kIconLeft + kIcon, top + kIconTop + kIcon},
           s.captions[static_cast<size_t>(i)],
           {left + kCaptionLeft, top + kCaptionTop, left + kCaptionLeft + kCaptionWidth,
            top + kCaptionTop + kCaptionHeight}});
    }
    return s;
  }();
  return sources;
}

void CopyInto(TkpBitmap &bitmap, const plat::PixelBuffer &picture) {
  bitmap.SetSize(picture.width, picture.height);
  std::copy(picture.pixels.begin(), picture.pixels.end(), bitmap.Bits());
}

plat::gfx::bench::CaptionStyle DirectStyle() {
  plat::gfx::bench::CaptionStyle style;
  style.color = kCaptionColor;
  style.halo_offset = kHaloOffset;
  style.halo_color = kHaloColor;
  style.shadow_x = style.shadow_y = kShadowOffset;
  style.shadow_color = kShadowColor;
  return style;
}

// The page built from the toolkit's shapes, not yet painted.
struct Page {
  Page() : scene(MakeOwned<TkpOffscreenScene>(nullptr, kWidth, kHeight)) {
    const Sources &s = TheSources();
    auto *background = new TkpImage(nullptr);
    background->SetBounds(0, 0, kWidth, kHeight);
    background->SetWrapMode(plImageStretch);
    CopyInto(*background->Bitmap(), s.background);
    scene->AddObject(background);
    for (int i = 0; i < kItems; ++i) {
      const float left = static_cast<float>((i % kColumns) * kCellWidth),
                  top = static_cast<float>((i / kColumns) * kCellHeight);
      auto *icon = new TkpImage(nullptr);
      icon->SetBounds(left + kIconLeft, top + kIconTop, kIcon, kIcon);
      icon->SetWrapMode(plImageFit);
      CopyInto(*icon->Bitmap(), s.pictures[static_cast<size_t>(i)]);
      background->AddObject(icon);
      auto *caption = new TPageCaption(nullptr);
      caption->SetBounds(left + kCaptionLeft, top + kCaptionTop, kCaptionWidth, kCaptionHeight);
      caption->SetWordWrap(false);
      caption->Font()->SetFamily(kFont.family);
      caption->Font()->SetSize(static_cast<float>(kFont.size_px));
      caption->Fill()->SetSolidColor(kCaptionColor);
      caption->SetText(Utf8ToWide(s.captions[static_cast<size_t>(i)]));
      background->AddObject(caption);
      captions.push_back(caption);
    }
  }
  void FullPaint() {
    scene->AddUpdateRect({0, 0, kWidth, kHeight});
    scene->Draw();
    benchmark::DoNotOptimize(scene->GetCanvas()->BufferBits()[0]);
  }
  TOwned<TkpOffscreenScene> scene;
  std::vector<TPageCaption *> captions;
};

void BM_PageFirstPaint(benchmark::State &state) {
  TheSources();
  for (auto _ : state) {
    state.PauseTiming();
    {
      Page page;
      state.ResumeTiming();
      page.FullPaint();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PageFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PageDirectFirstPaint(benchmark::State &state) {
  const Sources &s = TheSources();
  const plat::gfx::bench::CaptionStyle style = DirectStyle();
  plat::PixelBuffer target(kWidth, kHeight);
  for (auto _ : state) {
    plat::gfx::bench::copy_background(plat::gfx::mutable_view(target), s.background.view());
    plat::gfx::bench::draw_page_directly(plat::gfx::mutable_view(target), s.tiles, kFont, style);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_PageDirectFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PageWarmPaint(benchmark::State &state) {
  Page page;
  for (int i = 0; i < 3; ++i)
    page.FullPaint();
  for (auto _ : state)
    page.FullPaint();
}
BENCHMARK(BM_PageWarmPaint)->Unit(benchmark::kMillisecond);

void BM_PageDirectBlits(benchmark::State &state) {
  const Sources &s = TheSources();
  const plat::gfx::bench::PreparedPage prepared =
      plat::gfx::bench::prepare_page(s.tiles, kFont, DirectStyle());
  plat::PixelBuffer target(kWidth, kHeight);
  for (auto _ : state) {
    plat::gfx::bench::blit_page(plat::gfx::mutable_view(target), s.background.view(), s.tiles,
                                prepared);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_PageDirectBlits)->Unit(benchmark::kMillisecond);

std::vector<uint32_t> CaptionPixels(Page &page, TPageCaption &caption) {
  const TkpRect r = caption.GetAbsoluteRect();
  const uint32_t *bits = page.scene->GetCanvas()->BufferBits();
  std::vector<uint32_t> out;
  for (int y = static_cast<int>(r.Top); y < static_cast<int>(r.Bottom); ++y)
    for (int x = static_cast<int>(r.Left); x < static_cast<int>(r.Right); ++x)
      out.push_back(bits[static_cast<size_t>(y) * kWidth + x]);
  return out;
}

// The pointer enters and leaves one item: its caption changes colour, and the scene repaints
// what that dirtied.
void BM_PageHover(benchmark::State &state) {
  Page page;
  for (int i = 0; i < 3; ++i)
    page.FullPaint();
  TPageCaption *caption = page.captions[static_cast<size_t>(kColumns + 3)];
  // The change must show, or this measures nothing.
  const std::vector<uint32_t> before = CaptionPixels(page, *caption);
  caption->Fill()->SetSolidColor(kHoverColor);
  page.scene->Draw();
  if (CaptionPixels(page, *caption) == before)
    state.SkipWithError("the hovered caption did not change");
  bool hot = true;
  for (auto _ : state) {
    hot = !hot;
    caption->Fill()->SetSolidColor(hot ? kHoverColor : kCaptionColor);
    page.scene->Draw();
    benchmark::DoNotOptimize(page.scene->GetCanvas()->BufferBits()[0]);
  }
}
BENCHMARK(BM_PageHover)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_PageFirstPaint", "BM_PageDirectFirstPaint", 1.2);
TAMSEL_BENCH_RATIO("BM_PageWarmPaint", "BM_PageDirectBlits", 1.5);
TAMSEL_BENCH_RATIO("BM_PageHover", "BM_PageWarmPaint", 0.03);

} // namespace
