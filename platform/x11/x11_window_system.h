#pragma once
// Windows on an X server (Xlib): ARGB visuals for layered windows and popups, XShm or
// XPutImage presentation, input translated to the system's key codes and UTF-16 characters
// (through the input method), cursors, the clipboard and drops from other programs.

#include "platform/window.h"

#include <memory>

namespace plat {

struct X11Options {
  // Present through MIT-SHM when the server offers it (a local server); XPutImage otherwise.
  bool shared_memory = true;
  // The longest another program may take over one whole transfer (a clipboard text, a drop's
  // data), however steadily it sends its pieces.
  Duration transfer_limit = kForeignTransferLimit;
};

// Opens the display (DISPLAY when Name is null); nullptr when no X server can be reached.
// A program still in the "C" character locale is switched to the user's (or to C.UTF-8), as
// the input method converts text through it.
std::unique_ptr<WindowSystem> open_x11_window_system(EventLoop &loop,
                                                     const char *display_name = nullptr,
                                                     const X11Options &options = {});

// Whether an X11 window presents through shared memory (false for other windows).
bool x11_uses_shared_memory(const Window &window);

} // namespace plat
