/*
 * Runs the scale, position and bitmap-switch animations and checks where they leave their targets.
 * The first two are stepped by ticks and judged by the target's properties. The bitmap switch is
 * mostly judged one frame at a time: a frame is composed for a style and a moment between 0 and 1,
 * and six probe pixels are reduced to letters and compared with a table. The remaining tests cover
 * the random choice of style, a full run into a target's property, and writing and reading the
 * settings as text.
 */
#include "tests/vector/core/core_fixture.h"

#include "vector/core/kp_position_animation.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_position.h"
#include "widgets/kp_widget_animations.h"
#include "widgets/kp_widget_classes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using core_testing::CoreTest;

class WidgetAnimations : public CoreTest {
protected:
  WidgetAnimations() {
    RegisterWidgetClasses();
    // The switch composes its frames on its bitmap's canvas.
    TkpCanvasClass cls;
    // These three callbacks route canvas creation and release to the GDI+ class; they are
    // installed in the constructor, before a test composes its first frame.
    cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
      return TkpCanvasGdiPlus::CreateFromBitmap(b);
    };
    cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
    cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
    SetDefaultCanvasClass(cls);
  }
  // Runs a linear animation of 0.33 s to its end.
  template <class A> void RunToEnd(A *animation) {
    // Eleven ticks cover this duration at 0.33 / 11 = 0.03 s each; a longer duration would need
    // more ticks to reach the stop value.
    animation->SetDuration(0.33f);
    animation->Start();
    Ticks(11);
  }
};

// --- scale -------------------------------------------------------------------------------------

struct ScaleCase {
  // Names are matched exactly: "Center" with a capital and the unknown "middle" leave the object
  // where it was.
  const char *direction;
  // Half of 100 x 50 frees 50 across and 25 down. A centred axis ends at half the freed length, 25
  // or 12.5, and a right or bottom anchor at all of it, 50 or 25. An axis anchored left or top
  // keeps its starting 10 or 20.
  float left, top;
};
// A 100 x 50 object at (10, 20) scaled to a half.
const ScaleCase kScaleCases[] = {
    {"", 25, 12.5f},      {"center", 25, 12.5f},  {"Center", 10, 20},      {"top", 25, 20},
    {"bottom", 25, 25},   {"left", 10, 12.5f},    {"right", 50, 12.5f},    {"topleft", 10, 20},
    {"topright", 50, 20}, {"bottomleft", 10, 25}, {"bottomright", 50, 25}, {"middle", 10, 20},
};

TEST_F(WidgetAnimations, ScalingPlacesTheTargetByItsAnchor) {
  for (const ScaleCase &c : kScaleCases) {
    SCOPED_TRACE(c.direction);
    auto *target = Make<TkpVisualObject>();
    scene->AddObject(target);
    target->SetBounds(10, 20, 100, 50);
    auto *animation = Make<TkpScaleAnimation>(target);
    // Read before RunToEnd replaces the default duration.
    EXPECT_FLOAT_EQ(animation->Duration(), 0.3f);
    animation->SetPropertyName("Scale");
    animation->StopValue()->SetPoint({0.5f, 0.5f});
    animation->SetDirection(c.direction);
    RunToEnd(animation);
    EXPECT_FLOAT_EQ(target->Scale()->X(), 0.5f);
    EXPECT_FLOAT_EQ(target->Left(), c.left);
    EXPECT_FLOAT_EQ(target->Top(), c.top);
    // Scaling changes the Scale property and the position; the unscaled width stays.
    EXPECT_FLOAT_EQ(target->Width(), 100);
    // The animation was made with the target as its owner and goes with it.
    TObject::Free(target);
  }
}

