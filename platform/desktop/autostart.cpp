/*
 * Reads, writes and deletes a program's autostart entry in the user's autostart folder. The three
 * operations first check the name, because EntryPath pastes it into a path unexamined, and they
 * report failure only as false.
 */
#include "platform/desktop/autostart.h"

#include "platform/desktop/desktop_entry.h"
#include "platform/desktop/exec_line.h"
#include "platform/desktop/xdg_dirs.h"
#include "rtl/file_stream.h"

#include <glib.h>

#include <filesystem>
#include <unistd.h>

namespace plat {
namespace {

std::string EntryPath(std::string_view name) {
  return autostart_dir() + "/" + std::string(name) + ".desktop";
}

} // namespace

std::string autostart_dir() { return shortcut_dirs().user_autostart; }

bool is_valid_autostart_name(std::string_view name) {
  // The view's explicit length of 2 makes the zero character part of the set. A zero inside the
  // name would otherwise cut the path short at c_str(), before ".desktop".
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool read_autostart_exec(std::string_view name, std::string &exec) {
  if (!is_valid_autostart_name(name))
    return false;
  GKeyFile *file = g_key_file_new();
  bool ok = false;
  if (g_key_file_load_from_file(file, EntryPath(name).c_str(), G_KEY_FILE_NONE, nullptr)) {
    if (char *value = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) {
      // GLib returns a copy with the key-file escapes undone, which has to be freed here. On
      // failure exec keeps its old value.
      exec = value;
      g_free(value);
      ok = true;
    }
  }
  g_key_file_free(file);
  return ok;
}

bool write_autostart_entry(std::string_view name, std::string_view exec) {
  if (!is_valid_autostart_name(name))
    return false;
  // The error is ignored because a folder that could not be created makes the write below fail.
  std::error_code ec;
  std::filesystem::create_directories(autostart_dir(), ec);
  // Escaping keeps each value on its own line, so a newline in the name cannot begin another key.
  // The exec text must already be quoted as a command line; only the key-file layer is added here.
  const std::string text =
      "[Desktop Entry]\nType=Application\nName=" + escape_key_file_value(name) +
      "\nExec=" + escape_key_file_value(exec) +
      "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n" + kAutoRunKey + "=true\n";
  return WriteFileAtomic(EntryPath(name), text);
}

bool remove_autostart_entry(std::string_view name) {
  if (!is_valid_autostart_name(name))
    return false;
  return ::unlink(EntryPath(name).c_str()) == 0;
}

} // namespace plat
