// tamsel-demo: a form hosting one custom control drawn through plat::gfx (a gradient, a
// rounded rectangle, text and a picture), with a hint and a pop-up menu on a right click. The
// form is built from its stream resource.
//
//   tamsel-demo [--screenshot FILE] [--exit-after MS]
//
// With --screenshot the program saves what the screen shows inside its window once the form
// has been painted, then ends.

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/custom_control.h"
#include "forms/drawn_menu.h"
#include "forms/form.h"
#include "forms/form_resources.h"
#include "forms/forms_classes.h"
#include "forms/menus.h"
#include "platform/event_loop.h"
#include "platform/messages.h"
#include "platform/pixels.h"
#include "rtl/class_builder.h"
#include "tools/demo_options.h"
#include "util/version_utils.h"

#include <cmath>
#include <cstdio>
#include <string>

// Runs a form whose single control paints a gradient, a translucent card, a picture and text. The
// entry point opens the display, registers the classes and hands over a text resource, from which
// CreateForm builds the form, its menu and the control. Key presses and menu clicks come back to
// the form's methods, which print a line or close it. Painting and the screenshot check share the
// strip colour: finding it in the grabbed pixels shows that the window is up.
TAMSEL_VERSION_STAMP(TAMSEL_VERSION_MAJOR, TAMSEL_VERSION_MINOR, TAMSEL_VERSION_PATCH, 0);

namespace {

constexpr uint32_t kStripColor = 0xFF1E3A5Fu; // the strip along the bottom edge
constexpr int kStripHeight = 24;

// The one custom control: everything it shows is drawn in Paint.
class TDemoPanel : public TCustomControl {
  TAMSEL_CLASS(TDemoPanel, TCustomControl)
public:
  explicit TDemoPanel(TComponent *owner) : TCustomControl(owner) {
    // Paint covers the whole control with a gradient of full alpha, which is what csOpaque
    // promises; a translucent background would need this flag removed.
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
    m_picture = MakePicture();
  }

protected:
  void Paint() override;

private:
  static plat::PixelBuffer MakePicture();
  plat::PixelBuffer m_picture;
};

// A 96 x 96 picture made here: rings of colour with a soft edge.
plat::PixelBuffer TDemoPanel::MakePicture() {
  plat::PixelBuffer picture(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const double d = std::hypot(x - 47.5, y - 47.5);
      // Full alpha up to 45 pixels from the centre, none from 46 on: at d = 45.25 alpha is 0.75
      // and a becomes 191.
      const double alpha = std::clamp(46.0 - d, 0.0, 1.0);
      // Rings are 8 pixels wide and the three colours repeat every 24: d = 20 gives 2, d = 30
      // gives 3 % 3 = 0.
      const int ring = static_cast<int>(d / 8) % 3;
      const uint32_t rgb = ring == 0 ? 0xF2C14E : ring == 1 ? 0xF78154 : 0x5FAD56;
      const auto a = static_cast<uint32_t>(alpha * 255);
      // Scales a channel by the alpha, so no channel exceeds it: with a = 191 a red of 95 becomes
      // 18145 / 255 = 71.
      auto premultiply = [&](uint32_t c) { return (c * a / 255) & 0xFF; };
      picture.at(x, y) = a << 24 | premultiply(rgb >> 16) << 16 |
                         premultiply(rgb >> 8 & 0xFF) << 8 | premultiply(rgb & 0xFF);
    }
  return picture;
}

void TDemoPanel::Paint() {
  TCanvas *canvas = Canvas();
  plat::gfx::Painter *painter = canvas ? canvas->Painter() : nullptr;
  if (!painter)
    return;
  using namespace plat::gfx;
  const double w = Width(), h = Height();
  painter->fill_rect(
      {0, 0, w, h},
      LinearGradientPaint{{0, 0}, {0, h}, {{0xFF2B5876u, 0}, {0xFF4E4376u, 1}}, Extend::Pad});
  // A rounded panel in the middle.
  const RectF card{40, 40, w - 40, h - 40 - kStripHeight};
  const double r = 18;
  Path rounded;
  // The corners go clockwise from the top left. Each box is 36 wide because it holds the full
  // circle of the arc. A control of 640 by 360 gives a card from (40, 40) to (600, 296), clear of
  // the bottom strip.
  rounded.arc_to({card.left, card.top, card.left + 2 * r, card.top + 2 * r}, 180, 90);
  rounded.arc_to({card.right - 2 * r, card.top, card.right, card.top + 2 * r}, 270, 90);
  rounded.arc_to({card.right - 2 * r, card.bottom - 2 * r, card.right, card.bottom}, 0, 90);
  rounded.arc_to({card.left, card.bottom - 2 * r, card.left + 2 * r, card.bottom}, 90, 90);
  rounded.close();
  painter->fill_path(rounded, SolidPaint{0x40FFFFFFu});
  Pen pen;
  pen.width = 2;
  painter->stroke_path(rounded, pen, SolidPaint{0xA0FFFFFFu});
  // The picture and the text beside it.
  painter->draw_image(m_picture.view(), {0, 0, 96, 96},
                      {card.left + 24, card.top + 24, card.left + 120, card.top + 120});
  TextFormat format;
  format.wrap = false;
  painter->fill_text("Tamsel", {"DejaVu Sans", 48, kFontBold},
                     {card.left + 144, card.top + 24, card.right - 24, card.top + 84}, format,
                     SolidPaint{0xFFFFFFFFu});
  const std::string version = GetFileVersionText("/proc/self/exe", false);
  painter->fill_text("A form with one custom control \xE2\x80\x94 version " + version,
                     {"DejaVu Sans", 15, kFontRegular},
                     {card.left + 146, card.top + 92, card.right - 24, card.top + 120}, format,
                     SolidPaint{0xFFDCE6F0u});
  // Drawn after the gradient so that the strip is one flat colour. Its text starts at x = 12,
  // clear of the pixel the screenshot check reads at x = 4.
  painter->fill_rect({0, h - kStripHeight, w, h}, SolidPaint{kStripColor});
  painter->fill_text("Right-click for the menu; Esc ends the program.", {"DejaVu Sans", 12, 0},
                     {12, h - kStripHeight + 4, w - 12, h - 4}, format, SolidPaint{0xFFBFD7F0u});
}

class TDemoForm : public TForm {
  TAMSEL_CLASS(TDemoForm, TForm)
public:
  using TForm::TForm;
  void FormKeyDown(TObject *, uint16_t &Key, TShiftState) {
    if (Key == plat::key::Escape)
      Close();
  }
  void AboutClick(TObject *) { std::printf("tamsel-demo: the forms layer of Tamsel\n"); }
  void ExitClick(TObject *) { Close(); }
};

// Names here are resolved at run time, not by the compiler: handlers must match the strings
// published below, and TDemoPanel must be registered before the form is created.
constexpr const char *kDemoForm = R"(object DemoForm: TDemoForm
  Width = 640
  Height = 360
  Caption = 'Tamsel'
  Position = poScreenCenter
  KeyPreview = True
  OnKeyDown = FormKeyDown
  object pmMain: TPopupMenu
    object miAbout: TMenuItem
      Caption = '&About'
      OnClick = AboutClick
    end
    object miLine: TMenuItem
      Caption = '-'
    end
    object miExit: TMenuItem
      Caption = 'E&xit'
      ShortCut = 27
      OnClick = ExitClick
    end
  end
  object Panel: TDemoPanel
    Align = alClient
    Hint = 'Right-click for the menu; Esc closes the window'
    ShowHint = True
    PopupMenu = pmMain
    TabStop = True
  end
end
)";

} // namespace

