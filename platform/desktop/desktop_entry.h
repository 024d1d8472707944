#pragma once
// Desktop entry files (.desktop), the shortcuts of Linux desktops, read through GIO.

#include "rtl/wide_string.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct DesktopEntry {
  WideString name;    // Name, in the user's language
  WideString comment; // Comment
  // The program the Exec line starts, found through PATH when it is not absolute; empty when
  // it cannot be found.
  std::string program;
  // The rest of the Exec line: the entry's own field codes (%c, %i, %k) filled in, those that
  // stand for files dropped.
  std::vector<std::string> arguments;
  std::string working_dir; // Path
  std::string icon;        // Icon (Icon[xx] in the user's language): a theme icon name or a file
  std::vector<std::string> categories;
  bool terminal = false; // runs in a terminal window (Terminal=true)
  bool autorun = false;  // an autostart entry written by the launcher's own autorun switch
};

// Key marking the autostart entry that the launcher writes for itself.
inline constexpr const char *kAutoRunKey = "X-Tamsel-AutoRun";

// Whether a file's name makes it a desktop entry: it ends in ".desktop", in lower case as desktop
// environments require ("App.DESKTOP" is no entry).
bool is_desktop_entry_file(std::string_view path);

// Reads an application entry meant to be shown: false for links and folders, entries that are
// hidden, not shown in this desktop, whose TryExec program is missing, files over 1 MB and
// anything unreadable. Out is untouched then.
bool read_desktop_entry(const std::string &path, DesktopEntry &out);
// The same for the bytes of an entry file; Path is where it lives (what %k stands for).
bool parse_desktop_entry(std::string_view bytes, const std::string &path, DesktopEntry &out);

// The entry's display name (Name) even when it is not meant to be shown; empty when the file
// is no desktop entry.
WideString desktop_entry_name(const std::string &path);

} // namespace plat
