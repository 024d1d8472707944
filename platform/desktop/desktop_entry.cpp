#include "platform/desktop/desktop_entry.h"

#include "platform/desktop/exec_line.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <filesystem>
#include <memory>

namespace plat {
namespace {

constexpr uintmax_t kMaxEntrySize = 1u << 20;

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using AppInfoPtr = std::unique_ptr<GDesktopAppInfo, GObjectDeleter>;

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
std::string TakeString(char *owned) {
  std::unique_ptr<char, GFreeDeleter> guard(owned);
  return owned ? std::string(owned) : std::string();
}

bool SmallRegularFile(const std::string &path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return false;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  return !ec && size <= kMaxEntrySize;
}

AppInfoPtr Load(const std::string &path) {
  if (!SmallRegularFile(path))
    return nullptr;
  return AppInfoPtr(g_desktop_app_info_new_from_filename(path.c_str()));
}

std::vector<std::string> SplitList(const char *list) {
  std::vector<std::string> out;
  if (!list)
    return out;
  std::string current;
  for (const char *p = list; *p; ++p) {
    if (*p == ';') {
      if (!current.empty())
        out.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(*p);
    }
  }
  if (!current.empty())
    out.push_back(std::move(current));
  return out;
}

} // namespace

bool read_desktop_entry(const std::string &path, DesktopEntry &out) {
  AppInfoPtr info = Load(path);
  if (!info)
    return false;
  GAppInfo *app = G_APP_INFO(info.get());
  if (g_desktop_app_info_get_is_hidden(info.get()) || !g_app_info_should_show(app))
    return false;
  std::vector<std::string> argv;
  const char *exec = g_app_info_get_commandline(app);
  if (!exec || !split_exec_line(exec, argv))
    return false;
  DesktopEntry entry;
  const char *name = g_app_info_get_name(app);
  const char *comment = g_app_info_get_description(app);
  entry.name = Utf8ToWide(name ? name : "");
  entry.comment = Utf8ToWide(comment ? comment : "");
  if (!argv[0].empty() && argv[0][0] == '/')
    entry.program = argv[0];
  else
    entry.program = TakeString(g_find_program_in_path(argv[0].c_str()));
  entry.arguments.assign(argv.begin() + 1, argv.end());
  entry.working_dir = TakeString(g_desktop_app_info_get_string(info.get(), "Path"));
  entry.icon = TakeString(g_desktop_app_info_get_string(info.get(), "Icon"));
  entry.categories = SplitList(g_desktop_app_info_get_categories(info.get()));
  entry.terminal = g_desktop_app_info_get_boolean(info.get(), "Terminal");
  entry.autorun = g_desktop_app_info_get_boolean(info.get(), kAutoRunKey);
  out = std::move(entry);
  return true;
}

WideString desktop_entry_name(const std::string &path) {
  AppInfoPtr info = Load(path);
  if (!info)
    return {};
  const char *name = g_app_info_get_name(G_APP_INFO(info.get()));
  return Utf8ToWide(name ? name : "");
}

} // namespace plat
