#pragma once
// The icon the desktop shows for a file: its content type (through GIO) gives icon names, a
// desktop entry its own icon; the names are looked up in the icon theme (icon_theme.h).

#include "platform/pixels.h"

#include <string>
#include <vector>

namespace plat::gfx {

struct FileIconSource {
  std::vector<std::string> names; // icon names, most specific first
  std::string file;               // or an icon file named directly
};

// For a file that does not exist the icon of its name's content type.
FileIconSource file_icon_source(const std::string &path);

// The named icon as a picture: SVG drawn at Size x Size, other pictures at their own size.
bool load_icon(const std::string &name, int size, PixelBuffer &out);

// The file's icon as a picture closest to Size (see load_icon); false when the theme has none.
bool load_file_icon(const std::string &path, int size, PixelBuffer &out);

} // namespace plat::gfx
