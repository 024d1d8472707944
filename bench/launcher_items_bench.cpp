// The item model's costs against what they are built on:
//   - a relayout of 1,000 items on a 12 x 10 grid after the icon size changed (metrics, slots,
//     tile geometry, each caption measured again in its new box) against laying out the same
//     1,000 captions with Pango directly;
//   - loading 315 items (7 x 5, 9 pages) with their tiles against pugixml parsing the same file
//     and making 315 empty object layers;
//   - saving 1,000 items against pugixml writing the same document through WriteFileAtomic.

#include "bench/ratio.h"
#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"
#include "platform/gfx/cairo/bench/direct_layout.h"
#include "rtl/file_stream.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_object_layer.h"
#include "util/font_styles.h"
#include "util/settings.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"
#include "widgets/kp_text.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char *const kNames[] = {
    "Terminal",   "Files",      "Web Browser", "Mail Reader",
    "Music",      "Settings",   "Notes",       "Photo Viewer and Organizer",
    "Calculator", "Text Editor"};

// The ten names repeat, and the number keeps the captions distinct: Name(7) is "Photo Viewer and
// Organizer 7", Name(17) the same with 17. ItemFile writes them into XML unescaped, so a name
// added to the table must hold no quote, ampersand or angle bracket.
std::string Name(int i) { return std::string(kNames[i % 10]) + " " + std::to_string(i); }

// Runs its setup once, on the first call, and also points the global SettingsFile into the new
// folder. The process id keeps simultaneous runs apart.
fs::path Folder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("tamsel-bench-items-" + std::to_string(getpid()));
    fs::create_directories(p);
    SettingsFile = Utf8ToWide((p / "Settings.ini").string());
    return p;
  }();
  return folder;
}

// Count items, Per_page to a page, written as the layout leaves them.
fs::path ItemFile(const std::string &name, int count, int per_page) {
  const fs::path file = Folder() / name;
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<shortcuts>\n";
  for (int i = 0; i < count; ++i) {
    out << "  <item text=\"" << Name(i) << "\" path=\"/usr/share/applications/app" << i
        << ".desktop\"";
    // A page or index of zero is left out. With 120 to a page, item 245 gets page 2 and index 5,
    // item 240 only page 2, and item 0 neither.
    if (i / per_page)
      out << " page=\"" << i / per_page << "\"";
    if (i % per_page)
      out << " index=\"" << i % per_page << "\"";
    out << " />\n";
  }
  out << "</shortcuts>\n";
  return file;
}

// Starts from fresh settings, so that the IconSize left by the relayout benchmark does not reach
// the next one. Columns times rows has to equal the per_page given to ItemFile: 12 x 10 for 120, 7
// x 5 for 35.
void Grid(int columns, int rows) {
  Launcher() = LauncherSettings();
  Launcher().itemCountEveryRow = columns;
  Launcher().rowCountEveryPage = rows;
  Launcher().AutoArrangeIconsByUsage = false;
}

TdvVisualObject *NewStrip() { return new TdvGUILayout(nullptr); }

// Reads the launcher settings when called, so Grid has to come first.
void UseCaptionFont(TkpFont &font) {
  font.SetFamily(WideToUtf8(Launcher().ShortcutCaptionFontName));
  font.SetSize(static_cast<float>(Launcher().ShortcutCaptionFontSize));
  font.SetFontStyle(TextToFontStyles(WideToUtf8(Launcher().ShortcutCaptionFontStyle)));
}

void BM_RelayoutAfterIconSizeChange(benchmark::State &state) {
  Grid(12, 10);
  const fs::path file = ItemFile("relayout.xml", 1000, 120);
  // Declared before the model, so that it is destroyed after it.
  TOwned<TdvVisualObject> strip(NewStrip());
  TscItemModel model;
  model.FileName = Utf8ToWide(file.string());
  model.RootWidth = 1920;
  model.RootHeight = 1080;
  model.SetPageStrip(strip.get());
  model.LoadItems();
  TkpCanvasGdiPlus canvas(64, 64);
  UseCaptionFont(*canvas.Font());
  int size = 60;
  for (auto _ : state) {
    // Flips between 72 and 60, starting with 72, so that each iteration lays out for a size other
    // than the last.
    size = size == 60 ? 72 : 60;
    Launcher().IconSize = size;
    // The order matters: the new size feeds the metrics, the metrics feed the tiles, and the
    // captions are measured last because their Width and Height are the boxes.
    model.ComputePageMetrics();
    model.LayoutTiles();
    float total = 0;
    for (const TscItemEntry &e : model.Items().Entries()) {
      TkeText *caption = e.Item->Caption.Get();
      TkpRect rect{};
      canvas.CalcTextRectEx(rect, plRect(0, 0, caption->Width(), caption->Height()),
                            caption->FormatedText(), caption->WordWrap(), plTextAlignCenter,
                            plTextAlignNear, xstEllipsisPath, 0);
      // Summing the heights gives each measurement a use, so that the compiler cannot drop it.
      total += rect.Bottom;
    }
    benchmark::DoNotOptimize(total);
  }
  model.ClearItems();
}
BENCHMARK(BM_RelayoutAfterIconSizeChange)->Unit(benchmark::kMillisecond);

