// The 3D demo's launcher-like page in a real window under Xvfb, through OpenGL, driven with
// XTest and probed in the window's pixels: hovering a tile's picture changes that tile's pixels
// and no others, a click reaches the picture's 2D OnClick, and typed text reaches the panel's
// text box.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_object_layer.h"
#include "tools/scene3d_launcher_page.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_toolkit.h"

#include <vector>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

// Shows the launcher page in a real X window. Input is sent through other.display and pixels are
// read back the same way, so a test has to pump the form's own loop before it can see the effect
// of what it sent.
class GpuLauncherPageX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    // A failed assertion in the base SetUp only leaves that function, so without this check the
    // setup would go on without a usable display.
    if (IsSkipped() || HasFatalFailure())
      return;
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterScene3DToolkit();
    RegisterCoreToolkit();
    RegisterControlsToolkit();
    ASSERT_TRUE(InitToolkit());
    ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL";
    form = CreateNew<TForm>(&app);
    BuildScene3DLauncherPage(form, page);
    form->SetLeft(10);
    form->SetTop(10);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
    ASSERT_NE(page.scene->SceneWindow(), nullptr);
    WaitMapped(page.scene->SceneWindow()->native_id());
    // The tests read pixels and send input from their first line, so both windows must be mapped
    // and one frame drawn before SetUp returns.
    ASSERT_TRUE(PumpUntil([&] { return page.scene->FrameCount() > 0; }));
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early, when there is no form yet.
    if (form)
      form->Free();
    // What is still queued after the form is freed gets handled while the toolkit is up, hence
    // before DoneToolkit.
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  TPoint OnScreen(TPoint at) const { return page.scene->ClientToScreen(at); }
  void MoveTo(TPoint at) {
    // Callers pass pixels of the scene window, while XTest needs screen coordinates.
    const TPoint p = OnScreen(at);
    XTestFakeMotionEvent(other.display, 0, p.X, p.Y, CurrentTime);
    // Waits until the server has processed the motion, which does not mean that the form has
    // handled it.
    XSync(other.display, False);
  }
  // The scene window's pixels as the server holds them, colour only.
  std::vector<uint32_t> Shot() {
    const int w = kLauncherDemoWidth, h = kLauncherDemoHeight;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    XImage *image = XGetImage(other.display, page.scene->SceneWindow()->native_id(), 0, 0, w, h,
                              AllPlanes, ZPixmap);
    // An empty result tells the caller that no picture could be read, so it must be checked before
    // indexing.
    if (!image)
      return {};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pixels[static_cast<size_t>(y) * w + x] =
            static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
  }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TScene3DLauncherPage page;
};

TEST_F(GpuLauncherPageX11, HoveringATilesPictureChangesOnlyThatTilesPixels) {
  constexpr int kTile = 9;
  // The pointer is parked away from the tiles first, so that the first shot shows none of them
  // hovered.
  MoveTo({3, 3}); // over the background
  Pump(std::chrono::milliseconds(200));
  const std::vector<uint32_t> before = Shot();
  ASSERT_FALSE(before.empty());
  const TRect tile = LauncherTileRect(page, kTile);
  const TPoint corner{tile.Left + 3, tile.Top + 3}; // the tile's own, outside its picture
  // Shots are stored row by row, so a pixel is found at Y times the width plus X.
  const size_t corner_at = static_cast<size_t>(corner.Y) * kLauncherDemoWidth + corner.X;
  MoveTo(LauncherTilePictureCentre(page, kTile));
  // The wait ends as soon as the tile's own border changes, which shows that hovering the picture
  // inside it reaches the tile as well.
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<uint32_t> now = Shot();
    return !now.empty() && now[corner_at] != before[corner_at];
  }));
  const std::vector<uint32_t> after = Shot();
  int inside = 0, outside = 0;
  for (int y = 0; y < kLauncherDemoHeight; ++y)
    for (int x = 0; x < kLauncherDemoWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kLauncherDemoWidth + x;
      if (after[i] == before[i])
        continue;
      // The right and bottom edges are exclusive, so each changed pixel is counted exactly once,
      // as inside or outside.
      const bool in_tile = x >= tile.Left && x < tile.Right && y >= tile.Top && y < tile.Bottom;
      (in_tile ? inside : outside) += 1;
    }
  // More than half of the tile must change; one of 100 x 80 pixels would need over 4000.
  EXPECT_GT(inside, (tile.Right - tile.Left) * (tile.Bottom - tile.Top) / 2);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(page.tiles[kTile]->Fill()->Style(), plBrushSolid);
}

TEST_F(GpuLauncherPageX11, AClickReachesTheTilesPicture) {
  const TPoint at = OnScreen(LauncherTilePictureCentre(page, 3));
  // The pointer first stops five pixels up and to the left, and the pump lets the form handle that
  // motion before the press.
  XTestFakeMotionEvent(other.display, 0, at.X - 5, at.Y - 5, CurrentTime);
  XSync(other.display, False);
  Pump(std::chrono::milliseconds(50));
  Click(at.X, at.Y);
  ASSERT_TRUE(PumpUntil([&] { return !page.clicked.empty(); }));
  // Comparing the whole list also rules out a second click or one on another tile.
  EXPECT_EQ(page.clicked, std::vector<int>{3});
}

TEST_F(GpuLauncherPageX11, TypedTextReachesTheTextBox) {
  const TPoint at = OnScreen(LauncherTextBoxCentre(page));
  Click(at.X, at.Y);
  // Keys go to the focused control, so typing before the click has taken effect would lose
  // letters.
  ASSERT_TRUE(PumpUntil([&] { return page.text_box->IsFocused(); }));
  // Emptied first, so that the text must end up as exactly the three typed letters.
  page.text_box->SetText(u"");
  Key(XK_t);
  Key(XK_a);
  Key(XK_m);
  ASSERT_TRUE(PumpUntil([&] { return page.text_box->Text() == u"tam"; }));
}

} // namespace
