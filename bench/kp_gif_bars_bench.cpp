// The GIF widget and the progress bar against plain canvas drawing in the same run: a 100-frame
// 512 x 512 GIF stepped through all its frames, each drawn in a scene, against selecting and
// drawing the same frames on a canvas directly; one frame of a 400 x 30 bar with both layers as
// pictures and a thumb against the two DrawBitmap calls of those sizes.

#include "bench/ratio.h"
#include "platform/gfx/image_codec.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "widgets/kp_gif.h"
#include "widgets/kp_progress_bar.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFrames = 100;
constexpr int kGifSize = 512;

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

std::string TempFile(const char *suffix) {
  return (std::filesystem::temp_directory_path() /
          ("tamsel_bench_" + std::to_string(getpid()) + suffix))
      .string();
}

// 100 frames of 512 x 512, each a colour with a moving band, written once per run.
const std::string &Animation() {
  static const std::string path = [] {
    std::vector<plat::gfx::ImageFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
      plat::PixelBuffer pixels(kGifSize, kGifSize, 0xFF000000u | static_cast<uint32_t>(i * 2));
      for (int y = i * 5; y < i * 5 + 20 && y < kGifSize; ++y)
        for (int x = 0; x < kGifSize; ++x)
          pixels.at(x, y) = 0xFFFFCC00u;
      frames.push_back({std::move(pixels), 40});
    }
    std::vector<uint8_t> bytes;
    const std::string file = TempFile(".gif");
    if (plat::gfx::encode_frames(frames, plat::gfx::ImageFormat::Gif, bytes))
      if (FILE *out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
      }
    return file;
  }();
  return path;
}

void BM_GifCanvasAllFrames(benchmark::State &state) {
  Canvas c(kGifSize, kGifSize);
  const int32_t gif = c.canvas->GifCreate(Animation());
  TGUID dimension;
  bool is_time = false;
  int32_t count = 0;
  c.canvas->GifSetFrameDimensionInfo(gif, dimension, is_time, count);
  const TkpRect r{0, 0, kGifSize, kGifSize};
  for (auto _ : state) {
    for (int32_t i = 0; i < count; ++i) {
      c.canvas->GifSelectActiveFrame(gif, dimension, static_cast<uint32_t>(i));
      c.canvas->GifDrawBitmapEx(gif, r, r, 1, {}, true);
    }
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
  c.canvas->GifFree(gif);
  state.counters["frames"] = count;
}
BENCHMARK(BM_GifCanvasAllFrames)->Unit(benchmark::kMillisecond);

void BM_GifWidgetAllFrames(benchmark::State &state) {
  Canvas c(16, 16);
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, kGifSize, kGifSize);
  auto &gif = *new TkeGif(nullptr);
  scene->AddObject(&gif);
  gif.SetAutoPlay(false);
  gif.SetSrc(Utf8ToWide(Animation()));
  scene->Draw();
  for (auto _ : state) {
    for (int32_t i = 0; i < gif.FrameCount(); ++i) {
      gif.Tick();
      scene->Draw();
    }
  }
  state.counters["frames"] = gif.FrameCount();
}
BENCHMARK(BM_GifWidgetAllFrames)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_GifWidgetAllFrames", "BM_GifCanvasAllFrames", 1.3);

TOwned<TkpBitmap> Picture(int width, int height, TkpColor color) {
  auto bitmap = MakeOwned<TkpBitmap>(width, height);
  bitmap->Clear(color);
  bitmap->ClearRect({0, 0, width / 2.0f, height / 2.0f}, 0xFFCC8844u);
  return bitmap;
}

// The back picture over the bar and the front one squeezed into half of it.
void BM_BarPlainDrawBitmaps(benchmark::State &state) {
  Canvas c(400, 30);
  TOwned<TkpBitmap> back = Picture(400, 30, 0xFF336699u);
  TOwned<TkpBitmap> fore = Picture(400, 30, 0xFF99CC33u);
  const TkpRect whole{0, 0, 400, 30};
  for (auto _ : state) {
    c.canvas->DrawBitmap(back.get(), whole, whole, 1, false);
    c.canvas->DrawBitmap(fore.get(), whole, {0, 0, 200, 30}, 1, false);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_BarPlainDrawBitmaps)->Unit(benchmark::kMicrosecond);

void BM_ProgressBarFrame(benchmark::State &state) {
  Canvas c(16, 16);
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, 400, 30);
  auto &bar = *new TkeProgressBar(nullptr);
  scene->AddObject(&bar);
  bar.SetBounds(0, 0, 400, 30);
  bar.Back()->SetStyle(xfsGraphic); // without Src: a 1 x 1 picture until one is set
  bar.Back()->SetBitmap(Picture(400, 30, 0xFF336699u).get());
  bar.Fore()->SetStyle(xfsGraphic);
  bar.Fore()->SetBitmap(Picture(400, 30, 0xFF99CC33u).get());
  const std::string thumb = TempFile("_thumb.png");
  Picture(12, 30, 0xFFEEEEEEu)->SaveToFile(Utf8ToWide(thumb));
  bar.SetThumbSrc(Utf8ToWide(thumb));
  bar.SetThumbEnabled(true);
  bar.SetPercent(50);
  scene->Draw();
  for (auto _ : state) {
    bar.Repaint();
    scene->Draw();
  }
  std::filesystem::remove(thumb);
}
BENCHMARK(BM_ProgressBarFrame)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_ProgressBarFrame", "BM_BarPlainDrawBitmaps", 2.0);

} // namespace
