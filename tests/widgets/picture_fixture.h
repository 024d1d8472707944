#pragma once
// Picture widgets under test: the visual fixture with the widget classes registered, a
// transparent root filling the scene and picture files written into a temporary folder.

#include "rtl/wide_string.h"
#include "tests/support/temp_dir.h"
#include "tests/vector/core/visual_fixture.h"
#include "vector/graphics/kp_types.h"

#include <functional>
#include <string>

class TkpBitmap;

namespace widget_test {

class PictureTest : public core_testing::VisualTest {
protected:
  PictureTest();
  // W x H pixels of Color(X, Y), saved as PNG under Name; returns the full path.
  WideString WritePicture(const std::string &name, int w, int h,
                          const std::function<TkpColor(int, int)> &color);
  WideString WriteSolid(const std::string &name, int w, int h, TkpColor color) {
    return WritePicture(name, w, h, [color](int, int) { return color; });
  }
  // Adds Widget at (X, Y, W, H) to the root.
  template <class T> T *Add(T *widget, float x, float y, float w, float h) {
    widget->SetBounds(x, y, w, h);
    root->AddObject(widget);
    return widget;
  }

  testing_support::TempDir dir;
  TkpVisualObject *root = nullptr;
};

} // namespace widget_test
