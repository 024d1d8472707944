/*
 * Colour-coded strips go into TkeButton and TkeCheckButton, and the tests identify the picture a
 * state uses by the colour of one pixel. Input travels through the fixture's scene as mouse moves,
 * presses and releases. The result is read either from the button's current bitmap or, after
 * DrawAll, from the painted surface. Hover changes fade over timer ticks, so a test must run Ticks
 * before expecting the final picture, or switch the fade off first.
 */
#include "widgets/kp_picture_button.h"

#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/graphics/kp_bitmap.h"
#include "widgets/kp_text.h"
#include "widgets/kp_widget_animations.h"

#include <gtest/gtest.h>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

// The top byte is alpha, which is why tests shift a pixel right by 24 to ask whether something was
// painted.
constexpr TkpColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr TkpColor kYellow = 0xFFFFFF00u, kGrey = 0xFF808080u;

// Samples a single centre pixel, (15, 15) for a 30 px cell, well clear of the edges where a wrong
// cut would blend. The stored pixel is premultiplied, so it is converted back before being
// compared with the plain constants.
TkpColor Middle(const TkpBitmap *bitmap) {
  return core_testing::Unpremultiply(bitmap->Pixels(bitmap->Width() / 2, bitmap->Height() / 2));
}

class PictureButton : public PictureTest {
protected:
  // Cells of 30 x 30 in the order red, green, blue, yellow, side by side or stacked.
  WideString Strip(const std::string &name, int cells, bool stacked) {
    // Four entries limit a strip to four cells; a fifth would read past the array.
    const TkpColor colors[] = {kRed, kGreen, kBlue, kYellow};
    // The cell index is the coordinate along the strip divided by 30, so x = 65 in a row falls in
    // cell 2, blue.
    return WritePicture(name, stacked ? 30 : 30 * cells, stacked ? 30 * cells : 30,
                        [&](int x, int y) { return colors[(stacked ? y : x) / 30]; });
  }
  // The 28 px size differs from the 30 px cells on purpose: a width of 30 afterwards proves that
  // the button resized itself. Scene point (20, 20) lies inside it.
  TkeButton *Button() { return Add(new TkeButton(nullptr), 10, 10, 28, 28); }
};

TEST_F(PictureButton, StripsAreCutInTheirCellOrder) {
  struct Case {
    const char *file;
    int cells;
    bool stacked;
    // A pointer to member lets one loop run each setter with its own cell order.
    void (TkeButtonBase::*set)(const WideString &);
    // A zero in disabled marks a strip without such a cell; the real colours all have non-zero
    // alpha.
    TkpColor up, hot, down, disabled;
  } cases[] = {
      {"c3.png", 3, false, &TkeButtonBase::SetSrcComb3, kRed, kGreen, kBlue, 0},
      {"c3v.png", 3, true, &TkeButtonBase::SetSrcComb3, kRed, kGreen, kBlue, 0},
      {"c32.png", 3, false, &TkeButtonBase::SetSrcComb32, kRed, kBlue, kGreen, 0},
      {"c4.png", 4, false, &TkeButtonBase::SetSrcComb4, kRed, kGreen, kBlue, kYellow},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    TkeButton *button = Button();
    (button->*c.set)(Strip(c.file, c.cells, c.stacked));
    EXPECT_EQ(button->BitmapUp()->Width(), 30);
    EXPECT_EQ(button->BitmapUp()->Height(), 30);
    EXPECT_EQ(Middle(button->BitmapUp()), c.up);
    EXPECT_EQ(Middle(button->BitmapHot()), c.hot);
    EXPECT_EQ(Middle(button->BitmapDown()), c.down);
    if (c.disabled)
      EXPECT_EQ(Middle(button->BitmapDisabled()), c.disabled);
    else
      EXPECT_EQ(button->BitmapDisabled()->Width(), 1);
    // No mouse event is sent here, so the current picture is the up one, which is the first cell
    // in each row of the table.
    EXPECT_EQ(Middle(button->Bitmap()), kRed);
    EXPECT_EQ(button->Width(), 30); // AutoSize
  }
}

TEST_F(PictureButton, AMissingStripGivesUnusableCellsAndKeepsTheSize) {
  TkeButton *button = Button();
  button->SetSrcComb3(Utf8ToWide((dir / "none.png").string()));
  EXPECT_EQ(button->BitmapUp()->Width(), 1);
  EXPECT_EQ(button->BitmapHot()->Width(), 1);
  EXPECT_EQ(button->Width(), 28);
  DrawAll();
  // Zero alpha shows that the unusable cell was not painted, not even as a stretched single pixel.
  EXPECT_EQ(Pixel(20, 20) >> 24, 0u);
}

TEST_F(PictureButton, HoverAndPressShowTheirPictures) {
  TkeButton *button = Button();
  // Without the fade the picture switches within the mouse call itself, so no ticks are needed
  // between the steps.
  button->SetEnabledFadeIn(false);
  button->SetSrcComb32(Strip("h.png", 3, false));
  scene->MouseMove({}, 20, 20);
  EXPECT_EQ(Middle(button->Bitmap()), kBlue); // hot is the third cell
  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  EXPECT_EQ(Middle(button->Bitmap()), kGreen); // down is the second
  scene->MouseUp(mbLeft, {}, 20, 20);
  // The release happens over the button, so it returns to hot and not to up.
  EXPECT_EQ(Middle(button->Bitmap()), kBlue);
}

