// Painting on the offscreen host, probed at chosen pixels: order, clipping, ClipParent, the
// drag frame, update rectangles, painting into another canvas, effects and visual brushes.

#include "tests/vector/core/visual_fixture.h"

#include "rtl/class_builder.h"
#include "tests/support/expected_failures.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using core_testing::Near;
using core_testing::Unpremultiply;
using core_testing::VisualTest;

// All four are fully opaque with channels of 0 or 255, so they have the same value premultiplied
// or not and pixels can be compared with them exactly.
constexpr TkpColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kWhite = 0xFFFFFFFFu;

// A box whose painting fails on request.
class TFailingBox : public TTestBox {
  TAMSEL_CLASS(TFailingBox, TTestBox)
public:
  using TTestBox::TTestBox;
  // The box is drawn before the throw, so a failing paint has already touched the canvas and
  // whatever state the caller set up for it. The flag is read at each call, so one object can fail
  // first and paint normally later.
  void Paint() override {
    TTestBox::Paint();
    if (fail)
      throw std::runtime_error("paint");
  }
  bool fail = false;
};
TAMSEL_PUBLISH(TFailingBox, b) {}

TkpColor BitmapPixel(const TkpBitmap &bitmap, int x, int y) {
  return Unpremultiply(bitmap.Pixels(x, y));
}

// True if one of the scene's pending update rectangles holds the point, edges included. Each
// rectangle is tested by itself, and an empty list gives false, so ask before a draw uses the list
// up.
bool Covers(IplScene &scene, const TkpPoint &p) {
  for (int i = 0; i < scene.GetUpdateRectsCount(); ++i) {
    const TkpRect r = scene.GetUpdateRect(i);
    if (p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom)
      return true;
  }
  return false;
}

// Red spans (10, 10)-(50, 50) and green (30, 30)-(70, 70), so they share (30, 30)-(50, 50). The
// probe at (40, 40) lies in both and shows which was painted last.
TEST_F(VisualTest, ChildrenPaintInListOrderTheLastOnTop) {
  auto *root = Root(0, 0, 100, 80, kWhite);
  Box(10, 10, 40, 40, kRed, root);
  Box(30, 30, 40, 40, kGreen, root);
  DrawAll();
  EXPECT_EQ(Pixel(5, 5), kWhite);
  EXPECT_EQ(Pixel(20, 20), kRed);
  EXPECT_EQ(Pixel(40, 40), kGreen); // the overlap is the later child's
  EXPECT_EQ(Pixel(60, 60), kGreen);
  // Index 1 is the green box, the second one added. Moved to the back it is painted first, and red
  // takes the overlap.
  root->Children(1)->SendToBack();
  DrawAll();
  EXPECT_EQ(Pixel(40, 40), kRed);
}

TEST_F(VisualTest, AClippingParentCutsItsChildrenAndTheirUpdateRectangles) {
  auto *root = Root(0, 0, 100, 80, 0);
  auto *parent = Box(10, 10, 30, 30, kRed, root);
  auto *child = Box(20, 20, 30, 30, kGreen, parent); // sticks out to (60, 60)
  DrawAll();
  EXPECT_EQ(Pixel(55, 55), kGreen); // a parent that does not clip shows it
  // The parent's own (10, 10)-(40, 40) joined with the child's (30, 30)-(60, 60): an object that
  // does not clip must report its children's area too, or what sticks out would not be redrawn
  // with it.
  EXPECT_EQ(parent->GetUpdateRect(), (TkpRect{10, 10, 60, 60}));
  parent->SetClipChildren(true); // its own repaint clears what stuck out
  // The test adds no update rectangle here, so (55, 55) can go back to clear only if switching the
  // clipping on has itself marked the old, larger area.
  scene->Draw();
  EXPECT_EQ(Pixel(55, 55), 0u);
  EXPECT_EQ(Pixel(35, 35), kGreen);
  // The child's (30, 30)-(60, 60) cut by the parent's (10, 10)-(40, 40).
  EXPECT_EQ(child->GetUpdateRect(), (TkpRect{30, 30, 40, 40}));
  // Nor is it found there.
  EXPECT_EQ(root->ObjectByPoint(55, 55), root);
  EXPECT_EQ(root->ObjectByPoint(35, 35), child);
}

