// The colour controls on the headless scene: HSL values, picking in the square and the hue
// strip, the panel's colour text, the generated pictures pixel by pixel, the gradient editor's
// point editing and the combo's drop-down.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/class_builder.h"
#include "vector/controls/kp_color_controls.h"
#include "vector/controls/kp_color_dialog.h"
#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Counts the changes it is told of.
class TColorChangeCounter : public TObject {
  TAMSEL_CLASS(TColorChangeCounter, TObject)
public:
  // Has the signature of a notify event and belongs to a TObject, so Bind can make an event of it.
  void Count(TObject *) { ++changes; }
  int changes = 0;
};
TAMSEL_PUBLISH(TColorChangeCounter, b) {}

namespace {

using controls_testing::ControlsTest;
using controls_testing::Near;

struct HslCase {
  TkpColor color;
  // All three run from 0 to 1, with the hue as a part of the full circle: yellow is 60 of 360
  // degrees, so 1/6.
  float h, s, l;
};
class ColorHsl : public testing::TestWithParam<HslCase> {};

TEST_P(ColorHsl, SplitsAndJoinsAgain) {
  float h, s, l;
  plRGBtoHSL(GetParam().color, h, s, l);
  EXPECT_NEAR(h, GetParam().h, 1e-6);
  EXPECT_NEAR(s, GetParam().s, 1e-6);
  EXPECT_NEAR(l, GetParam().l, 1e-6);
  // The join takes no alpha and must still match the whole colour, so each colour in the table has
  // to be opaque. Grey has no hue of its own and is expected to give 0 for hue and saturation.
  EXPECT_EQ(plHSLtoRGB(h, s, l), GetParam().color);
}
INSTANTIATE_TEST_SUITE_P(Colors, ColorHsl,
                         testing::Values(HslCase{0xFFFFFF00u, 1.0f / 6, 1, 0.5f},
                                         HslCase{0xFF808080u, 0, 0, 128.0f / 255},
                                         HslCase{0xFFFF0000u, 0, 1, 0.5f}));

class ColorControlsTest : public ControlsTest {
protected:
  void Press(float x, float y) { scene->MouseDown(mbLeft, {ssLeft}, x, y); }
  void Move(float x, float y) { scene->MouseMove({ssLeft}, x, y); }
  void Release(float x, float y) { scene->MouseUp(mbLeft, {}, x, y); }
  // Each event made here feeds the same counter, so a test that attaches it to several controls
  // counts them together.
  TNotifyEvent Counting() { return TNotifyEvent::Bind<&TColorChangeCounter::Count>(&counter); }
  TColorChangeCounter counter;
  // A read-only view of the counter's field, so it always shows the current count.
  const int &changes = counter.changes;
};

struct PickCase {
  float x, y; // release point, local
  float sat, lum;
};
class QuadPick : public ColorControlsTest, public testing::WithParamInterface<PickCase> {};

TEST_P(QuadPick, ThePressAndReleasePickSaturationAndLightness) {
  auto *quad = Add<TkpColorQuad>(10, 10, 100, 100);
  // The press picks 0.25 and 0.9 first. The release picks again at its own point, even outside the
  // square, and that is the value checked. The 10s turn local into scene positions.
  Press(10 + 25, 10 + 10);
  Release(10 + GetParam().x, 10 + GetParam().y);
  EXPECT_FLOAT_EQ(quad->Sat(), GetParam().sat);
  EXPECT_FLOAT_EQ(quad->Lum(), GetParam().lum);
}
// Saturation is x / 100 and lightness 1 - y / 100, each held within 0 to 1: (150, -20) would be
// 1.5 and 1.2 and gives 1 and 1.
INSTANTIATE_TEST_SUITE_P(Quad, QuadPick,
                         testing::Values(PickCase{25, 10, 0.25f, 0.9f}, PickCase{150, -20, 1, 1},
                                         PickCase{-40, 300, 0, 0}));

TEST_F(ColorControlsTest, QuadValuesStayWithinZeroToOneAndAnEqualValueFiresNothing) {
  auto *quad = Add<TkpColorQuad>(0, 0, 100, 100);
  auto *box = Add<TkpColorBox>(0, 0, 10, 10);
  quad->OnChange = Counting();
  quad->SetColorBox(box);
  quad->SetHue(1.5f);
  EXPECT_EQ(quad->Hue(), 1);
  EXPECT_EQ(changes, 1);
  // Compared after clamping: 1.5 was stored as 1, so setting 1 is no change.
  quad->SetHue(1);
  EXPECT_EQ(changes, 1);
  // Not a number becomes 0. It adds nothing to the count, since the four changes below are hue,
  // lightness, saturation and alpha.
  quad->SetSat(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(quad->Sat(), 0);
  quad->SetLum(0.5f);
  quad->SetSat(1);
  quad->SetAlpha(128.0f / 255);
  EXPECT_EQ(box->Color(), 0x80FF0000u); // hue 1 is red again; alpha rounds back to 128
  EXPECT_EQ(changes, 4);
}

TEST_F(ColorControlsTest, ThePickerSplitsAColourIntoItsLinkedQuad) {
  auto *quad = Add<TkpColorQuad>(0, 0, 100, 100);
  auto *picker = Add<TkpColorPicker>(110, 0, 15, 100);
  picker->SetColorQuad(quad);
  // Alpha and hue are first moved away from what the colour will give, so the checks below can
  // only pass if SetColor passes its values on to the quad.
  quad->SetAlpha(0.5f);
  quad->SetHue(0.5f);
  picker->SetColor(0xFFFF0000u);
  EXPECT_EQ(picker->Hue(), 0);
  EXPECT_EQ(quad->Alpha(), 1);
  EXPECT_EQ(quad->Hue(), 0);
  EXPECT_EQ(quad->Sat(), 1);
  EXPECT_EQ(quad->Lum(), 0.5f);
  EXPECT_EQ(picker->Color(), 0xFFFF0000u);
  // A drag on the strip picks the hue and hands it on.
  Press(117, 10);
  // The strip starts at y 0 and is 100 high, so y 50 is hue 0.5.
  Move(117, 50);
  Release(117, 50);
  EXPECT_FLOAT_EQ(picker->Hue(), 0.5f);
  EXPECT_FLOAT_EQ(quad->Hue(), 0.5f);
  // The picker must drop its pointer when the quad is freed; otherwise the next SetHue would write
  // to a freed object.
  TObject::Free(quad);
  picker->SetHue(0.25f); // the link is gone with the quad
  EXPECT_EQ(picker->ColorQuad(), nullptr);
}

TEST_F(ColorControlsTest, ThePanelGivesItsColourTextBackAndUnreadableTextIsTransparentBlack) {
  auto *panel = Add<TkpColorPanel>(0, 0, 150, 110);
  auto *box = Add<TkpColorBox>(160, 0, 20, 20);
  EXPECT_EQ(panel->Color(), "#FFFFFFFF");
  panel->SetColorBox(box);
  panel->OnChange = Counting();
  panel->SetColor("#80FF0000");
  EXPECT_EQ(panel->Color(), "#80FF0000");
  EXPECT_EQ(box->Color(), 0x80FF0000u);
  // One SetColor moves several tracks and the quad, but is reported as a single change.
  EXPECT_EQ(changes, 1);
  EXPECT_FLOAT_EQ(panel->AlphaTrack()->Value(), 128.0f / 255);
  panel->SetColor("#FF00FF00");
  // Pure green lies a third of the way round the hue circle. The track and the quad must agree, as
  // both show the same hue.
  EXPECT_FLOAT_EQ(panel->HueTrack()->Value(), 1.0f / 3);
  EXPECT_FLOAT_EQ(panel->ColorQuad()->Hue(), 1.0f / 3);
  panel->SetColor("not a colour");
  EXPECT_EQ(panel->Color(), "#00000000");
  panel->SetUseAlpha(false);
  EXPECT_FALSE(panel->AlphaTrack()->Visible());
}

// The picture of a bitmap track bar's background part.
const TkpBitmap *BarPicture(TkpBitmapTrackBar *bar) {
  // Null when the bar has no such part or its fill is not a picture yet, which is why the tests
  // draw first and check the pointer before reading pixels.
  auto *part = dynamic_cast<TkpShape *>(bar->FindResource("background"));
  if (!part || part->Fill()->Style() != plBrushBitmap)
    return nullptr;
  return part->Fill()->Bitmap()->Bitmap();
}

TEST_F(ColorControlsTest, HueAndGreyPicturesRunAlongTheOrientation) {
  auto *hue = Add<TkpHueTrackBar>(0, 0, 120, 18);
  auto *grey = Add<TkpBWTrackBar>(0, 20, 120, 18);
  DrawAll();
  const TkpBitmap *hues = BarPicture(hue);
  const TkpBitmap *greys = BarPicture(grey);
  ASSERT_NE(hues, nullptr);
  ASSERT_NE(greys, nullptr);
  ASSERT_EQ(hues->Width(), 120);
  for (int x : {0, 17, 60, 119})
    for (int y = 0; y < hues->Height(); ++y) {
      EXPECT_EQ(hues->Pixels(x, y), plHSLtoRGB(x / 120.0f, 0.9f, 0.5f)) << x;
      // Halves round to the even number: x 60 gives 127.5 and so 128. The division is by the width
      // and not by the width less one, so the last column is 253 and never reaches 255.
      const uint32_t v = static_cast<uint32_t>(std::nearbyint(x / 120.0 * 255));
      EXPECT_EQ(greys->Pixels(x, y), plColor(v, v, v)) << x;
    }
  // Vertical: the background part keeps its shape, so the picture is refilled along Y.
  grey->SetOrientation(plVertical);
  auto *part = dynamic_cast<TkpShape *>(grey->FindResource("background"));
  // Only the part is resized. Realign then refills its picture, and the picture is fetched again
  // before its new height is checked.
  part->SetHeight(40);
  grey->Realign();
  greys = BarPicture(grey);
  ASSERT_EQ(greys->Height(), 40);
  for (int y : {0, 10, 39})
    EXPECT_EQ(greys->Pixels(5, y), plColor(static_cast<uint32_t>(std::nearbyint(y / 40.0 * 255)),
                                           static_cast<uint32_t>(std::nearbyint(y / 40.0 * 255)),
                                           static_cast<uint32_t>(std::nearbyint(y / 40.0 * 255))));
}

TEST_F(ColorControlsTest, TheAlphaPictureIsTheSameInBothOrientations) {
  auto *across = Add<TkpAlphaTrackBar>(0, 0, 120, 18);
  auto *down = Add<TkpAlphaTrackBar>(0, 20, 120, 18);
  down->SetOrientation(plVertical);
  DrawAll();
  const TkpBitmap *a = BarPicture(across);
  const TkpBitmap *b = BarPicture(down);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The sizes must match before the loops, which use the first picture's bounds to read both.
  ASSERT_EQ(a->Width(), b->Width());
  ASSERT_EQ(a->Height(), b->Height());
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      ASSERT_EQ(a->Pixels(x, y), b->Pixels(x, y)) << x << "," << y;
  // The checkerboard shows at the left, the white ramp covers it towards the right.
  EXPECT_TRUE(Near(a->Pixels(0, 0), 0xFFFFFFFFu, 2));
  // Column 3 falls on a grey cell at the almost transparent end of the ramp; a tolerance is needed
  // because the ramp already lightens it a little.
  EXPECT_TRUE(Near(a->Pixels(3, 0), 0xFFA0A0A0u, 3));
  EXPECT_TRUE(Near(a->Pixels(119, 0), 0xFFFFFFFFu, 3));
}

TEST_F(ColorControlsTest, TheSwatchShowsItsColourOverTheCheckerboard) {
  auto *box = Add<TkpColorBox>(10, 10, 40, 30);
  DrawAll();
  // Colour 0 is transparent: the cells of 5 pixels show, grey where the cell sum is odd.
  EXPECT_EQ(Pixel(12, 12), 0xFFFFFFFFu);
  // The box starts at 10, so x 17 is 7 pixels in, cell 1, while y 12 is cell 0. The sum 1 is odd
  // and the cell grey; at (17, 17) the sum is 2 and the cell white.
  EXPECT_EQ(Pixel(17, 12), 0xFFD3D3D3u);
  EXPECT_EQ(Pixel(17, 17), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(12, 17), 0xFFD3D3D3u);
  EXPECT_EQ(Pixel(55, 12), 0u); // nothing outside
  // An opaque colour covers the cells completely, so a pixel that was grey before now shows
  // exactly this colour.
  box->SetColor(0xFF2040C0u);
  DrawAll();
  EXPECT_EQ(Pixel(17, 12), 0xFF2040C0u);
}

TEST_F(ColorControlsTest, AHugeSwatchPaintsOnlyTheCellsTheSceneShows) {
  auto *box = Add<TkpColorBox>(0, 0, 100000, 100000);
  box->SetColor(0x00000000u);
  DrawAll(); // would ask for 4 x 10^8 cells otherwise
  EXPECT_EQ(Pixel(7, 2), 0xFFD3D3D3u);
  // The last pixel of the scene is cell 39 across and 23 down. The sum 62 is even, so it is white,
  // and the painting did reach the far corner.
  EXPECT_EQ(Pixel(199, 119), 0xFFFFFFFFu);
}

TEST_F(ColorControlsTest, TheSquarePictureIsTheHueAtEverySaturationAndLightness) {
  // The hues include both ends, which are the same red, and values between the pure colours, since
  // the picture has to equal plHSLtoRGB exactly for each.
  for (float hue : {0.0f, 0.25f, 0.5f, 0.6f, 5.0f / 6, 1.0f}) {
    TkpBitmap picture(64, 32);
    FillSatLumPicture(picture, hue);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(picture.Pixels(x, y), plHSLtoRGB(hue, x / 64.0f, 1 - y / 32.0f))
            << hue << " " << x << "," << y;
  }
  auto *quad = Add<TkpColorQuad>(0, 0, 100, 100);
  quad->SetHue(0.5f);
  DrawAll();
  // Column 60 of 100 is saturation 0.6 and row 60 is lightness 1 - 0.6 = 0.4. The drawn pixel may
  // differ slightly from the picture, hence the tolerance.
  EXPECT_TRUE(Near(Pixel(60, 60), plHSLtoRGB(0.5f, 0.6f, 0.4f), 4));
}

class GradientEditTest : public ColorControlsTest {
protected:
  TkpGradientEdit *Editor(float width = 200) {
    // At y 20 and 20 high, the editor has its bar at the tests' y 25 and its markers at y 35.
    // Black to white makes each colour between them a grey that one channel describes.
    auto *edit = Add<TkpGradientEdit>(0, 20, width, 20);
    edit->Gradient()->SetStartColor(0xFF000000u);
    edit->Gradient()->SetStopColor(0xFFFFFFFFu);
    return edit;
  }
  static int Points(TkpGradientEdit *edit) { return edit->Gradient()->Points()->Count(); }
  static float Offset(TkpGradientEdit *edit, int i) {
    return edit->Gradient()->Points()->Points(i)->Offset();
  }
};

TEST_F(GradientEditTest, AddDragPastTheEndAndDeleteBelowButNeverTheLastPoint) {
  TkpGradientEdit *edit = Editor();
  auto *picker = Add<TkpColorPicker>(0, 60, 15, 50);
  auto *quad = Add<TkpColorQuad>(20, 60, 50, 50);
  picker->SetColorQuad(quad);
  edit->SetColorPicker(picker);
  edit->OnChange = Counting();
  Press(100, 20 + 5); // on the bar: a point at 0.5
  Release(100, 20 + 5);
  ASSERT_EQ(Points(edit), 3);
  EXPECT_EQ(edit->CurrentPoint(), 1);
  EXPECT_FLOAT_EQ(Offset(edit, 1), 0.5f);
  // The new point takes the colour the gradient already had there, so adding it does not change
  // how the gradient looks.
  const TkpColor middle = edit->Gradient()->Points()->Points(1)->IntColor();
  EXPECT_EQ(middle, edit->Gradient()->InterpolateColor(0.5f));
  EXPECT_FLOAT_EQ(quad->Lum(), (middle & 0xFF) / 255.0f); // the picker took the point's colour
  EXPECT_EQ(changes, 1);
  // Its marker dragged to x = 300: clamped to 1 and moved after the last point.
  Press(100, 20 + 15);
  Move(200, 20 + 15);
  // Moving past the end changes the point's place in the list from 1 to 2. CurrentPoint has to
  // follow it, and the colour checked below proves that it is still the same point.
  Move(300, 20 + 15);
  Release(300, 20 + 15);
  EXPECT_EQ(edit->CurrentPoint(), 2);
  EXPECT_FLOAT_EQ(Offset(edit, 2), 1);
  EXPECT_EQ(edit->Gradient()->Points()->Points(2)->IntColor(), middle);
  // Released below the editor, the current point goes; the last one never does.
  for (int left = 3; left > 0; --left) {
    const TkpRect r = edit->GetPointRect(edit->CurrentPoint());
    Press((r.Left + r.Right) / 2, 20 + 15);
    // 51 is 11 pixels below the editor's lower edge at 40, far enough for the release to delete
    // the point.
    Move((r.Left + r.Right) / 2, 20 + 20 + 11);
    Release((r.Left + r.Right) / 2, 20 + 20 + 11);
    EXPECT_EQ(Points(edit), std::max(left - 1, 1));
    // After each deletion the current index must still name a point that exists, since the next
    // round asks for its rectangle.
    EXPECT_GE(edit->CurrentPoint(), 0);
    EXPECT_LT(edit->CurrentPoint(), Points(edit));
  }
}

TEST_F(GradientEditTest, AMiddlePointDraggedAboveHidesAndStays) {
  TkpGradientEdit *edit = Editor();
  Press(100, 25);
  Release(100, 25);
  Press(100, 35);
  // Scene y 0 is 20 pixels above the editor. Dragging upwards hides the point only for as long as
  // the drag lasts; the release shows it again and the count stays at 3.
  Move(100, 20 - 20);
  EXPECT_TRUE(edit->PointHidden());
  Release(100, 20 - 20);
  EXPECT_FALSE(edit->PointHidden());
  EXPECT_EQ(Points(edit), 3);
}

TEST_F(GradientEditTest, ANarrowEditorAddsNothingAndAFlatOneDrawsNoPicture) {
  TkpGradientEdit *edit = Editor(15);
  // The press is in the middle of the 15 pixels and on the bar's row, so only the small width can
  // be the reason that no point is added.
  Press(7, 25);
  Release(7, 25);
  EXPECT_EQ(Points(edit), 2);
  edit->SetBounds(0, 20, 200, 8);
  DrawAll(); // a bar of -2 rows: no picture, no failure
  // Back at the normal height the picture has to return, so the left end of the bar is probed for
  // the start colour.
  edit->SetBounds(0, 20, 200, 20);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(12, 24), 0xFF000000u, 4));
}

