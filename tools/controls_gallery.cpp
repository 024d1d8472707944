// tamsel-controls-gallery: every control of the controls layer in its states (normal, hover,
// pressed, focused, checked, disabled).
//
//   tamsel-controls-gallery --png FILE            renders the page headless into a PNG
//   tamsel-controls-gallery [--screenshot FILE] [--exit-after MS]   shows it in a window

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/messages.h"
#include "platform/pixels.h"
#include "tools/controls_gallery_page.h"
#include "tools/demo_options.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_toolkit.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int RenderPng(const std::string &file) {
  // A manual clock: the state animations run to their end without waiting for them.
  plat::ManualClock clock;
  plat::ScopedClock scoped_clock(clock);
  plat::EventLoop loop;
  TLocal<TApplication> app(nullptr);
  RegisterCoreToolkit();
  RegisterControlsToolkit();
  InitToolkit();
  const int height = GalleryHeight(GalleryRows());
  int result = 1;
  {
    TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, kGalleryWidth, height);
    auto *root = new TkpVisualObject(nullptr);
    root->SetBounds(0, 0, kGalleryWidth, static_cast<float>(height));
    scene->AddObject(root);
    BuildControlsGallery(root);
    scene->Draw(); // styles are applied at the first paint and start their state animations
    loop.run_for(std::chrono::milliseconds(600));
    scene->FullUpdate();
    scene->Draw();
    TkpCanvas *canvas = scene->GetCanvas();
    if (canvas && canvas->BufferBits()) {
      TLocal<TkpBitmap> shot(kGalleryWidth, height);
      std::memcpy(shot.Bits(), canvas->BufferBits(),
                  static_cast<size_t>(kGalleryWidth) * height * 4);
      shot.SaveToFile(Utf8ToWide(file));
      result = 0;
    }
  }
  loop.process_messages();
  DoneToolkit();
  if (result)
    std::fprintf(stderr, "tamsel-controls-gallery: nothing was drawn\n");
  return result;
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--png"))
      return RenderPng(argv[i + 1]);
  const TDemoOptions options = ParseDemoOptions(argc, argv);

  plat::EventLoop loop;
  auto system = OpenDemoDisplay(loop, "tamsel-controls-gallery");
  if (!system)
    return 1;
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(system.get());
  app.SetTitle(u"Tamsel controls");
  RegisterFormsClasses();
  RegisterCoreToolkit();
  RegisterControlsToolkit();
  InitToolkit();

  TForm *form = CreateDemoMainForm(app, u"Tamsel controls", "tamsel-controls-gallery");
  if (!form)
    return 1;
  TKestleMain *scene = BuildControlsGalleryForm(form);
  form->Show();

  int result = 0;
  ArmDemoOptions(
      options, "tamsel-controls-gallery", app, loop, *system, form,
      [scene] { return scene->DrawCount() > 0; },
      [](const plat::PixelBuffer &shot) {
        return (shot.at(4, 4) & 0xFFFFFF) == (kGalleryPage & 0xFFFFFF);
      },
      result);
  app.Run();
  form->Free();
  loop.process_messages();
  DoneToolkit();
  return result;
}
