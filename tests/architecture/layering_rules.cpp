/*
 * Holds the layer graph and the table of OS library headers, and checks single includes against
 * them. ScanIncludes reads the source files under the layer folders, resolves an include to a
 * repository file or a system header, and notes the folder an internal target is private to. The
 * three violation functions then work on that record alone, without touching the disk, and return
 * a message or nothing. Includers outside the layers pass all three. LayerOf and LayersUsedBy
 * answer from the same graph, so a change to kLayers reaches both the scan and the checks.
 */
#include "tests/architecture/layering_rules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

namespace layering {
namespace {

namespace fs = std::filesystem;

// Each layer and the layers it builds on directly; it may include those and everything they
// build on. The program installs the script binding, so launcher builds on scripting.
struct Layer {
  std::string_view folder;
  // Direct dependencies only; Closure adds the indirect ones.
  std::vector<std::string_view> builds_on;
};
// A layer must stand after the layers it builds on, because Closure takes the position in this
// table as the height. util and forms share platform but do not list each other, so neither may
// include the other.
const std::vector<Layer> kLayers = {
    {"rtl", {}},
    {"platform", {"rtl"}},
    {"util", {"platform"}},
    {"forms", {"platform"}},
    {"vector/graphics", {"util", "forms"}},
    {"vector/core", {"vector/graphics"}},
    {"vector/controls", {"vector/core"}},
    {"scene3d", {"vector/controls"}},
    {"widgets", {"scene3d"}},
    {"scripting", {"widgets"}},
    {"launcher", {"widgets", "scripting"}},
    {"starter", {"platform"}},
};

// Layer itself, then every layer below it that it may use, highest first.
std::vector<std::string_view> Closure(std::string_view layer) {
  // The list is both the queue and the record of what was visited. The loop uses an index because
  // push_back may move the elements while it runs. For "vector/graphics" it collects util and
  // forms, then platform, then rtl.
  std::vector<std::string_view> found = {layer};
  for (size_t at = 0; at < found.size(); ++at)
    for (const Layer &l : kLayers)
      if (l.folder == found[at])
        for (std::string_view below : l.builds_on)
          if (std::find(found.begin(), found.end(), below) == found.end())
            found.push_back(below);
  auto rank = [](std::string_view folder) {
    return std::find_if(kLayers.begin(), kLayers.end(),
                        [&](const Layer &l) { return l.folder == folder; }) -
           kLayers.begin();
  };
  // Sorting starts after the first element so that the layer itself stays in front.
  // "vector/graphics" ends as vector/graphics, forms, util, platform, rtl.
  std::sort(found.begin() + 1, found.end(),
            [&](std::string_view a, std::string_view b) { return rank(a) > rank(b); });
  return found;
}

// These folders serve as the home of a library: an includer must lie below it. The three narrower
// ones are inside platform/, so being in platform/ is not enough for Cairo, Xlib or Bullet.
constexpr std::string_view kPlatform = "platform/";
constexpr std::string_view kCairo = "platform/gfx/cairo/";
constexpr std::string_view kX11 = "platform/x11/";
constexpr std::string_view kPhysics = "platform/physics/";

// Header names of the OS-facing libraries: a name ending in "/" or "-" is a prefix, any other a
// whole header name.
struct OsHeader {
  std::string_view name;
  OsLibrary library;
};
// The first matching entry wins. "cairo.h" matches that one header, while "cairo-" also takes in
// names such as "cairo-xlib.h", which therefore counts as Cairo and not as Xlib. A header that
// matches no entry may be included anywhere.
constexpr OsHeader kOsHeaders[] = {
    {"X11/", {"Xlib", kX11}},
    {"cairo.h", {"Cairo", kCairo}},
    {"cairo-", {"Cairo", kCairo}},
    {"cairo/", {"Cairo", kCairo}},
    {"pango/", {"Pango", kCairo}},
    {"fontconfig/", {"fontconfig", kCairo}},
    {"ft2build.h", {"FreeType", kCairo}},
    {"freetype/", {"FreeType", kCairo}},
    {"freetype2/", {"FreeType", kCairo}},
    {"hb.h", {"HarfBuzz", kCairo}},
    {"hb-", {"HarfBuzz", kCairo}},
    {"harfbuzz/", {"HarfBuzz", kCairo}},
    {"librsvg/", {"librsvg", kCairo}},
    {"glib.h", {"GLib", kPlatform}},
    {"glib/", {"GLib", kPlatform}},
    {"glib-object.h", {"GLib", kPlatform}},
    {"gobject/", {"GLib", kPlatform}},
    {"gio/", {"GIO", kPlatform}},
    {"curl/", {"libcurl", kPlatform}},
    {"png.h", {"libpng", kPlatform}},
    {"pngconf.h", {"libpng", kPlatform}},
    {"jpeglib.h", {"libjpeg", kPlatform}},
    {"jerror.h", {"libjpeg", kPlatform}},
    {"turbojpeg.h", {"libjpeg", kPlatform}},
    {"gif_lib.h", {"giflib", kPlatform}},
    {"tiff.h", {"libtiff", kPlatform}},
    {"tiffio.h", {"libtiff", kPlatform}},
    {"zlib.h", {"zlib", kPlatform}},
    {"GL/", {"OpenGL", kPlatform}},
    {"GLES2/", {"OpenGL", kPlatform}},
    {"GLES3/", {"OpenGL", kPlatform}},
    {"EGL/", {"EGL", kPlatform}},
    {"KHR/", {"EGL", kPlatform}},
    {"epoxy/", {"libepoxy", kPlatform}},
    {"pulse/", {"PulseAudio", kPlatform}},
    {"btBulletDynamicsCommon.h", {"Bullet", kPhysics}},
    {"btBulletCollisionCommon.h", {"Bullet", kPhysics}},
    {"BulletCollision/", {"Bullet", kPhysics}},
    {"BulletDynamics/", {"Bullet", kPhysics}},
    {"BulletSoftBody/", {"Bullet", kPhysics}},
    {"LinearMath/", {"Bullet", kPhysics}},
    {"Bullet3Common/", {"Bullet", kPhysics}},
    {"Bullet3Collision/", {"Bullet", kPhysics}},
    {"Bullet3Dynamics/", {"Bullet", kPhysics}},
};

// True for paths strictly inside the folder, which may be given with or without its final slash.
// The character after the prefix must be a slash, so "vector/core2/a.h" is not under
// "vector/core". The size check also keeps that index in range.
bool Under(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) &&
         (folder.ends_with('/') || path[folder.size()] == '/');
}

std::string Join(const std::vector<std::string_view> &names) {
  std::string text;
  for (std::string_view name : names)
    text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

std::string Where(const Include &include) {
  return include.includer + ":" + std::to_string(include.line) + ": ";
}

// The top-level folders that hold layers.
std::vector<std::string> LayerRoots() {
  // The three vector/ layers share one top folder, which is listed once so that its files are not
  // scanned three times.
  std::vector<std::string> roots;
  for (const Layer &layer : kLayers) {
    std::string top(layer.folder.substr(0, layer.folder.find('/')));
    if (std::find(roots.begin(), roots.end(), top) == roots.end())
      roots.push_back(top);
  }
  return roots;
}

bool IsSource(const fs::path &path) {
  static const std::string_view kinds[] = {".h", ".hpp", ".cpp", ".cc", ".inc"};
  const std::string ext = path.extension().string();
  return std::find(std::begin(kinds), std::end(kinds), ext) != std::end(kinds);
}

// Normalising first turns "platform/x11/../clock.h" into "platform/clock.h", so that LayerOf sees
// the folder the file is really in. The work is purely lexical and root is taken as it is, so root
// should already be in normal form.
std::string Relative(const fs::path &path, const fs::path &root) {
  return path.lexically_normal().lexically_relative(root).generic_string();
}

struct Line {
  int number;
  bool angle;
  std::string name;
};

// The include a line holds ("#include <a>", " # include\"b\""), or nothing. Written by hand: the
// sanitizer build's optimiser warns inside std::regex.
std::optional<Line> IncludeOf(std::string_view text, int number) {
  size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
      ++at;
  };
  skip_blanks();
  if (at >= text.size() || text[at] != '#')
    return std::nullopt;
  ++at;
  skip_blanks();
  // Longer directives such as "include_next" get past this test but fail the next one, which wants
  // a bracket or a quote after the blanks.
  if (text.substr(at, 7) != "include")
    return std::nullopt;
  at += 7;
  skip_blanks();
  if (at >= text.size() || (text[at] != '<' && text[at] != '"'))
    return std::nullopt;
  const bool angle = text[at] == '<';
  // The cursor moves past the opening character before the search, so end == at means an empty
  // name. In "#include <a>" the name starts at 10 and ends at 11.
  const size_t end = text.find_first_of(">\"", ++at);
  if (end == std::string_view::npos || end == at)
    return std::nullopt;
  return Line{number, angle, std::string(text.substr(at, end - at))};
}

// Conditional blocks are not evaluated, so includes for other configurations are listed as well. A
// file that cannot be opened gives an empty list.
std::vector<Line> IncludeLines(const fs::path &file) {
  std::vector<Line> lines;
  std::ifstream in(file);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number)
    if (std::optional<Line> line = IncludeOf(text, number))
      lines.push_back(*line);
  return lines;
}