TEST_F(WidgetAnimations, ScaleAndPositionFollowADottedPath) {
  auto *parent = Make<TkpVisualObject>();
  scene->AddObject(parent);
  parent->SetBounds(0, 0, 40, 40);
  auto *child = Make<TkpVisualObject>(parent);
  auto *scale = Make<TkpScaleAnimation>(child);
  // The path starts at the object the animation belongs to, so the child's animation changes its
  // parent's scale.
  scale->SetPropertyName("Parent.Scale");
  scale->StopValue()->SetPoint({2, 3});
  // This anchor keeps the position, so the scale is the only thing that changes on the parent.
  scale->SetDirection("topleft");
  RunToEnd(scale);
  EXPECT_FLOAT_EQ(parent->Scale()->X(), 2);
  EXPECT_FLOAT_EQ(parent->Scale()->Y(), 3);
  EXPECT_EQ(scale->PropertyName(), "Parent.Scale");

  auto *move = Make<TkpPositionAnimation>(child);
  EXPECT_FLOAT_EQ(move->Duration(), 0.2f);
  move->SetPropertyName("Parent.Position");
  move->SetStartFromCurrent(true);
  move->StopValue()->SetPoint({30, 40});
  // Set after the animation is configured, so finding 5 at the start shows that the value is read
  // when Start runs and not when the option is set.
  parent->Position()->SetPoint({5, 6});
  move->Start();
  EXPECT_FLOAT_EQ(move->StartValue()->X(), 5); // read from the target at the start
  // The default 0.2 s is shorter than these eleven ticks, so the run is over when the position is
  // checked.
  Ticks(11);
  EXPECT_FLOAT_EQ(parent->Position()->X(), 30);
  EXPECT_FLOAT_EQ(parent->Position()->Y(), 40);
  EXPECT_EQ(move->PropertyName(), "Parent.Position");
  TObject::Free(parent);
}

// --- bitmap switch -----------------------------------------------------------------------------

constexpr uint32_t kOld = 0xFFFF0000u, kNew = 0xFF0000FFu;

// What a probe sees: the old picture, the new one, a mix, nothing, or anything.
enum Seen : char { O = 'O', N = 'N', M = 'M', E = 'E', Any = '?' };

// Alpha must be tested first: a transparent black pixel has red 0 and blue 0, satisfies red >= 3 *
// blue, and would otherwise count as the old picture. An even mix with red and blue both near 128
// fails both comparisons and gives M.
Seen Classify(uint32_t pixel) {
  const int alpha = static_cast<int>(pixel >> 24), red = static_cast<int>(pixel >> 16 & 0xFF),
            blue = static_cast<int>(pixel & 0xFF);
  if (alpha < 8)
    return E;
  if (red >= 3 * blue)
    return O;
  if (blue >= 3 * red)
    return N;
  return M;
}

struct SwitchCase {
  TkpAnimateSwitchStyle style;
  // At t = 0.5: left (1, 4), right (6, 4), top (4, 1), bottom (4, 6), centre (4, 4), corner (0, 0).
  const char *half;
};

// Of 8 x 8 pictures, old red and new blue.
const SwitchCase kSwitches[] = {
    {xasFadeIn, "MMMMMM"},       {xasFadeOutIn, "MMMMMM"},  {xasScrollLeft, "ON??NO"},
    {xasScrollRight, "NO??ON"},  {xasScrollTop, "??ON?O"},  {xasScrollBottom, "??NO?N"},
    {xasScrollRandom, "ON??NO"}, {xasTurnUp, "??ON?O"},     {xasTurnDown, "??NO?N"},
    {xasTurnLeft, "ON??NO"},     {xasTurnRight, "NO??ON"},  {xasZoomOutFade, "????M?"},
    {xasSlideX, "NE??EN"},       {xasSlideY, "??NE?N"},     {xasGrowX, "OONNNO"},
    {xasGrowY, "NNOONO"},        {xasFlipX, "EEEEEE"},      {xasFlipY, "EEEEEE"},
    {xasTossOut, "NOONON"},      {xasTossIn, "OMMOMO"},     {xasFadeInAfterFadeOut, "EEEEEE"},
    {xasFallFade, "EEEEEE"},     {xasZoomInFade, "????MN"},
};

