// A few composed drawings compared with reference pictures made by this code and checked by eye
// once (tests/vector/graphics/data/canvas_*.png). Anti-aliasing may differ slightly between
// library versions, so each channel may be off a little and a few edge pixels a lot.
// TAMSEL_UPDATE_REFERENCES=1 writes the pictures anew.

#include "tests/vector/graphics/canvas_pixels.h"
#include "tests/vector/graphics/kp_canvas_fixture.h"

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_gradient.h"

#include <string>

namespace canvas_test {
namespace {

// The stored pictures share this size, so changing it means writing them anew.
constexpr int kSize = 64;

// The last value of the view is the distance between rows in pixels; it equals the width because
// the buffer has no padding.
void ExpectLooksLike(const TkpCanvas &canvas, const std::string &name) {
  EXPECT_TRUE(canvas_pixels::MatchesReference(
      {canvas.BufferBits(), canvas.Width(), canvas.Height(), canvas.Width()}, name));
}

class CanvasReference : public CanvasTest {
protected:
  CanvasReference() : CanvasTest(kSize, kSize) {}
};

TEST_F(CanvasReference, ShapesWithGradientsAndDashes) {
  canvas->Clear(0xFFF0F0F0u);
  TkpBrush *fill = canvas->Fill();
  fill->SetStyle(plBrushGradient);
  fill->Gradient()->SetStartColor(0xFF3070C0u);
  fill->Gradient()->SetStopColor(0xFF90D0F0u);
  canvas->FillRect({4, 4, 60, 36}, 8, 8, AllCorners, 1, plCornerRound);
  canvas->Stroke()->SetSolidColor(0xFF203040u);
  canvas->SetStrokeThickness(2);
  canvas->SetStrokeDash(plDashDash);
  // The pen is centred on the edge, so its 2 pixels reach one pixel out and cover the gradient one
  // pixel deep.
  canvas->DrawRect({4, 4, 60, 36}, 8, 8, AllCorners, 1, plCornerRound);
  // Stroke settings last from call to call; without this the inset outline below would be dashed
  // too.
  canvas->SetStrokeDash(plDashSolid);
  fill->Gradient()->SetStyle(plRadialGradient);
  fill->Gradient()->SetStartColor(0xFFFF8000u);
  fill->Gradient()->SetStopColor(0xFFFFFF80u);
  canvas->FillEllipse({8, 40, 32, 60}, 1);
  canvas->Stroke()->SetSolidColor(0xFFC02020u);
  canvas->DrawRectInset({36, 40, 60, 60}, 6, 6,
                        CornerBit(plCornerTopLeft) | CornerBit(plCornerBottomRight), 0.8f,
                        plCornerInnerRound);
  ExpectLooksLike(*canvas, "shapes");
}

TEST_F(CanvasReference, PiesRoundLinesAndPolygons) {
  canvas->Clear(0xFFFFFFFFu);
  canvas->Fill()->SetSolidColor(0xFF40A040u);
  canvas->FillPie(2, 2, 40, 40, -90, 250, 1);
  canvas->Stroke()->SetSolidColor(0xFF204080u);
  canvas->SetStrokeThickness(1.5f);
  canvas->DrawPie(2, 2, 40, 40, -90, 250, 1);
  canvas->Stroke()->SetSolidColor(0xFFE06000u);
  canvas->SetStrokeThickness(5);
  canvas->SetStrokeCap(plCapRound);
  // Angles run clockwise from 3 o'clock: from 135, at the lower left, 270 degrees lead to the
  // lower right and leave the gap at the bottom. The fifth value repeats the pen's thickness.
  canvas->DrawRoundLine(30, 30, 32, 32, 5, 135, 270, 1);
  // The zigzag stays open, so its two ends get flat caps while the join rounds its inner points.
  canvas->SetStrokeCap(plCapFlat);
  canvas->SetStrokeJoin(plJoinRound);
  canvas->SetStrokeThickness(3);
  canvas->Stroke()->SetSolidColor(0xC0800080u);
  canvas->DrawPolygon({{4, 60}, {14, 46}, {24, 60}, {34, 46}}, 1);
  canvas->Fill()->SetStyle(plBrushPattern);
  canvas->Fill()->SetPatternStyle(49); // small checkerboard
  canvas->Fill()->SetPatternColor(0xFF808080u);
  // Takes a centre and radii instead of a box: the figure lies within x 42 to 62 and y 2 to 22.
  canvas->FillArc({52, 12}, {10, 10}, 0, 270, 1);
  ExpectLooksLike(*canvas, "arcs");
}

TEST_F(CanvasReference, HighlightsOverButtons) {
  canvas->Clear(0xFF202020u);
  canvas->Fill()->SetSolidColor(0xFF2060A0u);
  canvas->FillRect({0, 0, 64, 30}, 8, 8, AllCorners, 1, plCornerRound);
  // With 14 and 20 differing, the highlight ends in a curve; the second one, with 12 and 12, ends
  // in a straight edge.
  canvas->FillHightlight({0, 0, 64, 30}, 8, 8, AllCorners, 1, plCornerRound, 60, 40, 14, 20, 0);
  canvas->Fill()->SetSolidColor(0xFFA03020u);
  canvas->FillRect({0, 34, 64, 64}, 0, 0, 0, 1, plCornerRound);
  // Moves the highlight's rectangle onto the second button. It has to follow that button's fill,
  // which is already given at y 34 and would otherwise land at 68, below the picture.
  canvas->SetMatrix({1, 0, 0, 0, 1, 0, 0, 34, 1});
  canvas->FillHightlight({0, 0, 64, 30}, 0, 0, 0, 1, plCornerRound, 70, 50, 12, 12, 1);
  ExpectLooksLike(*canvas, "highlight");
}

} // namespace
} // namespace canvas_test
