// A drop-down in a popup window of its own under Xvfb: it opens without taking the focus from
// its form, and closes when another program's window takes the focus or when the form is
// clicked outside it.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_popup.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_toolkit.h"

#include <chrono>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

// Each test starts with the borderless form active and the popup already open under its target.
// The application runs on the fixture's window system, while other.display stands for another
// program, so the form learns of its requests only as the loop is pumped.
class PopupX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
    // again here; TearDown still runs and then finds form null.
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
    root = new TkpLayout(nullptr);
    root->SetBounds(0, 0, 320, 240);
    scene->AddObject(root);
    target = new TkpLayout(nullptr);
    target->SetBounds(20, 20, 100, 24);
    root->AddObject(target);
    popup = new TkpPopup(form);
    popup->SetBounds(0, 0, 120, 80);
    popup->SetPlacementTarget(target);
    root->AddObject(popup);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
    // X answers a focus request for a window that is not viewable with BadMatch, hence the wait
    // for the mapping first.
    XSetInputFocus(other.display, form->Window()->native_id(), RevertToParent, CurrentTime);
    XSync(other.display, False);
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    popup->Popup();
    ASSERT_TRUE(popup->IsOpen());
    ASSERT_NE(popup->PopupForm(), nullptr);
    WaitMapped(popup->PopupForm()->Window()->native_id());
    // Gives a focus change caused by the opening time to arrive, so that the Active() check in the
    // test would see it.
    Pump(std::chrono::milliseconds(60));
  }
  void TearDown() override {
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TKestleMain *scene = nullptr;
  TkpLayout *root = nullptr;
  TkpLayout *target = nullptr;
  TkpPopup *popup = nullptr;
};

TEST_F(PopupX11, OpensWithoutTakingTheFocusAndClosesOnAForeignActivation) {
  EXPECT_TRUE(form->Active());
  const TRect b = popup->PopupForm()->BoundsRect();
  // Without a border the client area starts at the form's corner, so the popup lands at form plus
  // target offset, one target height (24) lower: (80, 84).
  EXPECT_EQ(b.Left, 60 + 20);
  EXPECT_EQ(b.Top, 40 + 20 + 24);
  const ::Window foreign =
      XCreateSimpleWindow(other.display, other.root, 600, 100, 80, 80, 0, 0, 0);
  XMapWindow(other.display, foreign);
  XSync(other.display, False);
  WaitMapped(foreign);
  XSetInputFocus(other.display, foreign, RevertToParent, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(PumpUntil([&] { return !popup->IsOpen(); }));
  XDestroyWindow(other.display, foreign);
  XSync(other.display, False);
}

TEST_F(PopupX11, ClosesOnAClickOutsideIt) {
  // Inside the 320 x 240 form but clear of the popup, whose client area position is 20..140 by
  // 44..124.
  const TPoint outside = form->ClientToScreen({300, 220});
  // The last XTest argument is a delay in milliseconds; CurrentTime is 0, so the events go out at
  // once.
  XTestFakeMotionEvent(other.display, 0, outside.X, outside.Y, CurrentTime);
  XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
  XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
  XSync(other.display, False);
  EXPECT_TRUE(PumpUntil([&] { return !popup->IsOpen(); }));
}

} // namespace
