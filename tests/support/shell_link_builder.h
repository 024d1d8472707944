#pragma once
// Writes shell link (.lnk) files for tests and fuzz seeds.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct ShellLinkSpec {
  // Link info: a local base path (8-bit, plus an optional Unicode form) and/or a network
  // share; nothing is written when all are empty.
  std::string local_base_path;
  std::u16string local_base_path_unicode;
  std::string network_name;
  std::string path_suffix;
  // Item list: a volume ("C:\\") and then folder and file names (long names in extension
  // blocks, short 8-bit primary names).
  std::vector<std::u16string> item_path;
  std::u16string name, relative_path, working_dir, arguments, icon_location;
  bool unicode = true;
  int32_t icon_index = 0;
  uint16_t hot_key = 0;
  uint32_t show_command = 1;
  std::u16string environment_target; // written with the expandable-string flag
};

std::string BuildShellLink(const ShellLinkSpec &spec);

} // namespace testing_support
