/*
 * Implements Shell on GLib and GIO. Opening, launching, trashing and finding scheme handlers are
 * GLib calls, while showing an item or its properties is a blocking D-Bus call to the desktop's
 * file manager. Small holders release errors and objects at the end of their scope; failures come
 * back as false or an empty result, and the GError text is dropped. empty_trash() finds the user's
 * trash folders and leaves the deleting to empty_trash_folder().
 */
#include "platform/shell/shell.h"

#include "platform/shell/session_bus.h"
#include "platform/shell/user_folders.h"

#include <filesystem>
#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::shell {
namespace {

// One holder serves one call: GLib wants the error pointer null on entry, which is why open() uses
// a second holder for its second attempt.
struct ErrorHolder {
  GError *error = nullptr;
  ~ErrorHolder() {
    if (error)
      g_error_free(error);
  }
};

// Takes over a reference the caller already owns and adds none of its own.
template <typename T> struct GObjectPtr {
  T *ptr = nullptr;
  explicit GObjectPtr(T *p) : ptr(p) {}
  ~GObjectPtr() {
    if (ptr)
      g_object_unref(ptr);
  }
  GObjectPtr(const GObjectPtr &) = delete;
  GObjectPtr &operator=(const GObjectPtr &) = delete;
};

std::string ToUri(const std::string &path_or_uri) {
  if (g_uri_peek_scheme(path_or_uri.c_str()) != nullptr)
    return path_or_uri;
  GObjectPtr<GFile> file(g_file_new_for_path(path_or_uri.c_str()));
  char *uri = g_file_get_uri(file.ptr);
  std::string result = uri ? uri : "";
  g_free(uri);
  return result;
}

// The session bus, but only when one is running: never start one just for this.
GDBusConnection *SessionBus() {
  if (!session_bus_running())
    return nullptr;
  ErrorHolder e;
  // The caller owns the returned reference and must release it.
  return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e.error);
}

bool CallFileManager(const char *method, const std::string &path) {
  GDBusConnection *bus = SessionBus();
  if (!bus)
    return false;
  GObjectPtr<GDBusConnection> hold(bus);
  const std::string uri = ToUri(path);
  const char *uris[] = {uri.c_str(), nullptr};
  ErrorHolder e;
  // Waits at most five seconds (5000 ms). "(^ass)" packs the null-terminated URI array and an
  // empty startup id. The call consumes that new variant, so only the reply is released here.
  GVariant *reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", method, g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &e.error);
  if (reply)
    g_variant_unref(reply);
  return reply != nullptr;
}