// The hole spans (5, 5)-(35, 35) and the blue sibling (10, 10)-(30, 30). So (7, 7) is in the hole
// but beside the sibling, (15, 15) is in both, and (50, 50) is outside the hole where the parent's
// red stays.
TEST_F(VisualTest, AClipParentChildCutsAHoleInItsParentsOwnPaintOnly) {
  auto *root = Root(0, 0, 100, 80, 0);
  auto *parent = Box(0, 0, 60, 60, kRed, root);
  Box(10, 10, 20, 20, kBlue, parent); // a sibling under the hole
  auto *hole = new TkpVisualObject(nullptr);
  hole->SetBounds(5, 5, 30, 30);
  hole->SetClipParent(true);
  parent->AddObject(hole);
  DrawAll();
  EXPECT_EQ(Pixel(50, 50), kRed);
  EXPECT_EQ(Pixel(7, 7), 0u);      // the parent's paint has the hole
  EXPECT_EQ(Pixel(15, 15), kBlue); // its other children do not
}

// The probe at (1, 30) sits on the left border, where the frame goes, and (30, 30) in the middle
// must stay white. The frame's colour is compared with a tolerance of 4 per the helper's measure,
// not exactly.
TEST_F(VisualTest, SomethingDraggedOverAnObjectDrawsAFrame) {
  auto *root = Root(0, 0, 100, 80, 0);
  auto *target = Box(0, 0, 60, 60, kWhite, root);
  DrawAll();
  TkpDragObject data;
  target->DragEnter(data, {10, 10});
  DrawAll();
  EXPECT_TRUE(Near(Pixel(1, 30), 0xFF4D8CDBu, 4)) << std::hex << Pixel(1, 30);
  EXPECT_EQ(Pixel(30, 30), kWhite);
  target->DragLeave();
  DrawAll();
  EXPECT_EQ(Pixel(1, 30), kWhite);
  // Set after the first drag has left, so the second DragEnter is the same action with only this
  // switch changed, and the border stays white.
  target->SetDragDisableHighlight(true);
  target->DragEnter(data, {10, 10});
  DrawAll();
  EXPECT_EQ(Pixel(1, 30), kWhite);
}

TEST_F(VisualTest, OnlyWhatMeetsADirtyRectangleIsPainted) {
  auto *root = Root(0, 0, 100, 80, 0);
  root->SetHitTest(false);
  auto *left = Box(0, 0, 20, 20, kRed, root);
  auto *right = Box(70, 0, 20, 20, kGreen, root);
  auto *empty = Box(40, 0, 0, 20, kBlue, root); // no width: never painted, nor its children
  auto *inside = Box(0, 0, 0, 5, kBlue, empty);
  DrawAll();
  // The counts are taken after the full draw and compared as differences, since how often that
  // draw paints a box is not what is tested.
  const int left_paints = left->paints, right_paints = right->paints;
  EXPECT_GT(left_paints, 0);
  EXPECT_EQ(empty->paints + inside->paints, 0);
  // This meets the left box at (0, 0)-(20, 20) but not the right one, which starts at x = 70.
  scene->AddUpdateRect({2, 2, 6, 6});
  scene->Draw();
  EXPECT_EQ(left->paints, left_paints + 1);
  EXPECT_EQ(right->paints, right_paints);
}

// Focus widens the rectangle by 5 on each side: (10, 10)-(30, 30) becomes (5, 5)-(35, 35). The
// focus is dropped again before the child is added, so that the last expectation shows the child's
// share alone.
TEST_F(VisualTest, UpdateRectanglesGrowForFocusAndChildrenThatStickOut) {
  auto *root = Root(0, 0, 100, 80, 0);
  auto *o = Box(10, 10, 20, 20, kRed, root);
  o->SetCanFocused(true);
  EXPECT_EQ(o->GetUpdateRect(), (TkpRect{10, 10, 30, 30}));
  o->SetFocus();
  EXPECT_EQ(o->GetUpdateRect(), (TkpRect{5, 5, 35, 35}));
  o->KillFocus();
  scene->SetFocused(nullptr);
  EXPECT_EQ(o->GetUpdateRect(), (TkpRect{10, 10, 30, 30}));
  // In the scene this child covers (25, 5)-(35, 15). Joined with the object's (10, 10)-(30, 30)
  // that gives (10, 5)-(35, 30).
  Box(15, -5, 10, 10, kGreen, o);
  EXPECT_EQ(o->GetUpdateRect(), (TkpRect{10, 5, 35, 30}));
}

