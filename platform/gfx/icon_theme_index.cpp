/*
 * Reads key=value text in groups and turns a theme's index into folder records, then measures how
 * well a folder suits an icon size. ReadGroups does the parsing both for single values and for the
 * index. parse_icon_theme_index bounds each number through ToInt, and the two icon_dir functions
 * do their sums on those bounded values.
 */
#include "platform/gfx/icon_theme_index.h"

#include "rtl/numbers.h"
#include "rtl/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace plat::gfx {
namespace {

// Groups of key=value lines, as desktop entries have them.
using IniGroups = std::map<std::string, std::map<std::string, std::string>, std::less<>>;

// A group that appears twice is merged and a repeated key keeps its last value. Keys ahead of the
// first header go under the empty group name, and a header without keys leaves no group.
IniGroups ReadGroups(std::string_view text) {
  IniGroups groups;
  std::string group;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view t = TrimView(text.substr(0, end));
    // The last line may lack a newline; the bound keeps remove_prefix from going past the end.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (t.empty() || t[0] == '#')
      continue;
    if (t.front() == '[' && t.back() == ']') {
      group = std::string(t.substr(1, t.size() - 2));
      continue;
    }
    // The first "=" splits the line, so "a=b=c" gives key "a" with value "b=c".
    const size_t eq = t.find('=');
    if (eq != std::string_view::npos)
      groups[group][std::string(TrimView(t.substr(0, eq)))] =
          std::string(TrimView(t.substr(eq + 1)));
  }
  return groups;
}

// Empty items vanish: "a, ,b," gives "a" and "b".
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = TrimView(text.substr(0, comma));
    if (!item.empty())
      out.emplace_back(item);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return out;
}

int ToInt(const std::map<std::string, std::string> &group, const char *key, int fallback, int low,
          int high) {
  const auto it = group.find(key);
  int32_t value = 0;
  if (it == group.end() || !TryStrToInt(it->second, value))
    value = fallback;
  // The fallback is clamped as well as the read value: a MinSize of "-5" becomes 1, while an
  // unreadable one becomes the folder's Size.
  return std::clamp(value, low, high);
}

} // namespace

std::string key_file_value(std::string_view text, std::string_view group, std::string_view key) {
  const IniGroups groups = ReadGroups(text);
  const auto g = groups.find(group);
  if (g == groups.end())
    return {};
  const auto it = g->second.find(std::string(key));
  return it == g->second.end() ? std::string() : it->second;
}

IconThemeIndex parse_icon_theme_index(std::string_view text) {
  IconThemeIndex index;
  const IniGroups groups = ReadGroups(text);
  const auto head_it = groups.find("Icon Theme");
  if (head_it == groups.end())
    return index;
  const auto &head = head_it->second;
  // The views point into groups, which must outlive them; SplitList makes copies.
  auto get = [&](const char *key) {
    const auto it = head.find(key);
    return it == head.end() ? std::string_view() : std::string_view(it->second);
  };
  index.parents = SplitList(get("Inherits"));
  std::vector<std::string> dirs = SplitList(get("Directories"));
  for (std::string &d : SplitList(get("ScaledDirectories")))
    dirs.push_back(std::move(d));
  for (const std::string &d : dirs) {
    const auto git = groups.find(d);
    // A folder that is listed but has no group of its own has no known size and is left out.
    if (git == groups.end())
      continue;
    const auto &g = git->second;
    IconThemeDir dir;
    dir.name = d;
    // With 0 as both fallback and lower bound, a missing, unreadable or negative Size ends up as 0
    // and the folder is skipped.
    dir.size = ToInt(g, "Size", 0, 0, kMaxIconSize);
    if (dir.size <= 0)
      continue;
    dir.scale = ToInt(g, "Scale", 1, 1, kMaxIconScale);
    dir.min_size = ToInt(g, "MinSize", dir.size, 1, kMaxIconSize);
    dir.max_size = ToInt(g, "MaxSize", dir.size, 1, kMaxIconSize);
    dir.threshold = ToInt(g, "Threshold", 2, 0, kMaxIconSize);
    const auto type = g.find("Type");
    // A missing or unknown Type counts as Threshold.
    const std::string_view t = type == g.end() ? "Threshold" : std::string_view(type->second);
    dir.type = t == "Fixed"      ? IconThemeDir::Type::Fixed
               : t == "Scalable" ? IconThemeDir::Type::Scalable
                                 : IconThemeDir::Type::Threshold;
    index.dirs.push_back(std::move(dir));
  }
  return index;
}

bool icon_dir_matches(const IconThemeDir &d, int size) {
  if (d.scale != 1)
    return false;
  switch (d.type) {
  case IconThemeDir::Type::Fixed:
    return d.size == size;
  case IconThemeDir::Type::Scalable:
    return d.min_size <= size && size <= d.max_size;
  case IconThemeDir::Type::Threshold:
    // Size 48 with threshold 2 takes 46 to 50.
    return int64_t{d.size} - d.threshold <= size && size <= int64_t{d.size} + d.threshold;
  }
  return false;
}

// Unlike icon_dir_matches this accepts any scale, multiplying the folder's range by it: Scalable
// 16 to 32 at scale 2 covers 32 to 64, so 40 gives 0 and 80 gives 16.
int icon_dir_distance(const IconThemeDir &d, int size) {
  // In 64 bits: the folder's values are checked, the size asked for is anything.
  const int64_t scaled = size, scale = d.scale;
  int64_t low = 0, high = 0;
  switch (d.type) {
  case IconThemeDir::Type::Fixed:
    low = high = d.size * scale;
    break;
  case IconThemeDir::Type::Scalable:
    low = d.min_size * scale;
    high = d.max_size * scale;
    break;
  case IconThemeDir::Type::Threshold:
    low = (int64_t{d.size} - d.threshold) * scale;
    high = (int64_t{d.size} + d.threshold) * scale;
    break;
  }
  const int64_t distance = scaled < low ? low - scaled : scaled > high ? scaled - high : 0;
  // Held to the int range, since a very negative size could give a larger distance.
  return static_cast<int>(std::min<int64_t>(distance, INT32_MAX));
}

} // namespace plat::gfx
