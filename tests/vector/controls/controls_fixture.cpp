/*
 * Prepares a scene that controls can be drawn on and reads the result back as plain colours.
 * Construction installs the canvas factory and registers the classes; a test then adds objects,
 * calls DrawAll, and compares what Pixel returns using Near.
 */
#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"

#include <cstdlib>

namespace controls_testing {

ControlsTest::ControlsTest() : scene(MakeOwned<TkpOffscreenScene>(nullptr, 200, 120)) {
  TkpCanvasClass cls;
  cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
    return TkpCanvasGdiPlus::CreateFromBitmap(b);
  };
  cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
  cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
  SetDefaultCanvasClass(cls);
  RegisterCoreClasses();
  RegisterControlsClasses();
}

ControlsTest::~ControlsTest() {
  // The scene goes before the animation thread, so its objects are gone when the thread is freed.
  scene.reset();
  FreeAniThread();
}

void ControlsTest::DrawAll() {
  scene->FullUpdate();
  scene->Draw();
}

TkpColor ControlsTest::Pixel(int x, int y) {
  TkpCanvas *canvas = scene->GetCanvas();
  if (!canvas || !canvas->BufferBits() || x < 0 || y < 0 || x >= scene->Width() ||
      y >= scene->Height())
    return 0;
  const uint32_t word = canvas->BufferBits()[y * scene->Width() + x];
  const uint32_t a = word >> 24;
  if (a == 0)
    return 0;
  // Undoes the premultiplied alpha, with a / 2 rounding to nearest: a stored 64 at alpha 128 gives
  // (16320 + 64) / 128 = 128.
  auto channel = [&](int shift) { return (((word >> shift) & 0xFF) * 255 + a / 2) / a; };
  return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

bool Near(TkpColor a, TkpColor b, int tolerance) {
  // The last pass, at shift 24, compares alpha too.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

} // namespace controls_testing