TEST_F(VisualTest, PaintToAtScaleTwoLeavesTheObjectAsItWas) {
  auto *root = Root(0, 0, 100, 80, 0);
  auto *o = Box(30, 20, 20, 10, kRed, root);
  Box(10, 0, 10, 10, kGreen, o);
  o->SetRotateAngle(30);
  // Kept to compare at the end: it depends on position, scale and angle together, so it also shows
  // whether the derived geometry was restored, not just the three properties.
  const TkpRect update = o->GetUpdateRect();
  // The 20 x 10 object gives a 40 x 20 bitmap. Its green child at x 10 to 20 lands at 20 to 40, so
  // (30, 10) is green and (10, 10) still red.
  TOwned<TkpBitmap> shot = o->MakeScreenshotByScale(2);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 40);
  EXPECT_EQ(shot->Height(), 20);
  EXPECT_EQ(BitmapPixel(*shot, 10, 10), kRed); // unrotated, twice the size
  EXPECT_EQ(BitmapPixel(*shot, 30, 10), kGreen);
  EXPECT_EQ(o->Position()->Point(), (TkpPoint{30, 20}));
  EXPECT_EQ(o->Scale()->Point(), (TkpPoint{1, 1}));
  EXPECT_EQ(o->RotateAngle(), 30);
  EXPECT_EQ(o->GetUpdateRect(), update);
  EXPECT_FALSE(scene->GetDisableUpdate());
  TOwned<TkpBitmap> same = o->MakeScreenshot();
  ASSERT_TRUE(same);
  EXPECT_EQ(same->Width(), 20);
  EXPECT_EQ(BitmapPixel(*same, 15, 5), kGreen);
}

TEST_F(VisualTest, PaintToPutsEverythingBackWhenPaintingFails) {
  auto *root = Root(0, 0, 100, 80, 0);
  auto *o = new TFailingBox(nullptr);
  o->SetBounds(30, 20, 20, 10);
  root->AddObject(o);
  o->fail = true;
  auto bitmap = MakeOwned<TkpBitmap>(40, 20);
  {
    // The exception must not leave PaintTo: it is expected to be reported as exactly one failure.
    // The block keeps that expectation to this single call.
    testing_support::ExpectedFailures expected;
    o->PaintTo(bitmap->Canvas(), {0, 0, 40, 20});
    EXPECT_EQ(expected.Count(), 1);
  }
  EXPECT_EQ(o->Position()->Point(), (TkpPoint{30, 20}));
  EXPECT_EQ(o->Scale()->Point(), (TkpPoint{1, 1}));
  EXPECT_EQ(o->Parent(), root);
  // Checks the absolute transform as well as the stored position. Had the temporary placement for
  // the bitmap survived, later hit tests and draws would use the wrong place.
  EXPECT_EQ(o->LocalToAbsolute({0, 0}), (TkpPoint{30, 20}));
  EXPECT_FALSE(scene->GetDisableUpdate());
  EXPECT_EQ(o->Canvas(), scene->GetCanvas());
  // Without a scene nothing is painted.
  root->RemoveObject(o);
  // The failed paint may have drawn the box before it threw, so the bitmap is wiped. With the
  // failure switched off too, an empty result below can come only from the lack of a scene.
  bitmap->Clear(0);
  o->fail = false;
  o->PaintTo(bitmap->Canvas(), {0, 0, 40, 20});
  EXPECT_EQ(bitmap->Pixels(10, 10), 0u);
  // Even without a scene the caller gets a bitmap, not null; it is just blank.
  TOwned<TkpBitmap> blank = o->MakeScreenshot();
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->Pixels(10, 5), 0u);
  // Taken out of the tree above, the object no longer goes with its parent, so the test frees it.
  o->Free();
}

class VisualEffects : public VisualTest {
protected:
  // Builds a red 20 x 20 object at (20, 20) with an effect of spread 4 inside it. Enabling is left
  // to the tests, so that spread and paint mode can be set before the effect is first drawn.
  VisualEffects() {
    RegisterClass(TTestEffect::StaticClassInfo());
    root = Root(0, 0, 100, 80, 0);
    object = Box(20, 20, 20, 20, kRed, root);
    effect = new TTestEffect(nullptr);
    effect->SetSpread(4);
    object->AddObject(effect);
  }
  TTestBox *root = nullptr;
  TTestBox *object = nullptr;
  TTestEffect *effect = nullptr;
};

