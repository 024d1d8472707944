// The button kinds on the headless scene: the colour button asking the scripted colour dialog,
// the corner button's settings in its style and in streams, and the bitmap-state button's
// picture by state and size.

#include "tests/vector/controls/controls_fixture.h"

#include "platform/dialogs/file_dialogs.h"
#include "tests/vector/graphics/component_text.h"
#include "vector/controls/kp_buttons.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using controls_testing::ControlsTest;

class ButtonKindsTest : public ControlsTest {
protected:
  // Press and release land on the same scene point, and the left button is no longer in the shift
  // state at release.
  void ClickAt(float x, float y) {
    scene->MouseDown(mbLeft, {ssLeft}, x, y);
    scene->MouseUp(mbLeft, {}, x, y);
  }
};

// --- colour button ---------------------------------------------------------------------------

struct ColorCase {
  const char *name;
  // An empty answer means the dialog was cancelled.
  std::optional<uint32_t> answer;
  std::string color_after;
  int changes;
};
class ColorButtonDialog : public ButtonKindsTest, public testing::WithParamInterface<ColorCase> {};

TEST_P(ColorButtonDialog, TakesAConfirmedColourOpaque) {
  plat::ScriptedColorDialog dialog;
  plat::ScopedColorDialog scoped(dialog);
  // Queued before the click, because the dialog is answered while the click is being handled.
  dialog.answers.push_back(GetParam().answer);
  auto *button = Add<TkpColorButton>(10, 10, 80, 22);
  button->SetColor("#FF102030");
  int changes = 0;
  // Attached after the initial SetColor, so only a change made through the dialog is counted.
  button->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  DrawAll();
  ClickAt(20, 20);
  ASSERT_EQ(dialog.requests.size(), 1u);
  // The dialog is opened with the button's current colour as its starting value.
  EXPECT_EQ(dialog.requests[0], 0xFF102030u);
  EXPECT_EQ(button->Color(), GetParam().color_after);
  EXPECT_EQ(changes, GetParam().changes);
  auto *fill = dynamic_cast<TkpShape *>(button->FindResource("fill"));
  ASSERT_NE(fill, nullptr);
  // The style's fill must follow the property: an answer of 0x20405060 becomes "#FF405060" in
  // both, and a cancel leaves both at the old colour.
  EXPECT_EQ(fill->Fill()->SolidColor(), plStrToColor(GetParam().color_after));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorButtonDialog,
    testing::Values(ColorCase{"Ok", 0xFF405060u, "#FF405060", 1},
                    ColorCase{"OkWithAlphaIsOpaque", 0x20405060u, "#FF405060", 1},
                    ColorCase{"Cancel", std::nullopt, "#FF102030", 0}),
    [](const testing::TestParamInfo<ColorCase> &case_info) { return case_info.param.name; });

TEST_F(ButtonKindsTest, AColourAnswerAfterTheButtonWasFreedWritesNothing) {
  plat::ScriptedColorDialog dialog;
  plat::ScopedColorDialog scoped(dialog);
  dialog.answers.push_back(0xFF405060u);
  auto *button = Add<TkpColorButton>(10, 10, 80, 22);
  const TWeakRef<TkpColorButton> ref(button);
  // Frees the button while its own click is still waiting for the answer, so the code after the
  // dialog has to notice that the button is gone before it writes the colour.
  dialog.on_request = [&] { TObject::Free(ref.Get()); };
  ClickAt(20, 20);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(dialog.requests.size(), 1u);
}

TEST_F(ButtonKindsTest, WithoutTheStandardDialogAClickAsksNothing) {
  plat::ScriptedColorDialog dialog; // would fail the test on a request
  plat::ScopedColorDialog scoped(dialog);
  auto *button = Add<TkpColorButton>(10, 10, 80, 22);
  button->SetUseStandardDialog(false);
  ClickAt(20, 20);
  EXPECT_TRUE(dialog.requests.empty());
}

// --- corner button ---------------------------------------------------------------------------

TEST_F(ButtonKindsTest, ACornerButtonHandsItsSettingsToItsBackground) {
  auto *button = Add<TkpCornerButton>(10, 10, 80, 22);
  // Drawn before the setters run, so the new settings have to reach a background that is already
  // in use instead of being picked up when the style is first applied.
  DrawAll();
  button->SetxRadius(7);
  button->SetCorners(CornerBit(plCornerTopLeft));
  button->SetSides(0);
  auto *background = dynamic_cast<TkpRectangle *>(button->FindResource("background"));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->xRadius(), 7);
  // Only the x radius was changed; the y radius must not follow it.
  EXPECT_EQ(background->yRadius(), 3);
  EXPECT_EQ(background->Corners(), CornerBit(plCornerTopLeft));
  EXPECT_EQ(background->Sides(), 0u);
}

TEST_F(ButtonKindsTest, EmptySidesAreWrittenAndReadBackEmpty) {
  TLocal<TkpCornerButton> button{nullptr};
  button.SetSides(0);
  const std::string text = test_support::StreamText(button);
  // The empty set has to be written out, because leaving it out would let the reader keep the
  // default sides.
  EXPECT_NE(text.find("Sides = []"), std::string::npos) << text;
  TLocal<TkpCornerButton> back{nullptr};
  ASSERT_TRUE(test_support::ReadText(text, back));
  EXPECT_EQ(back.Sides(), 0u);
  EXPECT_EQ(back.Corners(), AllCorners);
  TLocal<TkpCornerButton> plain{nullptr};
  // A button with its default sides writes no such property, which shows that the line above came
  // from the change.
  EXPECT_EQ(test_support::StreamText(plain).find("Sides"), std::string::npos);
}

// --- bitmap-state button ---------------------------------------------------------------------

TEST_F(ButtonKindsTest, TheBitmapStateButtonShowsThePictureOfItsState) {
  auto *button = Add<TkpBitmapStateButton>(0, 0, 64, 64);
  // The three sizes differ so that each state can be told apart, and only the 128 x 64 picture is
  // larger than the 64 x 64 button.
  TLocal<TkpBitmap> normal(10, 10), hot(20, 20), down(128, 64);
  button->SetBitmap(&normal);
  button->SetBitmapHot(&hot);
  button->SetBitmapDown(&down);
  normal.SetSize(30, 30); // a copy was taken
  EXPECT_EQ(button->Bitmap()->Width(), 10);
  EXPECT_EQ(button->CurrentBitmap(), button->Bitmap());
  // (64 - 10) / 2 = 27 on both axes, and 27 + 10 = 37.
  EXPECT_EQ(button->PictureRect(), (TkpRect{27, 27, 37, 37})); // centred at its own size
  scene->MouseMove({}, 30, 30);
  EXPECT_EQ(button->CurrentBitmap(), button->BitmapHot());
  scene->MouseDown(mbLeft, {ssLeft}, 30, 30);
  EXPECT_EQ(button->CurrentBitmap(), button->BitmapDown());
  // Width limits the scale to 64 / 128 = 0.5, giving 64 x 32; the spare height is split as (64 -
  // 32) / 2 = 16 above and below.
  EXPECT_EQ(button->PictureRect(), (TkpRect{0, 16, 64, 48})); // shrunk keeping its aspect
  scene->MouseUp(mbLeft, {}, 30, 30);
  // The mouse is still over the button after the release, so the hot picture returns and not the
  // normal one.
  EXPECT_EQ(button->CurrentBitmap(), button->BitmapHot());
}

} // namespace
