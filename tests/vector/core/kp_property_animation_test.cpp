/*
 * Runs property animations step by step on a small tree, a parent shape with one child, and
 * compares the properties they write with values worked out by hand. An animation is made on the
 * child, finds its target through a property name that may be a dotted path, and writes to it as
 * the fixture's clock is ticked. Numbers, colours, gradients, rectangles, positions, key lists,
 * pictures and paths are covered, with the cases where nothing may be written. Many tests stop
 * half way to check the interpolation and then tick on to check the exact end value.
 */
#include "tests/vector/core/core_fixture.h"

#include "vector/core/kp_animations.h"
#include "vector/core/kp_position_animation.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core_testing::CoreTest;

// A hosted shape with a child shape to animate, stepping the clock to chosen progress values.
class PropertyAnimations : public CoreTest {
protected:
  PropertyAnimations() {
    parent = Make<TTestShape>();
    shape = Make<TTestShape>(parent);
    // Only the parent becomes a root; the child reaches the scene through it.
    scene->AddObject(parent);
  }
  // Runs before the base fixture's destructor, so the scene still exists while its root goes away.
  ~PropertyAnimations() override { TObject::Free(parent); }

  // Starts a linear animation of 0.33 s and runs Steps of its steps: ten take it to 0.99999996
  // of its way (0.33 s is a little less than the single 0.33), the eleventh to its end.
  template <class A> A *Run(A *animation, int steps) {
    // One step is 0.033 s, so five steps are half way. A check after ten steps needs a tolerance,
    // while one after eleven can ask for the exact stop value.
    animation->SetDuration(0.33f);
    animation->Start();
    Ticks(steps);
    return animation;
  }

  TTestShape *parent, *shape;
};

// A path and the opacities expected afterwards on the child and on its parent. Both start at 1, so
// a 1 means the shape was left alone.
struct PathCase {
  const char *path;
  float shape_opacity, parent_opacity;
};
class DottedPaths : public PropertyAnimations, public testing::WithParamInterface<PathCase> {};
TEST_P(DottedPaths, ReachTheirTargetIgnoringCase) {
  auto *animation = Make<TkpFloatAnimation>(shape);
  animation->SetPropertyName(GetParam().path);
  animation->SetStopValue(0.5f);
  int finished = 0;
  animation->OnFinish = TNotifyEvent::FromFunction([&](TObject *) { ++finished; });
  Run(animation, 11);
  EXPECT_EQ(shape->Opacity(), GetParam().shape_opacity);
  EXPECT_EQ(parent->Opacity(), GetParam().parent_opacity);
  // The animation runs its course and reports its end once even where the path leads to nothing it
  // can write.
  EXPECT_EQ(finished, 1);
  // The name is kept as it was spelled, though matching ignores case.
  EXPECT_EQ(animation->PropertyName(), GetParam().path);
}
// An unknown first part, as in Nothing.Opacity, does not stop the search: the last name is then
// looked up on the child itself, which ends at 0.5.
INSTANTIATE_TEST_SUITE_P(Paths, DottedPaths,
                         testing::Values(PathCase{"Opacity", 0.5f, 1}, PathCase{"opacity", 0.5f, 1},
                                         PathCase{"Parent.Opacity", 1, 0.5f},
                                         PathCase{"parent.OPACITY", 1, 0.5f},
                                         PathCase{"Nothing.Opacity", 0.5f, 1},
                                         PathCase{"Caption", 1, 1}, // a text: nothing written
                                         PathCase{"NoSuchThing", 1, 1}, PathCase{"", 1, 1}));

TEST_F(PropertyAnimations, NestedPathsReachValueObjects) {
  auto *y = Make<TkpFloatAnimation>(shape);
  y->SetPropertyName("Parent.Position.Y");
  y->SetStopValue(40);
  auto *fill = Make<TkpColorAnimation>(shape);
  fill->SetPropertyName("Fill.color");
  fill->SetStartValue("#FF000000");
  fill->SetStopValue("#FF0000FF");
  Run(y, 5);
  // These ticks also move the first animation, which now has ten steps behind it and is only
  // nearly at 40. The colour is half way from 0 to 255 in blue, about 0x7F.
  Run(fill, 5);
  EXPECT_NEAR(parent->Position()->Y(), 40, 1e-4);
  EXPECT_NEAR(shape->Fill()->SolidColor() & 0xFF, 0x7F, 1);
  // Takes the colour past its eleventh step, where the stop value is exact.
  Ticks(6);
  EXPECT_EQ(shape->Fill()->SolidColor(), 0xFF0000FFu);
}

