// tamsel-scene3d-demo: the 3D scene window on a borderless form, showing a lit cube turning on a
// grid with a caption. Esc ends the program.
//
//   tamsel-scene3d-demo [--transparent] --png FILE     draws one frame headless into a PNG
//   tamsel-scene3d-demo [--transparent] [--screenshot FILE] [--exit-after MS]
//   tamsel-scene3d-demo --shapes ...                  the page of shapes instead
//   tamsel-scene3d-demo --physics ...                 boxes falling on a floor instead
//   tamsel-scene3d-demo --launcher ...                a launcher-like page of tiles instead
//
// With --transparent the scene clears to half-transparent red and shows as the picture of its
// layered form. With --physics it shows boxes falling on a floor instead (the PNG after a
// second of falling).

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "platform/gfx/simple_paint.h"
#include "platform/headless/headless_window_system.h"
#include "platform/pixels.h"
#include "scene3d/dv_animations.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_visual_object.h"
#include "tools/demo_options.h"
#include "tools/scene3d_demo_page.h"
#include "tools/scene3d_launcher_page.h"
#include "tools/scene3d_shapes_page.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char *kProgram = "tamsel-scene3d-demo";

// The scene's last frame (with its alpha when transparent) into a PNG.
bool SaveFrame(TdvScene &scene, const std::string &file) {
  TdvCanvas *canvas = scene.Canvas();
  if (!canvas)
    return false;
  plat::PixelBuffer frame(canvas->Width(), canvas->Height());
  if (const uint32_t *bits = canvas->FrameBits())
    std::memcpy(frame.pixels.data(), bits, frame.pixels.size() * 4);
  else
    canvas->CopyToBits(frame.pixels.data());
  return plat::gfx::save_png(frame, file);
}

// Light channels of a pixel differ from the fill's by more than Margin.
bool DiffersFromFill(uint32_t pixel, int margin) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                 static_cast<int>((kScene3DDemoFill >> shift) & 0xFF)) > margin)
      return true;
  return false;
}

} // namespace

int main(int argc, char **argv) {
  const TDemoOptions options = ParseDemoOptions(argc, argv);
  bool transparent = false, shapes = false, physics = false, launcher = false;
  std::string png;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--transparent"))
      transparent = true;
    else if (!std::strcmp(argv[i], "--shapes"))
      shapes = true;
    else if (!std::strcmp(argv[i], "--physics"))
      physics = true;
    else if (!std::strcmp(argv[i], "--launcher"))
      launcher = true;
    else if (!std::strcmp(argv[i], "--png") && i + 1 < argc)
      png = argv[++i];
  }

  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  if (png.empty())
    system = OpenDemoDisplay(loop, kProgram);
  else
    system = std::make_unique<plat::HeadlessWindowSystem>(loop);
  if (!system)
    return 1;
  int result = 0;
  {
    TLocal<TApplication> app(nullptr);
    app.SetWindowSystem(system.get());
    app.SetTitle(u"Tamsel 3D");
    RegisterFormsClasses();
    RegisterScene3DToolkit();
    RegisterCoreToolkit();
    RegisterControlsToolkit();
    InitToolkit();

    TForm *form = CreateDemoMainForm(app, u"Tamsel 3D", kProgram);
    if (!form)
      return 1;
    TScene3DDemoPage page;
    TScene3DLauncherPage launcher_page;
    if (launcher) {
      BuildScene3DLauncherPage(form, launcher_page);
      page.scene = launcher_page.scene;
    } else if (shapes) {
      TScene3DShapesPage shapes_page;
      BuildScene3DShapesPage(form, shapes_page);
      page.scene = shapes_page.scene;
    } else if (physics) {
      BuildScene3DPhysicsPage(form, page);
    } else {
      BuildScene3DDemoPage(form, page, transparent);
      // The cube turns about its upright axis once every eight seconds.
      auto *turn = new TdvFloatAnimation(page.cube);
      turn->SetParent(page.cube);
      turn->SetPropertyName("RotateAngle.z");
      turn->SetStopValue(360);
      turn->SetDuration(8);
      turn->SetLoop(true);
      turn->Start();
    }
    form->Show();

    if (!png.empty()) {
      loop.process_messages();
      if (physics) {
        page.scene->SetRealTimeSleep(10);
        for (int frame = 0; frame < 100; ++frame)
          app.Idle();
      }
      page.scene->Draw();
      if (page.scene->FrameCount() > 0 && SaveFrame(*page.scene, png)) {
        std::printf("%s: frame saved to %s\n", kProgram, png.c_str());
      } else {
        std::fprintf(stderr, "%s: nothing was drawn (no OpenGL device?)\n", kProgram);
        result = 1;
      }
    } else {
      ArmDemoOptions(
          options, kProgram, app, loop, *system, form,
          [&page] { return page.scene->FrameCount() > 0; },
          [launcher](const plat::PixelBuffer &shot) {
            // The launcher page's background covers the fill everywhere.
            const int x = launcher ? 2 : kScene3DDemoCubeX, y = launcher ? 2 : kScene3DDemoCubeY;
            return shot.width > x && shot.height > y &&
                   DiffersFromFill(shot.at(x, y), launcher ? 8 : 24);
          },
          result);
      app.Run();
    }
    form->Free();
    loop.process_messages();
  }
  DoneToolkit();
  return result;
}