// The folder an internal header is private to, or empty for a public one.
std::string InternalTo(const fs::path &root, const std::string &header) {
  const fs::path path = root / header;
  const std::string folder = fs::path(header).parent_path().generic_string() + "/";
  // The name settles it without reading the file, so this also holds for a header that does not
  // exist yet.
  if (path.filename().string().ends_with("_internal.h"))
    return folder;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text.starts_with("#pragma"))
      continue;
    if (text.starts_with("// Internal"))
      return folder;
    break;
  }
  // This looks at the header's own includes and does not follow them further: a header that merely
  // includes an internal one is not made internal by it.
  if (Under(header, kPlatform))
    for (const Line &line : IncludeLines(path))
      if (line.angle && OsLibraryOf(line.name))
        return folder;
  return {};
}

} // namespace

// The longest match wins, so a layer nested in another's folder would take precedence. The result
// points into kLayers and not into path, so it stays valid when the caller passes a temporary
// string.
std::string_view LayerOf(std::string_view path) {
  std::string_view best;
  for (const Layer &layer : kLayers)
    if (Under(path, layer.folder) && layer.folder.size() > best.size())
      best = layer.folder;
  return best;
}

const std::vector<std::string_view> &LayersUsedBy(std::string_view layer) {
  // The closures are computed once, on the first call, and live until the program ends, so callers
  // may keep the reference. An unknown layer gets the shared empty list.
  static const std::map<std::string_view, std::vector<std::string_view>> closures = [] {
    std::map<std::string_view, std::vector<std::string_view>> all;
    for (const Layer &l : kLayers)
      all[l.folder] = Closure(l.folder);
    return all;
  }();
  static const std::vector<std::string_view> none;
  const auto it = closures.find(layer);
  return it == closures.end() ? none : it->second;
}