TEST_F(VisualEffects, TheBitmapIsRebuiltOnlyWhenStale) {
  effect->SetEnabled(true);
  EXPECT_TRUE(object->HasEffect());
  DrawAll();
  // The counter goes up with each rebuild of the effect's bitmap, so it tells a rebuild from a
  // draw of the cached one, which the pixels cannot.
  EXPECT_EQ(effect->processed, 1);
  // The object is painted at offset (4, 4) of a 28 x 28 bitmap drawn over (-4, -4)-(24, 24):
  // the silhouette lies under the object.
  EXPECT_EQ(effect->EffectBitmap()->Width(), 28);
  EXPECT_EQ(Pixel(30, 30), kRed);
  // Inside the effect's area but outside the object: (18, 18) is (2, 2) in the bitmap, in the
  // margin of 4, which this effect leaves clear.
  EXPECT_EQ(Pixel(18, 18), 0u);
  for (int i = 0; i < 3; ++i)
    DrawAll();
  EXPECT_EQ(effect->processed, 1); // plain repaints draw the cached bitmap
  EXPECT_EQ(Pixel(30, 30), kRed);
  effect->SetColor(kGreen); // a change of the effect marks it stale
  DrawAll();
  EXPECT_EQ(effect->processed, 2);
  object->SetColor(kBlue);
  object->MarkEffectsStale(); // what a shape's setter does when its look changes
  object->Repaint();
  scene->Draw();
  EXPECT_EQ(effect->processed, 3);
  // Built at the absolute scale.
  root->Scale()->SetPoint({2, 2});
  // Marked by hand so that the rebuild does not depend on the scale change. The size is (20 + 2 *
  // 4) * 2 = 56, and the effect is handed the scale 2.
  object->MarkEffectsStale();
  DrawAll();
  EXPECT_EQ(effect->EffectBitmap()->Width(), 56);
  EXPECT_FLOAT_EQ(effect->last_data, 2);
}

// A box whose setters go through the store helpers, counting what they ask for.
class THelperBox : public TTestBox {
public:
  using TTestBox::TTestBox;
  // Each setter passes on the helper's result, which is true if the value changed. The fields
  // start at 0, so storing 0 tests the unchanged path and storing 1 the changed one.
  bool SetRepainted(int v) { return StoreRepaint(repainted_value, v); }
  bool SetReshaped(int v) { return StoreReshape(reshaped_value, v); }
  bool SetRestyled(int v) { return StoreRestyle(restyled_value, v); }
  bool SetRealigned(int v) { return StoreRealign(realigned_value, v); }
  // Counts and still runs the base version, so the box is really redrawn. The two overrides below
  // only count, which keeps any follow-up work of theirs out of the repaint count.
  void Repaint() override {
    ++repaints;
    TTestBox::Repaint();
  }
  void Realign() override { ++realigns; }
  void Restyle() override { ++restyles; }
  int repainted_value = 0, reshaped_value = 0, restyled_value = 0, realigned_value = 0;
  int repaints = 0, realigns = 0, restyles = 0;
};

TEST_F(VisualEffects, SetterHelpersActOnlyOnAChangedValue) {
  auto *box = new THelperBox(nullptr);
  box->SetBounds(50, 20, 20, 20);
  root->AddObject(box);
  auto *shadow = new TTestEffect(nullptr);
  box->AddObject(shadow);
  shadow->SetEnabled(true);
  // Drawing builds the enabled effect's bitmap and so clears its stale mark. Without this the
  // checks that the effects are not stale would prove nothing.
  DrawAll();
  // Placing and drawing the box may already have counted some calls, hence the starting values.
  const int repaints = box->repaints, realigns = box->realigns;
  EXPECT_FALSE(box->SetRepainted(0));
  EXPECT_FALSE(box->SetReshaped(0));
  EXPECT_FALSE(box->SetRestyled(0));
  EXPECT_FALSE(box->SetRealigned(0));
  EXPECT_EQ(box->repaints, repaints);
  EXPECT_EQ(box->realigns, realigns);
  EXPECT_EQ(box->restyles, 0);
  EXPECT_FALSE(box->EffectsStale());

  // The order matters: the plain repaint is tried while the effects are still fresh. After the
  // reshape they stay stale, since nothing is drawn in between.
  EXPECT_TRUE(box->SetRepainted(1));
  EXPECT_EQ(box->repaints, repaints + 1);
  EXPECT_FALSE(box->EffectsStale()); // drawn again from the cached effect
  EXPECT_TRUE(box->SetReshaped(1));
  EXPECT_EQ(box->repaints, repaints + 2);
  EXPECT_TRUE(box->EffectsStale());
  EXPECT_TRUE(box->SetRestyled(1));
  EXPECT_EQ(box->restyles, 1);
  EXPECT_TRUE(box->SetRealigned(1));
  EXPECT_EQ(box->realigns, realigns + 1);
  // Each of the four fields must hold the 1 it was given: a helper has to store the value as well
  // as report the change.
  EXPECT_EQ(box->repainted_value + box->reshaped_value + box->restyled_value + box->realigned_value,
            4);
}

