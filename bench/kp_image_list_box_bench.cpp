// The image list box loading 64 pictures of 1920 x 1080 (JPEG files made here), all 64 items
// visible at once: the box is made, painted (which starts one load per item on the loader's
// workers) and the loop served until every hand-back arrived. The baseline decodes the same
// thumbnails one after another on one thread of the workers' priority. Both are measured with
// the workers in the idle scheduling class (the program's setting) and at normal priority.

#include "bench/ratio.h"
#include "forms/application.h"
#include "platform/event_loop.h"
#include "platform/idle_workers.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_image_list_box.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_bitmap.h"

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = 64;
constexpr float kCell = 100, kFit = kCell - 8; // the image inside its item's padding

// A temporary folder, removed when the program ends.
struct Folder {
  Folder() {
    path = std::filesystem::temp_directory_path() /
           ("tamsel-image-list-box-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// 64 distinct 1920 x 1080 JPEG files in a temporary folder, made once.
const std::vector<WideString> &Files() {
  static const Folder folder_made;
  static const std::vector<WideString> files = [] {
    const std::filesystem::path &folder = folder_made.path;
    std::vector<WideString> out;
    TLocal<TkpBitmap> picture(1920, 1080);
    for (int i = 0; i < kPictures; ++i) {
      uint32_t *bits = picture.Bits();
      for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
          bits[y * 1920 + x] = 0xFF000000u | (((x + i * 37) & 0xFF) << 16) |
                               (((y * 3 + i) & 0xFF) << 8) | ((x ^ y ^ i) & 0xFF);
      const WideString path =
          Utf8ToWide((folder / ("picture" + std::to_string(i) + ".jpg")).string());
      picture.SaveToFile(path, "quality=90");
      out.push_back(path);
    }
    return out;
  }();
  return files;
}

struct Scene {
  Scene() : scene(MakeOwned<TkpOffscreenScene>(nullptr, 820, 820)) {
    RegisterCoreClasses();
    RegisterControlsClasses();
    LoadDefaultStyle();
  }
  plat::EventLoop loop;
  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
};

void LoadInBox(benchmark::State &state, bool idle) {
  const std::vector<WideString> &files = Files();
  Scene scene;
  TkpImageThread::Shutdown();
  TkpImageThread::SetIdlePriority(idle);
  for (auto _ : state) {
    auto *box = new TkpImageListBox(nullptr);
    box->SetBounds(0, 0, kCell * 8 + 20, kCell * 8);
    box->SetAnimated(false);
    box->SetColumns(8);
    box->SetItemHeight(kCell);
    scene.scene->AddObject(box);
    for (const WideString &file : files)
      box->AddFile(file);
    scene.scene->FullUpdate();
    scene.scene->Draw();
    TkpImageThread::WaitForWorkers();
    scene.loop.process_messages();
    int loaded = 0;
    for (int i = 0; i < box->Count(); ++i)
      loaded += box->Images(i)->Bitmap()->Width() > 0 ? 1 : 0;
    if (loaded != kPictures)
      state.SkipWithError("not every picture arrived");
    box->Free();
  }
  TkpImageThread::Shutdown();
  TkpImageThread::SetIdlePriority(true);
}

void DecodeOneAfterAnother(benchmark::State &state, bool idle) {
  const std::vector<WideString> &files = Files();
  for (auto _ : state) {
    std::thread worker([&] {
      if (idle)
        plat::set_current_thread_idle_priority();
      for (const WideString &file : files) {
        TLocal<TkpBitmap> thumb(0, 0);
        thumb.LoadThumbnailFromFile(file, kFit, kFit, true);
        benchmark::DoNotOptimize(thumb.Width());
      }
    });
    worker.join();
  }
}

void BM_ImageListBoxLoad64Idle(benchmark::State &state) { LoadInBox(state, true); }
void BM_DecodeThumbnails64OneThreadIdle(benchmark::State &state) {
  DecodeOneAfterAnother(state, true);
}
void BM_ImageListBoxLoad64Normal(benchmark::State &state) { LoadInBox(state, false); }
void BM_DecodeThumbnails64OneThreadNormal(benchmark::State &state) {
  DecodeOneAfterAnother(state, false);
}
BENCHMARK(BM_ImageListBoxLoad64Idle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeThumbnails64OneThreadIdle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageListBoxLoad64Normal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeThumbnails64OneThreadNormal)->Unit(benchmark::kMillisecond)->UseRealTime();
TAMSEL_BENCH_RATIO("BM_ImageListBoxLoad64Idle/real_time",
                   "BM_DecodeThumbnails64OneThreadIdle/real_time", 1.1);
TAMSEL_BENCH_RATIO("BM_ImageListBoxLoad64Normal/real_time",
                   "BM_DecodeThumbnails64OneThreadNormal/real_time", 1.1);

} // namespace