// An animation keeps the target found at its first start, so a later change of name has no effect
// until the target is forgotten. The float animation forgets it on Stop but not on a natural end.
TEST_F(PropertyAnimations, ThePathIsResolvedOnceAndTheFloatAnimationForgetsItOnStop) {
  auto *color = Make<TkpColorAnimation>(shape);
  color->SetPropertyName("ColorText");
  color->SetStopValue("#FF102030");
  Run(color, 11);
  color->SetPropertyName("WideColor"); // not resolved again
  color->SetStopValue("#FF405060");
  Run(color, 11);
  EXPECT_EQ(shape->ColorText(), "#FF405060");
  EXPECT_EQ(shape->WideColor(), u"");

  auto *number = Make<TkpFloatAnimation>(shape);
  number->SetPropertyName("Opacity");
  number->SetStopValue(0.25f);
  Run(number, 11); // a natural end keeps the target
  number->SetPropertyName("RotateAngle");
  number->SetStopValue(30);
  Run(number, 2);
  // Stop also jumps to the stop value: after two of ten steps the value would be far from 30, yet
  // the opacity, still the remembered target, is exactly 30.
  number->Stop(); // forgets it
  EXPECT_EQ(shape->Opacity(), 30);
  // With the target forgotten, this start resolves the new name and reaches the angle.
  number->SetStopValue(60);
  Run(number, 11);
  EXPECT_EQ(shape->RotateAngle(), 60);
}

// One colour animation serves three kinds of property: text, wide text and a 32-bit integer. The
// text form is written back as eight hex digits with alpha first, and a colour name is accepted as
// a stop value.
TEST_F(PropertyAnimations, ColoursAsTextWideTextOrInteger) {
  auto *plain = Make<TkpColorAnimation>(shape);
  EXPECT_EQ(plain->StartValue(), "#FFFFFFFF");
  EXPECT_EQ(plain->StopValue(), "#FFFFFFFF");
  plain->SetPropertyName("ColorText");
  Run(plain, 11);
  EXPECT_EQ(shape->ColorText(), "#FFFFFFFF");

  shape->SetIntColor(0xFF000000u);
  auto *integer = Make<TkpColorAnimation>(shape);
  integer->SetPropertyName("IntColor");
  // The start colour is read from the property when the animation starts, replacing the default
  // white; StartColor shows the black found there.
  integer->SetStartFromCurrent(true);
  integer->SetStopValue("red");
  Run(integer, 11);
  EXPECT_EQ(shape->IntColor(), 0xFFFF0000u);
  EXPECT_EQ(integer->StartColor(), 0xFF000000u);

  auto *wide = Make<TkpColorAnimation>(shape);
  wide->SetPropertyName("WideColor");
  wide->SetStopValue("#80112233");
  Run(wide, 11);
  EXPECT_EQ(shape->WideColor(), u"#80112233");
}

// Points are paired by index, not by place, and only as far as the shortest of the three lists
// goes. Here the stop gradient has two, so the target's third point stays black. Its second point
// turns green at place 0.5, although the stop gradient's second point lies at 1.
TEST_F(PropertyAnimations, AGradientChangesThePointsAllThreeHave) {
  auto *points = shape->Gradient()->Points();
  // Cleared first so that the indices below count only the points added here.
  points->Clear();
  points->AddPoint(0xFF000000u, 0);
  points->AddPoint(0xFF000000u, 0.5f);
  points->AddPoint(0xFF000000u, 1);
  auto *animation = Make<TkpGradientAnimation>(shape);
  animation->SetPropertyName("Gradient");
  animation->StartValue()->Points()->Clear();
  for (int i = 0; i < 3; ++i)
    animation->StartValue()->Points()->AddPoint(0xFF000000u, i * 0.5f);
  animation->StopValue()->Points()->Clear();
  animation->StopValue()->Points()->AddPoint(0xFFFFFFFFu, 0);
  animation->StopValue()->Points()->AddPoint(0xFF00FF00u, 1);
  int changes = 0;
  shape->Gradient()->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  Run(animation, 11);
  EXPECT_EQ(points->Points(0)->IntColor(), 0xFFFFFFFFu);
  EXPECT_EQ(points->Points(1)->IntColor(), 0xFF00FF00u);
  EXPECT_EQ(points->Points(2)->IntColor(), 0xFF000000u);
  // The gradient must report its change on practically every one of the eleven steps, or its owner
  // would not repaint along the way.
  EXPECT_GE(changes, 10);
}

