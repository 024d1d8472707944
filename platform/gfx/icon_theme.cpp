/*
 * Finds the file for an icon name by walking themes and their parents. find_icon settles the name
 * and the theme, lookup_with_parents goes through the inheritance, and lookup_in_theme picks the
 * best folder size within one theme. They learn what is on disk through one process-wide
 * IconCache, which holds parsed themes and folder listings behind a mutex. The theme override has
 * a mutex of its own, which is released before the cache or the desktop settings are consulted.
 */
#include "platform/gfx/icon_theme.h"

#include "platform/clock.h"
#include "platform/gfx/icon_theme_index.h"
#include "platform/shell/user_folders.h"
#include "rtl/file_stream.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace plat::gfx {
namespace {

namespace fs = std::filesystem;

// One theme may be spread over several base folders: all of them count as roots, while the folder
// list and the parents come from a single index.theme. Once loaded it is shared as const, so
// threads can read it without a lock.
struct Theme {
  std::vector<std::string> roots; // base/theme folders that exist, in base-folder order
  std::vector<IconThemeDir> dirs;
  std::vector<std::string> parents;
};

// The order is the precedence: the user's folders come before the system's.
std::vector<std::string> theme_search_folders() {
  std::vector<std::string> folders;
  const std::string home = shell::home_folder(), data_home = shell::data_folder();
  if (!home.empty())
    folders.push_back(home + "/.icons");
  if (!data_home.empty())
    folders.push_back(data_home + "/icons");
  const char *dirs = std::getenv("XDG_DATA_DIRS");
  const std::string data_dirs = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  // Empty entries are skipped: "/a::/b" gives "/a/icons" and "/b/icons". The end of the text acts
  // as a last colon, and the step past it ends the loop.
  for (size_t start = 0; start <= data_dirs.size();) {
    const size_t colon = std::min(data_dirs.find(':', start), data_dirs.size());
    if (colon > start)
      folders.push_back(data_dirs.substr(start, colon - start) + "/icons");
    start = colon + 1;
  }
  return folders;
}

// Theme indexes and folder listings, read once and looked at again when they are older than
// kFreshMs, so that icons installed while the program runs are found.
class IconCache {
public:
  static constexpr int64_t kFreshMs = 30000;

  // The parsed theme, or null when no folder holds it.
  std::shared_ptr<const Theme> theme(const std::string &name) {
    // Taken before the lock, so a thread that waited may hold a time earlier than read_ms; the
    // negative age then counts as fresh.
    const int64_t now = CurrentClock().now_ms();
    std::lock_guard lock(m_mutex);
    auto it = m_themes.find(name);
    // A null result is stored too, so a theme that is not installed is not searched for again
    // until the entry ages. Loading happens under the lock, so load_theme must not call back into
    // the cache: the mutex is not recursive.
    if (it == m_themes.end() || now - it->second.read_ms >= kFreshMs)
      it = m_themes.insert_or_assign(name, CachedTheme{load_theme(name), now}).first;
    return it->second.theme;
  }

  // Whether Folder holds File.
  bool contains(const std::string &folder, const std::string &file) {
    const int64_t now = CurrentClock().now_ms();
    std::lock_guard lock(m_mutex);
    auto it = m_listings.find(folder);
    // A missing folder also gets an entry, with no names, which saves reading it at each lookup.
    if (it == m_listings.end()) {
      it = m_listings.emplace(folder, Listing()).first;
      read_listing(folder, it->second, now);
    } else if (now - it->second.checked_ms >= kFreshMs) {
      std::error_code ec;
      const auto modified = fs::last_write_time(folder, ec);
      // The names are read again when the folder's time has changed, or when a folder that existed
      // can no longer be examined. One that was missing and still is needs no reading.
      if (ec ? it->second.exists : modified != it->second.modified)
        read_listing(folder, it->second, now);
      // Set even when nothing changed, so the folder's time is asked for at most once per
      // kFreshMs.
      it->second.checked_ms = now;
    }
    return it->second.names.count(file) > 0;
  }

private:
  struct CachedTheme {
    std::shared_ptr<const Theme> theme;
    int64_t read_ms = 0;
  };
  struct Listing {
    std::unordered_set<std::string> names;
    fs::file_time_type modified;
    bool exists = false;
    int64_t checked_ms = 0;
  };

