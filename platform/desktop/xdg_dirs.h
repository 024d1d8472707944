#pragma once
// The XDG folders that hold shortcuts: the desktop, the installed programs' menus and the
// autostart folders. Paths are UTF-8 without a trailing "/"; the environment is read once per
// process.

#include <string>
#include <vector>

namespace plat {

struct ShortcutDirs {
  std::string desktop;                          // the user's desktop folder
  std::string user_applications;                // $XDG_DATA_HOME/applications
  std::string user_autostart;                   // $XDG_CONFIG_HOME/autostart
  std::vector<std::string> system_autostart;    // each of $XDG_CONFIG_DIRS + /autostart
  std::vector<std::string> system_applications; // each of $XDG_DATA_DIRS + /applications
};

const ShortcutDirs &shortcut_dirs();

} // namespace plat
