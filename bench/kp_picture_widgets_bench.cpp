// The picture widgets against plain canvas drawing of the same size in the same run: one frame
// of a button's up-to-hot fade at 128 x 128 and one repaint of a nine-sliced, colourised image at
// 512 x 512, each against one DrawBitmap; an image in thumbnail mode loading a 4000 x 3000 JPEG
// against loading it and making the thumbnail with CreateThumbnail.

#include "bench/ratio.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "widgets/kp_image.h"
#include "widgets/kp_picture_button.h"
#include "widgets/kp_widget_animations.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Canvas {
  Canvas(int width, int height) : canvas(TkpCanvasGdiPlus::Create(width, height)) {
    TkpCanvasClass cls;
    cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
      return TkpCanvasGdiPlus::CreateFromBitmap(b);
    };
    cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
    cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
    SetDefaultCanvasClass(cls);
  }
  ~Canvas() { TObject::Free(canvas); }
  TkpCanvasGdiPlus *canvas;
};

TOwned<TkpBitmap> Picture(int width, int height, TkpColor color) {
  auto bitmap = MakeOwned<TkpBitmap>(width, height);
  bitmap->Clear(color);
  bitmap->ClearRect({0, 0, width / 2.0f, height / 2.0f}, 0xFFCC8844u);
  return bitmap;
}

void BM_PlainDrawBitmap(benchmark::State &state) {
  const int size = static_cast<int>(state.range(0));
  Canvas c(size, size);
  TOwned<TkpBitmap> picture = Picture(size, size, 0xFF336699u);
  const TkpRect r{0, 0, static_cast<float>(size), static_cast<float>(size)};
  for (auto _ : state) {
    c.canvas->DrawBitmap(picture.get(), r, r, 1, false);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_PlainDrawBitmap)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);

// One step of the hover fade: the frame composed into the button's picture, then the scene
// drawn.
void BM_ButtonFadeFrame(benchmark::State &state) {
  Canvas c(128, 128);
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, 128, 128);
  auto &button = *new TkeButton(nullptr);
  scene->AddObject(&button);
  button.BitmapUp()->Assign(Picture(128, 128, 0xFF336699u).get());
  button.BitmapHot()->Assign(Picture(128, 128, 0xFF99CC33u).get());
  TkpBitmapAnimationEx *fade = button.HoverFade();
  fade->SetStartValue(button.BitmapUp());
  fade->SetStopValue(button.BitmapHot());
  float t = 0;
  for (auto _ : state) {
    t = t > 0.9f ? 0.1f : t + 0.1f;
    fade->ComposeFrame(xasFadeIn, t);
    button.SetBitmap(fade->Current());
    scene->Draw();
  }
}
BENCHMARK(BM_ButtonFadeFrame)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_ButtonFadeFrame", "BM_PlainDrawBitmap/128", 3.0);

// A warm frame: the same colourised nine-slice picture painted again.
void BM_ImageNineSliceColorized(benchmark::State &state) {
  Canvas c(512, 512);
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, 512, 512);
  auto &image = *new TkeImage(nullptr);
  scene->AddObject(&image);
  image.SetBounds(0, 0, 512, 512);
  image.SetBitmap(Picture(64, 64, 0xFF336699u).get());
  image.SetWrapMode(pliStretch);
  image.StretchMargins()->SetRect({16, 16, 16, 16});
  image.Colorize()->SetEnabled(true);
  image.Colorize()->SetHue(40);
  image.Colorize()->SetBrightness(10);
  scene->Draw();
  for (auto _ : state) {
    image.Repaint();
    scene->Draw();
  }
}
BENCHMARK(BM_ImageNineSliceColorized)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_ImageNineSliceColorized", "BM_PlainDrawBitmap/512", 3.0);

// A 4000 x 3000 JPEG written once per run.
const WideString &BigJpeg() {
  static const WideString path = [] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tamsel_bench_" + std::to_string(getpid()) + ".jpg");
    TOwned<TkpBitmap> picture = Picture(4000, 3000, 0xFF336699u);
    const WideString name = Utf8ToWide(file.string());
    picture->SaveToFile(name, "quality=90");
    return name;
  }();
  return path;
}

void BM_ImageThumbnailMode(benchmark::State &state) {
  Canvas c(16, 16);
  TLocal<TkeImage> image(nullptr);
  image.SetBounds(0, 0, 200, 150);
  image.SetThumbnailMode(true);
  for (auto _ : state) {
    image.SetSrc(BigJpeg() + u"<reload>");
    benchmark::DoNotOptimize(image.Bitmap()->Width());
  }
}
BENCHMARK(BM_ImageThumbnailMode)->Unit(benchmark::kMillisecond);

void BM_LoadAndCreateThumbnail(benchmark::State &state) {
  Canvas c(16, 16);
  for (auto _ : state) {
    TLocal<TkpBitmap> picture;
    picture.LoadFromFile(BigJpeg());
    TOwned<TkpBitmap> thumbnail(picture.CreateThumbnail(200, 150));
    benchmark::DoNotOptimize(thumbnail.get());
  }
}
BENCHMARK(BM_LoadAndCreateThumbnail)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_ImageThumbnailMode", "BM_LoadAndCreateThumbnail", 1.1);

} // namespace