  static void read_listing(const std::string &folder, Listing &listing, int64_t now) {
    listing.names.clear();
    std::error_code ec;
    // The time is taken before the names, so a change made during the reading can still show up at
    // the next check.
    listing.modified = fs::last_write_time(folder, ec);
    listing.exists = !ec;
    for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec))
      listing.names.insert(d->path().filename().string());
    listing.checked_ms = now;
  }

  static std::shared_ptr<const Theme> load_theme(const std::string &name) {
    // The name becomes one step of a path and may come from another theme's list of parents, so
    // anything that could lead out of the base folders is refused.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
      return nullptr;
    auto theme = std::make_shared<Theme>();
    fs::path index;
    for (const std::string &base : theme_search_folders()) {
      const fs::path root = fs::path(base) / name;
      std::error_code ec;
      if (!fs::is_directory(root, ec))
        continue;
      theme->roots.push_back(root.string());
      // The first index found wins, but later folders still join the roots: a user's folder
      // without an index adds its icons to the system's theme of the same name.
      if (index.empty() && fs::exists(root / "index.theme", ec))
        index = root / "index.theme";
    }
    if (index.empty())
      return nullptr;
    std::string text;
    if (ReadWholeFile(index.string(), text, size_t{1} << 20) != TFileReadStatus::Ok)
      return nullptr;
    IconThemeIndex parsed = parse_icon_theme_index(text);
    theme->parents = std::move(parsed.parents);
    theme->dirs = std::move(parsed.dirs);
    return theme;
  }

  std::mutex m_mutex;
  std::unordered_map<std::string, CachedTheme> m_themes;
  std::unordered_map<std::string, Listing> m_listings;
};

IconCache &cache() {
  static IconCache *instance = new IconCache; // lives to the end, also for worker threads
  return *instance;
}

// ".png" comes first, so it wins over an ".svg" of the same name in the same folder.
constexpr const char *kExtensions[] = {".png", ".svg"};

// The first pass returns at the first hit, by theme folder, then root, then extension. The second
// keeps the smallest distance, and the strict comparison leaves ties to the earlier one: for size
// 40, Fixed folders of 32 and 48 are both 8 away and the one listed first is used.
bool lookup_in_theme(const Theme &theme, const std::string &name, int size, IconFile &out) {
  int best = INT_MAX;
  for (int pass = 0; pass < 2; ++pass) { // exact size matches first, then the closest size
    for (const IconThemeDir &d : theme.dirs) {
      if (pass == 0 && !icon_dir_matches(d, size))
        continue;
      for (const std::string &root : theme.roots)
        for (const char *ext : kExtensions) {
          const std::string folder = root + "/" + d.name;
          if (!cache().contains(folder, name + ext))
            continue;
          // The second pass also admits folders with a scale other than 1: a Fixed folder of size
          // 24 at scale 2 is at distance 0 from 48.
          const int distance = pass == 0 ? 0 : icon_dir_distance(d, size);
          if (pass == 0 || distance < best) {
            best = distance;
            out = {folder + "/" + name + ext, d.size, std::string_view(ext) == ".svg"};
            if (pass == 0)
              return true;
          }
        }
    }
    if (best != INT_MAX)
      return true;
  }
  return false;
}

// Depth first: a parent's whole ancestry is tried before the next parent. Since lookup_in_theme
// accepts any size, a poor fit in a theme beats an exact one in its parents.
bool lookup_with_parents(const std::string &theme_name, const std::string &name, int size,
                         IconFile &out, std::set<std::string> &visited) {
  if (!visited.insert(theme_name).second)
    return false; // inheritance loops end here
  // Holding the pointer keeps the theme alive if another thread refreshes the cache entry
  // meanwhile.
  const std::shared_ptr<const Theme> theme = cache().theme(theme_name);
  if (!theme)
    return false;
  if (lookup_in_theme(*theme, name, size, out))
    return true;
  for (const std::string &parent : theme->parents)
    if (lookup_with_parents(parent, name, size, out, visited))
      return true;
  return false;
}