// The scene's canvas, recording how effect bitmaps are drawn.
class TRecordingCanvas : public TkpCanvasGdiPlus {
  TAMSEL_CLASS(TRecordingCanvas, TkpCanvasGdiPlus)
public:
  using TkpCanvasGdiPlus::TkpCanvasGdiPlus;
  // Notes the flag and passes the call on unchanged, so the picture is the same as without the
  // recording.
  void DrawBitmap(TkpBitmap *bitmap, const TkpRect &src, const TkpRect &dst, float opacity,
                  bool high_speed) override {
    high_speeds.push_back(high_speed);
    TkpCanvasGdiPlus::DrawBitmap(bitmap, src, dst, opacity, high_speed);
  }
  // Static because the scene creates its canvas through the class record and the test holds no
  // pointer to it. Being shared by all instances, it has to be cleared before each measured draw.
  static inline std::vector<bool> high_speeds;
};
TAMSEL_PUBLISH(TRecordingCanvas, b) {}

TEST_F(VisualTest, EffectBitmapsOfTurnedObjectsAreDrawnSmoothly) {
  TkpCanvasClass cls = DefaultCanvasClass();
  cls.Create = [](int w, int h) -> TkpCanvas * { return new TRecordingCanvas(w, h); };
  // Must come before the scene below is made, so that its canvas is created as a recording one.
  // The fixture's own scene already exists, hence a separate host.
  SetDefaultCanvasClass(cls);
  auto host = MakeOwned<TkpOffscreenScene>(nullptr, 100, 80);
  auto *root = Box(0, 0, 100, 80, 0);
  host->AddObject(root);
  auto *object = Box(20, 20, 20, 20, kRed, root); // a root's own effects are not drawn
  auto *effect = new TTestEffect(nullptr);
  object->AddObject(effect);
  effect->SetEnabled(true);
  for (float angle : {0.f, 30.f}) {
    object->SetRotateAngle(angle);
    // Cleared after the angle is set, so the last entry belongs to the draw that follows. At angle
    // 0 the fast mode is expected, at 30 the smooth one.
    TRecordingCanvas::high_speeds.clear();
    host->FullUpdate();
    ASSERT_FALSE(TRecordingCanvas::high_speeds.empty());
    EXPECT_EQ(TRecordingCanvas::high_speeds.back(), angle == 0) << angle;
  }
}

TEST_F(VisualEffects, DisablePaintShowsTheObjectOnlyThroughItsEffect) {
  // With no margin the silhouette covers just the object, so (30, 30) shows blue from the effect
  // or red from the object.
  effect->SetSpread(0);
  effect->SetDisablePaint(true);
  effect->SetEnabled(true);
  DrawAll();
  EXPECT_EQ(Pixel(30, 30), kBlue); // the silhouette, not the object
  // Read just before the change, since only an increase is required. Elsewhere a plain repaint
  // keeps the cached bitmap; here the effect is all that is seen of the object, so an old bitmap
  // would show its old look.
  const int processed = effect->processed;
  object->SetOpacity(0.5f); // a repaint of such an object rebuilds its picture
  scene->Draw();
  EXPECT_GT(effect->processed, processed);
}

TEST_F(VisualEffects, PaintAfterDrawsTheEffectOverTheObjectAndItsChildren) {
  effect->SetSpread(0);
  effect->SetPaintAfter(true);
  // The child covers (20, 20)-(25, 25) in the scene. The probe at (22, 22) would be green if the
  // effect were drawn before the children, and (30, 30) red if before the object.
  Box(0, 0, 5, 5, kGreen, object);
  effect->SetEnabled(true);
  DrawAll();
  EXPECT_EQ(Pixel(30, 30), kBlue);
  EXPECT_EQ(Pixel(22, 22), kBlue);
}

