#pragma once
// What the demo programs share: their two options, and the screenshot run that waits until the
// window is on screen, saves its picture (with the alpha of a layered form) and ends the
// program.
//
//   demo [--screenshot FILE] [--exit-after MS] [--first-frame]
//
// With --first-frame the program prints "first frame" once its window has been painted and
// presented, and ends (the start-up benchmark times that line).

#include "forms/application.h"
#include "forms/form.h"
#include "forms/timer.h"
#include "platform/event_loop.h"
#include "platform/gfx/simple_paint.h"
#include "platform/window.h"
#include "platform/x11/x11_window_system.h"
#include "rtl/numbers.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

struct TDemoOptions {
  std::string screenshot;
  int exit_after_ms = 0;
  bool first_frame = false;
};

inline TDemoOptions ParseDemoOptions(int argc, char **argv) {
  TDemoOptions options;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
      options.screenshot = argv[++i];
    else if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc)
      options.exit_after_ms = StrToIntDef(argv[++i], 0);
    else if (!std::strcmp(argv[i], "--first-frame"))
      options.first_frame = true;
  }
  return options;
}

// The X display's window system for Program, or null after telling standard error.
inline std::unique_ptr<plat::WindowSystem> OpenDemoDisplay(plat::EventLoop &loop,
                                                           const char *program) {
  auto system = plat::open_x11_window_system(loop);
  if (!system)
    std::fprintf(stderr, "%s: cannot open the X display (is DISPLAY set?)\n", program);
  return system;
}

// The program's main form, centred, with Esc closing it (and so ending the program); null after
// telling standard error when it cannot be made.
inline TForm *CreateDemoMainForm(TApplication &app, const char16_t *caption, const char *program) {
  TForm *form = nullptr;
  if (!app.CreateForm(form)) {
    std::fprintf(stderr, "%s: the form could not be made\n", program);
    return nullptr;
  }
  form->SetCaption(caption);
  form->SetPosition(poScreenCenter);
  form->SetKeyPreview(true);
  form->OnKeyDown = TKeyEvent::FromFunction([form](TObject *, uint16_t &key, TShiftState) {
    if (key == plat::key::Escape)
      form->Close();
  });
  return form;
}

// Arms the options on App's loop. With a screenshot, polls until Ready says the form has been
// painted and Shows finds the expected pixel on the screen, then saves the picture and ends;
// Result becomes 1 when saving fails or the window never appears.
inline void ArmDemoOptions(const TDemoOptions &options, const char *program, TApplication &app,
                           plat::EventLoop &loop, const plat::WindowSystem &system,
                           TCustomForm *form, std::function<bool()> ready,
                           std::function<bool(const plat::PixelBuffer &)> shows, int &result) {
  if (options.first_frame)
    loop.add_idle_handler([&app, ready, done = false]() mutable {
      if (done || !ready())
        return false;
      done = true;
      std::printf("first frame\n");
      std::fflush(stdout);
      app.Terminate();
      return false;
    });
  if (!options.screenshot.empty()) {
    auto *poll = new TTimer(&app);
    poll->SetInterval(100);
    poll->OnTimer = TNotifyEvent::FromFunction([&options, program, &app, &system, form,
                                                ready = std::move(ready), shows = std::move(shows),
                                                &result, poll, attempts = 0](TObject *) mutable {
      plat::PixelBuffer shot;
      const plat::Window *window = form->Window();
      const plat::IntRect area = window ? window->bounds() : plat::IntRect{};
      // The window's own pixels keep a layered form's alpha; what the screen shows has none.
      auto grab = [&] {
        return (window && window->grab_pixels(shot)) || system.grab_screen(area, shot);
      };
      if (ready() && grab() && !shot.empty() && shows(shot)) {
        result = plat::gfx::save_png(shot, options.screenshot) ? 0 : 1;
        std::printf("%s: screenshot saved to %s\n", program, options.screenshot.c_str());
      } else if (++attempts > 50) {
        std::fprintf(stderr, "%s: the window never appeared on screen\n", program);
        result = 1;
      } else {
        return;
      }
      poll->SetEnabled(false);
      app.Terminate();
    });
  }
  if (options.exit_after_ms > 0)
    loop.start_one_shot(plat::Millis(options.exit_after_ms), [&app] { app.Terminate(); });
}
