/*
 * Checks what a form paints, when it paints and what its window finally shows. Invalidating only
 * marks an area; a paint pass then draws the controls that touch it, and the result is presented
 * to the window. The tests read the presented pixels through Shown and compare counters before and
 * after a step, since a needless pass would leave the picture the same. Opacity belongs to the
 * window and is checked apart from painting.
 */
#include "forms/canvas.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;

// Colours have the alpha in the top byte, so 0xFF at the front means fully opaque.
constexpr TColor kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

class FormPaintTest : public FormsTest {
protected:
  FormPaintTest() {
    form = ShowForm(Bounds(0, 0, 200, 100));
    form->SetColor(0xFF808080u);
    a = MakeProbe(form, "A", Bounds(10, 10, 50, 50), nullptr);
    b = MakeProbe(form, "B", Bounds(100, 10, 50, 50), nullptr);
    a->fill = kRed;
    b->fill = kBlue;
    // The whole form is marked and painted here, so that a test starts with its pixels up to date
    // and its counters can be read as a base.
    form->Invalidate();
    Pump();
  }
  uint32_t Shown(int x, int y) { return WindowOf(form)->presented().at(x, y); }
  TForm *form = nullptr;
  TProbe *a = nullptr, *b = nullptr;
};

TEST_F(FormPaintTest, ControlsPaintInZOrderOverTheFormsColour) {
  EXPECT_EQ(Shown(5, 5), 0xFF808080u);
  EXPECT_EQ(Shown(30, 30), kRed);
  EXPECT_EQ(Shown(120, 30), kBlue);
  // Top covers x 40 to 120 and y 40 to 60, so it overlaps A at (50, 50) and B at (110, 50). Being
  // the newest control it lies above both.
  MakeProbe(form, "Top", Bounds(40, 40, 80, 20), nullptr)->fill = kGreen;
  Pump();
  EXPECT_EQ(Shown(50, 50), kGreen);
  EXPECT_EQ(Shown(110, 50), kGreen);
}

TEST_F(FormPaintTest, InvalidationsMakeOnePassThatPresentsOnlyTheirAreas) {
  const int passes = form->PaintCount(), a_paints = a->paints, b_paints = b->paints;
  const int presents = WindowOf(form)->present_count();
  a->fill = kGreen;
  a->Invalidate();
  a->Invalidate();
  // Repaint takes in the two invalidations before it, so the Pump below finds nothing and the
  // count rises by one, not by three.
  a->Repaint(); // paints now, once
  EXPECT_EQ(form->PaintCount(), passes + 1);
  Pump(); // nothing left to paint
  EXPECT_EQ(form->PaintCount(), passes + 1);
  EXPECT_EQ(a->paints, a_paints + 1);
  EXPECT_EQ(b->paints, b_paints); // outside the dirty area
  EXPECT_EQ(WindowOf(form)->present_count(), presents + 1);
  EXPECT_EQ(Shown(30, 30), kGreen);
  EXPECT_EQ(Shown(120, 30), kBlue);
}

TEST_F(FormPaintTest, APartOfAControlIsMarkedWithinWhatCanBeSeenOfIt) {
  // The update area is emptied first, so the list read below holds only what InvalidateRect adds.
  form->PaintNow();
  // The rectangle starts at 50,50 on the form and would run to 150, but A ends at 60, which leaves
  // 10 x 10.
  a->InvalidateRect(Bounds(40, 40, 100, 100)); // reaches beyond A (10..60 on the form)
  EXPECT_EQ(WindowOf(form)->update_rects(),
            (std::vector<plat::IntRect>{plat::IntRect::FromSize(50, 50, 10, 10)}));
  b->Hide();
  // Hiding B leaves its old place to be painted, so that is cleared before the hidden control is
  // tried.
  form->PaintNow();
  b->InvalidateRect(Bounds(0, 0, 10, 10)); // hidden: nothing
  EXPECT_TRUE(WindowOf(form)->update_rects().empty());
}

TEST_F(FormPaintTest, AControlPaintsWhatLiesBehindItIntoABufferOfItsOwn) {
  TProbe *over = MakeProbe(form, "Over", Bounds(40, 20, 100, 20), nullptr);
  // The buffer has the size of the requested area, so its pixel 0,0 is the area's corner and not
  // the form's.
  plat::PixelBuffer pixels(30, 10);
  TCanvas canvas(plat::gfx::mutable_view(pixels));
  over->PaintParentBackground(canvas, Bounds(10, 5, 30, 10)); // form x 50..80, y 25..35
  EXPECT_EQ(pixels.at(0, 0), kRed);                           // A at x 50
  EXPECT_EQ(pixels.at(15, 0), 0xFF808080u);                   // the form at x 65
  EXPECT_EQ(pixels.at(29, 9), 0xFF808080u);
  // What lies above the control is not painted.
  MakeProbe(form, "Above", Bounds(0, 0, 200, 100), nullptr)->fill = kGreen;
  over->PaintParentBackground(canvas, Bounds(10, 5, 30, 10));
  EXPECT_EQ(pixels.at(0, 0), kRed);
}

TEST_F(FormPaintTest, AlphaBlendShowsTheFormAtAConstantOpacitySetOnlyWhenItChanges) {
  const int passes = form->PaintCount(), presents = WindowOf(form)->present_count();
  form->SetAlphaBlend(true);
  form->SetAlphaBlendValue(128);
  Pump();
  EXPECT_EQ(WindowOf(form)->opacity(), 128);
  form->SetAlphaBlendValue(64);
  form->SetAlphaBlendValue(64);
  EXPECT_EQ(WindowOf(form)->opacity(), 64);
  EXPECT_EQ(form->PaintCount(), passes); // the window's opacity alone: nothing painted
  EXPECT_EQ(WindowOf(form)->present_count(), presents);
  EXPECT_EQ(Shown(30, 30), kRed);
  form->SetAlphaBlend(false);
  EXPECT_EQ(WindowOf(form)->opacity(), 255);
}

TEST_F(FormPaintTest, ALayeredFormShowsWhatItsChildPresents) {
  form->SetLayered(true);
  EXPECT_TRUE(HasFlag(form->Window()->flags(), plat::WindowFlags::Layered));
  // Premultiplied means the blue is already scaled by the alpha: both are 0x80.
  plat::PixelBuffer frame(200, 100, 0x80000080u); // half-transparent premultiplied blue
  form->PresentLayered(frame.view(), 255);
  Pump(); // the form's own paint presents nothing over it
  EXPECT_EQ(Shown(30, 30), 0x80000080u);
  form->SetAlphaBlend(true);
  form->SetAlphaBlendValue(102);
  form->PresentLayered(frame.view(), 128);
  EXPECT_EQ(WindowOf(form)->opacity(), 51); // 128 x 102 / 255
  const int presents = WindowOf(form)->present_count();
  form->SetAlphaBlendValue(204);
  // The form remembers the 128 given with the picture and combines it with the new value: 128 x
  // 204 / 255 is 102. The window then needs no new present.
  EXPECT_EQ(WindowOf(form)->opacity(), 102); // the kept picture, at a new opacity
  EXPECT_EQ(WindowOf(form)->present_count(), presents);
}

} // namespace
