#pragma once
// Font files for tests: a copy of a packaged DejaVu font whose family names are replaced, a
// family that no configured folder holds. The new name must have the old one's length, so the
// file stays valid.

#include "tests/support/temp_dir.h"

#include <string>

namespace testing_support {

// The bytes of /usr/share/fonts/truetype/dejavu/<File> with From replaced by To.
inline std::string RenamedFont(const std::string &file, const std::string &from,
                               const std::string &to) {
  std::string bytes = ReadFile("/usr/share/fonts/truetype/dejavu/" + file);
  auto replace_all = [&](const std::string &a, const std::string &b) {
    for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + b.size()))
      bytes.replace(at, a.size(), b);
  };
  auto utf16 = [](const std::string &s) {
    std::string out;
    for (char c : s)
      out += '\0', out += c;
    return out;
  };
  replace_all(from, to);
  replace_all(utf16(from), utf16(to));
  return bytes;
}

} // namespace testing_support