TEST_F(PictureButton, TheHoverFadesFromUpToHot) {
  TkeButton *button = Button();
  button->SetSrcComb3(Strip("f.png", 3, false));
  scene->MouseMove({}, 20, 20);
  // Asserted first, because a fade that never began would also satisfy the later check that it is
  // not running.
  ASSERT_TRUE(button->HoverFade()->Running());
  Ticks(20);
  EXPECT_FALSE(button->HoverFade()->Running());
  EXPECT_EQ(Middle(button->Bitmap()), kGreen);
}

TEST_F(PictureButton, ReleasingOutsideShowsUpAndSkipsTheLeaveFadeOnce) {
  TkeButton *button = Button();
  button->SetSrcComb3(Strip("o.png", 3, false));
  scene->MouseMove({}, 20, 20);
  Ticks(20);
  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  EXPECT_EQ(Middle(button->Bitmap()), kBlue);
  scene->MouseMove({ssLeft}, 200, 200);
  scene->MouseUp(mbLeft, {}, 200, 200);
  // The first move after the release is the one that would normally start the leave fade; here it
  // must not.
  scene->MouseMove({}, 210, 210);
  EXPECT_EQ(Middle(button->Bitmap()), kRed);
  EXPECT_FALSE(button->HoverFade()->Running());
  // The next visit fades in and out again.
  scene->MouseMove({}, 20, 20);
  // The enter fade has to finish first, otherwise the last check could be seeing it instead of the
  // leave fade.
  Ticks(20);
  scene->MouseMove({}, 200, 200);
  EXPECT_TRUE(button->HoverFade()->Running());
}

TEST_F(PictureButton, BrightnessIsClampedAndBrightensWhileHovered) {
  TkeButton *button = Button();
  button->SetMouseHotBrightness(150);
  EXPECT_EQ(button->MouseHotBrightness(), 100);
  button->SetMouseDownBrightness(-150);
  EXPECT_EQ(button->MouseDownBrightness(), -100);

  button->SetMouseHotBrightness(0);
  button->SetMouseDownBrightness(0);
  button->SetSrcUp(WriteSolid("g.png", 20, 20, kGrey));
  DrawAll();
  EXPECT_TRUE(Near(Pixel(20, 20), kGrey, 1)); // no colourising at all
  button->SetMouseHotBrightness(50);
  scene->MouseMove({}, 20, 20);
  DrawAll();
  // Each grey channel starts at 0x80, so reading the blue byte alone is enough: brightening must
  // lift it above 0x90 and darkening must push it below 0x70.
  EXPECT_GT(Pixel(20, 20) & 0xFF, 0x90u);
  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  // Set while the button is held, so the new value has to reach the state already on show.
  button->SetMouseDownBrightness(-50);
  DrawAll();
  EXPECT_LT(Pixel(20, 20) & 0xFF, 0x70u);
}

TEST_F(PictureButton, ADisabledButtonWithoutItsPictureDrawsAtEightTenths) {
  TkeButton *button = Button();
  button->SetMouseHotBrightness(0);
  button->SetMouseDownBrightness(0);
  button->SetSrcUp(WriteSolid("d.png", 20, 20, kRed));
  button->SetEnabled(false);
  EXPECT_FLOAT_EQ(button->GetAbsoluteOpacity(), 0.8f);
  DrawAll();
  // 0.8 of full alpha is 0.8 * 255 = 204.
  EXPECT_NEAR(static_cast<int>(Pixel(20, 20) >> 24), 204, 2);
  // The fourth cell supplies a real disabled picture, so the dimming that stood in for it has to
  // go.
  button->SetSrcComb4(Strip("d4.png", 4, false));
  button->UpdateState();
  EXPECT_FLOAT_EQ(button->GetAbsoluteOpacity(), 1.0f);
  EXPECT_EQ(Middle(button->Bitmap()), kYellow);
}

TEST_F(PictureButton, TheCaptionIsAnUnstoredChildText) {
  TkeButton *button = Button();
  button->SetText(u"Go");
  TkeText *caption = button->TextControl();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text(), u"Go");
  EXPECT_EQ(caption->Name(), "TextControl");
  EXPECT_EQ(caption->Parent(), button);
  EXPECT_FALSE(caption->Stored());
  EXPECT_EQ(button->Src(), u"");

  const std::string text = widget_test::TextOf(*button);
  // The child must not appear in the written text; the copy gets its caption back through the
  // button's own Text.
  EXPECT_EQ(text.find("TkeText"), std::string::npos) << text;
  TLocal<TkeButton> copy(nullptr);
  ASSERT_TRUE(widget_test::ReadText(text, copy));
  EXPECT_EQ(copy.Text(), u"Go");
}

// --- the check button --------------------------------------------------------------------------

TEST_F(PictureButton, ALeftPressTogglesTheCheckButtonAndNotifiesOnce) {
  auto *check = Add(new TkeCheckButton(nullptr), 10, 10, 28, 28);
  int changes = 0;
  check->OnChange = TNotifyEvent::FromFunction([&changes](TObject *) { ++changes; });
  check->SetSrcComb(Strip("cb.png", 2, false)); // unchecked, checked
  EXPECT_EQ(check->Width(), 30);
  EXPECT_EQ(Middle(check->Bitmap()), kRed);
  // The right button goes first, while unchecked, so an unwanted toggle would show at once.
  scene->MouseDown(mbRight, {ssRight}, 20, 20);
  scene->MouseUp(mbRight, {}, 20, 20);
  EXPECT_FALSE(check->Checked());
  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  scene->MouseUp(mbLeft, {}, 20, 20);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Middle(check->Bitmap()), kGreen);
  check->SetChecked(false);
  // Setting the state from code notifies too, which brings the count to 2.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Middle(check->Bitmap()), kRed);
}

} // namespace