TAMSEL_PUBLISH(TDemoPanel, b) {}
TAMSEL_PUBLISH(TDemoForm, b) {
  b.Method<&TDemoForm::FormKeyDown>("FormKeyDown");
  b.Method<&TDemoForm::AboutClick>("AboutClick");
  b.Method<&TDemoForm::ExitClick>("ExitClick");
}

int main(int argc, char **argv) {
  const TDemoOptions options = ParseDemoOptions(argc, argv);

  // Locals are destroyed in reverse order: the application goes first, then the window system it
  // points to, then the loop.
  plat::EventLoop loop;
  auto system = OpenDemoDisplay(loop, "tamsel-demo");
  if (!system)
    return 1;
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(system.get());
  app.SetTitle(u"Tamsel");
  app.SetHintPause(100);
  app.SetHintHidePause(5000);
  RegisterFormsClasses();
  RegisterClass(TDemoPanel::StaticClassInfo());
  TDrawnMenuPresenter menus;
  if (!MenuPresenter())
    SetMenuPresenter(&menus);
  RegisterFormResource(TDemoForm::StaticClassInfo(), kDemoForm);
  TDemoForm *form = nullptr;
  if (!app.CreateForm(form)) {
    std::fprintf(stderr, "tamsel-demo: the form could not be made\n");
    return 1;
  }

  int result = 0;
  // The screenshot poll runs inside app.Run and writes result through the reference, so options
  // and result must outlive that call. The probe lies 4 pixels above the bottom edge, inside the
  // 24 pixel strip.
  ArmDemoOptions(
      options, "tamsel-demo", app, loop, *system, form, [form] { return form->PaintCount() > 0; },
      [](const plat::PixelBuffer &shot) {
        return shot.at(4, shot.height - 4) == (kStripColor | 0xFF000000u);
      },
      result);
  app.Run();
  // Clears the global pointer while the local presenter still exists, since that is destroyed
  // before the application.
  SetMenuPresenter(nullptr);
  return result;
}
