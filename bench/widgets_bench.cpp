// The widgets' drawing against the canvas's plain operations for the same pixels in the same
// run: a full-HD background of all four layers, a 512 x 512 nine-piece bitmap, and one frame of
// every switch style against one 512 x 512 DrawBitmap.

#include "bench/ratio.h"
#include "rtl/enum_info.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_position.h"
#include "widgets/kp_background_paint.h"
#include "widgets/kp_widget_animations.h"

#include <string>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr TkpRect kScreen{0, 0, kWidth, kHeight};

struct Canvas {
  Canvas(int width, int height) : canvas(TkpCanvasGdiPlus::Create(width, height)) {}
  ~Canvas() { TObject::Free(canvas); }
  TkpCanvasGdiPlus *canvas;
};

// An opaque picture with its top left quarter in a second colour; at size 64 that quarter spans 0
// to 32 each way.
TOwned<TkpBitmap> Tile(int size) {
  auto bitmap = MakeOwned<TkpBitmap>(size, size);
  bitmap->Clear(0xFF336699u);
  bitmap->ClearRect({0, 0, size / 2.0f, size / 2.0f}, 0xFFCC8844u);
  return bitmap;
}

// These colours and the texture's opacity are repeated in BM_PlainFourFills. Change both together,
// or the ratio compares different pictures.
void FourLayers(XBackGround &background, const TkpBitmap &tile) {
  background.SolidColor()->SetEnabled(true);
  background.SolidColor()->SetColor(0xFF202020u);
  background.Texture()->SetEnabled(true);
  background.Texture()->SetBitmap(&tile);
  background.Texture()->SetOpacity(0.5f);
  background.Gradient()->SetEnabled(true);
  background.Gradient()->SetStartColor(0x80000000u);
  background.Gradient()->SetStopColor(0x80FFFFFFu);
  background.Pattern()->SetEnabled(true);
  background.Pattern()->SetColor(0x40FFFFFFu);
}

