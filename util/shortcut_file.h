#pragma once
// One shortcut file read with what discovery needs beyond the record.

#include "util/shortcuts.h"

#include <string>
#include <vector>

struct ShortcutFileInfo {
  bool desktop_entry = false;
  bool autorun = false; // the launcher's own autostart entry
  std::vector<std::string> categories;
};

// ReadShortcut that tells whether the file could be read, and what kind of shortcut it was.
bool ReadShortcutFile(WideStringView path, TXShortcut &record, ShortcutFileInfo *info);
