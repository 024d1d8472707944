/*
 * Turns dotted version texts into integers and reads the version words stamped into a 64-bit ELF
 * executable. GetFileVersionText lets ReadVersionSection walk the header, the section table and
 * the section names, then splits the two words found into four numbers. A file that fails a check
 * on the way is treated as one without a version.
 */
#include "util/version_utils.h"

#include "rtl/numbers.h"
#include "rtl/text.h"

#include <cstring>
#include <fstream>
#include <vector>

int VersionTextToInt(std::string_view text) {
  std::string compact;
  for (char c : text)
    if (c != ' ')
      compact.push_back(c);
  std::vector<std::string_view> parts;
  std::string_view rest = compact;
  for (;;) {
    const size_t dot = rest.find('.');
    parts.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos)
      break;
    rest.remove_prefix(dot + 1);
  }
  if (parts.size() < 2)
    return 0;
  std::string digits;
  // Parts are joined as digits, so "1.10.2" becomes 1102; a fourth part is not looked at, and a
  // bad part ends the number.
  for (size_t i = 0; i < parts.size() && i < 3; ++i) {
    const std::string_view part = parts[i];
    if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos)
      break;
    digits.append(part);
  }
  int32_t value = 0;
  return !digits.empty() && TryStrToInt(digits, value) ? value : 0;
}

namespace {

template <typename T> bool ReadAt(std::ifstream &file, uint64_t offset, T &out) {
  // A failed read leaves the stream failed, so later reads through it fail too.
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char *>(&out), sizeof out);
  return static_cast<bool>(file);
}

// Finds the version section in a 64-bit little-endian ELF file; every offset is checked
// against the file's size before it is used.
bool ReadVersionSection(const std::string &path, uint32_t &ms, uint32_t &ls) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file)
    return false;
  const uint64_t size = static_cast<uint64_t>(file.tellg());
  unsigned char ident[16];
  if (size < 64 || !ReadAt(file, 0, ident) ||
      std::memcmp(ident,
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      ident[4] != 2 /* 64-bit */ || ident[5] != 1 /* little-endian */)
    return false;
  uint64_t shoff;
  uint16_t shentsize, shnum, shstrndx;
  if (!ReadAt(file, 0x28, shoff) || !ReadAt(file, 0x3A, shentsize) || !ReadAt(file, 0x3C, shnum) ||
      !ReadAt(file, 0x3E, shstrndx))
    return false;
  // The table's end is tested by subtraction, since shoff plus the table size could wrap around 64
  // bits.
  if (shentsize < 64 || shnum == 0 || shstrndx >= shnum || shoff > size ||
      static_cast<uint64_t>(shentsize) * shnum > size - shoff)
    return false;
  struct Section {
    uint32_t name;
    uint64_t offset, size;
  };
  auto section = [&](uint16_t index, Section &out) {
    const uint64_t at = shoff + static_cast<uint64_t>(index) * shentsize;
    return ReadAt(file, at, out.name) && ReadAt(file, at + 0x18, out.offset) &&
           ReadAt(file, at + 0x20, out.size) && out.offset <= size && out.size <= size - out.offset;
  };
  Section names;
  if (!section(shstrndx, names))
    return false;
  // The NUL is compared as well, so a longer name that merely begins alike does not match.
  const size_t wanted = std::strlen(kVersionSectionName) + 1;
  for (uint16_t i = 0; i < shnum; ++i) {
    Section s;
    // A section whose data lies outside the file is skipped and does not end the search; its name
    // offset is compared with the table size first so that the subtraction cannot wrap.
    if (!section(i, s) || s.name >= names.size || names.size - s.name < wanted)
      continue;
    char name[32] = {};
    file.seekg(static_cast<std::streamoff>(names.offset + s.name));
    file.read(name, static_cast<std::streamsize>(wanted));
    if (!file || std::memcmp(name, kVersionSectionName, wanted) != 0)
      continue;
    return s.size >= 8 && ReadAt(file, s.offset, ms) && ReadAt(file, s.offset + 4, ls);
  }
  return false;
}

} // namespace

std::string GetFileVersionText(const std::string &path, bool short_form) {
  uint32_t ms = 0, ls = 0;
  if (!ReadVersionSection(path, ms, ls))
    return short_form ? std::string() : std::string("1.0.0.0");
  const uint32_t a = ms >> 16, b = ms & 0xFFFF, c = ls >> 16, d = ls & 0xFFFF;
  if (short_form)
    return IntToStr(a) + "." + IntToStr(b) + (c != 0 ? "." + IntToStr(c) : std::string());
  return IntToStr(a) + "." + IntToStr(b) + "." + IntToStr(c) + "." + IntToStr(d);
}
