// The layout of 3D children: the 3D pass by Align inside the parent's box, and the layer pass
// of screen-pixel layers by LayerAlign, in an 800 x 600 scene.

#include "scene3d/dv_bounds.h"
#include "scene3d/dv_dummy_proxy.h"
#include "tests/scene3d/dv_scene_fixture.h"

namespace {

using Alignment = SceneTest;

// Edges in the parent's coordinates, with Y growing downwards.
struct Rect {
  float left, top, right, bottom;
};

// A position is an object's centre, so the edges lie half a size to either side: Y 15 with height
// 30 spans 0 to 30.
void ExpectRect(TdvVisualObject *layer, Rect r) {
  const float x = layer->Position()->X(), y = layer->Position()->Y();
  EXPECT_FLOAT_EQ(x - layer->Width() / 2, r.left);
  EXPECT_FLOAT_EQ(y - layer->Height() / 2, r.top);
  EXPECT_FLOAT_EQ(x + layer->Width() / 2, r.right);
  EXPECT_FLOAT_EQ(y + layer->Height() / 2, r.bottom);
}

TTestLayer *Layer(TTestLayer *layer, float y, float height) {
  layer->Position()->SetY(y);
  layer->SetHeight(height);
  return layer;
}

// --- the layer pass ------------------------------------------------------------------------

TEST_F(Alignment, TopLayersStackDownFromTheWindowAndTheClientLayerFillsTheRest) {
  // The host is not a layer, so its layers dock in the 800 x 600 window with the origin at the top
  // left. Each top layer uses up its height: the second starts at 30 and its centre moves from 100
  // to 30 + 50 / 2 = 55. The client gets the remaining 520.
  auto *host = Root<TdvDummy>();
  host->SetScreenPixel(true);
  auto *first = Layer(Child<TTestLayer>(host, dvLayerTop), 0, 30);
  auto *second = Layer(Child<TTestLayer>(host, dvLayerTop), 100, 50);
  auto *client = Child<TTestLayer>(host, dvLayerClient);
  host->Realign();
  ExpectRect(first, {0, 0, 800, 30});
  EXPECT_FLOAT_EQ(first->Position()->X(), 400);
  EXPECT_FLOAT_EQ(first->Position()->Y(), 15);
  ExpectRect(second, {0, 30, 800, 80});
  EXPECT_FLOAT_EQ(second->Position()->Y(), 55);
  ExpectRect(client, {0, 80, 800, 600});
}

TEST_F(Alignment, MostTopIsPlacedBeforeTopWhateverTheirPositions) {
  auto *host = Root<TdvDummy>();
  host->SetScreenPixel(true);
  auto *top = Layer(Child<TTestLayer>(host, dvLayerTop), 0, 30);
  // Created later and placed far lower, it still comes first, so the alignment outranks both
  // creation order and position.
  auto *most = Layer(Child<TTestLayer>(host, dvLayerMostTop), 500, 20);
  host->Realign();
  ExpectRect(most, {0, 0, 800, 20});
  ExpectRect(top, {0, 20, 800, 50});
}

TEST_F(Alignment, SidesCentreAndContentsDockInALayerParentsOwnBox) {
  // Inside a layer parent the origin is the centre, so the 200 x 100 box runs from -100 to 100 and
  // from -50 to 50. The left layer takes 20, which leaves -80 to 100 with its middle at 10.
  // Contents ignores what others took and covers the full box.
  auto *parent = Root<TTestLayer>();
  parent->SetSizeNoChange(200, 100, 1);
  auto *left = Child<TTestLayer>(parent, dvLayerLeft);
  left->SetWidth(20);
  auto *centre = Child<TTestLayer>(parent, dvLayerCenter);
  centre->SetSizeNoChange(10, 10, 1);
  auto *contents = Child<TTestLayer>(parent, dvLayerContents);
  parent->Realign();
  ExpectRect(left, {-100, -50, -80, 50});
  ExpectRect(centre, {5, -5, 15, 5}); // centred in what the left layer left free
  ExpectRect(contents, {-100, -50, 100, 50});
}

TEST_F(Alignment, HiddenOrNonScreenLayersAreNotDocked) {
  auto *host = Root<TdvDummy>();
  // Both layers get their flags before their parent, so neither is a candidate for docking at any
  // time while it is a child. A width of 1 is the untouched starting size.
  auto *hidden = new TTestLayer(&scene, dvLayerTop);
  hidden->SetVisible(false);
  auto *flat = new TTestLayer(&scene, dvLayerClient);
  flat->SetScreenPixel(false);
  hidden->SetParent(host);
  flat->SetParent(host);
  host->Realign();
  EXPECT_FLOAT_EQ(hidden->Width(), 1);
  EXPECT_FLOAT_EQ(flat->Width(), 1);
}

// --- the 3D pass ---------------------------------------------------------------------------

TdvDummy *Parent(TdvDummy *parent, float width, float height) {
  parent->SetWidth(width);
  parent->SetHeight(height);
  return parent;
}

// The parent's box runs from -5 to 5 on each axis. The top child takes -5 to -3, so its centre is
// -4; the left padding cuts its width to 9 and shifts its centre by half of 1. The client gets -3
// to 5, which is height 8 around 1.
TEST_F(Alignment, TopAndClientSpendTheParentsBoxWithPaddings) {
  auto *parent = Parent(Root<TdvDummy>(), 10, 10);
  auto *top = Child<TdvDummy>(parent);
  top->SetHeight(2);
  top->Padding()->SetLeft(1);
  top->SetAlign(dvTop);
  auto *client = Child<TdvDummy>(parent);
  client->SetAlign(dvClient);
  parent->Realign(); // a child is centred by its former size until the next realign
  EXPECT_FLOAT_EQ(top->Position()->Y(), -4);
  EXPECT_FLOAT_EQ(top->Position()->X(), 0.5f);
  EXPECT_FLOAT_EQ(top->Width(), 9);
  EXPECT_FLOAT_EQ(client->Position()->Y(), 1);
  EXPECT_FLOAT_EQ(client->Height(), 8);
  EXPECT_FLOAT_EQ(client->Width(), 10);
}

// A side of 0.1 is already too small, and it blocks both directions: the height of 10 would have
// room, yet the client keeps its 1 as well.
TEST_F(Alignment, AParentATenthWideNeverRealigns) {
  auto *parent = Parent(Root<TdvDummy>(), 0.1f, 10);
  auto *client = Child<TdvDummy>(parent);
  client->SetAlign(dvClient);
  parent->Realign();
  EXPECT_FLOAT_EQ(client->Width(), 1);
  EXPECT_FLOAT_EQ(client->Height(), 1);
}

// Only a realign with an aligned child records the parent's size. The saved size therefore stays
// at the initial 1 here, which decides the factor that dvScale uses later.
TEST_F(Alignment, UnalignedChildrenLeaveTheSavedSizeAlone) {
  auto *parent = Root<TdvDummy>();
  Child<TdvDummy>(parent);
  parent->SetWidth(5);
  parent->Realign();
  EXPECT_EQ(parent->SavedSize(), (TdvPoint{1, 1, 1}));
}

// No aligned child existed when the parent grew to 10, so the saved size is still 1 and setting
// the alignment at once scales by 10: width 2 becomes 20 and X 3 becomes 30. After that 10 is
// saved, and growing to 20 doubles both.
TEST_F(Alignment, ScaleFollowsTheParentsGrowth) {
  auto *parent = Parent(Root<TdvDummy>(), 10, 10);
  auto *child = Child<TdvDummy>(parent);
  child->SetWidth(2);
  child->Position()->SetX(3);
  child->SetAlign(dvScale); // takes the saved size: 10 x 10 now
  EXPECT_FLOAT_EQ(child->Width(), 20);
  parent->SetWidth(20);
  EXPECT_FLOAT_EQ(child->Width(), 40);
  EXPECT_FLOAT_EQ(child->Position()->X(), 60);
}

TEST_F(Alignment, ScaleDoublesWidthAndPositionWhenTheParentDoubles) {
  auto *parent = Parent(Root<TdvDummy>(), 10, 10);
  auto *marker = Child<TdvDummy>(parent); // a realign with an aligned child saves the size
  // This must come before the other child is set to dvScale: with 10 already saved, that step has
  // factor 1 and leaves the width at 2.
  marker->SetAlign(dvVertCenter);
  auto *child = Child<TdvDummy>(parent);
  child->SetWidth(2);
  child->Position()->SetX(3);
  child->SetAlign(dvScale);
  EXPECT_FLOAT_EQ(child->Width(), 2);
  parent->SetWidth(20);
  EXPECT_FLOAT_EQ(child->Width(), 4);
  EXPECT_FLOAT_EQ(child->Position()->X(), 6);
}

TEST_F(Alignment, VertCenterIsNeverMovedAndCenterCentresInTheSlot) {
  auto *parent = Parent(Root<TdvDummy>(), 10, 10);
  auto *still = Child<TdvDummy>(parent);
  still->Position()->SetPoint({3, 4, 0});
  still->SetAlign(dvVertCenter);
  auto *centred = Child<TdvDummy>(parent);
  centred->SetWidth(2);
  centred->Position()->SetPoint({3, 4, 0});
  centred->SetAlign(dvCenter);
  // Resizing the parent realigns its children by itself, so no explicit call follows.
  parent->SetWidth(14);
  EXPECT_EQ(still->Position()->GetPoint(), (TdvPoint{3, 4, 0}));
  EXPECT_EQ(centred->Position()->GetPoint(), (TdvPoint{0, 0, 0}));
  EXPECT_FLOAT_EQ(centred->Width(), 2);
}

TEST_F(Alignment, HorizontalAndVerticalKeepTheirPlaceAcrossRealigns) {
  auto *parent = Parent(Root<TdvDummy>(), 10, 10);
  auto *row = Child<TdvDummy>(parent);
  row->Position()->SetY(2);
  row->Padding()->SetTop(1);
  row->SetAlign(dvHorizontal);
  // Repeating the pass exposes drift: if the top padding were added to Y on each realign, the row
  // would move further every time.
  for (int i = 0; i < 3; ++i)
    parent->Realign();
  EXPECT_FLOAT_EQ(row->Position()->Y(), 2);
  EXPECT_FLOAT_EQ(row->Width(), 10);
  EXPECT_FLOAT_EQ(row->Height(), 1);
}

// The corner moves by half of the parent's growth, since the box grows around its centre: width 1
// to 3 adds 1 to X, and height 1 to 5 takes 2 from Y, as up is negative.
TEST_F(Alignment, CornersFollowTheParentsSizeChange) {
  auto *parent = Root<TdvDummy>();
  auto *corner = Child<TdvDummy>(parent);
  corner->Position()->SetPoint({0.5f, -0.5f, 0});
  corner->SetAlign(dvTopRight);
  parent->SetWidth(3);
  parent->SetHeight(5);
  EXPECT_FLOAT_EQ(corner->Position()->X(), 1.5f);
  EXPECT_FLOAT_EQ(corner->Position()->Y(), -2.5f);
}

} // namespace
