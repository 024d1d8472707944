// The selection frame in an 800 x 600 test scene: grips dragged within MinSize, the whole frame
// dragged, a right press, MinSize growing the frame, and the widened hit test; and the text
// layer's forwarding to its 2D text.

#include "scene3d/dv_gui_selection.h"
#include "scene3d/dv_gui_text.h"
#include "scene3d/dv_position.h"
#include "tests/scene3d/dv_scene_fixture.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"

namespace {

using Selection = SceneTest;

// One drag of a grip, with its expected result. When a corner is dragged the opposite one stays,
// so the centre moves by half the change in size, towards the dragged side: 20 pixels to the right
// at the bottom-right corner widen 100 to 120 and move the centre by 10. A drag from the inside
// moves the centre by the whole distance and keeps the size.
struct GripCase {
  const char *name;
  float press_x, press_y; // layer pixels of the 100 x 100 frame
  float dx, dy;
  float width, height;      // after the drag
  float centre_x, centre_y; // the centre's move
};

class SelectionGrip : public SceneTest, public testing::WithParamInterface<GripCase> {};

TEST_P(SelectionGrip, ResizesKeepingTheOppositeCornerOrMovesTheFrame) {
  const GripCase &c = GetParam();
  auto *frame = Root<TdvGUISelection>();
  // The position is the centre of the frame, so its 100 x 100 pixels cover X 350 to 450 and Y 250
  // to 350. The mouse coordinates below count from its top-left corner instead.
  frame->Position()->SetPoint({400, 300, 0});
  frame->LayerMouseDown(mbLeft, {}, c.press_x, c.press_y);
  frame->LayerMouseMove({}, c.press_x + c.dx, c.press_y + c.dy);
  EXPECT_EQ(frame->Width(), c.width) << c.name;
  EXPECT_EQ(frame->Height(), c.height) << c.name;
  EXPECT_FLOAT_EQ(frame->Position()->X(), 400 + c.centre_x) << c.name;
  EXPECT_FLOAT_EQ(frame->Position()->Y(), 300 + c.centre_y) << c.name;
  frame->LayerMouseUp(mbLeft, {}, c.press_x + c.dx, c.press_y + c.dy);
  // The release must end both kinds of drag, or the next move would go on changing the frame.
  EXPECT_FALSE(frame->Moving());
  EXPECT_FALSE(frame->Pressed(TdvGUISelection::BottomRight));
}

// Some presses lie a pixel or two outside the frame, such as (101, -2), and must still take the
// grip. In the top-left case the two sides are judged apart: the width stays 100, while the height
// becomes 100 - 5 = 95 and the centre moves down by 2.5.
INSTANTIATE_TEST_SUITE_P(Drags, SelectionGrip,
                         testing::Values(
                             // The top-left corner (350, 250) stays.
                             GripCase{"bottom-right", 100, 100, 20, 10, 120, 110, 10, 5},
                             // 10 would be below MinSize: only the height changes.
                             GripCase{"top-left", 0, 0, 90, 5, 100, 95, 0, 2.5f},
                             GripCase{"top-right", 101, -2, 30, -20, 130, 120, 15, -10},
                             GripCase{"bottom-left", -1, 99, -10, 40, 110, 140, -5, 20},
                             GripCase{"inside", 50, 50, 7, -3, 100, 100, 7, -3}));

TEST_F(Selection, ARightPressFiresOnlyTheLayerEventAndMovesNothing) {
  auto *frame = Root<TdvGUISelection>();
  int presses = 0;
  frame->OnLayerMouseDown =
      TMouseEvent::FromFunction([&](TObject *, TMouseButton, TShiftState, int, int) { ++presses; });
  // This point is on the bottom-right grip, where a left press would begin a resize. The move
  // after it ends well away from the grips, so none may be hot either.
  frame->LayerMouseDown(mbRight, {}, 100, 100);
  frame->LayerMouseMove({}, 150, 150);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(frame->Moving());
  EXPECT_FALSE(frame->Pressed(TdvGUISelection::BottomRight));
  EXPECT_FALSE(frame->Hot(TdvGUISelection::BottomRight));
  EXPECT_EQ(frame->Width(), 100);
  EXPECT_EQ(frame->Position()->X(), 0);
}

TEST_F(Selection, MinSizeGrowsASmallerFrame) {
  auto *frame = Root<TdvGUISelection>();
  frame->SetMinSize(150);
  EXPECT_EQ(frame->Width(), 150);
  EXPECT_EQ(frame->Height(), 150);
  // MinSize is a lower limit and not a size: raising it to 150 pushed the frame up from 100, but
  // lowering it gives nothing back.
  frame->SetMinSize(20);
  EXPECT_EQ(frame->Width(), 150);
}

TEST_F(Selection, TheHitTestReachesTheGripsOutsideWithoutResizingOrRepainting) {
  auto *frame = Root<TdvGUISelection>();
  frame->SetGripSize(5);
  scene.Draw();
  // Taken after a draw, so that a repaint asked for by the hit test alone would show. The size is
  // read back too, because the wider area must not remain as the frame's width.
  const int invalidations = scene.invalidations;
  TdvVector hit;
  // Local X -52: two pixels left of the frame, inside the top-left grip's square.
  EXPECT_TRUE(frame->RayCastIntersect({-52, -50, -100, 1}, {0, 0, 1, 0}, hit));
  EXPECT_FALSE(frame->RayCastIntersect({-60, -50, -100, 1}, {0, 0, 1, 0}, hit));
  EXPECT_EQ(frame->Width(), 100);
  EXPECT_EQ(scene.invalidations, invalidations);
}

TEST_F(Selection, HoveringAGripMakesItHotAndLeavingClearsIt) {
  auto *frame = Root<TdvGUISelection>();
  // One pixel left of the top-right corner and two below it, with no button pressed.
  frame->LayerMouseMove({}, 99, 2);
  EXPECT_TRUE(frame->Hot(TdvGUISelection::TopRight));
  EXPECT_FALSE(frame->Hot(TdvGUISelection::TopLeft));
  frame->MouseLeave();
  EXPECT_FALSE(frame->Hot(TdvGUISelection::TopRight));
}

TEST_F(Selection, AHotGripFillsRedAndEverythingElseIsWhite) {
  auto *frame = Root<TdvGUISelection>();
  frame->Position()->SetPoint({400, 300, 0});
  frame->LayerMouseMove({}, 99, 2); // the top-right grip
  const size_t before = driver.recording().count<plat::gpu::DrawRecord>();
  scene.Draw();
  const auto all = driver.recording().all<plat::gpu::DrawRecord>();
  // Per corner a solid box and its twelve edges, then the four sides.
  ASSERT_EQ(all.size() - before, 4 * 13 + 4u);
  for (size_t i = 0; i < 4 * 13 + 4u; ++i) {
    // Each corner takes 13 draws, so the solid boxes are draws 0, 13, 26 and 39. The top-right
    // corner comes second, which makes its box draw 13; its edges, 14 to 25, stay white, as do the
    // sides, 52 to 55.
    const uint32_t expected = i == 13 ? 0xFFFF0000u : 0xFFFFFFFFu;
    for (const auto &v : all[before + i]->vertices)
      ASSERT_EQ(v.color, expected) << i;
  }
}

TEST_F(Selection, ATextLayerForwardsToItsLockedUnstoredText) {
  auto *layer = Root<TdvGUIText>();
  TkpText *text = layer->TextObject();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(layer->RootCount(), 1);
  EXPECT_TRUE(text->Locked());
  EXPECT_FALSE(text->Stored());
  layer->SetText(u"Tamsel");
  EXPECT_EQ(text->Text(), u"Tamsel");
  // The font is a local of this test, so the layer has to take its values rather than keep its
  // address.
  TLocal<TkpFont> font;
  font.SetSize(31);
  layer->SetFont(&font);
  EXPECT_EQ(text->Font()->Size(), 31);
  EXPECT_NE(layer->Font(), &font); // copied
  TLocal<TkpBrush> fill;
  fill.SetSolidColor(0xFF112233);
  layer->SetFill(&fill);
  EXPECT_EQ(text->Fill()->SolidColor(), 0xFF112233u);
}

} // namespace
