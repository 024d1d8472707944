#pragma once
// The index of an icon theme (index.theme): the themes it inherits and its folders of icons
// with the sizes they are made for. The file comes from any installed theme, the user's own
// included, so every value is checked and kept within icon sizes.

#include <string>
#include <string_view>
#include <vector>

namespace plat::gfx {

struct IconThemeDir {
  enum class Type { Fixed, Scalable, Threshold };
  std::string name; // relative to the theme folder
  // Sizes in pixels, kept within 1..kMaxIconSize (the threshold within 0..kMaxIconSize), and
  // the scale within 1..kMaxIconScale.
  int size = 0, min_size = 0, max_size = 0, threshold = 2, scale = 1;
  Type type = Type::Threshold;
};

struct IconThemeIndex {
  std::vector<std::string> parents; // Inherits
  std::vector<IconThemeDir> dirs;   // Directories, then ScaledDirectories, with a valid Size
};

inline constexpr int kMaxIconSize = 1 << 16;
inline constexpr int kMaxIconScale = 64;

// The value of Key in [Group] of a text of key=value lines in groups, as index.theme and
// GTK's settings.ini have them; empty when there is none.
std::string key_file_value(std::string_view text, std::string_view group, std::string_view key);

// Reads the text of an index; lines that cannot be read are skipped.
IconThemeIndex parse_icon_theme_index(std::string_view text);

// Whether the folder is made for Size at scale 1.
bool icon_dir_matches(const IconThemeDir &dir, int size);
// How far the folder's sizes are from Size at scale 1; 0 when it matches.
int icon_dir_distance(const IconThemeDir &dir, int size);

} // namespace plat::gfx
