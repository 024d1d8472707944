// tamsel-widget-gallery: the widgets the launcher streams, loaded from the gallery's form in
// data/gallery/ into a window.
//
//   tamsel-widget-gallery [--folder DIR] [--screenshot FILE] [--exit-after MS]
//
// --folder names another folder holding widget_gallery.kpform and its pictures. With
// --screenshot the program saves what the screen shows inside its window once the form has been
// drawn, then ends. Properties the form names that the widgets lack are reported on standard
// error; the rest of the form still shows.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "platform/pixels.h"
#include "tools/demo_options.h"
#include "tools/widget_gallery_page.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_toolkit.h"
#include "widgets/kp_widget_classes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  const TDemoOptions options = ParseDemoOptions(argc, argv);
  std::string folder = DefaultWidgetGalleryFolder();
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--folder"))
      folder = argv[i + 1];

  plat::EventLoop loop;
  auto system = OpenDemoDisplay(loop, "tamsel-widget-gallery");
  if (!system)
    return 1;
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(system.get());
  app.SetTitle(u"Tamsel widgets");
  RegisterFormsClasses();
  RegisterCoreToolkit();
  RegisterControlsToolkit();
  RegisterWidgetToolkit();
  InitToolkit();

  TForm *form = CreateDemoMainForm(app, u"Tamsel widgets", "tamsel-widget-gallery");
  if (!form)
    return 1;
  std::vector<std::string> errors;
  TKestleMain *scene = BuildWidgetGalleryForm(form, folder, &errors);
  for (const std::string &error : errors)
    std::fprintf(stderr, "tamsel-widget-gallery: %s\n", error.c_str());
  if (!scene) {
    std::fprintf(stderr, "tamsel-widget-gallery: no form in %s\n", folder.c_str());
    form->Free();
    loop.process_messages();
    DoneToolkit();
    return 1;
  }
  form->Show();

  int result = 0;
  ArmDemoOptions(
      options, "tamsel-widget-gallery", app, loop, *system, form,
      [scene] { return scene->DrawCount() > 0; },
      [](const plat::PixelBuffer &shot) {
        return (shot.at(4, 4) & 0xFFFFFF) == (kWidgetGalleryPage & 0xFFFFFF);
      },
      result);
  app.Run();
  form->Free();
  loop.process_messages();
  DoneToolkit();
  return result;
}
