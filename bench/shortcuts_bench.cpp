// Program discovery over 1,000 desktop entries in the menu folder of a private XDG tree,
// against reading the same files into memory.

#include "bench/ratio.h"
#include "util/shortcuts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 1000;

// Created once, before the XDG folders are first read; removed at exit.
struct Tree {
  fs::path root;
  std::vector<fs::path> files;
  Tree() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tamsel-bench-XXXXXX";
    root = mkdtemp(pattern);
    const fs::path apps = root / "data/applications";
    fs::create_directories(apps);
    // Stays empty: it stands in for the system-wide folders, so that no installed program adds to
    // the count.
    fs::create_directories(root / "sys");
    for (int i = 0; i < kEntries; ++i) {
      const fs::path file = apps / ("app" + std::to_string(i) + ".desktop");
      std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=Program " << i
                          << "\nComment=Does thing " << i << "\nExec=/bin/true --id " << i
                          << " %U\nIcon=app" << i << "\nCategories=Utility;\n";
      files.push_back(file);
    }
    // Every variable is overwritten, the final 1 in each call, so that the user's own folders do
    // not change the expected 1,000 entries.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "sys").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root / "sys").c_str(), 1);
  }
  ~Tree() {
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Tree &TheTree() {
  static Tree tree;
  return tree;
}

void BM_ReadEntryFilesBaseline(benchmark::State &state) {
  const Tree &tree = TheTree();
  for (auto _ : state) {
    size_t bytes = 0;
    for (const fs::path &file : tree.files) {
      std::ifstream in(file);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      bytes += text.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadEntryFilesBaseline)->Unit(benchmark::kMillisecond);

void BM_CollectThousandEntries(benchmark::State &state) {
  // Called for its side effects: the files and environment must be in place before
  // CollectShortcuts runs, even when this benchmark is run alone.
  TheTree();
  for (auto _ : state) {
    TXShortcutList list;
    CollectShortcuts(list, 0);
    // A wrong count marks the benchmark as failed, so that a time for less or other work is not
    // taken for a result.
    if (list.size() != kEntries)
      state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_CollectThousandEntries)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_CollectThousandEntries", "BM_ReadEntryFilesBaseline", 20.0);

} // namespace