// Guards g_theme_override.
std::mutex g_theme_mutex;
std::string g_theme_override;

std::string desktop_icon_theme() {
  const std::string config = shell::config_folder();
  const fs::path settings = config.empty() ? fs::path() : fs::path(config) / "gtk-3.0/settings.ini";
  if (!settings.empty()) {
    std::string text;
    if (ReadWholeFile(settings.string(), text, size_t{1} << 20) == TFileReadStatus::Ok) {
      std::string name = key_file_value(text, "Settings", "gtk-icon-theme-name");
      if (!name.empty())
        return name;
    }
  }
  // GSettings ends the program when asked for a schema or key that is not installed, so both are
  // looked up before the settings object is made.
  GSettingsSchemaSource *source = g_settings_schema_source_get_default();
  GSettingsSchema *schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
             : nullptr;
  std::string name;
  if (schema) {
    if (g_settings_schema_has_key(schema, "icon-theme")) {
      GSettings *settings_object = g_settings_new_full(schema, nullptr, nullptr);
      // The string belongs to the caller and is released with g_free after the copy.
      gchar *value = g_settings_get_string(settings_object, "icon-theme");
      name = value ? value : "";
      g_free(value);
      g_object_unref(settings_object);
    }
    g_settings_schema_unref(schema);
  }
  return name;
}

} // namespace

// The pixmaps folder is added here and not in theme_search_folders, so load_theme does not look
// for themes in it.
std::vector<std::string> icon_base_folders() {
  std::vector<std::string> folders = theme_search_folders();
  folders.push_back("/usr/share/pixmaps");
  return folders;
}

std::string current_icon_theme() {
  {
    std::lock_guard lock(g_theme_mutex);
    // The override is returned without checking that the theme exists; find_icon then still has
    // "hicolor" to fall back on.
    if (!g_theme_override.empty())
      return g_theme_override;
  }
  std::string name = desktop_icon_theme();
  // The desktop is asked anew on each call, and a theme it names that cannot be loaded is passed
  // over.
  if (!name.empty() && cache().theme(name))
    return name;
  return cache().theme("Adwaita") ? "Adwaita" : "hicolor";
}

void set_icon_theme(std::string name) {
  std::lock_guard lock(g_theme_mutex);
  g_theme_override = std::move(name);
}

bool find_icon(std::string_view name, int size, IconFile &out, std::string_view theme) {
  out = IconFile();
  if (name.empty() || size <= 0)
    return false;
  std::string icon(name);
  if (icon.front() == '/') {
    std::error_code ec;
    if (!fs::is_regular_file(icon, ec))
      return false;
    // Size 0 because a file outside a theme folder has no nominal size.
    out = {icon, 0, EndsText(".svg", icon)};
    return true;
  }
  if (icon.find('/') != std::string::npos)
    return false; // a name never walks out of the icon folders
  // Entries often name a theme icon with its file's extension ("Icon=app.png"); theme icons are
  // named without one, so the extension of an image file is dropped.
  for (const char *ext : {".png", ".svg", ".xpm"})
    if (icon.size() > std::string_view(ext).size() && EndsText(ext, icon)) {
      // One extension at most is dropped: "a.png.svg" becomes "a.png". The length test keeps a
      // name that is just ".png" from becoming empty.
      icon.resize(icon.size() - std::string_view(ext).size());
      break;
    }
  const std::string chosen = theme.empty() ? current_icon_theme() : std::string(theme);
  // Shared by both walks below, so "hicolor" is not searched twice when the chosen theme already
  // inherits it.
  std::set<std::string> visited;
  if (lookup_with_parents(chosen, icon, size, out, visited) ||
      lookup_with_parents("hicolor", icon, size, out, visited))
    return true;
  // The last resort looks directly in each base folder, where the size asked for plays no part.
  for (const std::string &base : icon_base_folders())
    for (const char *ext : kExtensions)
      if (cache().contains(base, icon + ext)) {
        out = {base + "/" + icon + ext, 0, std::string_view(ext) == ".svg"};
        return true;
      }
  return false;
}

} // namespace plat::gfx
