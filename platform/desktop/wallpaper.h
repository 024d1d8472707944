#pragma once
// The desktop's wallpaper file, as the desktop environment's settings name it.

#include <string>

namespace plat {

// The picture file of the current wallpaper (GNOME, Cinnamon and MATE settings, through
// GSettings); empty when no installed desktop names one.
std::string wallpaper_file();

} // namespace plat