TEST_F(PropertyAnimations, BoundsStartFromTheParentsMargins) {
  parent->Margins()->SetRect({10, 20, 30, 40});
  auto *animation = Make<TkpRectAnimation>(shape);
  animation->SetPropertyName("Parent.Margins");
  animation->SetStartFromCurrent(true);
  animation->StopValue()->SetRect({0, 0, 0, 0});
  // Half way to zero each side has half its starting margin: left 10 gives 5, bottom 40 gives 20.
  Run(animation, 5);
  EXPECT_EQ(animation->StartValue()->Rect(), (TkpRect{10, 20, 30, 40}));
  EXPECT_NEAR(parent->Margins()->Left(), 5, 1e-4);
  EXPECT_NEAR(parent->Margins()->Bottom(), 20, 1e-4);
  Ticks(6);
  EXPECT_EQ(parent->Margins()->Rect(), (TkpRect{0, 0, 0, 0}));
}

struct KeyClampCase {
  float in, out;
};
// Values outside the range go to the nearer end. NaN needs care of its own, since it compares
// false with both limits and would slip through plain range checks; it becomes 0.
class KeyPlaces : public testing::TestWithParam<KeyClampCase> {};
TEST_P(KeyPlaces, StayWithinZeroToOne) {
  auto keys = TkpKeys::Of<TkpFloatKey>();
  TkpKey *key = dynamic_cast<TkpKey *>(keys->Add());
  key->SetKey(GetParam().in);
  EXPECT_EQ(key->Key(), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Setter, KeyPlaces,
                         testing::Values(KeyClampCase{0.25f, 0.25f}, KeyClampCase{1.5f, 1},
                                         KeyClampCase{-2, 0}, KeyClampCase{NAN, 0}));

TEST_F(PropertyAnimations, FloatKeysInterpolateBetweenNeighbours) {
  auto *animation = Make<TkpFloatKeyAnimation>(shape);
  animation->SetPropertyName("RotateAngle");
  // The angle goes from 0 down to -20 at the middle and back to 0.
  for (auto [place, value] : {std::pair{0.0f, 0.0f}, {0.5f, -20.0f}, {1.0f, 0.0f}}) {
    auto *key = dynamic_cast<TkpFloatKey *>(animation->Keys()->Add());
    key->SetKey(place);
    key->SetValue(value);
  }
  animation->SetDuration(0.264f); // eight steps
  animation->Start();
  // Progress 0.25 is half way between the keys at 0 and 0.5, so the angle is half of -20.
  Ticks(2); // progress 0.25
  EXPECT_NEAR(shape->RotateAngle(), -10, 1e-3);
  Ticks(2);
  EXPECT_NEAR(shape->RotateAngle(), -20, 1e-3);
  TkpKey *a, *b;
  // A place beyond the last key has no pair around it.
  EXPECT_FALSE(animation->Keys()->FindKeys(1.5f, a, b));
  // A place exactly on a key belongs to the interval that ends there, so the pair begins with the
  // key at 0 and not the one at 0.5.
  EXPECT_TRUE(animation->Keys()->FindKeys(0.5f, a, b));
  EXPECT_EQ(a->Key(), 0);

  auto *single = Make<TkpFloatKeyAnimation>(shape);
  single->SetPropertyName("Opacity");
  auto *only = dynamic_cast<TkpFloatKey *>(single->Keys()->Add());
  only->SetValue(0.1f);
  Run(single, 11);
  EXPECT_EQ(shape->Opacity(), 1); // one key writes nothing
}

// Starting from the current colour overwrites the first key's value: its white becomes the shape's
// black, and stays so in the key list after the run.
TEST_F(PropertyAnimations, ColorKeysStartFromTheCurrentColour) {
  shape->SetColorText("#FF000000");
  auto *animation = Make<TkpColorKeyAnimation>(shape);
  animation->SetPropertyName("ColorText");
  animation->SetStartFromCurrent(true);
  for (auto [place, value] : {std::pair{0.0f, "#FFFFFFFF"}, {1.0f, "#FF00FF00"}}) {
    auto *key = dynamic_cast<TkpColorKey *>(animation->Keys()->Add());
    key->SetKey(place);
    key->SetValue(value);
  }
  Run(animation, 11);
  EXPECT_EQ(dynamic_cast<TkpColorKey *>(animation->Keys()->Items(0))->Value(), "#FF000000");
  EXPECT_EQ(shape->ColorText(), "#FF00FF00");
}

// The pictures animations draw on need the toolkit's canvas class.
class PictureAnimations : public PropertyAnimations {
protected:
  PictureAnimations() {
    // Installed before a test makes its pictures, so that bitmaps have a canvas to be drawn with.
    TkpCanvasClass cls;
    cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
      return TkpCanvasGdiPlus::CreateFromBitmap(b);
    };
    cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
    cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
    SetDefaultCanvasClass(cls);
  }
};

