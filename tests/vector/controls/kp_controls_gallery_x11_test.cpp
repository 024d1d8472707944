// The controls gallery in a real window under Xvfb: the page, a label's caption, the panel's
// fill, the picture well's picture, a pie slice and the disabled column's fainter fill, probed
// in the pixels the server holds; a HUD button of the page clicked through the server.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "tools/controls_gallery_page.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_toolkit.h"

#include <chrono>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

class ControlsGalleryX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterCoreToolkit();
    RegisterControlsToolkit();
    ASSERT_TRUE(InitToolkit());
    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 40, 0, 0);
    scene = BuildControlsGalleryForm(form);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
    // An opaque window: the server holds the colour without alpha.
    ASSERT_TRUE(PumpUntil([&] { return (Probe(4, 4) & 0xFFFFFF) == (kGalleryPage & 0xFFFFFF); }));
  }
  void TearDown() override {
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  uint32_t Probe(int x, int y) { return PixelOf(form->Window()->native_id(), x, y); }
  // The centre of a cell.
  uint32_t Cell(int row, int column, int dx = 0, int dy = 0) {
    return Probe(kGalleryLeft + column * kGalleryCellW + (kGalleryCellW - 10) / 2 + dx,
                 kGalleryTop + row * kGalleryCellH + (kGalleryCellH - 8) / 2 + dy);
  }
  static int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TKestleMain *scene = nullptr;
};

TEST_F(ControlsGalleryX11, ShowsEveryRowInItsStates) {
  EXPECT_GT(scene->DrawCount(), 0);
  // Row 3, the panel: its style's fill, not the page, in every column.
  for (int column = 0; column < kGalleryColumns; ++column)
    EXPECT_NE(Cell(3, column) & 0xFFFFFF, kGalleryPage & 0xFFFFFF) << column;
  // Row 14, the pie: the quarter up and right of the centre is orange, the one down left is not.
  const uint32_t slice = Cell(14, 0, 12, -8), empty = Cell(14, 0, -12, 8);
  EXPECT_GT(Channel(slice, 16), 200);
  EXPECT_LT(Channel(empty, 16), 100);
  // The disabled column shows the slice fainter than the normal one.
  const uint32_t faint = Cell(14, 5, 12, -8);
  EXPECT_LT(Channel(faint, 16), Channel(slice, 16) - 40);
  // Row 8, the picture well: its picture's blue channel in the middle.
  EXPECT_GT(Channel(Cell(8, 0), 0), 120);
}

TEST_F(ControlsGalleryX11, AClickOnAHudButtonFiresOnClick) {
  constexpr int kHudButtonRow = 21;
  const int x = kGalleryLeft + (kGalleryCellW - 10) / 2;
  const int y = kGalleryTop + kHudButtonRow * kGalleryCellH + (kGalleryCellH - 8) / 2;
  auto *root = dynamic_cast<TkpVisualObject *>(scene->GetRoot());
  ASSERT_NE(root, nullptr);
  auto *button = dynamic_cast<TkpHudButton *>(root->ObjectByPoint(x, y));
  ASSERT_NE(button, nullptr);
  int clicks = 0;
  button->OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++clicks; });
  // The page is taller than the screen: the form moves up until the row is on it.
  form->SetBounds(form->Left(), 300 - y, form->Width(), form->Height());
  PumpUntil([&] { return form->ClientToScreen({x, y}).Y == 300; });
  loop.run_for(std::chrono::milliseconds(200)); // the server has taken the move
  const TPoint at = form->ClientToScreen({x, y});
  Click(at.X, at.Y);
  EXPECT_TRUE(PumpUntil([&] { return clicks > 0; }));
  EXPECT_EQ(clicks, 1);
}

} // namespace
