/*
 * Collects steps from higher layers and runs them around this layer's own set-up. Start-up steps
 * must be added before InitToolkit, which walks the stages in order and turns an exception into a
 * false result. DoneToolkit tears down in guarded groups and resets the run state but keeps the
 * step lists, so another InitToolkit would run the same steps again.
 */
#include "vector/graphics/kp_toolkit.h"

#include "rtl/failure.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_classes.h"
#include "vector/graphics/kp_filter.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_scene_services.h"
#include "vector/graphics/kp_translation.h"

#include <vector>

namespace {

struct Toolkit {
  std::vector<std::function<void()>> classes, palette, after_raster, shutdown;
  // Not a reference count: however many InitToolkit calls were made, one DoneToolkit sets it back
  // to 0.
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

// The canvas and image-codec classes that bitmaps, scenes and image objects instantiate; a
// canvas class installed before start-up stays.
void InstallDefaultToolkitClasses() {
  SetDefaultFilterClass(TkpFilterGdiPlus::StaticClassInfo());
  if (!DefaultCanvasClass().Installed())
    SetDefaultCanvasClass(TkpCanvasGdiPlus::Class());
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
  // Counted before the work starts, so a failed start-up is not retried until DoneToolkit, and a
  // call from inside a step returns false instead of recursing.
  if (t.runs++ > 0)
    return t.started;
  try {
    RegisterGraphicsClasses();
    RunAll(t.classes);
    RunAll(t.palette);
    InstallDefaultToolkitClasses();
    InitGDIP();
    RunAll(t.after_raster);
    t.started = true;
  } catch (...) {
    t.started = false;
    ReportCurrentFailure(); // the result says that start-up failed; this says why
  }
  return t.started;
}

void DoneToolkit() {
  Toolkit &t = T();
  // A failing shutdown group is reported and ends that group only.
  Guarded([] { TkpCanvasGdiPlus::FreeTextGlobals(); });
  Guarded([&] {
    FreeGDIP();
    // Reverse order lets a layer added later, which may rely on earlier ones, release its things
    // first.
    for (auto it = t.shutdown.rbegin(); it != t.shutdown.rend(); ++it)
      if (*it)
        (*it)();
    FreeObjectRegistries();
    FreeTranslationTables();
  });
  // Comes after the shutdown steps, which can therefore still use the installed services.
  SceneServicesSlot::reset();
  t.runs = 0;
  t.started = false;
}
