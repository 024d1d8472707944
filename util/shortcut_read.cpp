// Reading one shortcut file: desktop entries through the platform's GIO reader, shell links
// through our own parser.

#include "platform/desktop/desktop_entry.h"
#include "platform/desktop/exec_line.h"
#include "platform/desktop/shell_link.h"
#include "platform/desktop/terminal.h"
#include "platform/shell/shell.h"
#include "rtl/text.h"
#include "util/shortcut_file.h"
#include "util/shortcuts.h"

#include <filesystem>

namespace {

bool HasExt(WideStringView path, WideStringView ext) { return WideEndsText(ext, path); }

bool IsDesktopEntry(WideStringView path) { return plat::is_desktop_entry_file(WideToUtf8(path)); }

// Only '/' separates here, so a '\' stays part of the name.
WideString FileNameOf(WideStringView path) {
  const size_t slash = path.find_last_of(u'/');
  return WideString(slash == WideStringView::npos ? path : path.substr(slash + 1));
}

} // namespace

WideString GetShellDisplayName(WideStringView path) {
  if (path.empty())
    return {};
  const std::string file = WideToUtf8(path);
  if (IsDesktopEntry(path)) {
    WideString name = plat::desktop_entry_name(file);
    // An entry without a usable name falls through to its file name, which keeps the ".desktop"
    // ending.
    if (!name.empty())
      return name;
  }
  WideString name = FileNameOf(path);
  // "Editor.lnk" becomes "Editor"; the length test keeps a file named just ".lnk" from ending up
  // with an empty name.
  if (HasExt(name, u".lnk") && name.size() > 4)
    name.resize(name.size() - 4);
  return name;
}

// Parses into a local entry or link first, so a failed read returns before record or info is
// touched. On success both branches assign all the fields of the record, which lets a caller reuse
// one without leftovers; a field added to TXShortcut needs a line in both.
bool ReadShortcutFile(WideStringView path, TXShortcut &record, ShortcutFileInfo *info) {
  const std::string file = WideToUtf8(path);
  if (IsDesktopEntry(path)) {
    plat::DesktopEntry entry;
    if (!plat::read_desktop_entry(file, entry))
      return false;
    record.Path = Utf8ToWide(entry.program);
    record.Name = entry.name.empty() ? GetShellDisplayName(path) : entry.name;
    // Joined with Exec quoting so that split_exec_line in StartShortcut gets the same separate
    // arguments back, even when one contains blanks.
    record.Arguments = Utf8ToWide(plat::join_exec_arguments(entry.arguments));
    record.Spare.clear();
    record.Description = entry.comment;
    record.WorkingDir = Utf8ToWide(entry.working_dir);
    record.HotKey = 0;
    record.ShowCmd = 1;
    record.IconLocation = Utf8ToWide(entry.icon);
    record.IconIndex = 0;
    record.Terminal = entry.terminal;
    record.SourceFile = WideString(path);
    if (info) {
      info->desktop_entry = true;
      info->autorun = entry.autorun;
      // Moves the categories out, so entry must not be asked for them afterwards.
      info->categories = std::move(entry.categories);
    }
    return true;
  }
  plat::ShellLink link;
  if (!plat::read_shell_link(file, link))
    return false;
  record.Path = link.target;
  record.Name = GetShellDisplayName(path);
  record.Arguments = link.arguments;
  record.Spare.clear();
  // The link's own name text serves as the description; the display name comes from the file name.
  record.Description = link.name;
  record.WorkingDir = link.working_dir;
  record.HotKey = link.hot_key;
  record.ShowCmd = link.show_command;
  record.IconLocation = link.icon_location;
  record.IconIndex = link.icon_index;
  record.Terminal = false;
  record.SourceFile = WideString(path);
  if (info)
    *info = ShortcutFileInfo{};
  return true;
}

void ReadShortcut(WideStringView path, TXShortcut &record) {
  ReadShortcutFile(path, record, nullptr);
}

bool StartShortcut(const TXShortcut &record) {
  try {
    const std::string program = WideToUtf8(Trim(record.Path));
    if (program.empty())
      return false;
    // The program goes in as one element and is never split, so a path with blanks stays whole.
    std::vector<std::string> argv{program};
    std::vector<std::string> arguments;
    // Arguments that cannot be split are left out, and the program is still started.
    if (plat::split_exec_line(WideToUtf8(record.Arguments), arguments))
      argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Wrapped only after the arguments are in place, so the terminal receives the complete
    // command; an empty result means there is nothing to launch.
    if (record.Terminal)
      argv = plat::terminal_command(argv);
    if (argv.empty())
      return false;
    return plat::shell::CurrentShell().launch(argv, WideToUtf8(record.WorkingDir));
  } catch (...) {
    return false;
  }
}

WideString GetShortcutTarget(WideStringView path) {
  const std::string file = WideToUtf8(path);
  if (IsDesktopEntry(path)) {
    plat::DesktopEntry entry;
    // A readable shortcut that names no program is treated like an unreadable one, so a non-empty
    // path never yields an empty result.
    if (plat::read_desktop_entry(file, entry) && !entry.program.empty())
      return Utf8ToWide(entry.program);
    return WideString(path);
  }
  plat::ShellLink link;
  if (plat::read_shell_link(file, link) && !link.target.empty())
    return link.target;
  return WideString(path);
}
