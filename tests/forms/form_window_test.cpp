/*
 * Checks how a form and its platform window keep in step: creation parameters, recreation,
 * ownership, stacking and the first placement on the screen. A form's window is made when the form
 * is first shown, so settings meant for it are made before Show or applied later with RecreateWnd.
 * Changes travel both ways, from the form's properties to the window and from a window moved by
 * the user back to the form. The position tests run one procedure over a table of cases.
 */
#include "rtl/class_builder.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;
using plat::WindowFlags;

// A form whose window parameters the test chooses.
class TParamsForm : public TForm {
  TAMSEL_CLASS(TParamsForm, TForm)
public:
  using TForm::TForm;
  WindowFlags extra = WindowFlags::None;
  plat::NativeWindow owner = 0;
  // Called when the window is made, so extra and owner take effect only if set before Show or
  // RecreateWnd. The inherited call comes first because it fills in the parameters that are then
  // extended; seen keeps the outcome for the tests.
  void CreateParams(TCreateParams &Params) override {
    Super::CreateParams(Params);
    Params.Flags = Params.Flags | extra;
    Params.WndParent = owner;
    seen = Params;
  }
  TCreateParams seen;
};

// Holds no form of its own, because most tests must set parameters before their form is first
// shown.
class FormWindowTest : public FormsTest {
protected:
};

TEST_F(FormWindowTest, TheWindowTakesTheFormsParameters) {
  auto *form = CreateNew<TParamsForm>(&app);
  form->SetCaption(u"Setting");
  form->SetBorderStyle(bsNone);
  form->SetFormStyle(fsStayOnTop);
  form->SetBounds(10, 20, 300, 200);
  form->extra = WindowFlags::NoActivate;
  form->Show();
  Pump();
  const plat::HeadlessWindow *window = WindowOf(form);
  EXPECT_EQ(window->title(), u"Setting");
  EXPECT_EQ(window->bounds(), plat::IntRect::FromSize(10, 20, 300, 200));
  // Borderless comes from bsNone, TopMost from fsStayOnTop, and NoActivate from extra, which is
  // added to the others and does not replace them.
  EXPECT_EQ(window->flags(),
            WindowFlags::Borderless | WindowFlags::TopMost | WindowFlags::NoActivate);
  EXPECT_EQ(form->seen.WinClassName, "TParamsForm");
  EXPECT_FALSE(form->Active()); // no-activate windows take no focus when shown
}

TEST_F(FormWindowTest, RecreateWndKeepsControlsBoundsVisibilityAndFocus) {
  auto *form = CreateNew<TParamsForm>(&app);
  form->SetBounds(50, 60, 300, 200);
  form->Show();
  TProbe *probe = MakeProbe(form, "P", Bounds(10, 10, 40, 40), &log);
  probe->fill = 0xFFFF0000u;
  probe->SetTabStop(true);
  probe->SetFocus();
  Pump();
  const plat::Window *before = form->Window();
  form->extra = WindowFlags::ToolWindow; // a foreign owner and a new style, after the fact
  form->owner = 0x5A5A;
  form->RecreateWnd();
  Pump();
  EXPECT_EQ(form->Window(), before); // the window layer keeps the window, made anew
  EXPECT_EQ(WindowOf(form)->recreate_count(), 1);
  EXPECT_EQ(form->Window()->foreign_owner(), plat::NativeWindow{0x5A5A});
  EXPECT_TRUE(HasFlag(form->Window()->flags(), WindowFlags::ToolWindow));
  EXPECT_TRUE(form->Window()->visible());
  EXPECT_EQ(form->Window()->bounds(), plat::IntRect::FromSize(50, 60, 300, 200));
  EXPECT_EQ(form->ControlCount(), 1);
  EXPECT_TRUE(probe->Focused());
  // The point lies inside P, which covers 10 to 50 on the form.
  EXPECT_EQ(WindowOf(form)->presented().at(20, 20), 0xFFFF0000u); // painted anew
  // The control hears nothing of the exchange: a blur or a second focus entry here would mean that
  // recreating disturbed it.
  EXPECT_EQ(log, (std::vector<std::string>{"P:showing", "P:focus"}));
}

TEST_F(FormWindowTest, WindowedControlsHearWhenTheirFormsWindowComesAndGoes) {
  TForm *form = CreateNew<TForm>(&app);
  TForm *other = CreateNew<TForm>(&app);
  TProbe *outer = MakeProbe(form, "Outer", Bounds(0, 0, 50, 50), &log);
  TProbe *inner = MakeProbe(outer, "Inner", Bounds(0, 0, 10, 10), &log);
  // Window entries are logged only on request, and must be switched on before Show makes the
  // window.
  outer->log_window = inner->log_window = true;
  form->Show(); // the window is made: parents hear first
  EXPECT_TRUE(outer->HandleAllocated());
  form->RecreateWnd();     // children hear the window go first
  outer->SetParent(other); // onto a form without a window
  outer->SetParent(form);
  std::erase_if(log, [](const std::string &s) { return s.find("window") == std::string::npos; });
  // Show gives the first two entries, RecreateWnd the next four, the move to the windowless form
  // two, and the move back the last two.
  EXPECT_EQ(log, (std::vector<std::string>{"Outer:window", "Inner:window", "Inner:window gone",
                                           "Outer:window gone", "Outer:window", "Inner:window",
                                           "Inner:window gone", "Outer:window gone", "Outer:window",
                                           "Inner:window"}));
  log.clear();
  form->Free();
  // Freeing also goes from the inside out, and each control loses the window before it is told
  // that it is hidden.
  EXPECT_EQ(log, (std::vector<std::string>{"Inner:window gone", "Inner:hidden", "Outer:window gone",
                                           "Outer:hidden"}));
}

