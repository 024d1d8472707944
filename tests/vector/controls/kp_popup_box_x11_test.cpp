// The popup box's menu on a real X server: it opens in the toolkit's menu look, and an item
// clicked through XTest becomes the box's choice.

#include "forms/application.h"
#include "forms/drawn_menu.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_menu_look.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_toolkit.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

using namespace std::chrono_literals;

// Compares the three low bytes pairwise and lets each differ by at most 2, so 0x80 matches 0x82
// but not 0x83. The top byte is ignored.
bool Near(uint32_t pixel, TColor colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                 static_cast<int>((colour >> shift) & 0xFF)) > 2)
      return false;
  return true;
}

int RectWidth(const TRect &r) { return r.Right - r.Left; }

class PopupBoxX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is tested
    // here; TearDown still runs afterwards and must cope with a null form.
    if (IsSkipped() || HasFatalFailure())
      return;
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterCoreToolkit();
    RegisterControlsToolkit();
    ASSERT_TRUE(InitToolkit());
    SetMenuPresenter(&presenter);
    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 40, 320, 240);
    auto *scene = new TKestleMain(form);
    scene->SetAlign(alClient);
    scene->SetParent(form);
    auto *root = new TkpLayout(nullptr);
    root->SetBounds(0, 0, 320, 240);
    scene->AddObject(root);
    box = new TkpPopupBox(form);
    box->SetBounds(40, 100, 120, 24);
    box->Items()->SetTextStr(u"Alpha\nBeta\nGamma");
    box->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    root->AddObject(box);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    // X rejects a focus request for a window that is not viewable, so the mapping is awaited
    // first.
    WaitMapped(form->Window()->native_id());
    XSetInputFocus(other.display, form->Window()->native_id(), RevertToParent, CurrentTime);
    XSync(other.display, False);
    // The focus change comes back as an event to the application, so its loop has to be pumped
    // before the form can become active.
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
  }
  void TearDown() override {
    SetMenuPresenter(nullptr);
    if (form)
      form->Free();
    // Handles what freeing the form left queued while the toolkit is still up.
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }

  // Clicks the box and polls inside the menu's run: each step runs once the one before
  // returned true; gives how many steps ran.
  size_t Run(std::vector<std::function<bool()>> steps) {
    size_t next = 0;
    const plat::TimerId poll = loop.start_timer(plat::Millis(10), [&] {
      // The bound is checked before indexing, and Running keeps a step from reading a menu that is
      // not open. At most one step runs per tick.
      if (next < steps.size() && presenter.Running() && steps[next]())
        ++next;
    });
    // Click does not return while the menu is open, so without this limit a menu that never closes
    // would hang the test.
    const plat::TimerId limit = loop.start_one_shot(plat::Millis(5000), [&] {
      ADD_FAILURE() << "the menu is still open after step " << next;
      app.Terminate();
    });
    box->Click();
    // Both callbacks hold references to locals of this function, so they stop before it returns.
    loop.stop_timer(poll);
    loop.stop_timer(limit);
    return next;
  }
  // The pixel the server shows at (dx, dy) inside entry Index of the open menu.
  uint32_t EntryPixel(int index, int dx, int dy) {
    const plat::Window *w = presenter.LevelWindow(0);
    // Entry rectangles are in screen coordinates; subtracting the window's origin gives the
    // window-relative point that PixelOf takes.
    const TRect r = presenter.EntryRect(0, index);
    return PixelOf(w->native_id(), r.Left - w->bounds().left + dx, r.Top - w->bounds().top + dy);
  }

  TLocal<TApplication> app{nullptr};
  TDrawnMenuPresenter presenter;
  TForm *form = nullptr;
  TkpPopupBox *box = nullptr;
  int changes = 0;
};

TEST_F(PopupBoxX11, AClickedItemOfTheStyledMenuBecomesTheChoice) {
  TMenuLook look;
  ASSERT_TRUE(ReadToolkitMenuLook(look));
  // The toolkit's colours must differ from the presenter's defaults, or the pixel checks below
  // would also pass for an unstyled menu.
  ASSERT_FALSE(Near(look.Background, TDrawnMenuPresenter::kBackground));
  ASSERT_FALSE(Near(look.Highlight, TDrawnMenuPresenter::kHighlight));
  const size_t steps =
      Run({[&] { return Viewable(presenter.LevelWindow(0)->native_id()); },
           [&] {
             // An item away from the pointer, at its right end: the fill.
             EXPECT_TRUE(
                 Near(EntryPixel(2, RectWidth(presenter.EntryRect(0, 2)) - 3, 2), look.Background));
             const TRect r = presenter.EntryRect(0, 1);
             XTestFakeMotionEvent(other.display, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2,
                                  CurrentTime);
             XSync(other.display, False);
             // Sending the motion proves nothing yet; the next step is retried until the entry is
             // both selected and painted.
             return true;
           },
           [&] { return presenter.Selected(0) == 1 && Near(EntryPixel(1, 3, 2), look.Highlight); },
           [&] {
             XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
             XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
             XSync(other.display, False);
             return true;
           }});
  // The last step counts once it has sent the click, so 4 means none was cut off by the time
  // limit.
  EXPECT_EQ(steps, 4u);
  EXPECT_EQ(box->ItemIndex(), 1);
  EXPECT_EQ(box->Text(), u"Beta");
  EXPECT_EQ(changes, 1);
}

} // namespace
