// The splitter on the headless scene: which sibling it resizes, the sizes a drag stops at on
// both sides, a right-docked neighbour keeping its right edge, and the split cursors.

#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_splitter.h"
#include "vector/core/kp_background.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

namespace {

using controls_testing::ControlsTest;

class SplitterTest : public ControlsTest {
protected:
  // A 200 x 100 layout holding a panel docked Side (60 wide or high), the splitter docked the
  // same way, and a client panel.
  void Build(TkpAlign side) {
    root = Add<TkpLayout>(0, 0, 200, 100);
    panel = Child(side);
    const bool sideways = side == vaLeft || side == vaRight;
    if (sideways)
      panel->SetWidth(60);
    else
      panel->SetHeight(60);
    splitter = new TkpSplitter(nullptr);
    splitter->SetAlign(side);
    if (!sideways)
      splitter->SetHeight(5);
    root->AddObject(splitter);
    client = Child(vaClient);
  }
  TkpLayout *Child(TkpAlign align) {
    auto *child = new TkpLayout(nullptr);
    child->SetHitTest(true);
    child->SetAlign(align);
    root->AddObject(child);
    return child;
  }
  // A drag of the splitter from its centre by (Dx, Dy), in steps of 10 along the way.
  void Drag(float dx, float dy) {
    const TkpPoint at = splitter->LocalToAbsolute({splitter->Width() / 2, splitter->Height() / 2});
    scene->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i)
      scene->MouseMove({ssLeft}, at.X + dx * i / steps, at.Y + dy * i / steps);
    scene->MouseUp(mbLeft, {}, at.X + dx, at.Y + dy);
  }
  TkpLayout *root = nullptr;
  TkpLayout *panel = nullptr;
  TkpLayout *client = nullptr;
  TkpSplitter *splitter = nullptr;
};

TEST_F(SplitterTest, ClientOrUnalignedSplittersFindNoNeighbourAndMoveNothing) {
  for (TkpAlign align : {vaClient, vaNone}) {
    Build(vaLeft);
    splitter->SetAlign(align);
    splitter->SetBounds(100, 0, 5, 100);
    EXPECT_EQ(splitter->FindNeighbour(), nullptr);
    Drag(-30, 0);
    EXPECT_EQ(panel->Width(), 60);
    TObject::Free(root);
  }
}

TEST_F(SplitterTest, ALeftNeighbourStopsAtMinSizeOnBothSides) {
  Build(vaLeft);
  EXPECT_EQ(splitter->Cursor(), crHSplit);
  EXPECT_EQ(splitter->FindNeighbour(), panel);
  Drag(-100, 0);
  EXPECT_EQ(panel->Width(), 20);
  Drag(40, 0);
  EXPECT_EQ(panel->Width(), 60);
  Drag(300, 0);
  EXPECT_EQ(panel->Width(), 175); // 200 - MinSize - the splitter's 5
  EXPECT_EQ(client->Width(), 20);
  EXPECT_EQ(splitter->Neighbour(), nullptr);
}

TEST_F(SplitterTest, ARightNeighbourKeepsItsRightEdge) {
  Build(vaRight);
  EXPECT_EQ(splitter->FindNeighbour(), panel);
  Drag(-30, 0);
  EXPECT_EQ(panel->Width(), 90);
  EXPECT_EQ(panel->Position()->X() + panel->Width(), 200);
  Drag(70, 0);
  EXPECT_EQ(panel->Width(), 20);
  EXPECT_EQ(panel->Position()->X() + panel->Width(), 200);
}

TEST_F(SplitterTest, TopAndBottomSplittersResizeHeightsWithTheVerticalCursor) {
  Build(vaTop);
  EXPECT_EQ(splitter->Cursor(), crVSplit);
  Drag(0, -20);
  EXPECT_EQ(panel->Height(), 40);
  Drag(0, 100);
  EXPECT_EQ(panel->Height(), 75); // 100 - MinSize - 5
  TObject::Free(root);
  Build(vaBottom);
  Drag(0, -10);
  EXPECT_EQ(panel->Height(), 70);
  EXPECT_EQ(panel->Position()->Y() + panel->Height(), 100);
}

TEST_F(SplitterTest, ShowGripSwitchesTheStylesGrip) {
  Build(vaLeft);
  DrawAll();
  auto *grip = AsVisual(splitter->FindResource("grip"));
  ASSERT_NE(grip, nullptr);
  EXPECT_TRUE(grip->Visible());
  splitter->SetShowGrip(false);
  EXPECT_FALSE(grip->Visible());
}

} // namespace