class GioShell final : public Shell {
public:
  bool open(const std::string &path_or_uri) override {
    if (path_or_uri.empty())
      return false;
    const std::string uri = ToUri(path_or_uri);
    ErrorHolder e;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e.error))
      return true;
    // Places such as trash:/// have no handler of their own; the file manager shows them.
    GAppInfo *manager = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (!manager)
      return false;
    GObjectPtr<GAppInfo> hold(manager);
    // A one-element list on the stack, valid for the length of the call and not to be freed with
    // g_list_free.
    GList uris{const_cast<char *>(uri.c_str()), nullptr, nullptr};
    ErrorHolder e2;
    return g_app_info_launch_uris(manager, &uris, nullptr, &e2.error);
  }

  bool launch(const std::vector<std::string> &argv, const std::string &working_folder) override {
    if (argv.empty() || argv[0].empty())
      return false;
    // Borrows the character buffers of argv, which must stay unchanged until the spawn call
    // returns. The closing null marks the end of the list.
    std::vector<char *> args;
    for (const std::string &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    ErrorHolder e;
    // Without DO_NOT_REAP_CHILD the child is detached, so it leaves no zombie behind.
    return g_spawn_async(working_folder.empty() ? nullptr : working_folder.c_str(), args.data(),
                         nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &e.error);
  }

  bool show_properties(const std::string &path) override {
    return !path.empty() && CallFileManager("ShowItemProperties", path);
  }

  bool show_in_folder(const std::string &path) override {
    return !path.empty() && CallFileManager("ShowItems", path);
  }

  bool move_to_trash(const std::string &path) override {
    if (path.empty())
      return false;
    // The text is taken as a path even if it looks like a URI, unlike in open().
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    ErrorHolder e;
    return g_file_trash(file.ptr, nullptr, &e.error);
  }

  bool empty_trash() override {
    // Combined with &= so that one folder that fails does not keep the others from being emptied.
    bool ok = true;
    const std::string home_trash = data_folder() + "/Trash";
    if (std::filesystem::is_directory(home_trash))
      ok &= empty_trash_folder(home_trash);
    const std::string uid = std::to_string(geteuid());
    GList *mounts = g_unix_mounts_get(nullptr);
    for (GList *m = mounts; m; m = m->next) {
      auto *entry = static_cast<GUnixMountEntry *>(m->data);
      const std::string root = g_unix_mount_get_mount_path(entry);
      // The two places a mounted volume may keep a user's trash: for user 1000 on /mnt/x they are
      // /mnt/x/.Trash/1000 and /mnt/x/.Trash-1000.
      for (const std::string &trash : {root + "/.Trash/" + uid, root + "/.Trash-" + uid}) {
        struct stat st {};
        // lstat does not follow a link at the last name, so a link in place of the folder is
        // passed over, as is a folder owned by another user.
        if (lstat(trash.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
          ok &= empty_trash_folder(trash);
      }
    }
    g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    return ok;
  }

  std::string default_handler_command(std::string_view scheme) override {
    const std::string s(scheme);
    GAppInfo *app = g_app_info_get_default_for_uri_scheme(s.c_str());
    if (!app)
      return {};
    GObjectPtr<GAppInfo> hold(app);
    const char *commandline = g_app_info_get_commandline(app);
    const char *executable = g_app_info_get_executable(app);
    if (!commandline || !executable)
      return {};
    // Null when the program is not found; the name as written is used then.
    char *full = g_find_program_in_path(executable);
    const std::string program = full ? full : executable;
    g_free(full);
    // Replace the command's first word (the program as written) by its full path.
    std::string rest = commandline;
    // Finds where the first word ends. For run %u it is 3, so a program found as /usr/bin/run
    // gives "/usr/bin/run %u". A quoted word ends after its closing quote, or takes the whole text
    // if there is none.
    size_t end = 0;
    if (!rest.empty() && rest[0] == '"')
      end = rest.find('"', 1) == std::string::npos ? rest.size() : rest.find('"', 1) + 1;
    else
      end = std::min(rest.find(' '), rest.size());
    return program + rest.substr(end);
  }
};

} // namespace

std::unique_ptr<Shell> make_gio_shell() { return std::make_unique<GioShell>(); }

std::vector<std::string> split_command_line(const std::string &command_line) {
  int argc = 0;
  char **argv = nullptr;
  ErrorHolder e;
  std::vector<std::string> result;
  // On failure, such as an unclosed quote or an empty line, argv is not filled in, so there is
  // nothing to free.
  if (!g_shell_parse_argv(command_line.c_str(), &argc, &argv, &e.error))
    return result;
  for (int i = 0; i < argc; ++i)
    result.emplace_back(argv[i]);
  g_strfreev(argv);
  return result;
}

bool empty_trash_folder(const std::string &trash_folder) {
  namespace fs = std::filesystem;
  bool ok = true;
  for (const char *sub : {"files", "info"}) {
    std::error_code ec;
    const fs::path folder = fs::path(trash_folder) / sub;
    // A missing subfolder is no failure. A linked one is skipped, as listing it would delete
    // entries outside the trash.
    if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec))
      continue;
    // The paths are gathered first because removing entries during the walk could affect what the
    // iterator still returns.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(it->path());
    for (const fs::path &entry : entries) {
      std::error_code remove_ec;
      fs::remove_all(entry, remove_ec); // removes links themselves, never what they point to
      ok &= !remove_ec;
    }
  }
  std::error_code ec;
  // A cache of folder sizes, outdated once the trash is emptied; whether its removal works does
  // not affect the result.
  fs::remove(fs::path(trash_folder) / "directorysizes", ec);
  return ok;
}

} // namespace plat::shell
