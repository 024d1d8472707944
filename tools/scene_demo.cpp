// tamsel-scene-demo: the 2D scene window on a borderless form. A TKestleMain, transparent, shows
// a rounded card with a shadow, a caption, a picture, a button that reacts to hover and clicks
// (with a hint) and a drop zone for files and texts from other programs. Dragging the card
// moves the form; Esc ends the program.
//
//   tamsel-scene-demo [--screenshot FILE] [--exit-after MS]
//
// With --screenshot the program saves what the screen shows inside its window once the scene
// has been presented, then ends.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "platform/messages.h"
#include "platform/pixels.h"
#include "tools/demo_options.h"
#include "tools/scene_demo_page.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_toolkit.h"

#include <cstdio>

int main(int argc, char **argv) {
  const TDemoOptions options = ParseDemoOptions(argc, argv);

  plat::EventLoop loop;
  auto system = OpenDemoDisplay(loop, "tamsel-scene-demo");
  if (!system)
    return 1;
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(system.get());
  app.SetTitle(u"Tamsel");
  app.SetHintPause(300);
  app.SetHintHidePause(5000);
  RegisterFormsClasses();
  RegisterCoreToolkit();
  InitToolkit();

  // The application's main form: closing it (Esc) ends the program.
  TForm *form = CreateDemoMainForm(app, u"Tamsel", "tamsel-scene-demo");
  if (!form)
    return 1;
  TSceneDemoPage page;
  BuildSceneDemoPage(form, page);
  page.scene->OnEndMouseUp = TNotifyEvent::FromFunction([&page](TObject *) {
    if (page.clicks > 0)
      std::printf("tamsel-scene-demo: %d click%s\n", page.clicks, page.clicks == 1 ? "" : "s");
  });
  form->Show();

  int result = 0;
  ArmDemoOptions(
      options, "tamsel-scene-demo", app, loop, *system, form,
      [&page] { return page.scene->DrawCount() > 0; },
      [](const plat::PixelBuffer &shot) { return shot.at(20, shot.height / 2) == kSceneDemoCard; },
      result);
  app.Run();
  form->Free();
  loop.process_messages();
  DoneToolkit();
  return result;
}
