// Window frames, the close button and the size grip in a form on the headless window system:
// closing the host form (or running the window's handler instead), the HUD frame's parts
// following ShowCaption, the stroke and the button side, and grips resizing the form.

#include "tests/vector/controls/controls_fixture.h"

#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/headless/headless_window_system.h"
#include "rtl/class_info.h"
#include "vector/controls/kp_progress.h"
#include "vector/controls/kp_tab_control.h"
#include "vector/controls/kp_text_control.h"
#include "vector/controls/kp_window.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controls_testing::ControlsTest;

// Unlike the other control tests, these need a real form, because closing and resizing act on the
// form around the scene. InForm must run before the helpers that use host or form.
class WindowTest : public ControlsTest {
protected:
  // The classes are registered and the headless system installed before any test can create a
  // form, since a form needs both.
  WindowTest() {
    RegisterFormsClasses();
    app.SetWindowSystem(&screen);
  }
  // A test may already have closed the form, and the weak reference is then empty if the form was
  // freed. The last Pump lets pending messages finish while screen still exists, as members are
  // destroyed after this body.
  ~WindowTest() override {
    if (TCustomForm *live = form.Get())
      live->Free();
    Pump();
  }
  void Pump() { loop.process_messages(); }

  // A shown 300 x 200 form at (100, 100) whose scene holds Control filling it, drawn once.
  template <class T> T *InForm() {
    auto *f = CreateNew<TForm>(&app);
    // Without a border the scene fills all 300 x 200, so scene coordinates and form sizes can be
    // compared directly.
    f->SetBorderStyle(bsNone);
    f->SetBoundsRect(Bounds(100, 100, 300, 200));
    host = new TKestleMain(f);
    host->SetAlign(alClient);
    host->SetParent(f);
    auto *control = new T(nullptr);
    control->SetAlign(vaClient);
    host->AddObject(control);
    f->Show();
    form = TWeakRef<TCustomForm>(f);
    Pump();
    // Drawing loads the styles, so Part finds something once InForm returns. The Pump before it
    // handles the messages from showing the form, the one after it those from drawing.
    host->FullUpdate();
    Pump();
    return control;
  }
  // Null when the name is unknown or the part is not a visual object; the tests that cast further
  // assert on the outcome.
  TkpVisualObject *Part(TkpControl *control, const char *name) {
    return dynamic_cast<TkpVisualObject *>(control->FindResource(name));
  }
  // The screen point at the centre of an object.
  plat::IntPoint Centre(TkpVisualObject *object) {
    const TkpRect r = object->GetAbsoluteRect();
    // The absolute rectangle belongs to the scene, which fills the form, so it is cut to whole
    // pixels and converted to the screen points that the mouse calls take.
    const TPoint p = host->ClientToScreen(
        {static_cast<int>((r.Left + r.Right) / 2), static_cast<int>((r.Top + r.Bottom) / 2)});
    return {p.X, p.Y};
  }
  // Messages are run after every step, so the press is handled before the move and the move before
  // the release. Equal points make a plain click.
  void Drag(plat::IntPoint from, plat::IntPoint to) {
    screen.move_mouse(from);
    Pump();
    screen.press_mouse(0, from);
    Pump();
    screen.move_mouse(to);
    Pump();
    screen.release_mouse(0, to);
    Pump();
  }
  // False both when the form was freed and when it still exists but is hidden, so the tests need
  // not know which of the two closing does.
  bool FormShown() { return form.Get() && form.Get()->Visible(); }

  // Built on the loop that the base fixture owns, which therefore exists before it and outlives
  // it.
  plat::HeadlessWindowSystem screen{loop};
  TWeakRef<TCustomForm> form;
  TKestleMain *host = nullptr;
};

// --- close button --------------------------------------------------------------------------

