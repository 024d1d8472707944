/*
 * Resolves family names through fontconfig, tells which styles a family has, and adds fonts from
 * files or from memory. add_font_data stores its bytes in a private folder and passes the path to
 * add_font_file, which checks the file, registers it, clears the resolved names and then notifies
 * Pango. The added files and the resolved names are process-wide, each under its own mutex, and
 * the two locks are never held together.
 */
#include "platform/gfx/font.h"

#include "platform/private_folder.h"
#include "rtl/file_stream.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace plat::gfx {
namespace {

struct PatternDeleter {
  void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Canonical paths of the files registered so far, so that adding one again succeeds without new
// work.
std::mutex g_added_mutex;
std::set<std::string> g_added_files;

// Families resolved so far: fontconfig's substitution takes a millisecond or so a call, and the
// answers change only when fonts are added here.
std::mutex g_resolved_mutex;
// The transparent comparison lets a string_view be looked up without building a string.
std::map<std::string, std::string, std::less<>> g_resolved;

std::string resolve_uncached(const std::string &name) {
  Pattern pattern(FcPatternCreate());
  if (!pattern)
    return "sans-serif";
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.c_str()));
  // These two substitutions must come before FcFontMatch, which expects a pattern with the
  // configuration's rules and the defaults applied.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  // Points into the matched pattern, so the name is copied into the returned string before that
  // pattern is destroyed.
  FcChar8 *resolved = nullptr;
  if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &resolved) == FcResultMatch &&
      resolved)
    return reinterpret_cast<const char *>(resolved);
  return "sans-serif";
}

// Tell this thread's text layout that the set of fonts changed.
void notify_font_map() {
  PangoFontMap *map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map))
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
}

// The folder for fonts handed over as data: in the user's private runtime folder, checked, so
// no other user can plant or redirect the files. Empty when there is none.
std::string private_font_folder() {
  const std::string runtime = private_runtime_folder();
  if (runtime.empty())
    return {};
  const std::string folder = runtime + "/fonts";
  return make_private_folder(folder) == PrivateFolder::Ready ? folder : std::string();
}

} // namespace

std::string resolve_font_family(std::string_view family) {
  {
    std::lock_guard lock(g_resolved_mutex);
    if (const auto it = g_resolved.find(family); it != g_resolved.end())
      return it->second;
  }
  // The lock is not held during the slow lookup, so two threads may resolve one name at the same
  // time; emplace then keeps the first answer. The sans-serif fallback is remembered like any
  // other answer.
  const std::string name(family);
  std::string resolved = resolve_uncached(name);
  std::lock_guard lock(g_resolved_mutex);
  g_resolved.emplace(name, resolved);
  return resolved;
}

bool font_style_available(std::string_view family, int style) {
  // The question is put to the family that would really be used: for a name that is not installed,
  // the answer describes its substitute.
  const std::string resolved = resolve_font_family(family);
  Pattern pattern(FcPatternCreate());
  FcObjectSet *objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr);
  if (!pattern || !objects) {
    if (objects)
      FcObjectSetDestroy(objects);
    return false;
  }
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(resolved.c_str()));
  FcFontSet *faces = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  bool found = false;
  const bool bold = style & kFontBold, italic = style & kFontItalic;
  for (int i = 0; faces && i < faces->nfont && !found; ++i) {
    // A face without one of these values keeps the default, regular or upright, because a failed
    // query leaves the variable alone.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(faces->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(faces->fonts[i], FC_SLANT, 0, &slant);
    // Light faces do not count as regular ones; book and medium faces do.
    const bool face_light = weight < FC_WEIGHT_BOOK;
    const bool face_bold = weight >= FC_WEIGHT_DEMIBOLD;
    const bool face_italic = slant != FC_SLANT_ROMAN;
    // The match is exact both ways: a request for bold alone accepts an upright bold face, but
    // neither a bold italic nor a regular one.
    found = !face_light && face_bold == bold && face_italic == italic;
  }
  if (faces)
    FcFontSetDestroy(faces);
  return found;
}

std::vector<std::string> font_file_families(const std::string &path) {
  std::vector<std::string> families;
  const auto *file = reinterpret_cast<const FcChar8 *>(path.c_str());
  // Starts at 1 so that the first face is queried at all; that query then reports the real number.
  // A file that cannot be read stops at once and gives an empty list.
  int count = 1;
  for (int face = 0; face < count && face < 256; ++face) {
    int faces_in_file = 0;
    Pattern pattern(FcFreeTypeQuery(file, static_cast<unsigned>(face), nullptr, &faces_in_file));
    if (!pattern)
      break;
    count = faces_in_file;
    FcChar8 *name = nullptr;
    if (FcPatternGetString(pattern.get(), FC_FAMILY, 0, &name) == FcResultMatch && name) {
      const std::string family = reinterpret_cast<const char *>(name);
      // Faces of one collection often share a family, which is listed once, in the order of first
      // appearance.
      if (std::find(families.begin(), families.end(), family) == families.end())
        families.push_back(family);
    }
  }
  return families;
}

bool add_font_file(const std::string &path) {
  std::error_code ec;
  // Different spellings of a path, such as one through a symbolic link or "..", come down to one
  // key.
  const std::string key = std::filesystem::weakly_canonical(path, ec).string();
  if (ec || key.empty())
    return false;
  {
    std::lock_guard lock(g_added_mutex);
    if (g_added_files.count(key))
      return true;
  }
  // A file that yields no family name is refused before it is registered. The key is recorded only
  // after success, so a failed file can be tried again.
  if (font_file_families(key).empty() ||
      !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(key.c_str())))
    return false;
  {
    std::lock_guard lock(g_added_mutex);
    g_added_files.insert(key);
  }
  {
    std::lock_guard lock(g_resolved_mutex);
    g_resolved.clear(); // a family may now resolve to the added font
  }
  notify_font_map();
  return true;
}

bool add_font_data(std::span<const uint8_t> data, std::vector<std::string> *families) {
  if (families)
    families->clear();
  if (data.empty())
    return false;
  // Named by content, so the same data handed over twice shares one file.
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : data)
    hash = (hash ^ b) * 1099511628211ull;
  const std::string folder = private_font_folder();
  if (folder.empty())
    return false;
  // The name needs 26 bytes: 5 for "font-", 16 hex digits, 4 for ".bin" and the terminator.
  char name[40];
  std::snprintf(name, sizeof name, "font-%016llx.bin", static_cast<unsigned long long>(hash));
  const std::string path = folder + "/" + name;
  const std::string_view text(reinterpret_cast<const char *>(data.data()), data.size());
  std::string existing;
  // The name holds only a hash, so the bytes themselves are compared; a file that is missing, cut
  // short or different is written again.
  const bool present =
      ReadWholeFile(path, existing, data.size()) == TFileReadStatus::Ok && existing == text;
  if (!present && !write_private_file(folder, name, text))
    return false;
  // Filled before the font is registered, so the caller may get names even when the result is
  // false.
  if (families)
    *families = font_file_families(path);
  return add_font_file(path);
}

} // namespace plat::gfx