class SwitchStyles : public WidgetAnimations {
protected:
  SwitchStyles() : animation(Make<TkpBitmapAnimationEx>()) {
    animation->StartValue()->SetSize(8, 8);
    animation->StartValue()->Clear(kOld);
    animation->StopValue()->SetSize(8, 8);
    animation->StopValue()->Clear(kNew);
  }
  // Frees whatever the pointer holds at the end, so a test that replaces the animation must leave
  // a live one behind.
  ~SwitchStyles() override { TObject::Free(animation); }
  std::string Probes() const {
    // The order of these points is the order of the letters in the table; changing one without the
    // other compares the wrong places.
    static constexpr int kAt[6][2] = {{1, 4}, {6, 4}, {4, 1}, {4, 6}, {4, 4}, {0, 0}};
    std::string seen;
    for (const auto &at : kAt)
      seen += Classify(animation->Current()->Pixels(at[0], at[1]));
    return seen;
  }
  TkpBitmapAnimationEx *animation;
};

TEST_F(SwitchStyles, EveryDrawingStyleGoesFromTheOldPictureToTheNewOne) {
  // Guards the table against a lost row, which the loop itself would not notice.
  ASSERT_EQ(std::size(kSwitches), 23u);
  for (const SwitchCase &c : kSwitches) {
    SCOPED_TRACE(TamselEnumInfo(TkpAnimateSwitchStyle{}).Name(c.style));
    animation->ComposeFrame(c.style, 0);
    EXPECT_EQ(Probes(), "OOOOOO");
    animation->ComposeFrame(c.style, 1);
    EXPECT_EQ(Probes(), "NNNNNN");
    // Composed last, on a bitmap that has just held the whole new picture, so anything a style
    // fails to overwrite shows up as N.
    animation->ComposeFrame(c.style, 0.5f);
    const std::string seen = Probes();
    for (size_t i = 0; i < seen.size(); ++i) {
      if (c.half[i] == Any)
        continue;
      EXPECT_EQ(seen[i], c.half[i]) << "probe " << i << " of " << seen;
    }
  }
}

// A turn of two opaque pictures overwrites every pixel of the last frame and is opaque; with a
// see-through picture nothing of the last frame shows through.
TEST_F(SwitchStyles, ATurnLeavesNothingOfTheLastFrame) {
  // The second colour has alpha 0x80, which makes the old picture half transparent.
  for (const uint32_t old_colour : {kOld, 0x80800000u}) {
    animation->StartValue()->Clear(old_colour);
    // Leaves every pixel holding a mixture, so any pixel the turn failed to replace would be
    // noticed.
    animation->ComposeFrame(xasFadeOutIn, 0.5f); // mixed and see-through
    animation->ComposeFrame(xasTurnUp, 0.5f);
    // Compared with the source picture's own pixel, because the old colour differs between the two
    // passes.
    EXPECT_EQ(animation->Current()->Pixels(4, 1), animation->StartValue()->Pixels(0, 0));
    EXPECT_EQ(animation->Current()->Pixels(4, 6), kNew);
    EXPECT_EQ(animation->Current()->IsOpaque(), old_colour == kOld);
  }
}

// Halfway the flipping picture is seen edge-on and has no width, so all 64 pixels must be exactly
// zero, not just the six probes.
TEST_F(SwitchStyles, FlipXAtTheMiddleIsEmpty) {
  animation->ComposeFrame(xasFlipX, 0.5f);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(animation->Current()->Pixels(x, y), 0u);
}

TEST_F(SwitchStyles, RandomPicksFromTheFirstTwentyOneStylesAfterRandom) {
  animation->SetStyle(xasRandom);
  // A fixed seed makes the sequence of picks repeatable.
  animation->SeedRandom(31);
  std::set<int> picked, directions;
  // With 21 styles this gives about 95 draws for each, enough that a style missing from the set
  // points to the choice and not to chance.
  for (int i = 0; i < 2000; ++i) {
    animation->Start();
    // Read while the run is on, since the style is drawn anew by each Start.
    picked.insert(animation->EffectiveStyle());
    directions.insert(animation->RandomDirection());
    animation->Stop();
  }
  EXPECT_EQ(picked.count(xasRandom), 0u);
  EXPECT_EQ(picked.count(xasFallFade), 0u);
  EXPECT_EQ(picked.count(xasZoomInFade), 0u);
  EXPECT_EQ(picked.size(), 21u); // xasFadeIn .. xasFadeInAfterFadeOut
  EXPECT_EQ(directions.size(), 4u);
}