TEST_F(WindowTest, TheCloseButtonClosesTheHostFormEvenWhenReleasedOutside) {
  auto *window = InForm<TkpHudWindow>();
  auto *close = dynamic_cast<TkpCloseButton *>(Part(window, "close"));
  ASSERT_NE(close, nullptr);
  int clicks = 0;
  close->OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++clicks; });
  const plat::IntPoint at = Centre(close);
  // The release is 150 right of and 120 below the button's centre, far outside it, and still
  // counts as one click.
  Drag(at, {at.x + 150, at.y + 120});
  EXPECT_FALSE(FormShown());
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, OnCloseClickRunsInsteadOfClosing) {
  auto *window = InForm<TkpHudWindow>();
  int handled = 0;
  window->OnCloseClick = TNotifyEvent::FromFunction([&](TObject *) { ++handled; });
  // The style is applied again after the handler is set, before the button is used.
  window->ApplyStyle();
  const plat::IntPoint at = Centre(Part(window, "close"));
  Drag(at, at);
  EXPECT_EQ(handled, 1);
  // The handler replaces the closing, so the form has to stay open.
  EXPECT_TRUE(FormShown());
}

// --- HUD frame -----------------------------------------------------------------------------

TEST_F(WindowTest, ShowCaptionHidesTheBarItsTextAndAShownCloseButton) {
  auto *window = InForm<TkpHudWindow>();
  // Gives one digit each for caption, text and close, in that order, with 1 for visible: "110"
  // means that just the close button is hidden.
  const auto shown = [&] {
    std::string s;
    for (const char *name : {"caption", "text", "close"})
      s += Part(window, name)->Visible() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "111");
  window->SetShowCaption(false);
  EXPECT_EQ(shown(), "000");
  window->SetShowCaption(true);
  EXPECT_EQ(shown(), "111");
  window->SetShowCloseButton(false);
  EXPECT_EQ(shown(), "110");
  // Hides and shows the caption again, because showing it must restore the close button only if
  // ShowCloseButton allows it.
  window->SetShowCaption(false);
  window->SetShowCaption(true);
  EXPECT_EQ(shown(), "110"); // hidden by ShowCloseButton, it stays hidden
}

TEST_F(WindowTest, TheStrokeThicknessSetsTheCaptionHeightAndTheFrameInsets) {
  auto *window = InForm<TkpHudWindow>();
  window->SetStrokeThickness(3);
  EXPECT_FLOAT_EQ(Part(window, "caption")->Height(), 23);
  // The caption is inset on the left, top and right but not at the bottom, whereas the stroke
  // shape below keeps the thickness as a margin on all four sides.
  EXPECT_EQ(Part(window, "caption")->Padding()->Rect(), (TkpRect{3, 3, 3, 0}));
  auto *stroke = dynamic_cast<TkpShape *>(Part(window, "stroke"));
  ASSERT_NE(stroke, nullptr);
  EXPECT_FLOAT_EQ(stroke->StrokeThickness(), 3);
  EXPECT_EQ(stroke->Margins()->Rect(), (TkpRect{3, 3, 3, 3}));
}

TEST_F(WindowTest, TheBrushesAndTheButtonSideReachTheirParts) {
  auto *window = InForm<TkpHudWindow>();
  auto *back = dynamic_cast<TkpShape *>(Part(window, "back"));
  auto *stroke = dynamic_cast<TkpShape *>(Part(window, "stroke"));
  ASSERT_TRUE(back && stroke);
  // The starting colours are written with alpha first, so both the back and the stroke begin
  // partly transparent.
  EXPECT_EQ(back->Fill()->SolidColor(), 0xEA2F2F2Fu);
  EXPECT_EQ(stroke->Stroke()->SolidColor(), 0x5B000000u);
  // Changes the window's brush in place, without assigning a new one, so the window must notice
  // the change and pass it on to the part.
  window->Fill()->SetSolidColor(0xFF102030u);
  EXPECT_EQ(back->Fill()->SolidColor(), 0xFF102030u);
  EXPECT_EQ(Part(window, "close")->Align(), vaLeft);
  window->SetButtonAlign(plButtonAlignRight);
  EXPECT_EQ(Part(window, "close")->Align(), vaRight);
}

// --- size grips ----------------------------------------------------------------------------

TEST_F(WindowTest, AVerticalGripResizesOnlyTheFormsHeight) {
  auto *window = InForm<TkpHudWindow>();
  window->SetResizeStyle(xrsVert);
  auto *grip = dynamic_cast<TkpSizeGrip *>(Part(window, "sizegrip"));
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->GetResizeStyle(), xrsVert);
  const plat::IntPoint at = Centre(grip);
  // In the frame's bottom-right corner.
  EXPECT_EQ(grip->GetAbsoluteRect(), (TkpRect{282, 182, 296, 196}));
  // The mouse moves in both directions, but a vertical grip uses only the 30 downwards: 200 + 30 =
  // 230, with the width left at 300.
  Drag(at, {at.x + 40, at.y + 30});
  EXPECT_EQ(form.Get()->Width(), 300);
  EXPECT_EQ(form.Get()->Height(), 230);
}

