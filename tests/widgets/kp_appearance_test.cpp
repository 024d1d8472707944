/*
 * Checks the settings objects that describe how a widget looks: what their setters clamp, what
 * streams leave out, what notifies, and how pictures and effects are kept. Most tests run on
 * TSettingsHolder, a component that publishes the settings, so one value can be set directly,
 * written with TextOf and read into a fresh holder with ReadText. Two tables drive the bulk of it:
 * kClamps for ranges and kStored for the rules on writing. The effect set is tested apart, through
 * TEffectHolder, because it creates its effects as children of a control. The last test fixes the
 * memory layout of the colorize record that the canvas takes.
 */
#include "tests/widgets/widget_fixture.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/enum_info.h"
#include "vector/core/kp_effects.h"
#include "vector/core/kp_object.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "widgets/kp_widget_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>

// A widget stand-in that streams its effect set.
class TEffectHolder : public TComponent {
  TAMSEL_CLASS(TEffectHolder, TComponent)
public:
  // The effect set is built on the control, so the control must be made first. Members are
  // initialised in the order of their declaration, whatever this list says, so the two
  // declarations must not be swapped.
  explicit TEffectHolder(TComponent *owner)
      : TComponent(owner), m_control(MakeOwned<TkpObject>(nullptr)),
        m_effect(MakeOwned<TkpControlEffect>(m_control.get())) {}
  TkpControlEffect *Effect() const { return m_effect.get(); }

private:
  TOwned<TkpObject> m_control;
  TOwned<TkpControlEffect> m_effect; // freed first: it frees the effects the control holds
};

// Publishing the set as an object property nests its values under the name, as in
// "Effect.Shadow.Distance".
TAMSEL_PUBLISH(TEffectHolder, b) { b.Object("Effect", &Self::Effect); }

