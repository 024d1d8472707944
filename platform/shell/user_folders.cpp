/*
 * Asks GLib for the user's folders and returns each as a string of its own. Every result passes
 * through StripSlash, which gives all of them the same form.
 */
#include "platform/shell/user_folders.h"

#include <glib.h>

namespace plat::shell {
namespace {

// Null becomes an empty string. Trailing slashes go, so "/home/u//" becomes "/home/u", but the
// size check keeps the root folder "/" intact.
std::string StripSlash(const char *path) {
  std::string s = path ? path : "";
  while (s.size() > 1 && s.back() == '/')
    s.pop_back();
  return s;
}

} // namespace

std::string home_folder() { return StripSlash(g_get_home_dir()); }

std::string temp_folder() { return StripSlash(g_get_tmp_dir()); }

std::string user_folder(UserFolder kind) {
  GUserDirectory dir = G_USER_DIRECTORY_DESKTOP;
  switch (kind) {
  case UserFolder::Desktop:
    dir = G_USER_DIRECTORY_DESKTOP;
    break;
  case UserFolder::Documents:
    dir = G_USER_DIRECTORY_DOCUMENTS;
    break;
  case UserFolder::Download:
    dir = G_USER_DIRECTORY_DOWNLOAD;
    break;
  case UserFolder::Music:
    dir = G_USER_DIRECTORY_MUSIC;
    break;
  case UserFolder::Pictures:
    dir = G_USER_DIRECTORY_PICTURES;
    break;
  case UserFolder::Videos:
    dir = G_USER_DIRECTORY_VIDEOS;
    break;
  case UserFolder::Templates:
    dir = G_USER_DIRECTORY_TEMPLATES;
    break;
  case UserFolder::PublicShare:
    dir = G_USER_DIRECTORY_PUBLIC_SHARE;
    break;
  }
  // GLib returns null for a folder that is not configured, which comes out as an empty string.
  // GLib keeps ownership of its string, so nothing is freed here.
  return StripSlash(g_get_user_special_dir(dir));
}

std::string config_folder() { return StripSlash(g_get_user_config_dir()); }

std::string data_folder() { return StripSlash(g_get_user_data_dir()); }

} // namespace plat::shell
