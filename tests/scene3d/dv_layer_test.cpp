// Layers in an 800 x 600 test scene on the recording driver: their size and buffer, the tolerant
// hit box and its captured growth, layer coordinates, docking by LayerAlign, the quad drawn on
// whole pixels and the bitmap lent by name.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_layer.h"
#include "scene3d/dv_named_bitmaps.h"
#include "tests/scene3d/dv_scene_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Layers = SceneTest;

// A plain layer in window pixels.
class TPlainLayer : public TdvCustomLayer {
public:
  // Switches the layer to window pixels at construction, so the sizes and ray coordinates below
  // can be read as pixels.
  explicit TPlainLayer(TComponent *owner) : TdvCustomLayer(owner) { SetScreenPixel(true); }
};

// A ray straight into a screen-pixel layer's face at local (X, Y).
bool HitsAt(TdvCustomLayer *layer, float x, float y) {
  // The hit point is required by the call but dropped. The ray starts at Z -100 and runs along +Z,
  // so it meets the face at the same X and Y that were passed in.
  TdvVector hit;
  return layer->RayCastIntersect({x, y, -100, 1}, {0, 0, 1, 0}, hit);
}

// The defaults work out at 60 pixels a unit: 4 x 60 = 240 across and 3 x 60 = 180 down. The
// buffer's height follows Depth, not Height, which is 1 here.
TEST_F(Layers, ANewBufferLayerIsFourByThreeUnitsOf240By180PixelsAndResolutionScalesIt) {
  auto *layer = Root<TdvBufferLayer>();
  EXPECT_EQ(layer->Width(), 4);
  EXPECT_EQ(layer->Height(), 1);
  EXPECT_EQ(layer->Depth(), 3);
  EXPECT_TRUE(layer->TwoSide());
  EXPECT_EQ(layer->BufferWidth(), 240);
  EXPECT_EQ(layer->BufferHeight(), 180);
  EXPECT_TRUE(layer->GetBitmap()->IsEmpty()); // made at the first paint
  // No bitmap exists yet, so the first paint already uses the new resolution: 4 x 100 by 3 x 100.
  layer->SetResolution(100);
  scene.Draw();
  EXPECT_EQ(layer->GetBitmap()->Width(), 400);
  EXPECT_EQ(layer->GetBitmap()->Height(), 300);
}

TEST_F(Layers, ZeroOrUnreadableSizesLeaveTheLayerWithoutPixelsAndDrawNothing) {
  auto *layer = Root<TdvBufferLayer>();
  layer->SetScreenPixel(true);
  // NaN compares false with everything, so a plain "not above zero" test would let it through. 0.4
  // is a positive width that still comes to no whole pixel.
  for (float width : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), 0.4f}) {
    layer->SetWidth(width);
    layer->SetHeight(30);
    // Taken anew for each width, so the comparison concerns this one frame.
    const int before = Draws();
    scene.Draw();
    EXPECT_EQ(layer->BufferWidth(), 0) << width;
    EXPECT_TRUE(layer->GetBitmap()->IsEmpty()) << width;
    EXPECT_EQ(Draws(), before) << width;
  }
}