namespace {

using widget_test::ReadText;
using widget_test::TextOf;

class Appearance : public testing::Test {
protected:
  // The classes are registered up front because the streams read below name TSettingsHolder.
  Appearance() {
    RegisterWidgetClasses();
    RegisterClass(TSettingsHolder::StaticClassInfo());
  }
  TLocal<TSettingsHolder> holder{nullptr};
};

// --- clamping --------------------------------------------------------------------------------

struct ClampCase {
  const char *name;
  // Null where the value cannot be tried from a stream; that half of the test is then skipped.
  const char *stream_line; // the same value read from a stream
  std::function<void(TSettingsHolder &)> set;
  // Returns double, so that whole numbers and fractions fit into one table.
  std::function<double(const TSettingsHolder &)> get;
  double expected;
};

// Values outside a range end at its nearer limit: hue 500 becomes 360 and contrast 10 becomes 20.
// Grid frequency is the special case, since 0 and -3 both give the small positive 0.001, so the
// spacing is never zero or negative. Sizes of the border, outline and text frame stop at 1.
const ClampCase kClamps[] = {
    {"Frequency 0", "Grid.Frequency = 0", [](auto &h) { h.Grid()->SetFrequency(0); },
     [](auto &h) { return h.Grid()->Frequency(); }, 0.001f},
    {"Frequency -3", "Grid.Frequency = -3", [](auto &h) { h.Grid()->SetFrequency(-3); },
     [](auto &h) { return h.Grid()->Frequency(); }, 0.001f},
    {"Border 0", "Border.Size = 0", [](auto &h) { h.Border()->SetSize(0); },
     [](auto &h) { return h.Border()->Size(); }, 1},
    {"Hue 500", "Colorize.Hue = 500", [](auto &h) { h.Colorize()->SetHue(500); },
     [](auto &h) { return h.Colorize()->Hue(); }, 360},
    {"Hue -1", "Colorize.Hue = -1", [](auto &h) { h.Colorize()->SetHue(-1); },
     [](auto &h) { return h.Colorize()->Hue(); }, 0},
    {"Saturation 301", "Colorize.Saturation = 301",
     [](auto &h) { h.Colorize()->SetSaturation(301); },
     [](auto &h) { return h.Colorize()->Saturation(); }, 300},
    {"Brightness -101", "Colorize.Brightness = -101",
     [](auto &h) { h.Colorize()->SetBrightness(-101); },
     [](auto &h) { return h.Colorize()->Brightness(); }, -100},
    {"Contrast 10", "Colorize.Contrast = 10", [](auto &h) { h.Colorize()->SetContrast(10); },
     [](auto &h) { return h.Colorize()->Contrast(); }, 20},
    {"Gamma 401", "Colorize.Gamma = 401", [](auto &h) { h.Colorize()->SetGamma(401); },
     [](auto &h) { return h.Colorize()->Gamma(); }, 400},
    {"Shine 91", "Highlight.Shine = 91", [](auto &h) { h.Highlight()->SetShine(91); },
     [](auto &h) { return h.Highlight()->Shine(); }, 90},
    {"Tone -1", "Highlight.Tone = -1", [](auto &h) { h.Highlight()->SetTone(-1); },
     [](auto &h) { return h.Highlight()->Tone(); }, 0},
    {"Texture opacity 2", "Background.Texture.Opacity = 2",
     [](auto &h) { h.Background()->Texture()->SetOpacity(2); },
     [](auto &h) { return h.Background()->Texture()->Opacity(); }, 1},
    {"Texture opacity -0.5", "Background.Texture.Opacity = -0.5",
     [](auto &h) { h.Background()->Texture()->SetOpacity(-0.5f); },
     [](auto &h) { return h.Background()->Texture()->Opacity(); }, 0},
    {"Texture opacity NaN", nullptr,
     [](auto &h) {
       // NaN compares false with both limits, so a clamp that only asks "below 0" and "above 1"
       // would let it through. The expected result is 0, fully transparent.
       h.Background()->Texture()->SetOpacity(std::numeric_limits<float>::quiet_NaN());
     },
     [](auto &h) { return h.Background()->Texture()->Opacity(); }, 0},
    {"Outline 0", "Outline.Size = 0", [](auto &h) { h.Outline()->SetSize(0); },
     [](auto &h) { return h.Outline()->Size(); }, 1},
    {"Text frame -2", "TextFrame.Size = -2", [](auto &h) { h.TextFrame()->SetSize(-2); },
     [](auto &h) { return h.TextFrame()->Size(); }, 1},
};

TEST_F(Appearance, SettersAndStreamsClampOutOfRangeValues) {
  for (const ClampCase &c : kClamps) {
    SCOPED_TRACE(c.name);
    // A new holder for each case, so that one case's value cannot hide another's.
    TLocal<TSettingsHolder> set_here(nullptr);
    c.set(set_here);
    EXPECT_FLOAT_EQ(c.get(set_here), c.expected);
    if (!c.stream_line)
      continue;
    // The stream must go through the same clamp as the setter. The object read here holds a single
    // line, such as "Border.Size = 0", and starts from the defaults.
    TLocal<TSettingsHolder> read(nullptr);
    ASSERT_TRUE(
        ReadText(std::string("object H: TSettingsHolder\n  ") + c.stream_line + "\nend\n", read));
    // Compared as floats, because an expectation like 0.001f is widened to double and is not the
    // double 0.001.
    EXPECT_FLOAT_EQ(c.get(read), c.expected);
  }
}

TEST_F(Appearance, ColorizeComparesBeforeItClamps) {
  int changes = 0;
  TkpColorize &colorize = *holder.Colorize();
  colorize.OnChange = TNotifyEvent::FromFunction([&changes](TObject *) { ++changes; });
  colorize.SetHue(360);
  // Equal to the held value, so this call adds nothing to the count.
  colorize.SetHue(360);
  EXPECT_EQ(changes, 1);
  colorize.SetHue(500); // differs from what is held, clamps to it, still notifies
  EXPECT_EQ(colorize.Hue(), 360);
  EXPECT_EQ(changes, 2);
}

// --- stream windows and stored rules -----------------------------------------------------------

struct StoredCase {
  const char *name;
  std::function<void(TSettingsHolder &)> set;
  // Searched for as a plain substring. Cases that must not be written give the bare name, so a
  // line with whatever value would be found; cases that must be written add " =" or the full
  // value.
  const char *line; // the line the text form holds, or would hold
  bool written;
};

// Some values are left out of the stream in a small window and not only at the exact default.
// FadeIn opacity 0.8, 0.805 and 0.81 are skipped, while 0.7 and 0.82 are written. Colours have no
// window: one step from 0x00C57210 to 0x00C57211 is written, as the decimal 12939793. The border,
// colorize, highlight and grid settings are written even at their defaults, whereas the mask's
// Stretch and OffectX are not written even when changed.
const StoredCase kStored[] = {
    {"FadeIn.Opacity 0.8", [](auto &h) { h.Animation()->FadeIn()->SetOpacity(0.8f); },
     "Animation.FadeIn.Opacity", false},
    {"FadeIn.Opacity 0.805", [](auto &h) { h.Animation()->FadeIn()->SetOpacity(0.805f); },
     "Animation.FadeIn.Opacity", false},
    {"FadeIn.Opacity 0.81", [](auto &h) { h.Animation()->FadeIn()->SetOpacity(0.81f); },
     "Animation.FadeIn.Opacity", false},
    {"FadeIn.Opacity 0.7", [](auto &h) { h.Animation()->FadeIn()->SetOpacity(0.7f); },
     "Animation.FadeIn.Opacity =", true},
    {"FadeIn.Opacity 0.82", [](auto &h) { h.Animation()->FadeIn()->SetOpacity(0.82f); },
     "Animation.FadeIn.Opacity =", true},
    {"FadeIn.Opacity 0", [](auto &h) { h.Animation()->FadeIn()->SetOpacity(0); },
     "Animation.FadeIn.Opacity =", true},
    {"FadeIn.Duration 0.21", [](auto &h) { h.Animation()->FadeIn()->SetDuration(0.21f); },
     "Animation.FadeIn.Duration", false},
    {"FadeIn.Duration 0.3", [](auto &h) { h.Animation()->FadeIn()->SetDuration(0.3f); },
     "Animation.FadeIn.Duration =", true},
    {"GlowIn.Duration 0.205", [](auto &h) { h.Animation()->GlowIn()->SetDuration(0.205f); },
     "Animation.GlowIn.Duration", false},
    {"GlowIn.Duration 0.1", [](auto &h) { h.Animation()->GlowIn()->SetDuration(0.1f); },
     "Animation.GlowIn.Duration =", true},
    {"GlowIn.Opacity 1", [](auto &h) { h.Animation()->GlowIn()->SetOpacity(1); },
     "Animation.GlowIn.Opacity", false},
    {"GlowIn.Opacity 0.99", [](auto &h) { h.Animation()->GlowIn()->SetOpacity(0.99f); },
     "Animation.GlowIn.Opacity =", true},
    {"GlowIn.Softness 0.41", [](auto &h) { h.Animation()->GlowIn()->SetSoftness(0.41f); },
     "Animation.GlowIn.Softness", false},
    {"GlowIn.Softness 0.5", [](auto &h) { h.Animation()->GlowIn()->SetSoftness(0.5f); },
     "Animation.GlowIn.Softness =", true},
    {"GlowIn.Color default", [](auto &h) { h.Animation()->GlowIn()->SetColor(0x00C57210u); },
     "Animation.GlowIn.Color", false},
    {"GlowIn.Color other", [](auto &h) { h.Animation()->GlowIn()->SetColor(0x00C57211u); },
     "Animation.GlowIn.Color = 12939793", true},
    {"Corners all", [](auto &h) { h.Corner()->SetCorners(AllCorners); }, "Corner.Corners", false},
    {"Corners three", [](auto &h) { h.Corner()->SetCorners(7); }, "Corner.Corners = [", true},
    {"CornerType round", [](auto &h) { h.Corner()->SetCornerType(plCornerRound); },
     "Corner.CornerType", false},
    {"Border written at its defaults", [](auto &) {}, "Border.Size = 1", true},
    {"Colorize written at its defaults", [](auto &) {}, "Colorize.Contrast = 100", true},
    {"Highlight written at its defaults", [](auto &) {}, "Highlight.Shine = 30", true},
    {"Grid written at its defaults", [](auto &) {}, "Grid.Frequency = 5", true},
    {"Solid layer off", [](auto &) {}, "Background.SolidColor", false},
    {"Solid layer on", [](auto &h) { h.Background()->SolidColor()->SetEnabled(true); },
     "Background.SolidColor.Enabled = True", true},
    {"Texture bitmap not stored", [](auto &h) { h.Background()->Texture()->SetEnabled(true); },
     "Texture.Bitmap", false},
    {"Texture bitmap stored",
     [](auto &h) {
       // Enabling the texture is not enough to write its picture, as the case before shows;
       // BitmapStored has to be on as well.
       h.Background()->Texture()->SetEnabled(true);
       h.Background()->Texture()->SetBitmapStored(true);
     },
     "Background.Texture.Bitmap.PNG", true},
    {"Mask stretch never", [](auto &h) { h.Mask()->SetStretch(false); }, "Mask.Stretch", false},
    {"Mask offect never", [](auto &h) { h.Mask()->SetOffectX(3); }, "Mask.OffectX", false},
    {"Outline size 1", [](auto &) {}, "Outline.Size", false},
    {"Outline colour always", [](auto &) {}, "Outline.Color = -16777216", true},
    {"Flat style offset y 1", [](auto &) {}, "FlatStyle.OffsetY", false},
    {"Flat style offset y 2", [](auto &h) { h.FlatStyle()->SetOffsetY(2); },
     "FlatStyle.OffsetY = 2", true},
};

TEST_F(Appearance, StreamsLeaveOutWhatLiesInItsWindow) {
  for (const StoredCase &c : kStored) {
    SCOPED_TRACE(c.name);
    TLocal<TSettingsHolder> written(nullptr);
    c.set(written);
    const std::string text = TextOf(written);
    // The whole text is printed on a failure, since a missing substring alone says little.
    EXPECT_EQ(text.find(c.line) != std::string::npos, c.written) << text;
    // Inside or outside its window, the value reads back as a stream may carry it.
    TLocal<TSettingsHolder> read(nullptr);
    ASSERT_TRUE(ReadText(text, read));
    // Texts are compared, not values, because a value inside its window is lost on purpose. An
    // opacity of 0.81 is not written, the reader keeps its default, and that is not written
    // either, so the two texts still agree.
    EXPECT_EQ(TextOf(read), text);
  }
}

// Every settings object, changed everywhere, through the binary form, the text form and back.
TEST_F(Appearance, EverySettingsObjectRoundTripsThroughBothStreamForms) {
  TSettingsHolder &h = holder;
  XBackGround &bg = *h.Background();
  // The layers are switched on as well as changed, because a layer that is off is left out of the
  // stream with its values, as the solid layer is in the table above.
  bg.SolidColor()->SetEnabled(true);
  bg.SolidColor()->SetColor(0x80102030u);
  bg.Texture()->SetEnabled(true);
  // Needed for the picture to travel; without it the checks of width and pixel further down would
  // fail.
  bg.Texture()->SetBitmapStored(true);
  // Width and height differ, so a swap of the two would show, and the pixel checked later, (2, 1),
  // is the last one of the picture.
  bg.Texture()->Bitmap()->SetSize(3, 2);
  bg.Texture()->Bitmap()->Clear(0xFF00FF00u);
  bg.Texture()->SetOpacity(0.5f);
  bg.Texture()->SetWrapMode(plWrapTileStretch);
  // Four different numbers, so that sides read in the wrong order cannot pass.
  bg.Texture()->StretchMargins()->SetRect({1, 2, 3, 4});
  bg.Texture()->SetStretchMarginMode(xsmTile);
  bg.Pattern()->SetEnabled(true);
  bg.Pattern()->SetStyle(xhsWeave);
  bg.Pattern()->SetColor(0xFF112233u);
  bg.Gradient()->SetEnabled(true);
  bg.Gradient()->SetDirection(gdBackwardDiagonal);
  bg.Gradient()->SetStyle(plRadialGradient);
  bg.Gradient()->SetStartColor(0x11223344u);
  bg.Gradient()->SetStopColor(0x55667788u);
  h.Corner()->SetxRadius(4.5f);
  h.Corner()->SetyRadius(3);
  // A set written as bits: 5 is the first and third corner, which leaves a gap that a plain count
  // of corners would not preserve.
  h.Corner()->SetCorners(5);
  h.Corner()->SetCornerType(plCornerBevel);
  h.Border()->SetEnabled(true);
  h.Border()->SetSize(3);
  h.Border()->SetStyle(plDashDot);
  h.Border()->SetCap(plCapRound);
  h.Border()->SetJoin(plJoinBevel);
  h.Highlight()->SetEnabled(true);
  h.Highlight()->SetShine(50);
  h.Highlight()->SetTone(10);
  h.Highlight()->SetHorizon(33);
  h.Highlight()->SetCurvature(-5);
  h.Highlight()->SetStyle(xhGlass);
  h.Grid()->SetEnabled(true);
  h.Grid()->SetMarks(4);
  h.Grid()->SetFrequency(0.5f);
  h.Grid()->LineFill()->SetSolidColor(0xFF0000FFu);
  h.Animation()->FadeIn()->SetEnabled(true);
  h.Animation()->FadeIn()->SetOpacity(0.5f);
  h.Animation()->FadeIn()->SetDuration(1.5f);
  h.Animation()->GlowIn()->SetEnabled(true);
  h.Animation()->GlowIn()->SetColor(0xFFFF0000u);
  h.Animation()->GlowIn()->SetOpacity(0.25f);
  h.Animation()->GlowIn()->SetSoftness(2);
  h.Animation()->GlowIn()->SetDuration(0.75f);
  h.Colorize()->SetEnabled(true);
  h.Colorize()->SetHue(120);
  h.Colorize()->SetSaturation(0);
  h.Colorize()->SetBrightness(-40);
  h.Colorize()->SetContrast(300);
  h.Colorize()->SetGamma(50);
  h.Mask()->SetEnabled(true);
  h.Mask()->SetInverseColor(true);
  // As with the texture, this makes the mask's picture part of the stream, so its width can be
  // checked after reading.
  h.Mask()->SetBitmapStored(true);
  TkpBitmap mask_picture(2, 2);
  mask_picture.Clear(0x80FFFFFFu);
  h.Mask()->SetBitmap(&mask_picture);
  h.Outline()->SetEnabled(true);
  h.Outline()->SetShowAtBack(true);
  h.Outline()->SetSize(2);
  h.Outline()->SetColor(0xFF00FF00u);
  h.TextFrame()->SetEnabled(true);
  h.TextFrame()->SetSize(4);
  h.FlatStyle()->SetEnabled(true);
  h.FlatStyle()->SetOffsetX(-2);
  h.FlatStyle()->SetOffsetY(3);

  const std::string text = TextOf(h);
  TLocal<TSettingsHolder> read(nullptr);
  ASSERT_TRUE(ReadText(text, read));
  // Equal texts cover what was written, but a setting dropped while writing would be missing from
  // both. The checks that follow therefore read values from the new holder.
  EXPECT_EQ(TextOf(read), text);
  TSettingsHolder &r = read;
  EXPECT_EQ(r.Background()->Texture()->Bitmap()->Width(), 3);
  EXPECT_EQ(r.Background()->Texture()->Bitmap()->Pixels(2, 1), 0xFF00FF00u);
  EXPECT_EQ(r.Background()->Texture()->StretchMargins()->Rect(), (TkpRect{1, 2, 3, 4}));
  EXPECT_EQ(r.Background()->Pattern()->Style(), xhsWeave);
  EXPECT_EQ(r.Background()->Gradient()->Direction(), gdBackwardDiagonal);
  EXPECT_EQ(r.Corner()->Corners(), 5u);
  EXPECT_EQ(r.Corner()->CornerType(), plCornerBevel);
  EXPECT_FLOAT_EQ(r.Grid()->Frequency(), 0.5f);
  EXPECT_EQ(r.Grid()->LineFill()->SolidColor(), 0xFF0000FFu);
  EXPECT_FLOAT_EQ(r.Animation()->FadeIn()->Opacity(), 0.5f);
  EXPECT_EQ(r.Animation()->GlowIn()->Color(), 0xFFFF0000u);
  EXPECT_EQ(r.Colorize()->Brightness(), -40);
  EXPECT_EQ(r.Mask()->Bitmap()->Width(), 2);
  EXPECT_EQ(r.FlatStyle()->OffsetX(), -2);
}

// --- notifications, assignment, files ----------------------------------------------------------

TEST_F(Appearance, LayersNotifyTheBackgroundAndHoverValuesMostlyDoNot) {
  int background = 0, animation = 0;
  // The handlers sit on the outer objects only, so what they count has come up from the parts
  // inside.
  holder.Background()->OnChange =
      TNotifyEvent::FromFunction([&background](TObject *) { ++background; });
  holder.Animation()->OnChange =
      TNotifyEvent::FromFunction([&animation](TObject *) { ++animation; });
  holder.Background()->Pattern()->SetStyle(xhsWeave);
  EXPECT_EQ(background, 1);
  // Passes through two levels: the margins tell the texture, and the texture tells the background.
  holder.Background()->Texture()->StretchMargins()->SetLeft(2);
  EXPECT_EQ(background, 2);
  holder.Background()->Texture()->Bitmap()->SetSize(4, 4);
  // Resizing a bitmap may notify more than once, so only an increase is required.
  EXPECT_GT(background, 2);
  // Opacity and softness of the hover animation are stored silently, so the count stays at 0.
  // Switching the fade on and changing the glow colour do notify, one each, which makes 2.
  holder.Animation()->FadeIn()->SetOpacity(0.3f);
  holder.Animation()->GlowIn()->SetSoftness(1);
  EXPECT_EQ(animation, 0);
  holder.Animation()->FadeIn()->SetEnabled(true);
  holder.Animation()->GlowIn()->SetColor(0xFF000000u);
  EXPECT_EQ(animation, 2);
}

TEST_F(Appearance, FrameAndFlatStyleCopyOnlyTheirOwnClassNotifyingOnce) {
  XTextFrame from, to;
  from.SetEnabled(true);
  from.SetColor(0xFF123456u);
  from.SetSize(5);
  // Shared by both targets: it must reach 1 with the frame and still be 1 after the flat style has
  // refused the copy.
  int changes = 0;
  to.OnChange = TNotifyEvent::FromFunction([&changes](TObject *) { ++changes; });
  // Three settings differ, but the copy is reported as one change.
  to.Assign(&from);
  EXPECT_TRUE(to.Enabled());
  EXPECT_EQ(to.Color(), 0xFF123456u);
  EXPECT_EQ(to.Size(), 5);
  EXPECT_EQ(changes, 1);
  TkpTextFlatStyle flat;
  flat.OnChange = TNotifyEvent::FromFunction([&changes](TObject *) { ++changes; });
  flat.Assign(&from); // another class: nothing
  EXPECT_FALSE(flat.Enabled());
  EXPECT_EQ(changes, 1);
}

TEST_F(Appearance, AMissingTextureOrMaskFileLeavesNothingToDraw) {
  XTexture texture;
  // Gives the texture a picture first, to show that a failed load does not leave the old one in
  // place.
  texture.Bitmap()->SetSize(8, 8);
  // Blanks around the path are trimmed before it is kept, and the path stays set although the file
  // does not exist.
  texture.SetSrc("  no/such/picture.png  ");
  EXPECT_EQ(texture.Src(), "no/such/picture.png");
  EXPECT_EQ(texture.Bitmap()->Width(), 1);
  // The top byte of a pixel is its alpha. The texture falls back to one fully transparent pixel,
  // so its Bitmap is still there to use.
  EXPECT_EQ(texture.Bitmap()->Pixels(0, 0) >> 24, 0u);

  TkpMask mask;
  int changes = 0;
  mask.OnChange = TNotifyEvent::FromFunction([&changes](TObject *) { ++changes; });
  mask.SetSrc(u"no/such/mask.png");
  // The mask differs from the texture here: after a failed load it has no bitmap, so callers have
  // to expect null.
  EXPECT_EQ(mask.Bitmap(), nullptr);
  EXPECT_EQ(changes, 1);
  TkpBitmap picture(4, 4);
  // At this point the mask names a file and BitmapStored has not been switched on. The picture
  // handed in is not taken, and nothing is notified.
  mask.SetBitmap(&picture);
  EXPECT_EQ(mask.Bitmap(), nullptr);
  EXPECT_EQ(changes, 1);
}

TEST_F(Appearance, TheEffectSetMakesSixSwitchedOffChildrenWrittenOnlyWhileEnabled) {
  // Declared before the effect set, so it is destroyed after it: the set frees the effects while
  // the control that holds them still exists.
  TLocal<TkpObject> control(nullptr);
  TkpControlEffect effects(&control);
  // Asserted before the loop, as the six effects are made by the set's constructor and hang under
  // the control, not under the set.
  ASSERT_EQ(control.ChildrenCount(), 6);
  for (TkpEffect *effect :
       std::initializer_list<TkpEffect *>{effects.Shadow(), effects.Reflection(), effects.Glow(),
                                          effects.Blur(), effects.Bevel(), effects.InnerShadow()}) {
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->Enabled());
    // An effect that is off is not stored, so a widget without effects adds nothing to its stream.
    EXPECT_FALSE(effect->Stored());
    EXPECT_EQ(effect->Parent(), &control);
  }
  // Looked up through the class information, because the stored rule checked here belongs to the
  // set's published property and not to the effect itself.
  const TPropInfo *shadow = effects.ClassInfo().FindProperty("Shadow");
  const TPropInfo *inner = effects.ClassInfo().FindProperty("InnerShadow");
  EXPECT_FALSE(shadow->IsStored(&effects));
  effects.Shadow()->SetEnabled(true);
  effects.InnerShadow()->SetEnabled(true);
  EXPECT_TRUE(shadow->IsStored(&effects));
  // InnerShadow stays out of the stream even when it is enabled, unlike Shadow.
  EXPECT_FALSE(inner->IsStored(&effects));
}

