#pragma once
// The names docs/ARCHITECTURE.md gives in backticks, and whether the tree holds them.
//
// A span outside the fenced code blocks yields either one path (its first word holds a '/' or
// ends in a file extension: "rtl/object.h", "scripts/build asan") or its code names: every
// identifier outside argument lists, template arguments and quoted texts ("invalidate(rect)"
// yields "invalidate"; "MakeScreenshot[ByScale]" both names). Quoted texts, kinds of file (".lnk"),
// file patterns ("crash-*"), flags ("-Wshadow"), numbers, placeholders
// ("tests/<layer>/", "$XDG_RUNTIME_DIR/tamsel"), build outputs ("build/fuzz-artifacts/") and
// dependency chains ("rtl <- platform") yield nothing.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace doc_names {

struct Name {
  std::string text;
  int line = 0;
  bool path = false;
};

std::vector<Name> BacktickedNames(std::string_view markdown);

// Every identifier written in the tree's sources, build files and scripts (documentation
// aside), and every file and folder path relative to the root.
struct SourceWords {
  std::set<std::string, std::less<>> words;
  std::vector<std::string> paths; // "rtl/object.h", "rtl/" for folders
};
SourceWords ScanSourceWords(const std::filesystem::path &root);

// A code name is a word of the sources or a program built from one ("bench_registry"); a path is
// a file or folder at the root, the end of one deeper in the tree ("gfx/cairo/", "kp_scene.h"),
// or a layer folder of the layering rules.
bool Exists(const Name &name, const SourceWords &words, const std::filesystem::path &root);

} // namespace doc_names
