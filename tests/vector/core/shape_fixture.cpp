/*
 * Records the drawing calls that shapes make on a GDI+ canvas and then performs them, so one run
 * yields both geometry and pixels. The overrides append a TDrawCall to the static calls list and
 * pass their arguments on unchanged to the base canvas. The ShapeTest constructor installs the
 * recording class before it makes its scene; Record then captures one draw, and Only and SameRect
 * narrow and compare the result. The list is shared by all canvases of the class and outlives a
 * test, so the fixture empties it at both ends.
 */
#include "tests/vector/core/shape_fixture.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_canvas_class.h"

#include <cmath>

void TShapeRecordingCanvas::DrawLine(const TkpPoint &p1, const TkpPoint &p2, float opacity) {
  // A line's end points take the four rectangle fields, so a line drawn from right to left is
  // recorded with Left greater than Right.
  calls.push_back({"DrawLine", {p1.X, p1.Y, p2.X, p2.Y}});
  TkpCanvasGdiPlus::DrawLine(p1, p2, opacity);
}

void TShapeRecordingCanvas::FillRect(const TkpRect &rect, float rx, float ry, TkpCorners corners,
                                     float opacity, TkpCornerType type) {
  // The empty braces stand for the source field, so that rx and ry land in x_radius and y_radius;
  // corners, opacity and type are not recorded.
  calls.push_back({"FillRect", rect, {}, rx, ry});
  TkpCanvasGdiPlus::FillRect(rect, rx, ry, corners, opacity, type);
}

void TShapeRecordingCanvas::DrawRect(const TkpRect &rect, float rx, float ry, TkpCorners corners,
                                     float opacity, TkpCornerType type) {
  calls.push_back({"DrawRect", rect, {}, rx, ry});
  TkpCanvasGdiPlus::DrawRect(rect, rx, ry, corners, opacity, type);
}

void TShapeRecordingCanvas::FillPath(const TkpPathData *path, const TkpRect &rect, float opacity) {
  calls.push_back({"FillPath", rect});
  TkpCanvasGdiPlus::FillPath(path, rect, opacity);
}

void TShapeRecordingCanvas::DrawPath(const TkpPathData *path, const TkpRect &rect, float opacity) {
  calls.push_back({"DrawPath", rect});
  TkpCanvasGdiPlus::DrawPath(path, rect, opacity);
}

void TShapeRecordingCanvas::DrawBitmap(TkpBitmap *bitmap, const TkpRect &src, const TkpRect &dst,
                                       float opacity, bool high_speed) {
  // Follows the field order of TDrawCall, rect before source, so dst comes first here although src
  // comes first in the parameters.
  TDrawCall call{"DrawBitmap", dst, src};
  call.high_speed = high_speed;
  calls.push_back(call);
  TkpCanvasGdiPlus::DrawBitmap(bitmap, src, dst, opacity, high_speed);
}

void TShapeRecordingCanvas::FillText(const TkpRect &rect, const TkpRect &clip,
                                     const WideString &text, bool wrap, float opacity,
                                     TkpTextAlign h, TkpTextAlign v) {
  calls.push_back({"FillText", rect});
  TkpCanvasGdiPlus::FillText(rect, clip, text, wrap, opacity, h, v);
}

void TShapeRecordingCanvas::FillEllipse(const TkpRect &rect, float opacity) {
  calls.push_back({"FillEllipse", rect});
  TkpCanvasGdiPlus::FillEllipse(rect, opacity);
}

void TShapeRecordingCanvas::DrawEllipse(const TkpRect &rect, float opacity) {
  calls.push_back({"DrawEllipse", rect});
  TkpCanvasGdiPlus::DrawEllipse(rect, opacity);
}

void TShapeRecordingCanvas::MultyMatrix(const TkpMatrix &m) {
  TDrawCall call{"MultyMatrix"};
  call.matrix = m;
  calls.push_back(call);
  TkpCanvasGdiPlus::MultyMatrix(m);
}

TAMSEL_PUBLISH(TShapeRecordingCanvas, b) {}

namespace core_testing {

ShapeTest::ShapeTest() {
  // The base constructor has already installed its class; starting from that one keeps its
  // CreateFromBitmap and Free, and only Create changes.
  TkpCanvasClass cls = DefaultCanvasClass();
  cls.Create = [](int w, int h) -> TkpCanvas * { return new TShapeRecordingCanvas(w, h); };
  SetDefaultCanvasClass(cls);
  // Has to follow SetDefaultCanvasClass, so that a canvas made for this scene is a recording one.
  scene = MakeOwned<TkpOffscreenScene>(nullptr, 100, 80);
  TShapeRecordingCanvas::calls.clear();
}

ShapeTest::~ShapeTest() { TShapeRecordingCanvas::calls.clear(); }

std::vector<TDrawCall> ShapeTest::Record() {
  TShapeRecordingCanvas::calls.clear();
  DrawAll();
  return TShapeRecordingCanvas::calls;
}

std::vector<TDrawCall> ShapeTest::Only(const std::vector<TDrawCall> &calls, const std::string &op) {
  std::vector<TDrawCall> out;
  for (const TDrawCall &call : calls)
    if (call.op == op)
      out.push_back(call);
  return out;
}

bool SameRect(const TkpRect &a, const TkpRect &b, float tolerance) {
  // The bound is inclusive and applies to each edge by itself: with 0.01, edges at 10 and 10.005
  // match, 10 and 10.02 do not.
  return std::fabs(a.Left - b.Left) <= tolerance && std::fabs(a.Top - b.Top) <= tolerance &&
         std::fabs(a.Right - b.Right) <= tolerance && std::fabs(a.Bottom - b.Bottom) <= tolerance;
}

} // namespace core_testing
