#pragma once
// Shapes under test: the visual fixture with a scene canvas that records the drawing calls
// shapes make (with their geometry) before drawing them, so tests check both the calls and the
// pixels.

#include "tests/vector/core/visual_fixture.h"
#include "vector/graphics/kp_canvas_gdiplus.h"

#include <string>
#include <vector>

struct TDrawCall {
  std::string op;   // "FillRect", "DrawRect", "DrawLine", "FillPath", "DrawPath", "DrawBitmap", ...
  TkpRect rect{};   // the rectangle drawn into (DrawLine: P1 and P2)
  TkpRect source{}; // DrawBitmap's source rectangle
  float x_radius = 0, y_radius = 0;
  bool high_speed = false;
  TkpMatrix matrix{}; // MultyMatrix's argument
};

class TShapeRecordingCanvas : public TkpCanvasGdiPlus {
  TAMSEL_CLASS(TShapeRecordingCanvas, TkpCanvasGdiPlus)
public:
  using TkpCanvasGdiPlus::TkpCanvasGdiPlus;
  void DrawLine(const TkpPoint &p1, const TkpPoint &p2, float opacity) override;
  void FillRect(const TkpRect &rect, float rx, float ry, TkpCorners corners, float opacity,
                TkpCornerType type) override;
  void DrawRect(const TkpRect &rect, float rx, float ry, TkpCorners corners, float opacity,
                TkpCornerType type) override;
  void FillPath(const TkpPathData *path, const TkpRect &rect, float opacity) override;
  void DrawPath(const TkpPathData *path, const TkpRect &rect, float opacity) override;
  void DrawBitmap(TkpBitmap *bitmap, const TkpRect &src, const TkpRect &dst, float opacity,
                  bool high_speed) override;
  void FillText(const TkpRect &rect, const TkpRect &clip, const WideString &text, bool wrap,
                float opacity, TkpTextAlign h, TkpTextAlign v) override;
  void FillEllipse(const TkpRect &rect, float opacity) override;
  void DrawEllipse(const TkpRect &rect, float opacity) override;
  void MultyMatrix(const TkpMatrix &m) override;
  static inline std::vector<TDrawCall> calls;
};

namespace core_testing {

class ShapeTest : public VisualTest {
protected:
  ShapeTest();
  ~ShapeTest() override;
  // Draws everything and returns the calls made meanwhile.
  std::vector<TDrawCall> Record();
  // The calls of one kind.
  static std::vector<TDrawCall> Only(const std::vector<TDrawCall> &calls, const std::string &op);
  template <class T> T *Add(float x, float y, float w, float h) {
    auto *shape = new T(nullptr);
    shape->SetBounds(x, y, w, h);
    scene->AddObject(shape);
    return shape;
  }
};

bool SameRect(const TkpRect &a, const TkpRect &b, float tolerance = 0.01f);

} // namespace core_testing