TEST_F(FormWindowTest, AnOwnerOfOursIsNamedByItsHandle) {
  TForm *main = ShowForm(Bounds(0, 0, 200, 200), "Main");
  auto *owned = CreateNew<TParamsForm>(&app);
  // The owner is given as a native id, the same way as a foreign window, but it is recognised as
  // one of the program's own and stored by handle.
  owned->owner = main->Window()->native_id();
  owned->Show();
  EXPECT_EQ(owned->Window()->owner(), main->Window()->handle());
  EXPECT_EQ(owned->Window()->foreign_owner(), plat::NativeWindow{0});
}

TEST_F(FormWindowTest, MovingOrResizingNeverRestacksAndTheWindowReportsBack) {
  TForm *lower = ShowForm(Bounds(0, 0, 200, 200), "Lower");
  TForm *upper = ShowForm(Bounds(100, 100, 200, 200), "Upper");
  lower->SetBounds(50, 50, 300, 300);
  // Both forms cover (150, 150) after the move, so the window found there tells which one is on
  // top.
  screen.move_mouse({150, 150});
  EXPECT_EQ(screen.window_under_cursor(), upper->Window()->native_id());
  // The window layer moves the window (the user drags it): the form follows.
  upper->Window()->set_bounds(plat::IntRect::FromSize(400, 300, 250, 150));
  EXPECT_EQ(upper->BoundsRect(), Bounds(400, 300, 250, 150));
}

// One placement rule with the top left corner expected for a form of 200 x 100, in screen
// coordinates.
struct PositionCase {
  const char *name;
  TPosition position;
  TDefaultMonitor monitor;
  TPoint expected;
};

class FormPositionTest : public FormWindowTest, public testing::WithParamInterface<PositionCase> {};

// Two monitors: the primary 1920 x 1080 on the right, a 1280 x 1024 one on its left; the main
// form sits on the left one.
TEST_P(FormPositionTest, AFormIsPlacedWhenFirstShown) {
  // The primary's work area is 40 shorter than its full height, so centring in one or the other
  // gives different results.
  screen.set_monitors(
      {{plat::IntRect::FromSize(0, 0, 1920, 1080), plat::IntRect::FromSize(0, 0, 1920, 1040), true},
       {plat::IntRect::FromSize(-1280, 0, 1280, 1024),
        plat::IntRect::FromSize(-1280, 0, 1280, 1024), false}});
  TForm *main = nullptr;
  app.CreateForm(main);
  main->SetBounds(-1200, 100, 400, 400);
  // The main form is also the active one when the second form is shown, so dmActiveForm and
  // dmMainForm both lead to the left monitor.
  main->Show();
  Pump();
  TForm *form = CreateNew<TForm>(&app);
  form->SetBounds(10, 10, 200, 100);
  form->SetPosition(GetParam().position);
  form->SetDefaultMonitor(GetParam().monitor);
  form->Show();
  EXPECT_EQ((TPoint{form->Left(), form->Top()}), GetParam().expected) << GetParam().name;
  form->Hide();
  // After the first showing the position rule no longer applies, so bounds set by the program stay
  // even for a centred form.
  form->SetBounds(7, 7, 200, 100);
  form->Show(); // placed once
  EXPECT_EQ((TPoint{form->Left(), form->Top()}), (TPoint{7, 7}));
}

// On the primary, x is (1920 - 200) / 2 = 860 and y is (1080 - 100) / 2 = 490, from the full
// height. On the left monitor x is -1280 + 540 = -740. The desktop is 3200 wide from -1280, which
// gives 220. Over the main form x is -1200 + 100 = -1100 and y is 100 + 150 = 250.
INSTANTIATE_TEST_SUITE_P(
    TwoMonitors, FormPositionTest,
    testing::Values(
        PositionCase{"designed", poDesigned, dmActiveForm, {10, 10}},
        PositionCase{"screen_centre_primary", poScreenCenter, dmPrimary, {860, 490}},
        PositionCase{"screen_centre_active_form", poScreenCenter, dmActiveForm, {-740, 462}},
        PositionCase{"screen_centre_main_form", poScreenCenter, dmMainForm, {-740, 462}},
        PositionCase{"desktop_centre", poDesktopCenter, dmActiveForm, {220, 490}},
        PositionCase{"main_form_centre", poMainFormCenter, dmActiveForm, {-1100, 250}}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

} // namespace

// No handlers are published, as this form is created in code and not read from a stream.
TAMSEL_PUBLISH(TParamsForm, b) {}