TEST_F(Layers, AnOddScreenLayerLandsOnWholePixels) {
  auto *layer = Root<TdvBufferLayer>();
  layer->SetScreenPixel(true);
  layer->SetWidth(707);
  layer->SetHeight(40);
  layer->Position()->SetPoint({400.7f, 300.2f, 0});
  scene.Draw();
  EXPECT_EQ(layer->GetBitmap()->Width(), 707);
  EXPECT_EQ(layer->GetBitmap()->Height(), 40);
  const auto draws = driver.recording().all<plat::gpu::DrawRecord>();
  // back() on an empty list is undefined, so the test has to stop here if nothing was drawn.
  ASSERT_FALSE(draws.empty());
  // The starting values lie far outside the scene, so the first vertex replaces all four.
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (const auto &v : draws.back()->vertices) {
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
  // The centre half a pixel right makes the quad exactly 707 wide: -353.5 .. 353.5 in the
  // layer's whole-pixel frame.
  EXPECT_EQ(right - left, 707);
  EXPECT_EQ(bottom - top, 40);
  EXPECT_EQ(left, -353.5f);
  // The fraction of the position is cut, not rounded: 400.7 gives 400, where rounding to nearest
  // would give 401.
  EXPECT_EQ(canvas.WorldMatrix().m[3][0], 400);
  EXPECT_EQ(canvas.WorldMatrix().m[3][1], 300);
}

struct HitCase {
  // The point where the ray meets the layer's plane, measured from the layer's centre.
  float x, y;
  bool captured, hit;
};
class LayerHitBox : public SceneTest, public testing::WithParamInterface<HitCase> {};

// The layer reaches 50 by 25 from its centre. Uncaptured, the edge of the hit box must fall
// between 50.25 and 50.35 in X and between 25.1 and 25.2 in Y. A margin of 1/300 of the full size
// on each side fits both: 50.33 and 25.17.
TEST_P(LayerHitBox, IsAThirdOfAPercentLargerAndTenTimesWhenCaptured) {
  auto *layer = Root<TPlainLayer>();
  layer->SetWidth(100);
  layer->SetHeight(50);
  // The capture has to be in place before the ray is cast, since the larger box applies only while
  // the layer is the captured object.
  if (GetParam().captured)
    scene.SetCaptured(layer);
  EXPECT_EQ(HitsAt(layer, GetParam().x, GetParam().y), GetParam().hit);
}

// Ten times the size means a reach of 500 by 250 for the captured layer: 400 and -250 still hit,
// while 510 misses.
INSTANTIATE_TEST_SUITE_P(Layers, LayerHitBox,
                         testing::Values(HitCase{50.25f, 0, false, true},
                                         HitCase{50.35f, 0, false, false},
                                         HitCase{-50.25f, 25.1f, false, true},
                                         HitCase{0, -25.2f, false, false},
                                         HitCase{400, 0, true, true}, HitCase{0, -250, true, true},
                                         HitCase{510, 0, true, false}));

// The left edge is at -2, so the two moves fall at -0.7 and 0.7 in layer coordinates, and both
// must report 0. Rounding down would give -1 for the first, and rounding to nearest would give -1
// and 1.
TEST_F(Layers, LayerCoordinatesAreCutTowardZero) {
  auto *layer = Root<TPlainLayer>();
  scene.SetCaptured(layer); // so the point left of the layer still reports
  std::vector<int> xs;
  layer->OnLayerMouseMove =
      TMouseMoveEvent::FromFunction([&](TObject *, TShiftState, int x, int) { xs.push_back(x); });
  for (float x : {-2.7f, -1.3f}) // 0.7 left and right of the left edge of a 4-wide layer
    layer->MouseMove({}, x, 0, 0, 0, {x, 0, -100, 1}, {0, 0, 1, 0});
  EXPECT_EQ(xs, (std::vector<int>{0, 0}));
}

TEST_F(Layers, ABufferLayerReportsBufferPixelsAndAReleaseOffItTheScenesPoint) {
  auto *layer = Root<TdvBufferLayer>(); // 4 x 3 units, 240 x 180 pixels, facing -Y
  std::vector<TPoint> downs, ups;
  layer->OnLayerMouseDown =
      TMouseEvent::FromFunction([&](TObject *, TMouseButton, TShiftState, int x, int y) {
        downs.push_back({x, y});
      });
  layer->OnLayerMouseUp =
      TMouseEvent::FromFunction([&](TObject *, TMouseButton, TShiftState, int x, int y) {
        ups.push_back({x, y});
      });
  // X 1 is 3 units from the left edge at -2, and 3 x 60 = 180. Z 0.5 is 1 unit below the top edge
  // at 1.5, which gives 60, as buffer rows count downward from the top.
  layer->MouseDown(mbLeft, {}, 0, 0, {1, -10, 0.5f, 1}, {0, 1, 0, 0});
  layer->MouseDown(mbLeft, {}, 0, 0, {9, -10, 0.5f, 1}, {0, 1, 0, 0}); // beside it: nothing
  // This ray misses the layer, yet the release still arrives, carrying the scene's point 7.9, -3.2
  // cut toward zero to 7, -3.
  layer->MouseUp(mbLeft, {}, 7.9f, -3.2f, {9, -10, 0.5f, 1}, {0, 1, 0, 0});
  EXPECT_EQ(downs, (std::vector<TPoint>{{180, 60}}));
  EXPECT_EQ(ups, (std::vector<TPoint>{{7, -3}}));
}

// Before Realign the tops' upper edges are at 90, -115 and -20, so the order becomes second,
// third, first. Stacking from the parent's upper edge at -150 with heights 30, 40 and 20 gives
// -150, -120 and -80, and leaves -60 to 150 for the client.
TEST_F(Layers, TopLayersStackInTheOrderOfTheirTopsAndTheClientTakesTheRest) {
  auto *parent = Root<TdvBufferLayer>();
  parent->SetScreenPixel(true);
  parent->SetWidth(200);
  parent->SetHeight(300);
  std::vector<TdvBufferLayer *> tops;
  for (float height : {20.0f, 30.0f, 40.0f}) {
    auto *layer = Child<TdvBufferLayer>(parent);
    layer->SetScreenPixel(true);
    layer->SetHeight(height);
    layer->SetLayerAlign(dvLayerTop);
    tops.push_back(layer);
  }
  auto *client = Child<TdvBufferLayer>(parent);
  client->SetScreenPixel(true);
  client->SetLayerAlign(dvLayerClient);
  // Tops moved out of the order they were docked in.
  for (auto [layer, y] : {std::pair{tops[0], 100.0f}, {tops[1], -100.0f}, {tops[2], 0.0f}})
    layer->Position()->SetY(y);
  parent->Realign();
  // Position is the centre and Y grows downward, so the upper edge is half a height less.
  const auto top = [](TdvVisualObject *o) { return o->Position()->Y() - o->Height() / 2; };
  EXPECT_FLOAT_EQ(top(tops[1]), -150); // the 30 high one was highest
  EXPECT_FLOAT_EQ(top(tops[2]), -120);
  EXPECT_FLOAT_EQ(top(tops[0]), -80);
  EXPECT_FLOAT_EQ(top(client), -60);
  EXPECT_FLOAT_EQ(client->Height(), 210);
  EXPECT_FLOAT_EQ(client->Width(), 200);
}

TEST_F(Layers, ACentredLayerKeepsItsSizeInWhatTheOthersLeft) {
  auto *parent = Root<TdvBufferLayer>();
  parent->SetScreenPixel(true);
  parent->SetWidth(200);
  parent->SetHeight(100);
  auto *left = Child<TdvBufferLayer>(parent);
  left->SetScreenPixel(true);
  // Docked left in a parent that spans -100 to 100, this layer takes -100 to -60. Nothing is
  // docked above or below, so the centred layer's Y stays 0.
  left->SetWidth(40);
  left->SetLayerAlign(dvLayerLeft);
  auto *centre = Child<TdvBufferLayer>(parent);
  centre->SetScreenPixel(true);
  centre->SetWidth(20);
  centre->SetHeight(10);
  centre->SetLayerAlign(dvLayerCenter);
  parent->Realign();
  EXPECT_FLOAT_EQ(centre->Width(), 20);
  EXPECT_FLOAT_EQ(centre->Height(), 10);
  EXPECT_FLOAT_EQ(centre->Position()->X(), 20); // the middle of -60 .. 100
  EXPECT_FLOAT_EQ(centre->Position()->Y(), 0);
}

TEST_F(Layers, TheBufferIsLentByTheLayersNameWhileItLives) {
  auto *layer = Root<TdvBufferLayer>();
  layer->SetName("Tile");
  scene.Draw();
  // The lookup ignores case: the layer is called "Tile" and is found as "tile".
  EXPECT_EQ(dvFindNamedBitmap("tile"), layer->GetBitmap());
  // Renaming moves the entry at once, with no further draw: the old name must find nothing.
  layer->SetName("Panel");
  EXPECT_EQ(dvFindNamedBitmap("Tile"), nullptr);
  EXPECT_EQ(dvFindNamedBitmap("Panel"), layer->GetBitmap());
  // The layer pointer is dead after this, so the last check goes by name only. An entry left
  // behind would hand out a bitmap that went with its layer.
  layer->Free();
  EXPECT_EQ(dvFindNamedBitmap("Panel"), nullptr);
}

} // namespace
