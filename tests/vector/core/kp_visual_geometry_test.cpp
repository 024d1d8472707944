// The visual object's geometry: matrices and conversions, rectangles, size and bounds setters
// with constraints, the cached opacity and enabled state, visibility, streams.

#include "tests/vector/core/visual_fixture.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using core_testing::Contains;
using core_testing::VisualTest;

// EXPECT_NEAR absorbs the rounding that sines and cosines of a turn leave behind, and it fails on
// a NaN, because no comparison with NaN holds. Both checks are non-fatal, so a wrong point reports
// X and Y together.
void ExpectPoint(const TkpPoint &p, float x, float y) {
  EXPECT_NEAR(p.X, x, 1e-3f);
  EXPECT_NEAR(p.Y, y, 1e-3f);
}

// Here expected holds the four edges, not x, y, width and height: {35, -5, 85, 95} is a box 50
// wide and 100 high.
void ExpectRect(const TkpRect &r, const TkpRect &expected) {
  EXPECT_NEAR(r.Left, expected.Left, 1e-3f);
  EXPECT_NEAR(r.Top, expected.Top, 1e-3f);
  EXPECT_NEAR(r.Right, expected.Right, 1e-3f);
  EXPECT_NEAR(r.Bottom, expected.Bottom, 1e-3f);
}

// Other tests lean on these values, for instance the width of 50 that an object keeps when no
// layout reaches it, and the rotation centre given as a fraction of the size.
TEST_F(VisualTest, ANewObjectHasItsDefaults) {
  auto *o = Make<TkpVisualObject>();
  EXPECT_EQ(o->Width(), 50);
  EXPECT_EQ(o->Height(), 50);
  EXPECT_EQ(o->Position()->Point(), (TkpPoint{0, 0}));
  EXPECT_EQ(o->Scale()->Point(), (TkpPoint{1, 1}));
  EXPECT_EQ(o->RotateCenter()->Point(), (TkpPoint{0.5f, 0.5f}));
  EXPECT_EQ(o->Opacity(), 1);
  EXPECT_TRUE(o->Visible());
  EXPECT_TRUE(o->Enabled());
  EXPECT_TRUE(o->HitTest());
  EXPECT_FALSE(o->CanFocused());
  EXPECT_EQ(o->Align(), vaNone);
  EXPECT_EQ(o->TabOrder(), -1);
  EXPECT_EQ(o->OverlayMode(), u"None");
  EXPECT_TRUE(o->TooltipPanelAutoSetCore());
  EXPECT_FLOAT_EQ(o->TooltipPanelFadeInDuration(), 0.2f);
  o->Free();
}

// Local points mapped to the scene for one transform.
struct MatrixCase {
  // Becomes the suffix of the test's name through the generator at the end of the suite, so it has
  // to be unique within the suite and made of characters GoogleTest accepts.
  const char *name;
  TkpPoint position, scale, center;
  float angle, width, height;
  TkpPoint local, absolute;
};

class VisualMatrix : public VisualTest, public testing::WithParamInterface<MatrixCase> {};

// The transform is set through the separate setters, and the matrix has to reflect all of them
// once a point is mapped.
TEST_P(VisualMatrix, MapsLocalPointsAndBack) {
  const MatrixCase &c = GetParam();
  auto *o = Make<TkpVisualObject>();
  o->SetBounds(c.position.X, c.position.Y, c.width, c.height);
  o->Scale()->SetPoint(c.scale);
  o->RotateCenter()->SetPoint(c.center);
  o->SetRotateAngle(c.angle);
  ExpectPoint(o->LocalToAbsolute(c.local), c.absolute.X, c.absolute.Y);
  // The way back starts from the expected scene point rather than from the result above, so an
  // error in one direction cannot cancel out an error in the other.
  ExpectPoint(o->AbsoluteToLocal(c.absolute), c.local.X, c.local.Y);
  o->Free();
}

