// The colour dialog in a real window under Xvfb: a colour button opens it modally, a click on
// the square and one on OK, sent through the server, give the button the picked colour.

#include "forms/application.h"
#include "forms/forms_classes.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_color_controls.h"
#include "vector/controls/kp_color_dialog.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_toolkit.h"

#include <chrono>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

class ColorDialogX11 : public x11_test::X11Fixture {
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
  }
  void TearDown() override {
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  // The open colour dialog (the application owns it); null when none shows.
  TkpColorDialogForm *OpenDialog() {
    for (int i = 0; i < app.ComponentCount(); ++i)
      if (auto *form = dynamic_cast<TkpColorDialogForm *>(app.Components(i)))
        return form;
    return nullptr;
  }
  // The screen point at (Fx, Fy) of the object's size inside it.
  TPoint At(TkpColorDialogForm *form, TkpVisualObject *object, float fx, float fy) {
    const TkpPoint p = object->LocalToAbsolute({object->Width() * fx, object->Height() * fy});
    return form->ClientToScreen({static_cast<int>(p.X), static_cast<int>(p.Y)});
  }
  // Steps the dialog through the server while its modal loop runs: once it shows, a click at
  // 3/4 across and half-way down the square, then one on OK.
  void Drive() {
    TkpColorDialogForm *form = OpenDialog();
    if (form && form->Window() && Viewable(form->Window()->native_id()) &&
        form->Panel()->ColorQuad()->Width() > 0 && form->OkButton()->StyleObject()) {
      if (step == 0) {
        const TPoint p = At(form, form->Panel()->ColorQuad(), 0.75f, 0.5f);
        Click(p.X, p.Y);
      } else if (step == 3) {
        const TPoint p = At(form, form->OkButton(), 0.5f, 0.5f);
        Click(p.X, p.Y);
      }
      ++step;
    }
    if (++ticks < 400)
      loop.start_one_shot(plat::Millis(20), [this] { Drive(); });
  }

  TLocal<TApplication> app{nullptr};
  int step = 0;
  int ticks = 0;
};

TEST_F(ColorDialogX11, AColourButtonTakesTheColourPickedInTheDialog) {
  ASSERT_NE(dynamic_cast<TkpDisplayColorDialog *>(&plat::CurrentColorDialog()), nullptr);
  TOwned<TkpOffscreenScene> host = MakeOwned<TkpOffscreenScene>(nullptr, 100, 40);
  auto *button = new TkpColorButton(nullptr);
  button->SetColor("#FF0000FF");
  host->AddObject(button);
  loop.start_one_shot(plat::Millis(20), [this] { Drive(); });
  button->Click(); // runs the dialog modally
  EXPECT_GE(step, 4) << "the dialog was not driven to its end";
  float h, s, l;
  plRGBtoHSL(plStrToColor(button->Color()), h, s, l);
  EXPECT_NEAR(h, 2.0f / 3, 0.02f); // the blue it opened with
  EXPECT_NEAR(s, 0.75f, 0.05f);
  EXPECT_NEAR(l, 0.5f, 0.05f);
  EXPECT_EQ(OpenDialog(), nullptr);
}

} // namespace
