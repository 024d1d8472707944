#pragma once
// A test scene of 800 x 600 pixels drawing on a recording canvas, and small object classes that
// show what the tree does with them: a box that draws itself and notes how it was drawn, and a
// layer that answers the layer-alignment query.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_visual_object.h"
#include "tests/support/dv_test_scene.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Draws a filled cube of its size and notes the canvas's world matrix and its own width then.
class TTestBox : public TdvVisualObject {
public:
  using TdvVisualObject::TdvVisualObject;
  void Paint() override {
    painted_at.push_back(Canvas()->WorldMatrix());
    painted_width.push_back(Width());
    Canvas()->FillCube({0, 0, 0}, {Width(), Height(), Depth()}, GetAbsoluteOpacity());
  }
  std::vector<TdvMatrix> painted_at;
  std::vector<float> painted_width;
};

// A screen-pixel layer docked by LayerAlign.
class TTestLayer : public TdvVisualObject {
public:
  explicit TTestLayer(TComponent *owner, TdvLayerAlign align = dvLayerNone)
      : TdvVisualObject(owner), layer_align(align) {
    SetScreenPixel(true);
  }
  bool IsLayer() const override { return true; }
  TdvLayerAlign LayerAlign() const override { return layer_align; }
  TdvLayerAlign layer_align;
};

class SceneTest : public testing::Test {
protected:
  SceneTest() { scene.SetCanvas(&canvas); }

  template <class T, class... A> T *Root(A... args) {
    auto *object = new T(&scene, args...);
    scene.AddObject(object);
    return object;
  }
  template <class T, class... A> T *Child(TdvObject *parent, A... args) {
    auto *object = new T(&scene, args...);
    object->SetParent(parent);
    return object;
  }
  int Draws() const { return static_cast<int>(driver.recording().count<plat::gpu::DrawRecord>()); }

  plat::gpu::RecordingDriver driver;
  TLocal<TdvRecordingCanvas> canvas{driver, 800, 600};
  TLocal<TdvTestScene> scene{nullptr};
};

inline bool Near(float a, float b, float tolerance = 1e-4f) {
  return std::fabs(a - b) <= tolerance;
}

inline void ExpectRow(const TdvMatrix &m, int row, float x, float y, float z) {
  EXPECT_NEAR(m.m[row][0], x, 1e-5f) << "row " << row;
  EXPECT_NEAR(m.m[row][1], y, 1e-5f) << "row " << row;
  EXPECT_NEAR(m.m[row][2], z, 1e-5f) << "row " << row;
}