// Takes the captions from Name, as ItemFile does, and flips the size in the same way. The box is
// 1.5 times the icon size wide: 108 for 72, 90 for 60.
void BM_PangoCaptionLayouts(benchmark::State &state) {
  Grid(12, 10);
  std::vector<std::string> captions;
  for (int i = 0; i < 1000; ++i)
    captions.push_back(Name(i));
  const plat::gfx::FontSpec font{WideToUtf8(Launcher().ShortcutCaptionFontName),
                                 static_cast<float>(Launcher().ShortcutCaptionFontSize),
                                 plat::gfx::kFontBold};
  int size = 60;
  for (auto _ : state) {
    size = size == 60 ? 72 : 60;
    benchmark::DoNotOptimize(
        plat::gfx::bench::layout_captions_directly(captions, 1.5 * size, font, false));
  }
}
BENCHMARK(BM_PangoCaptionLayouts)->Unit(benchmark::kMillisecond);
// Both strings must match the registered benchmark names exactly. The goal lets the relayout take
// up to twice the time of the bare layouts.
TAMSEL_BENCH_RATIO("BM_RelayoutAfterIconSizeChange", "BM_PangoCaptionLayouts", 2.0);

void BM_LoadItemsWithTiles(benchmark::State &state) {
  Grid(7, 5);
  const fs::path file = ItemFile("load.xml", 315, 35);
  TOwned<TdvVisualObject> strip(NewStrip());
  TscItemModel model;
  model.FileName = Utf8ToWide(file.string());
  model.RootWidth = 1920;
  model.RootHeight = 1080;
  model.SetPageStrip(strip.get());
  for (auto _ : state) {
    // Loads repeatedly into one model without clearing it in between, so whatever a reload does
    // with the previous items is timed too. The baseline likewise frees its old layers inside its
    // loop.
    model.LoadItems();
    benchmark::DoNotOptimize(model.Items().Count());
  }
  model.ClearItems();
}
BENCHMARK(BM_LoadItemsWithTiles)->Unit(benchmark::kMillisecond);

void BM_ParseAndMakeEmptyLayers(benchmark::State &state) {
  Grid(7, 5);
  // Writes the same name and contents as BM_LoadItemsWithTiles, so it does not matter which of the
  // two runs first.
  const fs::path file = ItemFile("load.xml", 315, 35);
  TOwned<TdvVisualObject> strip(NewStrip());
  std::vector<TdvGUIObjectLayer *> layers;
  for (auto _ : state) {
    for (TdvGUIObjectLayer *layer : layers)
      TObject::Free(layer);
    layers.clear();
    std::string bytes;
    ReadWholeFile(file.string(), bytes);
    pugi::xml_document doc;
    doc.load_buffer(bytes.data(), bytes.size());
    for (pugi::xml_node node : doc.document_element().children("item")) {
      benchmark::DoNotOptimize(node.attribute("text").value());
      auto *layer = new TdvGUIObjectLayer(nullptr);
      layer->SetParent(strip.get());
      layers.push_back(layer);
    }
  }
  // The loop frees only the layers of earlier iterations; those of the last one go here, while
  // their parent strip still exists.
  for (TdvGUIObjectLayer *layer : layers)
    TObject::Free(layer);
}
BENCHMARK(BM_ParseAndMakeEmptyLayers)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_LoadItemsWithTiles", "BM_ParseAndMakeEmptyLayers", 3.0);

void BM_SaveItems(benchmark::State &state) {
  Grid(12, 10);
  const fs::path file = ItemFile("save.xml", 1000, 120);
  TscItemModel model;
  model.FileName = Utf8ToWide(file.string());
  model.RootWidth = 1920;
  model.RootHeight = 1080;
  model.LoadItems();
  for (auto _ : state) {
    // The save depends on the modified flag, so it is set again each time; otherwise later
    // iterations could have nothing to write.
    model.Document().SetModified(true);
    benchmark::DoNotOptimize(model.SaveItemsIfModified());
  }
}
BENCHMARK(BM_SaveItems)->Unit(benchmark::kMillisecond);

// Collects the document in memory. pugixml may hand it over in several pieces, so write appends
// and must not replace.
class TextWriter : public pugi::xml_writer {
public:
  void write(const void *data, size_t size) override {
    text.append(static_cast<const char *>(data), size);
  }
  std::string text;
};

void BM_PugixmlSave(benchmark::State &state) {
  const fs::path file = ItemFile("save-plain.xml", 1000, 120);
  pugi::xml_document doc;
  doc.load_file(file.c_str());
  for (auto _ : state) {
    // A new writer for each save, since one kept across iterations would pile up copies of the
    // document.
    TextWriter writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(WriteFileAtomic(file.string(), writer.text));
  }
}
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_SaveItems", "BM_PugixmlSave", 1.2);

} // namespace
