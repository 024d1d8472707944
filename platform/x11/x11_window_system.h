#pragma once
// Windows on an X server (Xlib): ARGB visuals for layered windows, XPutImage presentation,
// input translated to the system's key codes and UTF-16 characters.

#include "platform/window.h"

#include <memory>

namespace plat {

// Opens the display (DISPLAY when Name is null); nullptr when no X server can be reached.
std::unique_ptr<WindowSystem> open_x11_window_system(EventLoop &loop,
                                                     const char *display_name = nullptr);

} // namespace plat
