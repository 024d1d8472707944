#pragma once
// Version texts: comparison as integers, and the version stamped into an executable.

#include <cstdint>
#include <string>
#include <string_view>

// "1.1.5" -> 115, "1.1.6.525" -> 116, "2.0" -> 20, "7" -> 0, "1.x.3" -> 1 (see the .cpp).
int VersionTextToInt(std::string_view text);

// The file's version as "a.b" (plus ".c" when c is not 0) in the short form, "a.b.c.d" in the
// full form; a file without a version gives "" and "1.0.0.0".
std::string GetFileVersionText(const std::string &path, bool short_form);

// An executable carries its version in an ELF section of this name: two little-endian
// 32-bit words, (a << 16 | b) and (c << 16 | d). Put TAMSEL_VERSION_STAMP in one source file of
// the executable (a static library would drop an unreferenced stamp).
inline constexpr const char *kVersionSectionName = ".tamsel.version";
#define TAMSEL_VERSION_STAMP(a, b, c, d)                                                           \
  extern "C" __attribute__((section(".tamsel.version"), used))                                     \
  const uint32_t tamsel_file_version[2] = {((a) << 16) | (b), ((c) << 16) | (d)}
