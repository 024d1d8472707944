// A warm frame of the scene window allocates nothing: from a rectangle marked dirty to the
// presented picture of a transparent scene on the headless window system. This program is its
// own executable because it replaces the global operator new to count.

#include "forms/application.h"
#include "forms/form.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

// Operator new and delete here are malloc and free; GCC sees only one half of the pair where
// they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};

void *Allocate(size_t size, size_t alignment = 0) {
  if (g_counting.load(std::memory_order_relaxed))
    g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0)
    size = 1;
  void *p = alignment <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (!p)
    throw std::bad_alloc();
  return p;
}

void *TryAllocate(size_t size, size_t alignment = 0) noexcept {
  try {
    return Allocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

} // namespace

// Every form is replaced: the sanitizer build brings its own of each, which would not count
// and would not pair with ours.
void *operator new(size_t size) { return Allocate(size); }
void *operator new[](size_t size) { return Allocate(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept { return TryAllocate(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return TryAllocate(size); }
void *operator new(size_t size, std::align_val_t a) {
  return Allocate(size, static_cast<size_t>(a));
}
void *operator new[](size_t size, std::align_val_t a) {
  return Allocate(size, static_cast<size_t>(a));
}
void *operator new(size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
  return TryAllocate(size, static_cast<size_t>(a));
}
void *operator new[](size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
  return TryAllocate(size, static_cast<size_t>(a));
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

constexpr uint32_t kFill = 0xFF3070C0u;

// A box with rounded corners, filled and outlined: each paint builds two outlines.
class TRoundBox : public TkpVisualObject {
public:
  using TkpVisualObject::TkpVisualObject;
  void Paint() override {
    TkpCanvas *canvas = Canvas();
    canvas->Fill()->SetStyle(plBrushSolid);
    canvas->Fill()->SetSolidColor(kFill);
    canvas->FillRect(GetLocalRect(), 6, 6, AllCorners, GetAbsoluteOpacity());
    canvas->Stroke()->SetStyle(plBrushSolid);
    canvas->Stroke()->SetSolidColor(0xFF000000u);
    canvas->SetStrokeThickness(1);
    canvas->DrawRect(GetLocalRect(), 6, 6, AllCorners, GetAbsoluteOpacity());
  }
};

struct FrameCase {
  const char *name;
  std::vector<TkpRect> dirty; // marked before each frame
  bool paints;                // the area holds boxes
  bool clip_children = false; // the boxes' parent clips them (a save and restore per box)
};

class WarmSceneFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(WarmSceneFrame, AllocatesNothing) {
  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen(loop, {800, 600});
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(&screen);
  TForm *form = CreateNew<TForm>(&app);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 800, 600);
  auto *scene = new TKestleMain(form);
  scene->SetTransparency(true);
  scene->SetAlign(alClient);
  scene->SetParent(form);
  auto *layer = new TkpVisualObject(nullptr);
  scene->AddObject(layer);
  layer->SetBounds(0, 0, 800, 600);
  layer->SetClipChildren(GetParam().clip_children);
  // Four rows of five boxes of 100 x 80, 20 apart, from (20, 20).
  for (int i = 0; i < 20; ++i) {
    auto *box = new TRoundBox(nullptr);
    box->SetBounds(20 + 120 * static_cast<float>(i % 5), 20 + 100 * static_cast<float>(i / 5), 100,
                   80);
    layer->AddObject(box);
  }
  form->Show();
  loop.process_messages();
  auto frame = [&] {
    for (const TkpRect &r : GetParam().dirty)
      scene->AddUpdateRect(r);
    loop.process_messages();
  };
  for (int i = 0; i < 3; ++i) // warm: every buffer made
    frame();

  auto *window = static_cast<plat::HeadlessWindow *>(form->Window());
  const int draws = scene->DrawCount(), presents = window->present_count();
  // More frames than the window's present log holds, so the log wraps while counted.
  constexpr int kFrames = 2 * static_cast<int>(plat::HeadlessWindow::kPresentLog);
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < kFrames; ++i)
    frame();
  g_counting = false;

  EXPECT_EQ(g_allocations.load(), 0u);
  EXPECT_EQ(scene->DrawCount(), draws + kFrames);
  EXPECT_EQ(window->present_count(), presents + kFrames);
  const TkpRect &first = GetParam().dirty.front();
  const uint32_t shown =
      window->presented().at(static_cast<int>(first.Left) + 10, static_cast<int>(first.Top) + 10);
  EXPECT_EQ(shown, GetParam().paints ? kFill : 0u);
  form->Free();
  loop.process_messages();
}

INSTANTIATE_TEST_SUITE_P(
    Scene, WarmSceneFrame,
    testing::Values(FrameCase{"RoundBoxes", {{100, 60, 164, 124}}, true},
                    FrameCase{"NothingPainted", {{700, 500, 764, 564}}, false},
                    FrameCase{"TwoAreas", {{100, 60, 164, 124}, {350, 280, 414, 344}}, true},
                    FrameCase{"ClippedBoxes", {{100, 60, 164, 124}}, true, true}),
    [](const testing::TestParamInfo<FrameCase> &case_info) { return case_info.param.name; });

} // namespace
