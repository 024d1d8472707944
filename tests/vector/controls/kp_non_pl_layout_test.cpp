// The non-PL layout on a scene window of the headless window system: a forms control parented to
// the scene follows the layout's rectangle, shows over the scene after passes that repaint the
// scene under it, hides with the layout's parents, and is dropped when freed.

#include "tests/vector/controls/controls_fixture.h"

#include "forms/custom_control.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/headless/headless_window_system.h"
#include "rtl/class_builder.h"
#include "vector/controls/kp_layouts.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_brush.h"

#include <gtest/gtest.h>

#include <chrono>

// A forms control that fills itself with its Color.
class TFilledControl : public TCustomControl {
  TAMSEL_CLASS(TFilledControl, TCustomControl)
public:
  using TCustomControl::TCustomControl;
};
TAMSEL_PUBLISH(TFilledControl, b) {}

namespace {

using namespace std::chrono_literals;
using controls_testing::Near;

constexpr TkpColor kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

class NonPLLayoutTest : public controls_testing::ControlsTest {
protected:
  NonPLLayoutTest() {
    RegisterFormsClasses();
    app.SetWindowSystem(&screen);
    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBoundsRect(Bounds(0, 0, 200, 150));
    host = new TKestleMain(form);
    host->SetAlign(alClient);
    host->SetParent(form);
    form->Show();
    auto *page = new TkpRectangle(nullptr);
    page->SetBounds(0, 0, 200, 150);
    page->Fill()->SetSolidColor(kBlue);
    page->Stroke()->SetStyle(plBrushNone);
    host->AddObject(page);
    group = new TkpLayout(nullptr);
    group->SetBounds(0, 0, 200, 150);
    page->AddObject(group);
    layout = new TkpNonPLLayout(nullptr);
    layout->SetBounds(20.4f, 30.6f, 50, 40);
    group->AddObject(layout);
    control = new TFilledControl(form);
    control->SetColor(kRed);
    control->SetParent(host);
    Pump();
  }
  ~NonPLLayoutTest() override {
    form->Free();
    Pump();
  }
  void Pump() { loop.process_messages(); }
  // The presented pixel, its colour channels (the scene is opaque).
  TkpColor Shown(int x, int y) {
    return 0xFF000000u |
           (static_cast<plat::HeadlessWindow *>(form->Window())->presented().at(x, y) & 0xFFFFFFu);
  }

  plat::HeadlessWindowSystem screen{loop};
  TForm *form = nullptr;
  TKestleMain *host = nullptr;
  TkpLayout *group = nullptr;
  TkpNonPLLayout *layout = nullptr;
  TFilledControl *control = nullptr;
};

TEST_F(NonPLLayoutTest, ControlTakesTheRoundedRectangleAndStaysOverRepaints) {
  layout->SetNonPLControl(control);
  EXPECT_EQ(control->BoundsRect(), Bounds(20, 31, 50, 40));
  Pump();
  EXPECT_TRUE(Near(Shown(40, 50), kRed));
  EXPECT_TRUE(Near(Shown(120, 100), kBlue));
  host->AddUpdateRect({0, 0, 200, 150}); // the scene is drawn again under the control
  Pump();
  EXPECT_TRUE(Near(Shown(40, 50), kRed));
  layout->Position()->SetX(100.6f); // the control follows a move
  EXPECT_EQ(control->Left(), 101);
}

TEST_F(NonPLLayoutTest, ControlHidesWithTheLayoutsParent) {
  layout->SetNonPLControl(control);
  ASSERT_TRUE(control->Visible());
  group->SetVisible(false);
  Advance(150ms); // the visibility check runs every 100 ms
  EXPECT_FALSE(control->Visible());
}

TEST_F(NonPLLayoutTest, FreedControlIsDroppedAndTheSceneItselfRefused) {
  layout->SetNonPLControl(host);
  EXPECT_EQ(layout->NonPLControl(), nullptr);
  layout->SetNonPLControl(control);
  control->Free();
  EXPECT_EQ(layout->NonPLControl(), nullptr);
  Advance(150ms);
}

} // namespace
