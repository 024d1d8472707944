#pragma once
// Reader of shell link (.lnk) files, the shortcut format of Windows desktops: the fixed
// header, the target's item list, the link info with the local and network paths, and the
// string data. Every length and offset in the file is checked against the bytes at hand; a
// truncated or inconsistent file is refused as a whole.

#include "rtl/wide_string.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct ShellLink {
  // The target: the link info's network path (UNC) when present, else its local path, else
  // the path spelled by the item list, else the environment-variable target. Windows
  // notation, as stored.
  WideString target;
  WideString name; // the description (comment)
  WideString relative_path;
  WideString working_dir;
  WideString arguments;
  WideString icon_location;
  int32_t icon_index = 0;
  uint16_t hot_key = 0;     // virtual key in the low byte, modifier flags in the high byte
  int32_t show_command = 1; // 1 normal, 3 maximised, 7 minimised
  uint32_t file_attributes = 0;
  uint32_t link_flags = 0;
};

// Files larger than this are not shortcuts.
inline constexpr size_t kMaxShellLinkSize = 1u << 20;

// False for anything that is not a complete, consistent shell link; Out is then untouched.
bool parse_shell_link(std::string_view bytes, ShellLink &out);
// Reads and parses the file at Path (UTF-8); false when it cannot be read or parsed.
bool read_shell_link(const std::string &path, ShellLink &out);

} // namespace plat
