// A HUD window frame in a real window under Xvfb: dragging its size grip through the server
// makes the window larger, and clicking its close button unmaps it.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_window.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_toolkit.h"

#include <chrono>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

// Fake events and size queries go through other.display rather than through the form, so a test
// compares what the server holds with what the form reports.
class HudWindowX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    // A skip or fatal failure in the base SetUp still returns here normally. Leaving now keeps
    // form null, which TearDown checks before freeing it.
    if (IsSkipped() || HasFatalFailure())
      return;
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterCoreToolkit();
    RegisterControlsToolkit();
    ASSERT_TRUE(InitToolkit());
    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 40, 320, 240);
    scene = new TKestleMain(form);
    scene->SetAlign(alClient);
    scene->SetParent(form);
    window = new TkpHudWindow(nullptr);
    window->SetAlign(vaClient);
    window->SetText(u"Settings");
    scene->AddObject(window);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
    // PartCentre looks parts up by name, so the tests have to wait until the window has its style
    // object.
    ASSERT_TRUE(PumpUntil([&] { return window->StyleObject() != nullptr; }));
  }
  void TearDown() override {
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  // The screen point at the centre of the window's part Name.
  TPoint PartCentre(const char *name) {
    auto *part = dynamic_cast<TkpVisualObject *>(window->FindResource(name));
    // A negative point means the part was not found; the tests assert at.X >= 0 before they send
    // input.
    if (!part)
      return {-1, -1};
    const TkpRect r = part->GetAbsoluteRect();
    return form->ClientToScreen(
        {static_cast<int>((r.Left + r.Right) / 2), static_cast<int>((r.Top + r.Bottom) / 2)});
  }
  int ServerWidth() {
    XWindowAttributes attrs{};
    XGetWindowAttributes(other.display, form->Window()->native_id(), &attrs);
    return attrs.width;
  }
  // A button_state of -1 just moves the pointer, 1 presses and 0 releases. The motion goes first
  // so that the button event lands on the point, and the pump lets the form handle one step before
  // the next is sent.
  void Fake(int x, int y, int button_state) {
    XTestFakeMotionEvent(other.display, 0, x, y, CurrentTime);
    if (button_state >= 0)
      XTestFakeButtonEvent(other.display, 1, button_state ? True : False, CurrentTime);
    XSync(other.display, False);
    Pump(std::chrono::milliseconds(60));
  }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TKestleMain *scene = nullptr;
  TkpHudWindow *window = nullptr;
};

TEST_F(HudWindowX11, DraggingTheGripMakesTheWindowLarger) {
  const TPoint at = PartCentre("sizegrip");
  ASSERT_GE(at.X, 0);
  ASSERT_EQ(ServerWidth(), 320);
  Fake(at.X, at.Y, -1);
  Fake(at.X, at.Y, 1);
  // The drag is split into two moves that total 60 by 40, so 320 by 240 becomes 380 by 280.
  Fake(at.X + 30, at.Y + 20, -1);
  Fake(at.X + 60, at.Y + 40, -1);
  Fake(at.X + 60, at.Y + 40, 0);
  EXPECT_TRUE(PumpUntil([&] { return ServerWidth() == 380; })) << ServerWidth();
  EXPECT_EQ(form->Width(), 380);
  EXPECT_EQ(form->Height(), 280);
}

TEST_F(HudWindowX11, ClickingTheCloseButtonUnmapsTheWindow) {
  const TPoint at = PartCentre("close");
  ASSERT_GE(at.X, 0);
  Click(at.X, at.Y);
  // Closing must hide the form, not destroy it: the form and its native window are still read
  // after the click.
  EXPECT_TRUE(PumpUntil([&] { return !Viewable(form->Window()->native_id()); }));
  EXPECT_FALSE(form->Visible());
}

} // namespace