TEST_F(SwitchStyles, ARunWritesItsFramesIntoTheTargetProperty) {
  auto *shape = Make<TTestShape>();
  scene->AddObject(shape);
  // The fixture's animation has no target, so it is exchanged for one that belongs to the shape.
  TObject::Free(animation);
  animation = Make<TkpBitmapAnimationEx>(shape);
  animation->StartValue()->SetSize(8, 8);
  animation->StartValue()->Clear(kOld);
  animation->StopValue()->SetSize(8, 8);
  animation->StopValue()->Clear(kNew);
  animation->SetPropertyName("picture");
  animation->SetStyle(xasScrollLeft);
  RunToEnd(animation);
  ASSERT_EQ(shape->Picture()->Width(), 8);
  EXPECT_EQ(Classify(shape->Picture()->Pixels(1, 1)), N);
  EXPECT_EQ(Classify(shape->Picture()->Pixels(7, 7)), N);
  EXPECT_EQ(animation->PropertyName(), "picture");
  // This also destroys the animation the shape owns; the new one below gives the fixture's
  // destructor something valid to free.
  TObject::Free(shape);
  animation = Make<TkpBitmapAnimationEx>();
}

TEST_F(WidgetAnimations, TheBitmapSwitchStreamsItsChoices) {
  TLocal<TTestForm> form(nullptr);
  auto *animation = new TkpBitmapAnimationEx(&form);
  // The name is how the component is found again after the text is read back.
  animation->SetName("Switch");
  EXPECT_TRUE(animation->BitmapStored());
  EXPECT_FLOAT_EQ(animation->Duration(), 1);
  // "Bitmap" is the default and is therefore left out of the text, while another name such as
  // "AniBitmap" is written.
  animation->SetPropertyName("Bitmap");
  std::string text = core_testing::WriteText(&form);
  EXPECT_FALSE(core_testing::Contains(text, "PropertyName")) << text;
  EXPECT_TRUE(core_testing::Contains(text, "StartValue.PNG")) << text;

  animation->SetPropertyName("AniBitmap");
  // Turns off the writing of the pictures; the other settings are still stored.
  animation->SetBitmapStored(false);
  animation->SetStyle(xasTossIn);
  text = core_testing::WriteText(&form);
  EXPECT_TRUE(core_testing::Contains(text, "PropertyName = 'AniBitmap'")) << text;
  EXPECT_TRUE(core_testing::Contains(text, "BitmapStored = False")) << text;
  EXPECT_FALSE(core_testing::Contains(text, "StartValue.PNG")) << text;
  TLocal<TTestForm> back(nullptr);
  ASSERT_TRUE(core_testing::ReadText(text, &back));
  auto *read = dynamic_cast<TkpBitmapAnimationEx *>(back.FindComponent("Switch"));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->BitmapStored()); // a False choice survives the round trip
  EXPECT_EQ(read->Style(), xasTossIn);

  // Streams of the other name, and old streams that wrote True or nothing, read as before.
  const std::string old_text = "object F: TTestForm\n  object Switch: TkpBitmapAnimationEx\n"
                               "    switchEffect = xasFlipY\n    BitmapStored = True\n"
                               "  end\nend\n";
  // Reading accepts "switchEffect" as another name for the style, so this form must come back with
  // xasFlipY.
  TLocal<TTestForm> old_form(nullptr);
  ASSERT_TRUE(core_testing::ReadText(old_text, &old_form));
  read = dynamic_cast<TkpBitmapAnimationEx *>(old_form.FindComponent("Switch"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->BitmapStored());
  EXPECT_EQ(read->Style(), xasFlipY);
}

} // namespace