TEST_F(VisualEffects, SwitchingAnEffectOffRepaintsItsArea) {
  effect->SetSpread(10);
  effect->SetEnabled(true);
  DrawAll();
  effect->SetEnabled(false);
  // With spread 10 the effect covers (10, 10)-(50, 50). The check must stand before the draw,
  // which uses up the update rectangles. If only the object's own area were marked, the effect's
  // rim would stay on screen.
  EXPECT_TRUE(Covers(*scene, {11, 11})); // inside the effect's area, outside the object
  DrawAll();
  EXPECT_EQ(effect->processed, 1);
  EXPECT_EQ(Pixel(30, 30), kRed);
}

TEST_F(VisualEffects, AnEffectsDisabledObjectDrawsNone) {
  object->SetEffectsDisabled(true);
  effect->SetEnabled(true);
  // The effect itself is enabled; the object's switch overrules it, and no bitmap is even built.
  EXPECT_FALSE(object->HasEffect());
  DrawAll();
  EXPECT_EQ(effect->processed, 0);
}

// A trigger text against an instance with IsMouseOver and IsFocused.
struct TriggerCase {
  const char *name;
  std::string trigger;
  const char *state;
  bool over, focused, enabled_before, enabled_after;
};

class EffectTriggers : public VisualTest, public testing::WithParamInterface<TriggerCase> {};

TEST_P(EffectTriggers, SwitchTheEffect) {
  const TriggerCase &c = GetParam();
  auto *object = Root(0, 0, 20, 20);
  object->SetCanFocused(true);
  auto *effect = new TTestEffect(nullptr);
  object->AddObject(effect);
  effect->SetTrigger(c.trigger);
  // Set after the trigger text, so the starting value is the case's own. The object's state comes
  // next and the trigger is applied last, because its conditions are read from the object at that
  // moment.
  effect->SetEnabled(c.enabled_before);
  if (c.over)
    object->MouseEnter(); // applies "IsMouseOver" itself; the case applies its own below
  if (c.focused)
    object->SetFocus();
  effect->ApplyTrigger(object, c.state);
  EXPECT_EQ(effect->Enabled(), c.enabled_after);
}