TEST_F(Appearance, EnabledEffectsRoundTripAsNestedSettings) {
  RegisterClass(TEffectHolder::StaticClassInfo());
  TLocal<TEffectHolder> written(nullptr);
  written.Effect()->Shadow()->SetEnabled(true);
  written.Effect()->Shadow()->SetDistance(7);
  // Enabled on purpose, to show that it is lost on the way: the text does not mention it, and the
  // reader's inner shadow is still off.
  written.Effect()->InnerShadow()->SetEnabled(true);
  const std::string text = TextOf(written);
  EXPECT_NE(text.find("Effect.Shadow.Distance = 7"), std::string::npos) << text;
  // Glow was not switched on, so not even its name may appear.
  EXPECT_EQ(text.find("Effect.Glow"), std::string::npos) << text;
  EXPECT_EQ(text.find("Effect.InnerShadow"), std::string::npos) << text;
  TLocal<TEffectHolder> read(nullptr);
  ASSERT_TRUE(ReadText(text, read));
  EXPECT_TRUE(read.Effect()->Shadow()->Enabled());
  EXPECT_FLOAT_EQ(read.Effect()->Shadow()->Distance(), 7);
  EXPECT_FALSE(read.Effect()->InnerShadow()->Enabled());
  // Holds although the inner shadow was lost, because its state does not show in either text.
  EXPECT_EQ(TextOf(read), text);
}

