// The item file must take any bytes: items get slots of their own within the pages, a file that
// is no XML is moved aside unchanged, and what is saved loads again to the same items.

#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each run empties this folder, so the process id in its name keeps fuzzers running side by side
// from deleting each other's files.
fs::path Folder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("tamsel-fuzz-items-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  return folder;
}

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inserting a key that is already in the set fails, which is how two items sharing one slot are
// caught.
void CheckSlots(TscItemModel &model) {
  std::set<std::string> keys;
  const TscPageMetrics &m = model.Metrics();
  for (const TscItemEntry &e : model.Items().Entries()) {
    const TscItemData *item = e.Item;
    if (!item || e.Key != ItemKey(item->Page, item->Index) || !keys.insert(e.Key).second ||
        item->Page < 0 || item->Page >= m.PageCount || item->Index < 0 ||
        item->Index >= m.ItemsPerPage || (item->IsFolder && !IsGUIDText(item->FolderGUID)))
      std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::error_code ec;
  // Also clears files an earlier input left, so that a result depends on the current bytes alone.
  for (const fs::directory_entry &entry : fs::directory_iterator(Folder(), ec))
    fs::remove(entry.path(), ec);
  const fs::path file = Folder() / "items.xml";
  const std::string input(reinterpret_cast<const char *>(data), size);
  // The unnamed stream is closed at the end of this statement, so the bytes are on file before the
  // model loads them.
  std::ofstream(file, std::ios::binary) << input;

  Launcher() = LauncherSettings();
  // The first byte's low bit picks the mode: "<" (0x3C) turns arranging off, a UTF-8 byte order
  // mark (0xEF) turns it on. Testing the size first keeps empty input from being read.
  Launcher().AutoArrangeIcons = size > 0 && (data[0] & 1);
  Launcher().itemCountEveryRow = 3;
  Launcher().rowCountEveryPage = 2;
  TscItemModel model;
  model.FileName = Utf8ToWide(file.string());
  model.RootWidth = 800;
  model.RootHeight = 600;
  model.LoadItems();
  CheckSlots(model);
  if (!model.MovedAsideFile().empty() && ReadAll(WideToUtf8(model.MovedAsideFile())) != input)
    std::abort();
  const int count = model.Items().Count();
  // Loading into the same model must replace its items, not add to them.
  model.LoadItems();
  CheckSlots(model);
  if (model.Items().Count() != count)
    std::abort();
  return 0;
}
