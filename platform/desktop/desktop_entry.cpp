/*
 * Reads .desktop files through GLib's key file and GIO's app info, and turns them into
 * DesktopEntry values. Both the file and the byte route end in FromBytes, which yields the key
 * file and the app info as a pair, the latter null on failure. parse_desktop_entry then applies
 * the visibility tests, splits the Exec line with the entry's own name, icon and path, and
 * resolves the program, while desktop_entry_name takes the name without those tests.
 */
#include "platform/desktop/desktop_entry.h"

#include "platform/desktop/exec_line.h"
#include "rtl/file_stream.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <memory>

namespace plat {
namespace {

constexpr size_t kMaxEntrySize = size_t{1} << 20;

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using AppInfoPtr = std::unique_ptr<GDesktopAppInfo, GObjectDeleter>;

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
// Takes ownership of a GLib string and frees it even if copying throws. Null becomes an empty
// string, which is how a missing key or a program not found in PATH shows up in the entry.
std::string TakeString(char *owned) {
  std::unique_ptr<char, GFreeDeleter> guard(owned);
  return owned ? std::string(owned) : std::string();
}

struct KeyFileDeleter {
  void operator()(GKeyFile *f) const { g_key_file_unref(f); }
};

// The app info reads its keys from the key file as long as it lives.
struct LoadedEntry {
  std::unique_ptr<GKeyFile, KeyFileDeleter> file;
  AppInfoPtr info; // declared last: released first
};

LoadedEntry FromBytes(std::string_view bytes) {
  LoadedEntry entry;
  // Tested here as well as while reading, because parse_desktop_entry can be given bytes that
  // never came through ReadWholeFile.
  if (bytes.size() > kMaxEntrySize)
    return entry;
  entry.file.reset(g_key_file_new());
  if (g_key_file_load_from_data(entry.file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE,
                                nullptr))
    entry.info.reset(g_desktop_app_info_new_from_keyfile(entry.file.get()));
  return entry;
}

LoadedEntry Load(const std::string &path) {
  std::string bytes;
  if (ReadWholeFile(path, bytes, kMaxEntrySize) != TFileReadStatus::Ok)
    return {};
  return FromBytes(bytes);
}

// Empty parts are dropped, so the usual closing semicolon adds nothing: "Utility;Office;" gives
// two items. Null gives an empty list.
std::vector<std::string> SplitList(const char *list) {
  std::vector<std::string> out;
  if (!list)
    return out;
  std::string current;
  for (const char *p = list; *p; ++p) {
    if (*p == ';') {
      if (!current.empty())
        out.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next part is
      // collected.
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

bool is_desktop_entry_file(std::string_view path) { return path.ends_with(".desktop"); }

bool read_desktop_entry(const std::string &path, DesktopEntry &out) {
  std::string bytes;
  return ReadWholeFile(path, bytes, kMaxEntrySize) == TFileReadStatus::Ok &&
         parse_desktop_entry(bytes, path, out);
}

bool parse_desktop_entry(std::string_view bytes, const std::string &path, DesktopEntry &out) {
  const LoadedEntry loaded = FromBytes(bytes);
  GDesktopAppInfo *const info = loaded.info.get();
  if (!info)
    return false;
  GAppInfo *app = G_APP_INFO(info);
  // Two separate questions in GIO: Hidden marks an entry as deleted, while should_show covers
  // NoDisplay and the lists of desktops.
  if (g_desktop_app_info_get_is_hidden(info) || !g_app_info_should_show(app))
    return false;
  const char *name = g_app_info_get_name(app);
  ExecFields fields;
  fields.name = name ? name : "";
  // The icon is looked up in the user's language as the name is: Icon[de] before Icon.
  fields.icon = TakeString(g_key_file_get_locale_string(
      loaded.file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr, nullptr));
  fields.location = path;
  std::vector<std::string> argv;
  const char *exec = g_app_info_get_commandline(app);
  // Success means at least one argument, which the uses of argv[0] and argv.begin() + 1 below
  // depend on.
  if (!exec || !split_exec_line(exec, fields, argv))
    return false;
  DesktopEntry entry;
  const char *comment = g_app_info_get_description(app);
  entry.name = Utf8ToWide(name ? name : "");
  entry.comment = Utf8ToWide(comment ? comment : "");
  // An absolute program is taken as written, without checking that it exists; a bare name such as
  // "firefox" is replaced by its full path from PATH.
  if (!argv[0].empty() && argv[0][0] == '/')
    entry.program = argv[0];
  else
    entry.program = TakeString(g_find_program_in_path(argv[0].c_str()));
  entry.arguments.assign(argv.begin() + 1, argv.end());
  entry.working_dir = TakeString(g_desktop_app_info_get_string(info, "Path"));
  entry.icon = fields.icon;
  entry.categories = SplitList(g_desktop_app_info_get_categories(info));
  entry.terminal = g_desktop_app_info_get_boolean(info, "Terminal");
  entry.autorun = g_desktop_app_info_get_boolean(info, kAutoRunKey);
  // Assigned only once everything has succeeded, so that a rejected entry leaves the caller's
  // value as it was.
  out = std::move(entry);
  return true;
}

WideString desktop_entry_name(const std::string &path) {
  const LoadedEntry loaded = Load(path);
  if (!loaded.info)
    return {};
  const char *name = g_app_info_get_name(G_APP_INFO(loaded.info.get()));
  return Utf8ToWide(name ? name : "");
}

} // namespace plat
