#pragma once
// Icon files by name from the freedesktop icon themes: the current theme, the themes it
// inherits, then "hicolor", then the plain pixmaps folder. Safe on any thread; theme indexes and
// folder listings are read once per process.

#include <string>
#include <string_view>
#include <vector>

namespace plat::gfx {

struct IconFile {
  std::string path;
  int size = 0;          // the size the file's folder is made for (its nominal size)
  bool scalable = false; // an SVG file
};

// The file for icon Name closest to Size pixels at scale 1, PNG and SVG only; a name given with
// an image extension (".png", ".svg", ".xpm") is looked up without it. An absolute path to an
// existing file is taken as it is. Theme empty: the current theme.
bool find_icon(std::string_view name, int size, IconFile &out, std::string_view theme = {});

// The theme set with set_icon_theme, else the desktop's (GTK settings file, then the desktop
// settings), else "Adwaita" when installed, else "hicolor".
std::string current_icon_theme();
// Overrides the desktop's choice; an empty name returns to it.
void set_icon_theme(std::string name);

// The folders searched, in order: ~/.icons, $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS/icons,
// /usr/share/pixmaps (the last only for icons outside any theme).
std::vector<std::string> icon_base_folders();

} // namespace plat::gfx
