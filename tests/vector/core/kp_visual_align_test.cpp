// The alignment layout: the kinds, their order, margins and padding, and what triggers it.

#include "tests/vector/core/visual_fixture.h"

#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using core_testing::VisualTest;

// One child as a case places it: its alignment, starting bounds, visibility and padding.
struct ChildSpec {
  TkpAlign align;
  TkpRect bounds; // x, y, width, height
  bool visible = true;
  TkpRect padding = {};
};

// A parent of 100 x 100 (unless said) with margins and children, laid out once; the children's
// resulting bounds (x, y, width, height) in child order.
struct LayoutCase {
  const char *name;
  std::vector<ChildSpec> children;
  std::vector<TkpRect> placed;
  TkpRect margins = {};
  TkpRect parent = {0, 0, 100, 100};
};

class VisualLayout : public VisualTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(VisualLayout, PlacesTheChildren) {
  const LayoutCase &c = GetParam();
  auto *parent = Root(c.parent.Left, c.parent.Top, c.parent.Right, c.parent.Bottom);
  parent->Margins()->SetRect(c.margins);
  std::vector<TTestBox *> children;
  parent->BeginUpdate(); // one layout, when all are in
  for (const ChildSpec &spec : c.children) {
    TTestBox *child = Box(spec.bounds.Left, spec.bounds.Top, spec.bounds.Right, spec.bounds.Bottom,
                          0xFF000000u, parent);
    child->Padding()->SetRect(spec.padding);
    child->SetVisible(spec.visible);
    child->SetAlign(spec.align);
    children.push_back(child);
  }
  parent->EndUpdate();
  ASSERT_EQ(children.size(), c.placed.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const TkpRect &e = c.placed[i];
    EXPECT_EQ((TkpRect{children[i]->Left(), children[i]->Top(), children[i]->Width(),
                       children[i]->Height()}),
              e)
        << "child " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VisualLayout,
    testing::Values(
        // Stacked top children keep their order; the client takes what is left.
        LayoutCase{"TopTopClient",
                   {{vaTop, {0, 0, 10, 20}}, {vaTop, {0, 0, 10, 30}}, {vaClient, {0, 0, 5, 5}}},
                   {{0, 0, 100, 20}, {0, 20, 100, 30}, {0, 50, 100, 50}}},
        LayoutCase{"ClientWithMarginsAndPadding",
                   {{vaClient, {0, 0, 5, 5}, true, {5, 5, 5, 5}}},
                   {{15, 15, 70, 70}},
                   {10, 10, 10, 10}},
        // The outermost strip is the MostTop child's, whatever the child order.
        LayoutCase{"MostTopBeforeTop",
                   {{vaTop, {0, 0, 10, 20}}, {vaMostTop, {0, 0, 10, 10}}},
                   {{0, 10, 100, 20}, {0, 0, 100, 10}}},
        // Of two right children with the same right edge, the later one is at the edge.
        LayoutCase{"RightSameEdge",
                   {{vaRight, {0, 0, 10, 10}}, {vaRight, {0, 0, 10, 10}}},
                   {{80, 0, 10, 100}, {90, 0, 10, 100}}},
        // The Most kinds take the outer strips first (bottom, left, right), then the others.
        LayoutCase{
            "MostKindsOutside",
            {{vaLeft, {0, 0, 10, 10}},
             {vaMostBottom, {0, 0, 10, 10}},
             {vaMostLeft, {0, 0, 5, 5}},
             {vaMostRight, {0, 0, 10, 10}},
             {vaTop, {0, 0, 10, 10}}},
            {{5, 10, 10, 80}, {0, 90, 100, 10}, {0, 0, 5, 90}, {90, 0, 10, 90}, {5, 0, 85, 10}}},
        // Stacked by where they stand, not by child order: the higher top child first, the lower
        // bottom child nearest the edge.
        LayoutCase{"TopsByPositionBottomsByEdge",
                   {{vaTop, {0, 50, 10, 10}},
                    {vaTop, {0, 5, 10, 20}},
                    {vaBottom, {0, 0, 10, 10}},
                    {vaBottom, {0, 80, 10, 15}}},
                   {{0, 20, 100, 10}, {0, 0, 100, 20}, {0, 75, 100, 10}, {0, 85, 100, 15}}},
        LayoutCase{"LeftAndBottom",
                   {{vaLeft, {0, 0, 10, 10}}, {vaBottom, {0, 0, 10, 25}}},
                   {{0, 0, 10, 75}, {0, 75, 100, 25}}},
        // Centred, visible or not.
        LayoutCase{"Center",
                   {{vaCenter, {0, 0, 40, 40}}, {vaCenter, {0, 0, 40, 40}, false}},
                   {{30, 30, 40, 40}, {30, 30, 40, 40}}},
        // Larger than its area: the offset truncates toward zero.
        LayoutCase{"CenterLarger", {{vaCenter, {0, 0, 105, 10}}}, {{-2, 45, 105, 10}}},
        LayoutCase{"HorzAndVertCenter",
                   {{vaHorzCenter, {0, 0, 20, 20}}, {vaVertCenter, {0, 0, 20, 20}}},
                   {{40, 0, 20, 100}, {0, 40, 100, 20}}},
        // Keeps its vertical position (with padding), takes the width.
        LayoutCase{
            "Horizontal", {{vaHorizontal, {7, 33, 10, 10}, true, {2, 3, 2, 3}}}, {{2, 33, 96, 10}}},
        LayoutCase{"Vertical", {{vaVertical, {33, 7, 10, 10}}}, {{33, 0, 10, 100}}},
        // The parent's whole area, Margins ignored.
        LayoutCase{"Contents",
                   {{vaContents, {5, 5, 5, 5}, true, {1, 2, 3, 4}}},
                   {{1, 2, 96, 94}},
                   {10, 10, 10, 10}},
        // Keeps its aspect ratio.
        LayoutCase{"FitShrinks", {{vaFit, {0, 0, 200, 100}}}, {{0, 25, 100, 50}}},
        LayoutCase{"FitGrows", {{vaFit, {0, 0, 20, 10}}}, {{0, 25, 100, 50}}},
        LayoutCase{"FitLeft", {{vaFitLeft, {0, 0, 100, 200}}}, {{0, 0, 50, 100}}},
        LayoutCase{"FitRight", {{vaFitRight, {0, 0, 100, 200}}}, {{50, 0, 50, 100}}},
        // Never moved.
        LayoutCase{"NoneAndTopLeft",
                   {{vaNone, {3, 4, 5, 6}}, {vaTopLeft, {7, 8, 9, 10}}},
                   {{3, 4, 5, 6}, {7, 8, 9, 10}}},
        // A hidden top child takes no space.
        LayoutCase{"HiddenTop",
                   {{vaTop, {0, 0, 10, 20}, false}, {vaTop, {0, 0, 10, 30}}},
                   {{0, 0, 10, 20}, {0, 0, 100, 30}}}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// A child that sizes itself when laid out, as a text fits its lines: always 40 high.
class TSelfSizingBox : public TTestBox {
public:
  using TTestBox::TTestBox;
  void Realign() override { SetSizeWithoutChange(Width(), 40); }
};

TEST_F(VisualTest, TheSpaceConsumedFollowsTheSizeAChildTook) {
  auto *parent = Root(0, 0, 100, 100);
  parent->BeginUpdate();
  auto *top = new TSelfSizingBox(nullptr);
  top->SetBounds(0, 0, 10, 20);
  parent->AddObject(top);
  top->SetAlign(vaTop);
  auto *client = Box(0, 0, 10, 10, 0xFF000000u, parent);
  client->SetAlign(vaClient);
  parent->EndUpdate();
  EXPECT_EQ(top->Height(), 40);
  EXPECT_EQ((TkpRect{client->Left(), client->Top(), client->Width(), client->Height()}),
            (TkpRect{0, 40, 100, 60}));
}

TEST_F(VisualTest, AnObjectBelowTwoWideDoesNotLayOut) {
  for (const TkpRect size : {TkpRect{0, 0, 1, 100}, TkpRect{0, 0, 100, -1}}) {
    auto *parent = Root(0, 0, 100, 100);
    auto *child = Box(0, 0, 10, 10, 0xFF000000u, parent);
    child->SetAlign(vaClient);
    ASSERT_EQ(child->Width(), 100);
    parent->SetBounds(0, 0, size.Right, size.Bottom);
    EXPECT_EQ(child->Width(), 100); // unchanged
    parent->Free();
  }
}

TEST_F(VisualTest, AnchoredChildrenFollowTheParentsGrowth) {
  auto *parent = Root(0, 0, 100, 100);
  parent->SetSizeWithoutChange(100, 100); // laid out at this size already
  auto *right = Box(80, 10, 10, 10, 0xFF000000u, parent);
  auto *bottom = Box(10, 80, 10, 10, 0xFF000000u, parent);
  auto *corner = Box(80, 80, 10, 10, 0xFF000000u, parent);
  auto *scaled = Box(10, 10, 20, 20, 0xFF000000u, parent);
  right->SetAlign(vaTopRight);
  bottom->SetAlign(vaBottomLeft);
  corner->SetAlign(vaBottomRight);
  scaled->SetAlign(vaScale);
  EXPECT_EQ(right->Left(), 80); // the first layout sees no change
  parent->SetWidth(150);
  parent->SetHeight(120);
  EXPECT_EQ(right->Left(), 130);
  EXPECT_EQ(bottom->Top(), 100);
  EXPECT_EQ(corner->Position()->Point(), (TkpPoint{130, 100}));
  EXPECT_EQ(scaled->Left(), 15);
  EXPECT_EQ(scaled->Width(), 30);
  EXPECT_EQ(scaled->Top(), 12);
  EXPECT_EQ(scaled->Height(), 24);
}

TEST_F(VisualTest, AnAnchoredChildDoesNotMoveAtTheFirstLayoutAfterLoading) {
  auto *parent = Make<TkpVisualObject>();
  parent->SetName("Parent");
  auto *child = Make<TkpVisualObject>(parent);
  child->SetName("Child");
  child->SetAlign(vaTopRight);
  child->SetBounds(80, 0, 10, 10);
  parent->SetWidth(150);
  const std::string text = core_testing::WriteText(parent);
  auto *copy = Make<TkpVisualObject>();
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  ASSERT_EQ(copy->ChildrenCount(), 1);
  auto *read = static_cast<TkpVisualObject *>(copy->Children(0));
  EXPECT_EQ(read->Left(), 80);
  EXPECT_EQ(copy->LastWidth(), 150);
  parent->Free();
  copy->Free();
}

TEST_F(VisualTest, LayoutTriggers) {
  auto *parent = Root(0, 0, 100, 100);
  auto *top = Box(0, 0, 10, 20, 0xFF000000u, parent);
  auto *client = Box(0, 0, 10, 10, 0xFF000000u, parent);
  top->SetAlign(vaTop);
  client->SetAlign(vaClient);
  EXPECT_EQ(client->Top(), 20);
  top->SetHeight(30); // an aligned child's size
  EXPECT_EQ(client->Top(), 30);
  top->Padding()->SetBottom(5); // its padding
  EXPECT_EQ(client->Top(), 35);
  parent->Margins()->SetTop(10); // the parent's margins
  EXPECT_EQ(top->Top(), 10);
  EXPECT_EQ(client->Top(), 45);
  top->SetVisible(false); // its visibility
  EXPECT_EQ(client->Top(), 10);
  top->SetVisible(true);
  top->Free(); // leaving
  parent->SetHeight(90);
  EXPECT_EQ(client->Top(), 10);
  EXPECT_EQ(client->Height(), 80);
  // Switched off: everything stays.
  parent->SetDisableDefaultAlign(true);
  parent->SetWidth(60);
  EXPECT_EQ(client->Width(), 100);
}

TEST_F(VisualTest, AHorizontalChildKeepsItsPlaceOverRepeatedLayouts) {
  auto *parent = Root(0, 0, 100, 100);
  auto *child = Box(0, 40, 10, 10, 0xFF000000u, parent);
  child->Padding()->SetRect({2, 3, 2, 3});
  child->SetAlign(vaHorizontal);
  for (float width : {120.f, 80.f, 100.f})
    parent->SetWidth(width);
  EXPECT_EQ(child->Top(), 40);
  EXPECT_EQ(child->Width(), 96);
}

} // namespace
