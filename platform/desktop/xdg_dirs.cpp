/*
 * Builds the folder lists on the first call and hands the same object to every later caller, so a
 * change of environment after that call has no effect.
 */
#include "platform/desktop/xdg_dirs.h"

#include "platform/shell/user_folders.h"

#include <glib.h>

namespace plat {
namespace {

// Dirs ends with a null pointer. Empty entries are skipped, as they would turn into "/autostart"
// at the root.
std::vector<std::string> WithSuffix(const char *const *dirs, const char *suffix) {
  std::vector<std::string> out;
  for (; dirs && *dirs; ++dirs)
    if (**dirs)
      out.push_back(std::string(*dirs) + suffix);
  return out;
}

} // namespace

const ShortcutDirs &shortcut_dirs() {
  static const ShortcutDirs dirs = [] {
    ShortcutDirs d;
    d.desktop = shell::user_folder(shell::UserFolder::Desktop);
    d.user_applications = shell::data_folder() + "/applications";
    d.user_autostart = shell::config_folder() + "/autostart";
    d.system_autostart = WithSuffix(g_get_system_config_dirs(), "/autostart");
    d.system_applications = WithSuffix(g_get_system_data_dirs(), "/applications");
    return d;
  }();
  return dirs;
}

} // namespace plat