std::optional<OsLibrary> OsLibraryOf(std::string_view header) {
  for (const OsHeader &h : kOsHeaders) {
    const bool prefix = h.name.ends_with('/') || h.name.ends_with('-');
    if (prefix ? header.starts_with(h.name) : header == h.name)
      return h.library;
  }
  return std::nullopt;
}

std::optional<std::string> LayerViolation(const Include &include) {
  const std::string_view from = LayerOf(include.includer);
  if (from.empty() || include.target.empty())
    return std::nullopt;
  const std::string_view to = LayerOf(include.target);
  const auto &uses = LayersUsedBy(from);
  // The list starts with the layer itself, so its own headers pass. A target in no layer, such as
  // "bench/ratio.h", is a violation too. For util the message ends in "util may include only util,
  // platform, rtl".
  if (!to.empty() && std::find(uses.begin(), uses.end(), to) != uses.end())
    return std::nullopt;
  return Where(include) + "includes \"" + include.target + "\" (" +
         (to.empty() ? std::string("no layer") : std::string(to)) + "); " + std::string(from) +
         " may include only " + Join(uses);
}

std::optional<std::string> OsHeaderViolation(const Include &include) {
  if (LayerOf(include.includer).empty() || include.system.empty())
    return std::nullopt;
  // The scan also stores quoted names it cannot resolve in system, so an OS header written in
  // quotes is caught here as well.
  const std::optional<OsLibrary> library = OsLibraryOf(include.system);
  if (!library || Under(include.includer, library->home))
    return std::nullopt;
  return Where(include) + "includes <" + include.system + "> (" + std::string(library->name) +
         "), which only " + std::string(library->home) + " may include";
}

// Independent of the layer rule: an include within one layer can still break this one, as when
// platform/dialogs/ reaches into platform/x11/.
std::optional<std::string> InternalHeaderViolation(const Include &include) {
  if (LayerOf(include.includer).empty() || include.target_internal_to.empty() ||
      Under(include.includer, include.target_internal_to))
    return std::nullopt;
  return Where(include) + "includes \"" + include.target + "\", internal to " +
         include.target_internal_to;
}

std::vector<Include> ScanIncludes(const fs::path &root) {
  std::vector<fs::path> files;
  for (const std::string &top : LayerRoots()) {
    std::error_code ec;
    // A layer may be listed before its folder exists.
    if (!fs::is_directory(root / top, ec))
      continue;
    for (auto it = fs::recursive_directory_iterator(root / top, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename().string().starts_with(".")) {
        if (it->is_directory())
          it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && IsSource(it->path()))
        files.push_back(it->path());
    }
  }
  // Directory iteration has no defined order; sorting keeps the reports the same from run to run.
  std::sort(files.begin(), files.end());

  // InternalTo may read the header twice, so its answer is kept for the many files that include
  // the same one.
  std::map<std::string, std::string> internal_to; // by header
  std::vector<Include> includes;
  for (const fs::path &file : files) {
    const std::string includer = Relative(file, root);
    for (const Line &line : IncludeLines(file)) {
      Include include{includer, line.number, {}, {}, {}};
      // Repository headers are named from the root; a quoted name may also be beside the file.
      std::error_code ec;
      // The order decides how a name is classified. The root comes first for both forms, so a
      // repository header written in < > is still held to the layer rule. A quoted header missing
      // from disk keeps its layer as target, and what is left counts as a system header.
      if (fs::is_regular_file(root / line.name, ec))
        include.target = Relative(root / line.name, root);
      else if (!line.angle && fs::is_regular_file(file.parent_path() / line.name, ec))
        include.target = Relative(file.parent_path() / line.name, root);
      else if (!line.angle && !LayerOf(line.name).empty())
        include.target = line.name; // a layer's header that does not exist (yet)
      else
        include.system = line.name;
      if (!include.target.empty()) {
        auto it = internal_to.find(include.target);
        if (it == internal_to.end())
          it = internal_to.emplace(include.target, InternalTo(root, include.target)).first;
        include.target_internal_to = it->second;
      }
      includes.push_back(std::move(include));
    }
  }
  return includes;
}

} // namespace layering