TEST_F(WindowTest, AStatusBarsGripResizesItsFormWhileShown) {
  auto *bar = InForm<TkpStatusBar>();
  // InForm makes the control fill the scene; a status bar belongs at the bottom, so it is
  // realigned and drawn again before the grip's position is read.
  bar->SetAlign(vaBottom);
  host->FullUpdate();
  Pump();
  auto *grip = dynamic_cast<TkpSizeGrip *>(Part(bar, "sizegrip"));
  ASSERT_NE(grip, nullptr);
  EXPECT_TRUE(grip->HitTest());
  const plat::IntPoint at = Centre(grip);
  // Both distances count for this grip: 300 + 20 = 320 and 200 + 10 = 210.
  Drag(at, {at.x + 20, at.y + 10});
  EXPECT_EQ(form.Get()->Width(), 320);
  EXPECT_EQ(form.Get()->Height(), 210);
  bar->SetShowSizeGrip(false);
  EXPECT_FALSE(grip->Visible());
}

// --- templates -----------------------------------------------------------------------------

struct StyleCase {
  // The anonymous namespace keeps this type apart from one with the same name in another test
  // source.
  const TClassInfo *cls;
  const char *style;
  std::vector<std::string> parts;
};
class FrameStyles : public ControlsTest, public testing::WithParamInterface<StyleCase> {};

// Works on the plain scene without a form. The control is created from its class info, and its
// style has to load through DrawAll alone.
TEST_P(FrameStyles, EachClassFindsItsTemplateWithItsParts) {
  auto *control = dynamic_cast<TkpControl *>(GetParam().cls->Create(nullptr));
  ASSERT_NE(control, nullptr);
  control->SetBounds(0, 0, 120, 60);
  scene->AddObject(control);
  DrawAll();
  ASSERT_NE(control->StyleObject(), nullptr);
  EXPECT_EQ(control->StyleObject()->ResourceName(), GetParam().style);
  for (const std::string &part : GetParam().parts)
    EXPECT_NE(control->FindResource(part), nullptr) << part;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameStyles,
    testing::Values(
        StyleCase{&TkpHudWindow::StaticClassInfo(),
                  "hudwindowstyle",
                  {"back", "caption", "stroke", "close", "text", "sizegrip", "content"}},
        StyleCase{&TkpCloseButton::StaticClassInfo(), "CloseButtonStyle", {"background", "path"}},
        StyleCase{
            &TkpHudCloseButton::StaticClassInfo(), "hudCloseButtonStyle", {"background", "path"}},
        StyleCase{&TkpSizeGrip::StaticClassInfo(), "sizegripstyle", {"grip"}},
        StyleCase{&TkpHudSizeGrip::StaticClassInfo(), "hudSizeGripStyle", {"grip"}},
        StyleCase{&TkpStatusBar::StaticClassInfo(), "statusbarstyle", {"sizegrip"}},
        StyleCase{&TkpHudStatusBar::StaticClassInfo(), "hudstatusbarstyle", {"sizegrip"}},
        StyleCase{&TkpProgressBar::StaticClassInfo(),
                  "progressbarstyle",
                  {"htrack", "hindicator", "vtrack", "vindicator"}},
        StyleCase{
            &TkpProgressCell::StaticClassInfo(), "progresscellstyle", {"track", "hindicator"}},
        StyleCase{&TkpTabControl::StaticClassInfo(), "tabcontrolstyle", {"background"}},
        StyleCase{&TkpHudTabControl::StaticClassInfo(), "hudtabcontrolstyle", {"background"}},
        StyleCase{&TkpTabItem::StaticClassInfo(), "tabitemstyle", {"background", "text"}},
        StyleCase{&TkpHudTabItem::StaticClassInfo(), "hudtabitemstyle", {"background", "text"}}),
    [](const testing::TestParamInfo<StyleCase> &case_info) {
      // Drops the first three characters, so TkpHudWindow gives a test name ending in HudWindow.
      // The names stay unique as long as each class is listed once.
      return std::string(case_info.param.cls->Name().substr(3));
    });

} // namespace
