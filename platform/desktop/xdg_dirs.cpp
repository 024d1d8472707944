#include "platform/desktop/xdg_dirs.h"

#include <glib.h>

namespace plat {
namespace {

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
    const char *desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    d.desktop = desktop ? desktop : std::string(g_get_home_dir()) + "/Desktop";
    d.user_applications = std::string(g_get_user_data_dir()) + "/applications";
    d.user_autostart = std::string(g_get_user_config_dir()) + "/autostart";
    d.system_autostart = WithSuffix(g_get_system_config_dirs(), "/autostart");
    d.system_applications = WithSuffix(g_get_system_data_dirs(), "/applications");
    return d;
  }();
  return dirs;
}

std::string user_dir(UserDir kind) {
  GUserDirectory dir = G_USER_DIRECTORY_DOCUMENTS;
  switch (kind) {
  case UserDir::Documents:
    dir = G_USER_DIRECTORY_DOCUMENTS;
    break;
  case UserDir::Music:
    dir = G_USER_DIRECTORY_MUSIC;
    break;
  case UserDir::Pictures:
    dir = G_USER_DIRECTORY_PICTURES;
    break;
  case UserDir::Videos:
    dir = G_USER_DIRECTORY_VIDEOS;
    break;
  case UserDir::Templates:
    dir = G_USER_DIRECTORY_TEMPLATES;
    break;
  }
  const char *path = g_get_user_special_dir(dir);
  return path ? path : "";
}

std::string user_config_dir() { return g_get_user_config_dir(); }
std::string user_data_dir() { return g_get_user_data_dir(); }

} // namespace plat