void BM_FillBackgroundFourLayers(benchmark::State &state) {
  Canvas c(kWidth, kHeight);
  TOwned<TkpBitmap> tile = Tile(64);
  TLocal<XBackGround> background;
  TLocal<XCorner> corner;
  FourLayers(background, *tile);
  for (auto _ : state) {
    FillBackground(c.canvas, &background, &corner, 1, 1, kScreen);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_FillBackgroundFourLayers)->Unit(benchmark::kMillisecond);

// The same four fills with brushes made beforehand.
void BM_PlainFourFills(benchmark::State &state) {
  Canvas c(kWidth, kHeight);
  TOwned<TkpBitmap> tile = Tile(64);
  TLocal<TkpBrush> solid, texture, gradient, pattern;
  solid.SetSolidColor(0xFF202020u);
  texture.SetStyle(plBrushBitmap);
  texture.Bitmap()->SetBitmap(tile.get());
  gradient.SetStyle(plBrushGradient);
  // Drops whatever points the gradient starts with, so that exactly the two added below define it.
  gradient.Gradient()->Points()->Clear();
  gradient.Gradient()->Points()->AddPoint(0x80000000u, 0);
  gradient.Gradient()->Points()->AddPoint(0x80FFFFFFu, 1);
  // Both points have x at 0.5 and y goes from 0 to 1, so the gradient runs straight down.
  gradient.Gradient()->StartPosition()->SetPoint({0.5f, 0});
  gradient.Gradient()->StopPosition()->SetPoint({0.5f, 1});
  pattern.SetStyle(plBrushPattern);
  pattern.SetPatternStyle(xhsCross);
  pattern.SetPatternColor(0x40FFFFFFu);
  for (auto _ : state) {
    // The canvas has one current fill, so each brush is assigned right before its FillRect, and
    // that copying is part of the time. The opaque solid fill comes first and covers the previous
    // iteration's picture.
    c.canvas->Fill()->Assign(&solid);
    c.canvas->FillRect(kScreen, 0, 0, AllCorners, 1, plCornerRound);
    c.canvas->Fill()->Assign(&texture);
    c.canvas->FillRect(kScreen, 0, 0, AllCorners, 0.5f, plCornerRound);
    c.canvas->Fill()->Assign(&gradient);
    c.canvas->FillRect(kScreen, 0, 0, AllCorners, 1, plCornerRound);
    c.canvas->Fill()->Assign(&pattern);
    c.canvas->FillRect(kScreen, 0, 0, AllCorners, 1, plCornerRound);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_PlainFourFills)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_FillBackgroundFourLayers", "BM_PlainFourFills", 1.2);

constexpr TkpRect kNineDst{0, 0, 512, 512};
// On the 64 pixel picture, margins of 16 leave a 32 x 32 centre, which is stretched to 480 x 480
// in the 512 target.
constexpr TkpRect kMargins{16, 16, 16, 16};

void BM_DrawStretchMargins512(benchmark::State &state) {
  Canvas c(512, 512);
  TOwned<TkpBitmap> picture = Tile(64);
  for (auto _ : state) {
    DrawStretchMargins(c.canvas, kMargins, picture.get(), kNineDst, 1, {}, xsmStretch);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_DrawStretchMargins512)->Unit(benchmark::kMicrosecond);

// The nine pieces as nine plain calls with their rectangles worked out beforehand.
void BM_PlainNinePieces512(benchmark::State &state) {
  Canvas c(512, 512);
  TOwned<TkpBitmap> picture = Tile(64);
  struct Piece {
    TkpRect src, dst;
  };
  // Worked out from kMargins and kNineDst, so they must change together. The right edge, for
  // example, starts at 64 - 16 = 48 in the source and 512 - 16 = 496 in the target. Corners keep
  // their 16 x 16 size, edges stretch along one axis, and the centre grows 15 times along both.
  const Piece pieces[] = {
      {{16, 16, 48, 48}, {16, 16, 496, 496}},   {{48, 16, 64, 48}, {496, 16, 512, 496}},
      {{0, 16, 16, 48}, {0, 16, 16, 496}},      {{16, 48, 48, 64}, {16, 496, 496, 512}},
      {{48, 48, 64, 64}, {496, 496, 512, 512}}, {{0, 48, 16, 64}, {0, 496, 16, 512}},
      {{16, 0, 48, 16}, {16, 0, 496, 16}},      {{48, 0, 64, 16}, {496, 0, 512, 16}},
      {{0, 0, 16, 16}, {0, 0, 16, 16}}};
  const TkpColorAdjust none;
  for (auto _ : state) {
    for (const Piece &p : pieces)
      c.canvas->DrawBitmapEx(picture.get(), p.src, p.dst, 1, none, true);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_PlainNinePieces512)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_DrawStretchMargins512", "BM_PlainNinePieces512", 1.2);

// Makes TkpCanvasGdiPlus the default canvas class. Both benchmarks below call it themselves,
// because a filter may run either one alone, and they do so before making any bitmap.
void InstallCanvasClass() {
  TkpCanvasClass cls;
  cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
    return TkpCanvasGdiPlus::CreateFromBitmap(b);
  };
  cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
  cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
  SetDefaultCanvasClass(cls);
}

void BM_DrawBitmap512(benchmark::State &state) {
  InstallCanvasClass();
  TOwned<TkpBitmap> picture = Tile(512), target = MakeOwned<TkpBitmap>(512, 512);
  TkpCanvas *canvas = target->Canvas();
  for (auto _ : state) {
    // Source and target are the same 512 x 512 rectangle, so this is a copy without scaling.
    canvas->DrawBitmap(picture.get(), kNineDst, kNineDst, 1, true);
    benchmark::DoNotOptimize(target->Bits()[0]);
  }
}
BENCHMARK(BM_DrawBitmap512)->Unit(benchmark::kMicrosecond);

void BM_SwitchFrame(benchmark::State &state) {
  InstallCanvasClass();
  const auto style = static_cast<TkpAnimateSwitchStyle>(state.range(0));
  TLocal<TkpBitmapAnimationEx> animation(nullptr);
  TOwned<TkpBitmap> from = Tile(512), to = Tile(512);
  // Repaints the second picture in one flat colour, since Tile gives both the same contents.
  to->Clear(0xFF884422u);
  animation.SetStartValue(from.get());
  animation.SetStopValue(to.get());
  for (auto _ : state) {
    // At 0.4 the switch is under way, not at its start or end, where a frame could amount to just
    // one picture.
    animation.ComposeFrame(style, 0.4f);
    benchmark::DoNotOptimize(animation.Current()->Bits()[0]);
  }
  // The benchmark's name carries only the style's number; the label adds its readable name.
  state.SetLabel(TamselEnumInfo(TkpAnimateSwitchStyle{}).Name(style));
}
// DenseRange includes both ends and steps by one, so the styles have to be numbered without gaps
// between these two.
BENCHMARK(BM_SwitchFrame)->DenseRange(xasFadeIn, xasZoomInFade)->Unit(benchmark::kMicrosecond);

// Every style against one DrawBitmap; the heaviest must stay within three times it.
[[maybe_unused]] const int kSwitchRatios = [] {
  for (int style = xasFadeIn; style <= xasZoomInFade; ++style) {
    // Static, so that the character pointers given to RegisterRatio stay valid after this function
    // returns. The style is the index, so xasZoomInFade must stay below 32.
    static std::string names[32];
    // Rebuilds the name the library gives each DenseRange argument, such as BM_SwitchFrame/3 for
    // style 3; the loop must cover the same range.
    names[style] = "BM_SwitchFrame/" + std::to_string(style);
    tamsel_bench::RegisterRatio(names[style].c_str(), "BM_DrawBitmap512", 3.0);
  }
  // The value is unused; initializing the constant is what runs the registrations before main.
  return 0;
}();

} // namespace