TEST_F(Appearance, EnumerationsKeepTheirDeclaredOrder) {
  // Position matters here, not just the names: a value inserted or moved would shift the numbers
  // after it. Checking the count together with the last value, 24 with 23 and 53 with 52, shows
  // that the numbering starts at 0 and has no gaps.
  EXPECT_EQ(TamselEnumInfo(TkpAnimateSwitchStyle{}).Count(), 24);
  EXPECT_EQ(xasZoomInFade, 23);
  EXPECT_EQ(TamselEnumInfo(TkpHatchStyle{}).Count(), 53);
  EXPECT_EQ(xhsCross, 4);
  EXPECT_EQ(xhsSolidDiamond, 52);
  // A new pattern starts with xhsCross, whose number is 4, so the default is not simply the first
  // value.
  EXPECT_EQ(XPattern().Style(), xhsCross);
  EXPECT_EQ(gdBackwardDiagonal, 3);
  EXPECT_EQ(xsbVert, 3);
  EXPECT_EQ(xrsVert, 2);
}

// --- the colorize record ----------------------------------------------------------------------

TEST(ColorizeParams, IsTheCanvasRecordByteForByte) {
  // One byte for the switch and five 4-byte numbers make 21. With normal alignment Hue would start
  // at 4 and the record would take 24, so the record has to stay packed.
  EXPECT_EQ(sizeof(TkpColorizeParams), 21u);
  EXPECT_EQ(offsetof(TkpColorizeParams, Hue), 1u);
  EXPECT_EQ(offsetof(TkpColorizeParams, Saturation), 5u);
  EXPECT_EQ(offsetof(TkpColorizeParams, Brightness), 9u);
  EXPECT_EQ(offsetof(TkpColorizeParams, Contrast), 13u);
  EXPECT_EQ(offsetof(TkpColorizeParams, Gamma), 17u);
  TkpColorize colorize;
  colorize.SetEnabled(true);
  // Each field gets a different value, and one is negative, so swapped fields or a lost sign would
  // show.
  colorize.SetHue(10);
  colorize.SetSaturation(20);
  colorize.SetBrightness(-30);
  colorize.SetContrast(40);
  colorize.SetGamma(50);
  // The packed numbers start at odd offsets, and EXPECT_EQ takes its arguments by reference, which
  // must not be bound to such fields; hence the int32_t{...} around each.
  const TkpColorAdjust adjust = colorize.Adjust();
  EXPECT_TRUE(adjust.Enabled);
  EXPECT_EQ(int32_t{adjust.Hue}, 10);         // a copy: the record is packed
  EXPECT_EQ(int32_t{adjust.Saturation}, 20);  // a copy: the record is packed
  EXPECT_EQ(int32_t{adjust.Brightness}, -30); // a copy: the record is packed
  EXPECT_EQ(int32_t{adjust.Contrast}, 40);    // a copy: the record is packed
  EXPECT_EQ(int32_t{adjust.Gamma}, 50);       // a copy: the record is packed
}

} // namespace