// A point is turned about the centre (fraction times size), then scaled, then moved. TurnedCorner:
// the centre is (50, 25), the corner lies at (-50, -25) from it, a quarter turn makes that (25,
// -50), which gives (75, -25) and, with the position (10, 20) added, (85, -5). In TurnedThenScaled
// (10, 0) turns to (0, 10) and the X scale of 2 has nothing left to stretch; scaling first would
// have given (0, 20).
INSTANTIATE_TEST_SUITE_P(
    Transforms, VisualMatrix,
    testing::Values(
        MatrixCase{"Identity", {0, 0}, {1, 1}, {0.5f, 0.5f}, 0, 50, 50, {3, 4}, {3, 4}},
        MatrixCase{"Moved", {10, 20}, {1, 1}, {0.5f, 0.5f}, 0, 50, 50, {3, 4}, {13, 24}},
        MatrixCase{"Scaled", {10, 20}, {2, 3}, {0.5f, 0.5f}, 0, 50, 50, {3, 4}, {16, 32}},
        // A quarter turn about the centre keeps the centre where it is.
        MatrixCase{"TurnedCentre", {10, 20}, {1, 1}, {0.5f, 0.5f}, 90, 100, 50, {50, 25}, {60, 45}},
        MatrixCase{"TurnedCorner", {10, 20}, {1, 1}, {0.5f, 0.5f}, 90, 100, 50, {0, 0}, {85, -5}},
        // About the top-left corner.
        MatrixCase{"TurnedAboutOrigin", {0, 0}, {1, 1}, {0, 0}, 90, 100, 50, {10, 0}, {0, 10}},
        // The turn applies to the unscaled object, then the scale.
        MatrixCase{"TurnedThenScaled", {0, 0}, {2, 1}, {0, 0}, 90, 100, 50, {10, 0}, {0, 10}},
        MatrixCase{"Mirrored", {100, 0}, {-1, 1}, {0.5f, 0.5f}, 0, 50, 50, {10, 5}, {90, 5}}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(VisualTest, ATurnedObjectsAbsoluteRectangleIsItsBoundingBox) {
  auto *o = Make<TkpVisualObject>();
  o->SetBounds(10, 20, 100, 50);
  o->SetRotateAngle(90);
  // 50 x 100, centred on the same point (60, 45).
  ExpectRect(o->GetAbsoluteRect(), {35, -5, 85, 95});
  EXPECT_NEAR(o->AbsoluteWidth(), -50, 1e-3f); // the mapped size vector (100, 50) turned
  EXPECT_NEAR(o->AbsoluteHeight(), 100, 1e-3f);
  // Resizing a turned object turns it about its new centre.
  o->SetWidth(60);
  // The local centre is now (30, 25), in the scene (40, 45). The turned box is 50 x 60 around it,
  // hence 15 to 65 across and 15 to 75 down.
  ExpectRect(o->GetAbsoluteRect(), {15, 15, 65, 75});
  o->Free();
}

TEST_F(VisualTest, AbsoluteMatricesFollowAncestorsUntilAsked) {
  auto *parent = Box(10, 10, 80, 60);
  auto *child = Box(5, 5, 20, 20, 0xFF00FF00u, parent);
  // Changed after the child was added, so the child's absolute matrix has to pick up a change made
  // only to its ancestor.
  parent->Scale()->SetPoint({2, 2});
  // The parent's scale also stretches the child's offset: 10 + 5 * 2 = 20.
  ExpectPoint(child->LocalToAbsolute({0, 0}), 20, 20);
  EXPECT_EQ(child->GetAbsoluteScale(), (TkpPoint{2, 2}));
  parent->Position()->SetPoint({0, 0});
  // With the parent at the origin only its scale is left: (5 + 1) * 2 = 12.
  ExpectPoint(child->LocalToAbsolute({1, 1}), 12, 12);
  // Re-parented: the matrix is computed under the new parent.
  auto *other = Box(50, 0, 10, 10);
  child->SetParent(other);
  // The old parent's scale of 2 must be gone: 50 + 5 = 55 and 0 + 5 = 5.
  ExpectPoint(child->LocalToAbsolute({0, 0}), 55, 5);
  parent->Free();
  other->Free();
}

TEST_F(VisualTest, AZeroScaleNeverHitsAndNoNumberReachesAMatrix) {
  auto *root = Root(0, 0, 100, 80);
  auto *o = Box(10, 10, 40, 40, 0xFF00FF00u, root);
  // Otherwise the root itself would be the answer wherever the object is missed, and the nullptr
  // checks below could not hold.
  root->SetHitTest(false);
  EXPECT_EQ(root->ObjectByPoint(20, 20), o);
  // A zero scale collapses the box onto its position and leaves a matrix that has no inverse, so a
  // hit test cannot simply map the point back.
  o->Scale()->SetPoint({0, 0});
  // The points cover a spot outside the box, the spot (10, 10) it collapses onto, and spots the
  // unscaled box would have covered.
  for (float x : {0.f, 10.f, 11.f, 20.f, 49.f})
    EXPECT_EQ(root->ObjectByPoint(x, x), nullptr) << x;
  EXPECT_FALSE(o->PointInObject(10, 10));
  // Bad numbers are refused or count as 0.
  o->Scale()->SetPoint({1, 1});
  o->Position()->SetPoint({NAN, 10});
  o->SetWidth(NAN);
  o->SetRotateAngle(NAN);
  o->SetBounds(NAN, INFINITY, NAN, -INFINITY);
  // Still the width from the start: neither SetWidth nor SetBounds let the NaN replace it.
  EXPECT_EQ(o->Width(), 40);
  EXPECT_EQ(o->RotateAngle(), 0);
  const TkpRect r = o->GetAbsoluteRect();
  EXPECT_TRUE(std::isfinite(r.Left) && std::isfinite(r.Top));
  EXPECT_TRUE(std::isfinite(o->AbsoluteToLocal({5, 5}).X));
  // Nothing is checked afterwards; the call only has to return when given no canvas and a width
  // that is not a number.
  o->PaintTo(nullptr, {0, 0, NAN, 10});
  EXPECT_EQ(o->MakeScreenshotByScale(NAN), nullptr);
}

struct OpacityCase {
  float in, stored;
};

class VisualOpacity : public VisualTest, public testing::WithParamInterface<OpacityCase> {};

TEST_P(VisualOpacity, StaysWithinZeroAndOne) {
  auto *o = Make<TkpVisualObject>();
  o->SetOpacity(GetParam().in);
  EXPECT_FLOAT_EQ(o->Opacity(), GetParam().stored);
  o->Free();
}

// NaN compares false with both limits, so a clamp built from comparisons alone could let it
// through; it has to be stored as 0. There is no name generator here, so the cases are numbered.
INSTANTIATE_TEST_SUITE_P(Setter, VisualOpacity,
                         testing::Values(OpacityCase{0.25f, 0.25f}, OpacityCase{1.5f, 1},
                                         OpacityCase{-0.2f, 0}, OpacityCase{NAN, 0}));

// Absolute opacity of a chain root > a > b > c, with some of them disabled.
struct DimCase {
  const char *name;
  bool a_enabled, b_enabled;
  float a_opacity, b_opacity, c_opacity; // expected absolute opacities (own opacity 0.5 on b)
};

class VisualDimming : public VisualTest, public testing::WithParamInterface<DimCase> {};

TEST_P(VisualDimming, DisabledObjectsBelowTheRootsChildrenAreDimmed) {
  const DimCase &c = GetParam();
  auto *root = Root(0, 0, 100, 80);
  auto *a = Box(0, 0, 50, 50, 0xFF000000u, root);
  auto *b = Box(0, 0, 40, 40, 0xFF000000u, a);
  auto *child = Box(0, 0, 10, 10, 0xFF000000u, b);
  // Set on b alone, so child shows how an ancestor's opacity is multiplied in while its own stays
  // at 1.
  b->SetOpacity(0.5f);
  a->SetEnabled(c.a_enabled);
  b->SetEnabled(c.b_enabled);
  EXPECT_FLOAT_EQ(a->GetAbsoluteOpacity(), c.a_opacity);
  EXPECT_FLOAT_EQ(b->GetAbsoluteOpacity(), c.b_opacity);
  EXPECT_FLOAT_EQ(child->GetAbsoluteOpacity(), c.c_opacity);
  EXPECT_EQ(child->GetAbsoluteEnabled(), c.a_enabled && c.b_enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, VisualDimming,
    testing::Values(DimCase{"AllEnabled", true, true, 1, 0.5f, 0.5f},
                    // A disabled child of the root is not dimmed; below it every level is.
                    DimCase{"ChildOfRootDisabled", false, true, 1, 0.4f, 0.32f},
                    DimCase{"InnerDisabled", true, false, 1, 0.4f, 0.32f}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(VisualTest, EnablingAgainAndMovingFollowTheNewChain) {
  auto *root = Root(0, 0, 100, 80);
  auto *off = Box(0, 0, 50, 50, 0xFF000000u, root);
  auto *mid = Box(0, 0, 50, 50, 0xFF000000u, off);
  off->SetEnabled(false);
  auto *child = Box(0, 0, 10, 10, 0xFF000000u, root);
  // Asked before the move on purpose: the enabled state is now cached as true, and the move has to
  // discard it.
  EXPECT_TRUE(child->GetAbsoluteEnabled());
  mid->AddObject(child); // into a disabled branch: its cached state does not survive
  EXPECT_FALSE(child->GetAbsoluteEnabled());
  EXPECT_EQ(root->ObjectByPoint(5, 5), root); // a disabled branch hides its objects
  off->SetEnabled(true);
  EXPECT_TRUE(child->GetAbsoluteEnabled());
  EXPECT_EQ(root->ObjectByPoint(5, 5), child);
}

struct ConstraintCase {
  const char *name;
  // A limit of 0 means no limit: BelowMin has a maximum of 0 and still stores 20.
  int min_w, max_w;
  float set, stored;
};

class VisualConstraints : public VisualTest, public testing::WithParamInterface<ConstraintCase> {};

TEST_P(VisualConstraints, LimitTheWidth) {
  const ConstraintCase &c = GetParam();
  auto *o = Root(0, 0, 50, 50);
  o->Constraints()->SetMinWidth(c.min_w);
  o->Constraints()->SetMaxWidth(c.max_w);
  o->SetWidth(c.set);
  EXPECT_EQ(o->Width(), c.stored);
  // The same limits must hold on this second route, which sets position and size together.
  o->SetBounds(0, 0, c.set, 30);
  EXPECT_EQ(o->Width(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Limits, VisualConstraints,
                         testing::Values(ConstraintCase{"AboveMax", 0, 100, 150, 100},
                                         ConstraintCase{"BelowMin", 20, 0, 10, 20},
                                         ConstraintCase{"Inside", 20, 100, 60, 60},
                                         ConstraintCase{"NoLimits", 0, 0, 500, 500}),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(VisualTest, NewConstraintsApplyAtOnce) {
  auto *o = Root(0, 0, 150, 50);
  // No size is set after this; the constraint itself has to cut the width of 150 down.
  o->Constraints()->SetMaxWidth(100);
  EXPECT_EQ(o->Width(), 100);
}

TEST_F(VisualTest, ASizeSetOutsideASceneOrWhileLoadingOnlyStores) {
  auto *parent = Make<TkpVisualObject>();
  auto *aligned = Make<TkpVisualObject>(parent);
  aligned->SetAlign(vaClient);
  parent->SetWidth(120); // no scene: no layout
  // Still the default width; a layout would have made the client child 120 wide.
  EXPECT_EQ(aligned->Width(), 50);
  parent->Free();
}

TEST_F(VisualTest, BoundsRectKeepsATurnedObjectsCentre) {
  auto *o = Root(20, 20, 40, 20);
  o->SetRotateAngle(90);
  // Taken before the resize, as the reference: the local centre (20, 10) of the 40 x 20 box lies
  // at (40, 30) in the scene whatever the angle.
  const TkpPoint centre = o->LocalToAbsolute({20, 10});
  o->SetBoundsRect({-10, -5, 50, 25}); // 60 x 30, centred on the old local centre
  EXPECT_EQ(o->Width(), 60);
  EXPECT_EQ(o->Height(), 30);
  // The new local centre (30, 15) must land on the same scene point, so the position has to shift
  // along with the size.
  ExpectPoint(o->LocalToAbsolute({30, 15}), centre.X, centre.Y);
  // A negative size flips the scale instead.
  o->SetRotateAngle(0);
  // Right lies left of Left, a width of -10: it is stored as 10 with an X scale of -1.
  o->SetBoundsRect({10, 0, 0, 10});
  EXPECT_EQ(o->Width(), 10);
  EXPECT_EQ(o->Scale()->X(), -1);
}

TEST_F(VisualTest, ZOrderClampsAndLeftAndTopAreThePosition) {
  auto *parent = Root(0, 0, 100, 80);
  auto *a = Box(0, 0, 10, 10, 0xFF000000u, parent);
  auto *b = Box(0, 0, 10, 10, 0xFF000000u, parent);
  auto *c = Box(0, 0, 10, 10, 0xFF000000u, parent);
  // With three children the valid places are 0 to 2, so 99 becomes 2 and, below, -5 becomes 0.
  a->SetZOrder(99);
  EXPECT_EQ(parent->Children(2), a);
  a->SetZOrder(-5);
  EXPECT_EQ(parent->Children(0), a);
  // The order went from a, b, c to b, c, a and back to a, b, c, so c is last again.
  EXPECT_EQ(c->ZOrder(), 2);
  b->SetLeft(7);
  b->SetTop(8);
  EXPECT_EQ(b->Position()->Point(), (TkpPoint{7, 8}));
  // Edges in the parent's coordinates: 7 + 10 = 17 and 8 + 10 = 18.
  EXPECT_EQ(b->GetParentedRect(), (TkpRect{7, 8, 17, 18}));
}

TEST_F(VisualTest, HidingAFocusedObjectClearsTheFocus) {
  auto *o = Root(0, 0, 20, 20);
  o->SetCanFocused(true);
  o->SetFocus();
  ASSERT_EQ(scene->GetFocused(), o);
  EXPECT_TRUE(o->IsFocused());
  o->SetVisible(false);
  EXPECT_EQ(scene->GetFocused(), nullptr);
  EXPECT_FALSE(o->IsFocused());
  o->SetVisible(true);
  // Hiding dropped the focus and showing does not bring it back here, so it is requested again
  // before the same is tried with disabling.
  o->SetFocus();
  o->SetEnabled(false);
  EXPECT_FALSE(o->GetAbsoluteEnabled());
  EXPECT_EQ(scene->GetFocused(), nullptr);
}

TEST_F(VisualTest, LeavingTheSceneKillsTheFocusAndRunsItsHandler) {
  auto *root = Root(0, 0, 100, 80);
  auto *o = Box(0, 0, 20, 20, 0xFF000000u, root);
  o->SetCanFocused(true);
  int kills = 0;
  // The lambda holds kills by reference; that works because o is freed before the test's locals go
  // away.
  o->OnKillFocus = TNotifyEvent::FromFunction([&](TObject *) { ++kills; });
  o->SetFocus();
  // Removing detaches the object without freeing it, which is why it can be added again below.
  root->RemoveObject(o);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(o->IsFocused());
  root->AddObject(o);
  o->SetFocus();
  o->Free(); // freed while focused: the handler runs once more, the host forgets it
  EXPECT_EQ(kills, 2);
  EXPECT_EQ(scene->GetFocused(), nullptr);
}

TEST_F(VisualTest, StreamsWriteWhatDiffersAndReadItBack) {
  auto *o = Make<TTestBox>();
  o->SetName("Box");
  std::string text = core_testing::WriteText(o);
  EXPECT_FALSE(Contains(text, "Opacity")); // 1 is not written
  // Width is written although this test has not set it yet, while OverlayMode, like Opacity, is
  // left out.
  EXPECT_TRUE(Contains(text, "Width = "));
  EXPECT_FALSE(Contains(text, "OverlayMode"));
  o->SetOpacity(0.5f);
  o->SetAlign(vaClient);
  o->SetBounds(3, 4, 30, 40);
  o->SetRotateAngle(45);
  o->Margins()->SetRect({1, 2, 3, 4});
  o->SetHandlerName(TkpHandler::OnClick_, "Clicked");
  o->SetHint(u"hint");
  o->SetCanFocused(true);
  text = core_testing::WriteText(o);
  auto *copy = Make<TTestBox>();
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  EXPECT_FLOAT_EQ(copy->Opacity(), 0.5f);
  EXPECT_EQ(copy->Align(), vaClient);
  EXPECT_EQ(copy->Position()->Point(), (TkpPoint{3, 4}));
  EXPECT_EQ(copy->Width(), 30);
  EXPECT_EQ(copy->RotateAngle(), 45);
  EXPECT_EQ(copy->Margins()->Rect(), (TkpRect{1, 2, 3, 4}));
  EXPECT_EQ(copy->HandlerName(TkpHandler::OnClick_), "Clicked");
  EXPECT_EQ(copy->Hint(), u"hint");
  EXPECT_TRUE(copy->CanFocused());
  // Loaded built the matrix.
  const TkpPoint expected = o->LocalToAbsolute({15, 20});
  // The point is the centre of the 30 x 40 box, which the turn leaves in place: with the position
  // (3, 4) both objects map it to (18, 24).
  ExpectPoint(copy->LocalToAbsolute({15, 20}), expected.X, expected.Y);
  o->Free();
  copy->Free();
}

TEST_F(VisualTest, BeginUpdateHoldsRepaintsAndLayoutUntilTheEnd) {
  auto *root = Root(0, 0, 100, 80);
  auto *child = Box(0, 0, 10, 10, 0xFF000000u, root);
  child->SetAlign(vaClient);
  // Repaints pending from the setup are drawn first, so that the count of 0 below speaks for the
  // changes made inside the update.
  scene->Draw();
  scene->Draw();
  root->BeginUpdate();
  // BeginUpdate was called on the root only; the count reaches its children, so a change made to
  // the child directly is held back as well.
  EXPECT_EQ(child->UpdateCount(), 1);
  root->SetWidth(60);
  child->SetOpacity(0.5f);
  EXPECT_EQ(scene->GetUpdateRectsCount(), 0);
  // Still the width from the layout before the update, although the root is already 60 wide.
  EXPECT_EQ(child->Width(), 100);
  root->EndUpdate();
  EXPECT_EQ(child->Width(), 60);
  EXPECT_GT(scene->GetUpdateRectsCount(), 0);
}

} // namespace
