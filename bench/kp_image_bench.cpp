// A page of launcher icons: 200 image shapes of 96 x 96 fitting 128 x 128 pictures, repainted
// whole by the scene, against the same canvas drawing the same pictures into the same
// rectangles with DrawBitmap (one transform per icon, the buffer cleared first as the scene
// clears its dirty area).

#include "bench/ratio.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"

#include <vector>

namespace {

// Draws one page of icons in two ways and bounds the ratio of their times. Both benchmarks build
// an IconPage, which fills the pictures and draws three warm-up frames outside the timing. One
// then repaints through the scene; the other borrows the scene's canvas and the images' own
// bitmaps, so the pixels and positions are the same.
constexpr int kIcons = 200, kColumns = 20, kSide = 96, kPicture = 128;
constexpr int kWidth = 1920, kHeight = 1080;

// Every seventh diagonal gets alpha 0x80 and the rest 0xFF. The colour bytes reach at most 127, 63
// and 42, so none exceeds the lower alpha. With seed 0, pixel (7, 0) has c = 21 and becomes
// 0x80150A07.
void Paint(TkpBitmap &b, int seed) {
  uint32_t *bits = b.Bits();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t a = ((x + y + seed) % 7 == 0) ? 0x80u : 0xFFu;
      const uint32_t c = static_cast<uint32_t>((x * 3 + y * 5 + seed * 11) & 0x7F);
      bits[y * b.Width() + x] = a << 24 | c << 16 | (c / 2) << 8 | (c / 3);
    }
}

// Icon 45 falls in column 5, row 2, at (480, 192). Ten full rows take 1920 x 960 of the scene.
TkpPoint Place(int i) {
  return {static_cast<float>((i % kColumns) * kSide), static_cast<float>((i / kColumns) * kSide)};
}

struct IconPage {
  IconPage() : scene(MakeOwned<TkpOffscreenScene>(nullptr, kWidth, kHeight)) {
    for (int i = 0; i < kIcons; ++i) {
      auto *image = new TkpImage(nullptr);
      const TkpPoint at = Place(i);
      image->SetBounds(at.X, at.Y, kSide, kSide);
      image->Bitmap()->SetSize(kPicture, kPicture);
      Paint(*image->Bitmap(), i);
      scene->AddObject(image);
      images.push_back(image);
    }
    for (int i = 0; i < 3; ++i)
      Frame();
  }
  void Frame() {
    scene->AddUpdateRect({0, 0, kWidth, kHeight});
    scene->Draw();
  }
  TOwned<TkpOffscreenScene> scene;
  // Kept in Place order: images[i] sits at Place(i), which the direct drawing loop relies on.
  std::vector<TkpImage *> images;
};

void BM_ImageShapes(benchmark::State &state) {
  IconPage page;
  for (auto _ : state)
    page.Frame();
}
BENCHMARK(BM_ImageShapes)->Unit(benchmark::kMicrosecond);

void BM_DrawBitmapCalls(benchmark::State &state) {
  IconPage page;
  TkpCanvas *canvas = page.scene->GetCanvas();
  const TkpRect source{0, 0, kPicture, kPicture}, target{0, 0, kSide, kSide};
  for (auto _ : state) {
    canvas->BeginScene();
    canvas->SetMatrix(TkpMatrix{});
    canvas->ClearRect({0, 0, kWidth, kHeight}, 0);
    for (int i = 0; i < kIcons; ++i) {
      const TkpPoint at = Place(i);
      // The target rectangle stays at the origin, so the translation alone moves each icon to its
      // place.
      TkpMatrix m;
      m.m31 = at.X;
      m.m32 = at.Y;
      canvas->SetMatrix(m);
      canvas->DrawBitmap(page.images[static_cast<size_t>(i)]->Bitmap(), source, target, 1, false);
    }
    canvas->EndScene();
    benchmark::DoNotOptimize(canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_DrawBitmapCalls)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_ImageShapes", "BM_DrawBitmapCalls", 1.2);

} // namespace
