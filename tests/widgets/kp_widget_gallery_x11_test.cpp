// The widget gallery's form in a real window under Xvfb: the page, a caption's outline, an
// image, the picture button, the callout, the window frame's circle and the page indicator
// probed in the pixels the server holds; a page button clicked through the server.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "tools/widget_gallery_page.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_toolkit.h"
#include "widgets/kp_page_indicator.h"
#include "widgets/kp_picture_button.h"
#include "widgets/kp_widget_classes.h"

#include <chrono>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

class WidgetGalleryX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterCoreToolkit();
    RegisterControlsToolkit();
    RegisterWidgetToolkit();
    ASSERT_TRUE(InitToolkit());
    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 30, 0, 0);
    scene = BuildWidgetGalleryForm(form, DefaultWidgetGalleryFolder(), &errors);
    ASSERT_NE(scene, nullptr);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
    ASSERT_TRUE(PumpUntil([&] { return Rgb(Probe(4, 4)) == Rgb(kWidgetGalleryPage); }));
    pages = Find<TkePageIndicator>("Pages");
    ASSERT_NE(pages, nullptr);
    // The pictures are drawn once loaded.
    ASSERT_TRUE(PumpUntil([&] { return Channel(Probe(64, 120), 16) > 200; }));
  }
  void TearDown() override {
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  template <class T> T *Find(const std::string &name) {
    auto *root = dynamic_cast<TkpObject *>(scene->GetRoot());
    return root ? dynamic_cast<T *>(root->FindComponent(name)) : nullptr;
  }
  uint32_t Probe(int x, int y) { return PixelOf(form->Window()->native_id(), x, y); }
  static uint32_t Rgb(uint32_t c) { return c & 0xFFFFFF; }
  static int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
  // The centre of page button I in the form's client pixels.
  TPoint PageButtonCentre(int i) {
    TkeCheckButton *button = pages->Button(i);
    const TkpRect r = button->GetLocalRect();
    const TkpPoint p = button->LocalToAbsolute({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    return {static_cast<int>(p.X), static_cast<int>(p.Y)};
  }
  std::string Checked() {
    std::string checked;
    for (int i = 0; i < pages->ButtonCount(); ++i)
      if (pages->Button(i)->Checked())
        checked += std::to_string(i + 1) + " ";
    return checked;
  }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TKestleMain *scene = nullptr;
  TkePageIndicator *pages = nullptr;
  std::vector<std::string> errors;
};

TEST_F(WidgetGalleryX11, ShowsTheStreamedWidgets) {
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The first icon: its orange rim left of the white disc, the white disc in its middle.
  const uint32_t rim = Probe(38, 104), disc = Probe(64, 104);
  EXPECT_GT(Channel(rim, 16), 200);
  EXPECT_LT(Channel(rim, 0), 120);
  EXPECT_GT(Channel(disc, 0), 200);
  // The picture button: blue.
  const uint32_t button = Probe(40, 203);
  EXPECT_GT(Channel(button, 0), Channel(button, 16) + 80);
  // The callout's fill, under its edit box.
  EXPECT_EQ(Rgb(Probe(250, 200)), 0x2A2F38u);
  // The circle in the window frame: green inside its white pen.
  const uint32_t dot = Probe(248 + 8 + 228 + 24, 244 + 24 + 64 + 4);
  EXPECT_GT(Channel(dot, 8), Channel(dot, 16) + 60);
  // The page indicator: the checked page bright, the others dim.
  EXPECT_EQ(Checked(), "1 ");
  const TPoint first = PageButtonCentre(0), second = PageButtonCentre(1);
  EXPECT_GT(Channel(Probe(first.X, first.Y), 8), 200);
  EXPECT_LT(Channel(Probe(second.X, second.Y), 8), 160);
}

TEST_F(WidgetGalleryX11, AClickOnPageThreeLeavesItTheOnlyCheckedPage) {
  const TPoint at = form->ClientToScreen(PageButtonCentre(2));
  Click(at.X, at.Y);
  EXPECT_TRUE(PumpUntil([&] { return pages->PageIndex() == 3; }));
  EXPECT_EQ(Checked(), "3 ");
  const TPoint third = PageButtonCentre(2), first = PageButtonCentre(0);
  EXPECT_TRUE(PumpUntil([&] { return Channel(Probe(third.X, third.Y), 8) > 200; }));
  EXPECT_LT(Channel(Probe(first.X, first.Y), 8), 160);
}

} // namespace
