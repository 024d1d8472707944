#pragma once
// The repository's layering rules, as data and as checks over one include at a time. The tests
// in layering_test.cpp apply them to the whole source tree.
//
//  1. A layer includes only its own headers and those of the layers it builds on: rtl <-
//     platform <- util <- forms <- vector/graphics <- vector/core <- vector/controls <- scene3d
//     <- widgets <- launcher; scripting beside launcher (which may install it); forms and
//     starter build on rtl and platform only.
//  2. The headers of OS-facing libraries are included only under platform/; Cairo, Pango,
//     fontconfig, FreeType, HarfBuzz and librsvg only under platform/gfx/cairo/; Xlib only under
//     platform/x11/.
//  3. An internal header (named *_internal.h, opening with a comment "// Internal", or a
//     platform header that includes an OS-library header) is included only from its own folder
//     and the folders below it.
// tests/, bench/, fuzz/ and tools/ may include anything.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

// The layer folder a repository-relative path lies in ("vector/core"), or empty when it lies
// in none (tests/, bench/, data/, ...).
std::string_view LayerOf(std::string_view path);

// The layer folders Layer may include from, itself first; empty for a folder that is no layer.
const std::vector<std::string_view> &LayersUsedBy(std::string_view layer);

// For an include written <Header>: the OS-facing library it belongs to and the folder it may be
// included under ("platform/gfx/cairo/"), or nothing for a header of no such library.
struct OsLibrary {
  std::string_view name;
  std::string_view home;
};
std::optional<OsLibrary> OsLibraryOf(std::string_view header);

// One include of a source file: Includer and Target are repository-relative (Target empty when
// the include names no file of the repository, System the text between < >); TargetInternalTo
// is the folder an internal target is private to ("platform/x11/").
struct Include {
  std::string includer;
  int line = 0;
  std::string target;
  std::string system;
  std::string target_internal_to;
};

// What is wrong with the include under each rule, or nothing.
std::optional<std::string> LayerViolation(const Include &include);
std::optional<std::string> OsHeaderViolation(const Include &include);
std::optional<std::string> InternalHeaderViolation(const Include &include);

// Every include of every source file in the layer folders under Root.
std::vector<Include> ScanIncludes(const std::filesystem::path &root);

} // namespace layering
