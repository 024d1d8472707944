// The drawn menu on a real X server: it opens over a focused form without taking the focus,
// highlights the item under the pointer, and returns the item the user clicks (through XTest)
// or cancels on an Escape routed from the form.

#include "forms/application.h"
#include "forms/drawn_menu.h"
#include "forms/form.h"
#include "forms/forms_classes.h"

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

class DrawnMenuX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (HasFatalFailure())
      return;
    RegisterFormsClasses();
    app.SetWindowSystem(system.get());
    SetMenuPresenter(&presenter);

    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBoundsRect(Bounds(100, 100, 400, 300));
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return Viewable(form->Window()->native_id()); }, 5000ms));
    form->BringToFront();
    ASSERT_TRUE(PumpUntil([&] { return app.Active(); }, 5000ms));

    menu = new TPopupMenu(form);
    menu->SetAutoHotkeys(maManual);
    for (const char *caption : {"&First", "&Second", "&Third"}) {
      auto *item = new TMenuItem(form);
      item->SetCaption(Utf8ToWide(caption));
      item->OnClick =
          TNotifyEvent::FromFunction([this, caption](TObject *) { clicked.push_back(caption); });
      menu->Items()->Add(item);
    }
  }
  void TearDown() override {
    SetMenuPresenter(nullptr);
    X11Fixture::TearDown();
  }

  ::Window Focus() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(other.display, &focus, &revert);
    return focus;
  }
  plat::IntPoint Centre(int index) {
    const TRect r = presenter.EntryRect(0, index);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }

  // Pops the menu up at Pos and polls inside its run: each step runs once the one before
  // returned true; gives how many steps ran. Whatever is still open after five seconds is
  // cancelled and fails the test.
  size_t Run(TPoint pos, std::vector<std::function<bool()>> steps) {
    size_t next = 0;
    const plat::TimerId poll = loop.start_timer(plat::Millis(10), [&] {
      if (next < steps.size() && presenter.Running() && steps[next]())
        ++next;
    });
    const plat::TimerId limit = loop.start_one_shot(plat::Millis(5000), [&] {
      ADD_FAILURE() << "the menu is still open after step " << next;
      app.Terminate();
    });
    menu->Popup(pos.X, pos.Y);
    loop.stop_timer(poll);
    loop.stop_timer(limit);
    return next;
  }

  TLocal<TApplication> app{nullptr};
  TDrawnMenuPresenter presenter;
  TForm *form = nullptr;
  TPopupMenu *menu = nullptr;
  std::vector<std::string> clicked;
};

TEST_F(DrawnMenuX11, ReturnsTheItemClickedAndLeavesTheFocusWithTheForm) {
  const ::Window form_window = form->Window()->native_id();
  const size_t steps =
      Run({200, 150}, {[&] { return Viewable(presenter.LevelWindow(0)->native_id()); },
                       [&] {
                         EXPECT_EQ(Focus(), form_window);
                         const plat::IntPoint at = Centre(1);
                         XTestFakeMotionEvent(other.display, 0, at.x, at.y, CurrentTime);
                         XSync(other.display, False);
                         return true;
                       },
                       [&] {
                         if (presenter.Selected(0) != 1)
                           return false;
                         // The highlight as the server shows it.
                         const plat::Window *w = presenter.LevelWindow(0);
                         const TRect r = presenter.EntryRect(0, 1);
                         return (PixelOf(w->native_id(), r.Left - w->bounds().left + 3,
                                         r.Top - w->bounds().top + 2) &
                                 0xFFFFFF) == (TDrawnMenuPresenter::kHighlight & 0xFFFFFF);
                       },
                       [&] {
                         XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
                         XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
                         XSync(other.display, False);
                         return true;
                       }});
  EXPECT_EQ(steps, 4u);
  EXPECT_EQ(clicked, (std::vector<std::string>{"&Second"}));
  EXPECT_EQ(Focus(), form_window);
}

TEST_F(DrawnMenuX11, AnEscapeTypedIntoTheFormCancels) {
  const size_t steps =
      Run({200, 150}, {[&] { return Viewable(presenter.LevelWindow(0)->native_id()); },
                       [&] {
                         Key(XK_Escape);
                         return true;
                       }});
  EXPECT_EQ(steps, 2u); // it ended with the Escape
  EXPECT_TRUE(clicked.empty());
}

} // namespace
