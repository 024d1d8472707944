#pragma once
// Controls under test: a manual clock and event loop, an application object, the core's and the
// controls' classes registered, the toolkit's canvas class and a headless scene of 200 x 120.

#include "forms/application.h"
#include "tests/support/loop_fixture.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_visual_object.h"

namespace controls_testing {

class ControlsTest : public testing_support::LoopTest {
protected:
  ControlsTest();
  ~ControlsTest() override;

  // A new root object of class T at (X, Y) of the given size.
  template <class T> T *Add(float x, float y, float w, float h) {
    auto *object = new T(nullptr);
    object->SetBounds(x, y, w, h);
    scene->AddObject(object);
    return object;
  }
  // Everything drawn afresh.
  void DrawAll();
  // The scene buffer's pixel, straight ARGB (0 when transparent or outside).
  TkpColor Pixel(int x, int y);
  // The absolute point (X, Y) hits the object.
  static bool Hits(TkpVisualObject *object, float x, float y) {
    return object->PointInObject(x, y);
  }

  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
};

// Channels within Tolerance of each other.
bool Near(TkpColor a, TkpColor b, int tolerance = 3);
inline int Alpha(TkpColor c) { return static_cast<int>(c >> 24); }

} // namespace controls_testing