TEST_F(PictureAnimations, AStripShowsItsFramesInTurn) {
  shape->Picture()->SetSize(16, 16);
  auto *animation = Make<TkpBitmapListAnimation>(shape);
  animation->SetPropertyName("Picture");
  animation->SetAnimationCount(4);
  TkpBitmap *strip = animation->AnimationBitmap();
  // Four frames of 16 pixels with a gap of one between them: 4 * 16 + 3 = 67. The frames begin at
  // 0, 17, 34 and 51.
  strip->SetSize(67, 16);
  for (int frame = 0; frame < 4; ++frame) // frame n is blue n + 1 at x = 17 n
    strip->ClearRect({static_cast<float>(17 * frame), 0, static_cast<float>(17 * frame + 16), 16},
                     0xFF000000u | static_cast<uint32_t>(frame + 1));
  animation->SetDuration(0.33f);
  animation->Start();
  // Start shows the first frame by itself, before a tick has passed.
  EXPECT_EQ(shape->Picture()->Pixels(8, 8) & 0xFF, 1u);
  // The steps add up to 4, 7 and 11. At progress 1 the last frame must stay, with no fifth one
  // read beyond the strip.
  for (auto [steps, blue] : {std::pair{4, 2u}, {3, 3u}, {4, 4u}}) { // progress 0.4, 0.7, 1
    Ticks(steps);
    EXPECT_EQ(shape->Picture()->Pixels(8, 8) & 0xFF, blue);
  }
}

// Three ways to have no frame: a count of zero, a negative count and a strip without a size. Each
// must leave the red 4 by 4 picture as it was, in size as well as colour.
TEST_F(PictureAnimations, AStripWithoutFramesWritesNothing) {
  shape->Picture()->SetSize(4, 4);
  shape->Picture()->Clear(0xFFFF0000u);
  auto *none = Make<TkpBitmapListAnimation>(shape);
  none->SetPropertyName("Picture");
  none->SetAnimationCount(0);
  none->AnimationBitmap()->SetSize(8, 4);
  Run(none, 11);
  auto *empty = Make<TkpBitmapListAnimation>(shape);
  empty->SetPropertyName("Picture");
  empty->SetAnimationCount(-3);
  Run(empty, 11);
  auto *blank = Make<TkpBitmapListAnimation>(shape);
  blank->SetPropertyName("Picture");
  Run(blank, 11); // an empty strip
  EXPECT_EQ(shape->Picture()->Width(), 4);
  EXPECT_EQ(shape->Picture()->Pixels(1, 1), 0xFFFF0000u);
}