// A trigger that does not name the state passed in leaves the effect as it was, as in OtherState
// and Empty. One that names it enables the effect if all its conditions hold and disables it
// otherwise: in OneFails the mouse is over but the focus is missing, so it goes off. The
// conditions on Nothing and Width count as not holding.
INSTANTIATE_TEST_SUITE_P(
    Texts, EffectTriggers,
    testing::Values(
        TriggerCase{"Over", "IsMouseOver=true", "IsMouseOver", true, false, false, true},
        TriggerCase{"NotOver", "IsMouseOver=true", "IsMouseOver", false, false, true, false},
        TriggerCase{"OtherState", "IsMouseOver=true", "IsFocused", false, true, true, true},
        TriggerCase{"BothHold", "IsMouseOver=true;IsFocused=true", "IsFocused", true, true, false,
                    true},
        TriggerCase{"OneFails", "IsMouseOver=true;IsFocused=true", "IsMouseOver", true, false, true,
                    false},
        TriggerCase{"UnknownOnly", "Nothing=1", "Nothing", false, false, true, false},
        TriggerCase{"NotEnumerated", "Width=50", "Width", false, false, true, false},
        TriggerCase{"Empty", "", "IsMouseOver", true, false, true, true}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(VisualTest, AnEffectReadWithoutEnabledIsDisabled) {
  RegisterClass(TTestEffect::StaticClassInfo());
  auto *effect = Make<TTestEffect>();
  // Switched on and off again, so the false that is left out of the text is one that was set. The
  // reader then has to arrive at false from the absence alone.
  effect->SetEnabled(true);
  effect->SetEnabled(false);
  effect->SetTrigger("IsMouseOver=true");
  const std::string text = core_testing::WriteText(effect);
  EXPECT_FALSE(core_testing::Contains(text, "Enabled"));
  auto *copy = Make<TTestEffect>();
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  EXPECT_FALSE(copy->Enabled());
  EXPECT_EQ(copy->Trigger(), "IsMouseOver=true");
  effect->Free();
  copy->Free();
}

struct FramePenCase {
  const char *name;
  bool pen, enabled;
  TkpColor color;
  float opacity;
  bool draws;
};

class DrawFrameRect : public VisualTest, public testing::WithParamInterface<FramePenCase> {};

// The pixel (2, 10) lies on the frame's left side and (10, 10) inside it, which must stay clear in
// every case since a frame is not filled. The pixels are read after EndScene, and the canvas must
// be left with a solid dash even when nothing is drawn.
TEST_P(DrawFrameRect, DrawsOnlyAVisibleFrame) {
  const FramePenCase &c = GetParam();
  auto bitmap = MakeOwned<TkpBitmap>(20, 20);
  bitmap->Clear(0);
  TLocal<XPen> pen;
  pen.SetEnabled(c.enabled);
  pen.SetColor(c.color);
  pen.SetSize(2);
  TkpCanvas *canvas = bitmap->Canvas();
  canvas->BeginScene();
  plDrawFrameRect(c.pen ? &pen : nullptr, canvas, {2, 2, 18, 18}, c.opacity);
  canvas->EndScene();
  EXPECT_EQ(bitmap->Pixels(2, 10) != 0, c.draws);
  EXPECT_EQ(bitmap->Pixels(10, 10), 0u);
  EXPECT_EQ(canvas->StrokeDash(), plDashSolid);
}

// The last four cases each change one value of the first: no pen, pen disabled, a colour with zero
// alpha, zero opacity. Each alone is enough to draw nothing.
INSTANTIATE_TEST_SUITE_P(Pens, DrawFrameRect,
                         testing::Values(FramePenCase{"Drawn", true, true, kRed, 1, true},
                                         FramePenCase{"NoPen", false, true, kRed, 1, false},
                                         FramePenCase{"Disabled", true, false, kRed, 1, false},
                                         FramePenCase{"Clear", true, true, 0x00FF0000u, 1, false},
                                         FramePenCase{"NoOpacity", true, true, kRed, 0, false}),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(VisualTest, TheGuiderLineOutlinesAnObject) {
  auto *root = Root(0, 0, 100, 80, 0);
  auto *o = Box(10, 10, 40, 40, kWhite, root);
  // Two switches are needed: the scene's pen must be enabled, and the object must ask for the
  // line. The probe at (10, 30) lies on the object's left edge.
  scene->GetGuiderLine()->SetEnabled(true);
  scene->GetGuiderLine()->SetColor(kBlue);
  scene->GetGuiderLine()->SetSize(2);
  o->SetEnabledGuiderLine(true);
  DrawAll();
  EXPECT_EQ(Pixel(10, 30), kBlue);
  EXPECT_EQ(Pixel(30, 30), kWhite);
  o->SetLocked(true); // style parts never show it
  DrawAll();
  EXPECT_EQ(Pixel(10, 30), kWhite);
}

TEST_F(VisualTest, AVisualBrushPaintsItsObjectWithoutDirtyingIt) {
  auto *root = Root(0, 0, 100, 80, 0);
  // Its opacity of 0.4 would show as a mixed colour if it were applied. The brush has to paint the
  // source as opaque and leave the property as it is.
  auto *source = Box(0, 0, 10, 10, kGreen, root);
  source->SetOpacity(0.4f);
  auto *painter = new TkpVisualObject(nullptr);
  painter->SetBounds(50, 0, 40, 40);
  root->AddObject(painter);
  // Runs in the middle of a scene draw, so changing the source in a way that asks for a repaint
  // would queue a new rectangle in each pass, and the scene would not come to rest.
  painter->OnPaint =
      TOnPaintEvent::FromFunction([source](TObject *, TkpCanvas *canvas, const TkpRect &rect) {
        canvas->Fill()->SetStyle(plBrushVisual);
        canvas->Fill()->Visual()->SetVisualObject(source);
        canvas->FillRect(rect, 0, 0, AllCorners, 1);
      });
  DrawAll();
  EXPECT_EQ(Pixel(70, 20), kGreen); // stretched over the painter, at the brush's opacity
  EXPECT_FLOAT_EQ(source->Opacity(), 0.4f);
  // The second draw covers the case where the brush has been used before. The list must be empty
  // afterwards.
  DrawAll();
  EXPECT_EQ(scene->GetUpdateRectsCount(), 0); // nothing asked for another pass
}

} // namespace
