// docs/ARCHITECTURE.md names only what exists: every code name in backticks outside the code
// blocks is a word of the sources, and every file or folder it names is in the tree.
#include "tests/architecture/doc_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const doc_names::SourceWords &TreeWords() {
  static const doc_names::SourceWords words = doc_names::ScanSourceWords(TAMSEL_SOURCE_DIR);
  return words;
}

TEST(ArchitectureDoc, NamesOnlyWhatTheTreeHolds) {
  const std::string doc = ReadText(fs::path(TAMSEL_SOURCE_DIR) / "docs/ARCHITECTURE.md");
  ASSERT_FALSE(doc.empty());
  const std::vector<doc_names::Name> names = doc_names::BacktickedNames(doc);
  EXPECT_GT(names.size(), 300u); // the scan sees the map's names at all
  std::string missing;
  for (const doc_names::Name &name : names)
    if (!doc_names::Exists(name, TreeWords(), TAMSEL_SOURCE_DIR))
      missing += "line " + std::to_string(name.line) + ": " + name.text + "\n";
  EXPECT_TRUE(missing.empty()) << missing;
}

// What counts as a name in a backticked span, and what is left alone.
struct SpanCase {
  const char *markdown;
  std::vector<std::string> names;
};

class DocNameSpans : public testing::TestWithParam<SpanCase> {};

TEST_P(DocNameSpans, YieldTheirCodeNamesAndPaths) {
  std::vector<std::string> found;
  for (const doc_names::Name &name : doc_names::BacktickedNames(GetParam().markdown))
    found.push_back(name.text);
  EXPECT_EQ(found, GetParam().names) << GetParam().markdown;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocNameSpans,
    testing::Values(
        SpanCase{"a `TkpThing` and `Free()`", {"TkpThing", "Free"}},
        SpanCase{"`plat::msg::Paint`, `TDelegate<R(A...)>`", {"plat", "msg", "Paint", "TDelegate"}},
        SpanCase{"`invalidate(rect)` `Fill.Gradient`", {"invalidate", "Fill", "Gradient"}},
        SpanCase{"`rtl/object.h` and `tests/<layer>/`", {"rtl/object.h"}},
        SpanCase{"`kp_scene.h` `scripts/build asan`", {"kp_scene.h", "scripts/build"}},
        SpanCase{"`\"Text\"` `-Wshadow` `0xFF` `rtl <- platform` `.cpp` `crash-*`", {}},
        SpanCase{"`MakeScreenshot[ByScale]` `Cursors[i]` `.gitignore` `.lnk`",
                 {"MakeScreenshot", "MakeScreenshotByScale", "Cursors"}},
        SpanCase{"```cpp\n`NotAName`\n```\n`set_fault`", {"set_fault"}}));

TEST(DocNames, AMissingNameOrFileIsFound) {
  const doc_names::SourceWords &words = TreeWords();
  const auto exists = [&](const std::string &markdown) {
    const std::vector<doc_names::Name> names = doc_names::BacktickedNames(markdown);
    return !names.empty() && doc_names::Exists(names.front(), words, TAMSEL_SOURCE_DIR);
  };
  EXPECT_TRUE(exists("`TComponent`"));
  EXPECT_TRUE(exists("`rtl/object.h`"));
  EXPECT_TRUE(exists("`kp_scene_seams.h`"));
  EXPECT_TRUE(exists("`bench_registry`"));                    // bench/registry_bench.cpp
  EXPECT_TRUE(exists("`vector/controls/`"));                  // a planned layer
  EXPECT_FALSE(exists("`TkpNo" + std::string("SuchThing`"))); // built, so no source holds it
  EXPECT_FALSE(exists("`rtl/no_such_file.h`"));
  EXPECT_FALSE(exists("`no_such_file.cpp`"));
}

} // namespace
