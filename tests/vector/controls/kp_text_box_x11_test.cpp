// The text box's context menu on a real X server: "Paste", clicked through XTest, inserts the
// clipboard's text (served through the X selection) at the caret.

#include "forms/application.h"
#include "forms/drawn_menu.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_toolkit.h"

#include <functional>
#include <vector>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

class TextBoxX11 : public x11_test::X11Fixture {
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
    box = new TkpTextBox(form);
    box->SetBounds(40, 100, 160, 24);
    box->SetText(u"ab");
    root->AddObject(box);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
    XSetInputFocus(other.display, form->Window()->native_id(), RevertToParent, CurrentTime);
    XSync(other.display, False);
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
  }
  void TearDown() override {
    SetMenuPresenter(nullptr);
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }

  TLocal<TApplication> app{nullptr};
  TDrawnMenuPresenter presenter;
  TForm *form = nullptr;
  TkpTextBox *box = nullptr;
};

TEST_F(TextBoxX11, PasteChosenInTheContextMenuInsertsTheClipboardText) {
  box->SetFocus();
  box->SetSelLength(0);
  box->SetCaretPosition(2);
  system->set_clipboard_text(u"cd");
  ASSERT_TRUE(PumpUntil([&] { return system->clipboard_has_text(); }));
  std::vector<std::function<bool()>> steps = {
      [&] { return Viewable(presenter.LevelWindow(0)->native_id()); },
      [&] {
        const TRect r = presenter.EntryRect(0, 2); // "Paste"
        XTestFakeMotionEvent(other.display, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2,
                             CurrentTime);
        XSync(other.display, False);
        return true;
      },
      [&] { return presenter.Selected(0) == 2; },
      [&] {
        XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
        XSync(other.display, False);
        return true;
      }};
  size_t next = 0;
  const plat::TimerId poll = loop.start_timer(plat::Millis(10), [&] {
    if (next < steps.size() && presenter.Running() && steps[next]())
      ++next;
  });
  const plat::TimerId limit = loop.start_one_shot(plat::Millis(5000), [&] {
    ADD_FAILURE() << "the menu is still open after step " << next;
    app.Terminate();
  });
  box->ContextMenu({160, 152}); // the screen point over the box
  loop.stop_timer(poll);
  loop.stop_timer(limit);
  EXPECT_EQ(next, steps.size());
  EXPECT_TRUE(PumpUntil([&] { return box->Text() == u"abcd"; })) << WideToUtf8(box->Text());
}

} // namespace