TEST_F(GradientEditTest, ACurrentPointOutsideThePointsSelectsNothing) {
  TkpGradientEdit *edit = Editor();
  auto *picker = Add<TkpColorPicker>(0, 60, 15, 50);
  // The gradient has points 0 and 1 only. The index is accepted as it is, and each later use has
  // to check it: linking the picker, changing a colour, GetPointRect and drawing.
  edit->SetCurrentPoint(7);
  edit->SetColorPicker(picker); // reads no point
  edit->Gradient()->SetStartColor(0xFF00FF00u);
  EXPECT_EQ(picker->Hue(), 0);
  EXPECT_EQ(edit->GetPointRect(7), TkpRect{});
  DrawAll();
  // A valid index passes the point's colour to the picker at once: the green set above arrives as
  // hue 1/3.
  edit->SetCurrentPoint(0);
  EXPECT_FLOAT_EQ(picker->Hue(), 1.0f / 3);
}

TEST_F(ColorControlsTest, TheComboDropsItsPanelDownAndFollowsItsText) {
  auto *combo = Add<TkpComboColorBox>(10, 10, 60, 22);
  combo->OnChange = Counting();
  combo->SetColor("#FF0000FF");
  EXPECT_EQ(WideToUtf8(combo->ColorText()->Text()), "#FF0000FF");
  EXPECT_EQ(changes, 1);
  // Set before the first DropDown, so that the popup opens within the scene and needs no window of
  // its own.
  combo->Popup()->SetPlacementScene(1); // inside the headless scene
  combo->DropDown();
  EXPECT_TRUE(combo->Popup()->IsOpen());
  combo->DropDown();
  EXPECT_FALSE(combo->Popup()->IsOpen());
  combo->DropDown();
  EXPECT_TRUE(combo->Popup()->IsOpen());
  EXPECT_EQ(combo->Popup()->Placement(), plPlacementBottom);
  combo->ColorText()->SetText(u"#80FF0000");
  // The combo takes the text over when the edit's OnChange runs, so the test calls that handler
  // itself after setting the text.
  combo->ColorText()->OnChange(combo->ColorText());
  EXPECT_EQ(combo->Color(), "#80FF0000");
  // A number is taken as a colour and comes back as text. It needs 64 bits here, since 0xFF00FF00
  // is too large for a signed 32-bit value.
  combo->SetData(Variant(int64_t{0xFF00FF00}));
  EXPECT_EQ(combo->GetData().ToString(), "#FF00FF00");
}

TEST_F(ColorControlsTest, WithoutAWindowSystemTheDialogCancelsAtOnce) {
  TkpDisplayColorDialog dialog;
  // An empty result means cancelled. The call has to return at once instead of waiting for a
  // window that cannot appear.
  EXPECT_EQ(dialog.choose(0xFF102030u), std::nullopt);
}

} // namespace
