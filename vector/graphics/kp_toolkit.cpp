#include "vector/graphics/kp_toolkit.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_filter.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_translation.h"
#include "vector/graphics/kp_wide_string_list.h"

#include "rtl/class_info.h"

#include <vector>

namespace {

struct Toolkit {
  std::vector<std::function<void()>> classes, palette, after_raster, shutdown;
  int runs = 0;
  bool started = false;
};

Toolkit &T() {
  static Toolkit toolkit;
  return toolkit;
}

void RunAll(const std::vector<std::function<void()>> &steps) {
  for (const auto &step : steps)
    if (step)
      step();
}

// The toolkit's own value classes, registered for streaming without a category.
void RegisterToolkitStreamingClasses() {
  for (const TClassInfo *cls :
       {&TkpBitmap::StaticClassInfo(), &TkpPathData::StaticClassInfo(),
        &TkpBrush::StaticClassInfo(), &TkpBounds::StaticClassInfo(),
        &TkpPosition::StaticClassInfo(), &TkpGradient::StaticClassInfo(),
        &TkpGradientPoints::StaticClassInfo(), &TkpGradientPoint::StaticClassInfo(),
        &TkpVisual::StaticClassInfo(), &TkpWideStrings::StaticClassInfo(),
        &TkpWideStringList::StaticClassInfo()})
    RegisterClass(*cls);
}

// The canvas and image-codec classes that bitmaps, scenes and image objects instantiate; a
// canvas class installed before start-up stays.
void InstallDefaultToolkitClasses() {
  SetDefaultFilterClass(TkpFilterGdiPlus::StaticClassInfo());
  if (DefaultCanvasClass().Installed())
    return;
  TkpCanvasClass cls;
  cls.CreateFromBitmap = [](TkpBitmap *bitmap) -> TkpCanvas * {
    return TkpCanvasGdiPlus::CreateFromBitmap(bitmap);
  };
  cls.Create = [](int width, int height) -> TkpCanvas * {
    return TkpCanvasGdiPlus::Create(width, height);
  };
  cls.Free = [](TkpCanvas *canvas) { TObject::Free(canvas); };
  SetDefaultCanvasClass(cls);
}

// Runs a shutdown group; a failure ends that group only.
template <typename F> void Group(F f) {
  try {
    f();
  } catch (...) {
  }
}

} // namespace

void AddToolkitStartup(TkpStartupStage stage, std::function<void()> step) {
  Toolkit &t = T();
  (stage == TkpStartupStage::Classes   ? t.classes
   : stage == TkpStartupStage::Palette ? t.palette
                                       : t.after_raster)
      .push_back(std::move(step));
}

void AddToolkitShutdown(std::function<void()> step) { T().shutdown.push_back(std::move(step)); }

bool InitToolkit() {
  Toolkit &t = T();
  if (t.runs++ > 0)
    return t.started;
  try {
    RegisterToolkitStreamingClasses();
    RunAll(t.classes);
    RunAll(t.palette);
    InstallDefaultToolkitClasses();
    InitGDIP();
    RunAll(t.after_raster);
    t.started = true;
  } catch (...) {
    t.started = false;
  }
  return t.started;
}

void DoneToolkit() {
  Toolkit &t = T();
  Group([] { TkpCanvasGdiPlus::FreeTextGlobals(); });
  Group([&] {
    FreeGDIP();
    for (auto it = t.shutdown.rbegin(); it != t.shutdown.rend(); ++it)
      if (*it)
        (*it)();
    FreeObjectRegistries();
    FreeTranslationTables();
  });
  t.runs = 0;
  t.started = false;
}