// The two pictures differ in size on purpose. The target takes the start picture's 8 by 8 size,
// and the smaller one is stretched over it.
TEST_F(PictureAnimations, APictureFadesIntoTheOther) {
  auto *animation = Make<TkpBitmapAnimation>(shape);
  animation->SetPropertyName("Picture");
  animation->StartValue()->SetSize(8, 8);
  animation->StartValue()->Clear(0xFFFF0000u);
  animation->StopValue()->SetSize(4, 4);
  animation->StopValue()->Clear(0xFF0000FFu);
  animation->SetDuration(0.33f);
  animation->Start();
  EXPECT_EQ(shape->Picture()->Width(), 8);
  EXPECT_EQ(shape->Picture()->Pixels(2, 2), 0xFFFF0000u);
  Ticks(5);
  const uint32_t middle = shape->Picture()->Pixels(2, 2);
  // Half way, red has fallen and blue has risen to about 128; the tolerance of 8 leaves room for
  // rounding in the blend.
  EXPECT_NEAR(static_cast<int>((middle >> 16) & 0xFF), 128, 8);
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 128, 8);
  Ticks(6);
  // This corner lies outside a 4 by 4 picture, so it is blue only if the stop picture was scaled
  // up.
  EXPECT_EQ(shape->Picture()->Pixels(7, 7), 0xFF0000FFu);
}

// The path is taken as an offset from where the shape stood at the start: from (5, 7) a path to
// (100, 0) ends at (105, 7). Turning needs a change in both X and Y, so the level path leaves the
// angle at 12.
TEST_F(PropertyAnimations, APathMovesTheParentAndTurnsItOnlyWhenBothAxesChange) {
  auto *animation = Make<TkpPathAnimation>(shape);
  animation->Path()->MoveTo({0, 0});
  animation->Path()->LineTo({100, 0});
  animation->SetRotate(true);
  shape->Position()->SetPoint({5, 7});
  shape->SetRotateAngle(12);
  Run(animation, 5);
  EXPECT_GT(shape->Position()->X(), 5);
  EXPECT_EQ(shape->Position()->Y(), 7);
  Ticks(6);
  EXPECT_NEAR(shape->Position()->X(), 105, 1e-3); // on the path's end, not beyond it
  EXPECT_EQ(shape->RotateAngle(), 12);            // the path never changes Y

  auto *diagonal = Make<TkpPathAnimation>(shape);
  diagonal->Path()->MoveTo({0, 0});
  diagonal->Path()->LineTo({50, 50});
  diagonal->SetRotate(true);
  Run(diagonal, 5);
  // Right and down in equal parts gives -45 degrees.
  EXPECT_NEAR(shape->RotateAngle(), -45, 1);
}

TEST_F(PropertyAnimations, APositionAnimationFollowsADottedPath) {
  auto *animation = Make<TkpPositionAnimation>(shape);
  animation->SetPropertyName("Parent.Position");
  animation->StopValue()->SetPoint({20, 40});
  Run(animation, 5);
  EXPECT_NEAR(parent->Position()->X(), 10, 1e-4);
  EXPECT_NEAR(parent->Position()->Y(), 20, 1e-4);
  EXPECT_EQ(animation->PropertyName(), "Parent.Position");
  // Finishes the first run, so that the parent stands exactly on (20, 40) when the second one
  // reads its start.
  Ticks(6);
  animation->SetStartFromCurrent(true);
  animation->StopValue()->SetPoint({0, 0});
  Run(animation, 5); // starts again from where the parent is
  EXPECT_EQ(animation->StartValue()->Point(), (TkpPoint{20, 40}));
  // The way back from 20 to 0 also passes 10 at its middle.
  EXPECT_NEAR(parent->Position()->X(), 10, 1e-4);
}

// The switcher runs its time and reports its end, but writes nothing to the property it names. Its
// 0.001 s is shorter than one step, so a single tick finishes it.
TEST_F(PropertyAnimations, ASwitcherOnlyTimes) {
  auto *switcher = Make<TkpPathSwitcher>(shape);
  EXPECT_EQ(switcher->Duration(), 0.001f);
  switcher->SetPathTrue("M 0,0 L 1,1");
  switcher->SetPropertyName("Caption");
  int finished = 0;
  switcher->OnFinish = TNotifyEvent::FromFunction([&](TObject *) { ++finished; });
  switcher->Start();
  Ticks(1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(shape->Caption(), "");
}

} // namespace
