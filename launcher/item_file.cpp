// The item file: reading items.xml into records and tiles, writing it back, and the mends that
// keep it from being lost (see item_model.h).

#include "launcher/item_discovery.h"
#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"
#include "launcher/program_exit.h"
#include "launcher/stock_icons.h"
#include "rtl/failure.h"
#include "rtl/file_stream.h"
#include "rtl/text.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_scene_window.h"
#include "util/data_folders.h"
#include "util/file_utils.h"
#include "util/string_utils.h"
#include "vector/graphics/kp_canvas.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // Without a local time the fixed word still gives MoveAside a usable file name.
  if (!localtime_r(&now, &parts))
    return "unknown";
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

WideString TrimmedAttr(pugi::xml_node node, WideStringView name) {
  return Trim(ReadXmlAttrStr(node, name, u""));
}

} // namespace

TscScenePause::TscScenePause(TdvVisualObject *object) {
  TdvScene *scene = object ? dynamic_cast<TdvScene *>(object->Scene()) : nullptr;
  // A scene that is already updating is left alone and m_scene stays empty. A pause inside another
  // one therefore does not end the outer update early.
  if (scene && !scene->Updating()) {
    scene->BeginUpdate();
    m_scene = scene;
  }
}

TscScenePause::~TscScenePause() {
  if (TdvScene *scene = m_scene.Get())
    scene->EndUpdate();
}

TscItemModel::TscItemModel() { NewDocument(); }

TscItemModel::~TscItemModel() { ClearItems(); }

// Afterwards the document has a declaration and an empty root, so code that appends items finds a
// root to append to.
void TscItemModel::NewDocument() {
  // The document object stays: its nodes know it by its root.
  if (m_document)
    m_document->reset();
  else
    m_document = std::make_unique<TXmlItemDocument>();
  m_document->SetModified(false);
  m_document->append_child(pugi::node_declaration);
  m_document->append_child("shortcuts");
}

void TscItemModel::SetPageStrip(TdvVisualObject *strip) { m_page_strip = strip; }

TdvVisualObject *TscItemModel::PageStrip() const { return m_page_strip.Get(); }

void TscItemModel::SetCurrentPage(int32_t page) {
  // The inner max keeps the upper bound at 0 when there are no pages; std::clamp needs a lower
  // bound that is not above the upper one.
  m_current_page = std::clamp(page, 0, std::max(0, m_metrics.PageCount - 1));
}

std::string TscItemModel::DocumentText() const { return ItemDocumentText(*m_document); }

bool TscItemModel::WriteDocument() {
  if (m_saving_blocked)
    return false;
  return WriteItemDocument(*m_document, FileName.empty() ? ItemsFile : FileName);
}

// Nothing to save counts as success. A blocked or failed write sets the flag again, so the changes
// stay pending.
bool TscItemModel::SaveItemsIfModified() {
  if (!m_document->Modified())
    return true;
  m_document->SetModified(false);
  if (WriteDocument())
    return true;
  m_document->SetModified(true); // try again at the next save
  return false;
}

void TscItemModel::InstallExitSeam() {
  // The function holds a bare pointer to this model, so the model must be alive whenever the exit
  // steps call it.
  LauncherExitSteps().SaveItemsIfModified = [this] { SaveItemsIfModified(); };
}

void TscItemModel::MoveAside() {
  const WideString file = FileName.empty() ? ItemsFile : FileName;
  const std::string base = WideToUtf8(file) + ".bad-" + LocalTimeStamp();
  std::string target = base;
  std::error_code ec;
  // symlink_status looks at a link itself, so even a link to nowhere counts as a taken name. The
  // names tried are the base, then base-2, base-3 and so on.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(WideToUtf8(file), target, ec);
  // If the bad file cannot be moved it is still in place, and blocking saves keeps WriteDocument
  // from replacing it.
  if (ec) {
    m_saving_blocked = true;
    return;
  }
  m_moved_aside = Utf8ToWide(target);
}

// False has three meanings that LoadItems must tell apart: a missing file sets nothing, an
// unreadable one sets m_saving_blocked, and a malformed one sets not_well_formed.
bool TscItemModel::ReadFileIntoDocument(bool &not_well_formed) {
  not_well_formed = false;
  const std::string path = WideToUtf8(FileName.empty() ? ItemsFile : FileName);
  std::string bytes;
  const TFileReadStatus status = ReadWholeFile(path, bytes);
  if (status == TFileReadStatus::Missing)
    return false;
  if (status != TFileReadStatus::Ok) {
    // There is a file we cannot read: never write over it.
    m_saving_blocked = true;
    return false;
  }
  const pugi::xml_parse_result result =
      m_document->load_buffer(bytes.data(), bytes.size(),
                              pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
  // pugixml keeps the nodes it read before an error, so NewDocument is needed to drop the partial
  // tree.
  if (!result || !m_document->document_element()) {
    not_well_formed = true;
    NewDocument();
    return false;
  }
  m_document->SetModified(false);
  return true;
}

// The order matters: items go before the page layers that serve as their containers, and both go
// before NewDocument discards the nodes that the items refer to.
void TscItemModel::ClearItems() {
  const TscScenePause pause(PageStrip());
  for (const TscItemEntry &entry : m_items.Entries())
    Guarded([&] { FreeItem(entry.Item); });
  m_items.Clear();
  for (TWeakRef<TdvVisualObject> &layer : m_page_layers) {
    Guarded([&] { TObject::Free(layer.Get()); });
    layer.Reset();
  }
  NewDocument();
}

void TscItemModel::LoadItems() {
  ClearItems();
  m_saving_blocked = false;
  m_moved_aside.clear();
  // Only the first load takes the page from the settings; a reload keeps the page the user is on.
  if (!m_started) {
    m_started = true;
    m_current_page = Launcher().DefPageIndex; // clamped to the pages by the metrics
  }
  const WideString file = FileName.empty() ? ItemsFile : FileName;
  const TscScenePause pause(PageStrip());
  if (!IconsFolder.empty())
    Guarded([] { WriteStockIcons(IconsFolder + u"Default/"); });
  // What is generated in memory does not last: the read below parses the written file afresh. If
  // writing failed and there is still no file, an empty document is started instead.
  if (!FileExistsWide(file) && !m_saving_blocked)
    Guarded([&] { GenerateItemFile(*m_document, file); });
  bool not_well_formed = false;
  // A malformed file is first renamed, which frees its name for a new one. If the rename failed,
  // or the file could not be read, saving is blocked and nothing is written.
  if (!ReadFileIntoDocument(not_well_formed) && !m_saving_blocked) {
    if (not_well_formed)
      MoveAside();
    // A new file is started only where none is left to lose.
    if (!m_saving_blocked && !FileExistsWide(file)) {
      NewDocument();
      WriteDocument();
    }
  }

  // Must run once the document is settled and before the loops below, which read PageCount and
  // Capacity.
  ComputePageMetrics();
  // The page layers first, so that a tile is made in the page it will most likely stay on.
  if (PageStrip())
    for (int n = 0; n < m_metrics.PageCount; ++n)
      NewPageLayer(n);
  pugi::xml_node root = m_document->document_element();
  int position = 0;
  // Any element directly under the root uses up a position, even one that NodeToItem rejects by
  // name; folder contents do not count. Elements past Capacity get no tile but stay in the
  // document, so a save keeps them.
  for (pugi::xml_node node = root.first_child(); node && position < m_metrics.Capacity;
       node = node.next_sibling()) {
    if (node.type() != pugi::node_element)
      continue;
    ++position;
    Guarded([&] { NodeToItem(node, m_items, false, nullptr); });
  }
  LayoutTiles();
  // Comes last, when the records exist and the tiles have been laid out.
  if (Hooks.StartIconLoading)
    Guarded([&] { Hooks.StartIconLoading(m_current_page); });
}

// Makes the record and, where there is a container, the tile for one "item" node, then calls
// itself for a folder's children. The nesting stops at one level, because IsFolder is forced to
// false inside a folder. The new record is handed to the list, through which ClearItems later
// frees it.
TscItemData *TscItemModel::NodeToItem(pugi::xml_node node, TscItemList &list, bool in_folder,
                                      TscItemData *parent) {
  if (!node || std::string_view(node.name()) != "item")
    return nullptr;
  auto *item = new TscItemData;
  item->Node = node;
  Guarded([&] {
    item->Text = TrimmedAttr(node, u"text");
    item->Path = TrimmedAttr(node, u"path");
    item->Arguments = TrimmedAttr(node, u"arguments");
    item->Description = TrimmedAttr(node, u"description");
    item->Hotkey = ReadXmlAttrStr(node, u"hotkey", u"");
    // Path must be read before this line, since the default icon name is built from it; FileBase
    // below depends on it too.
    item->Icon = ReadXmlAttrStr(node, u"icon", ExtractFileNameOrDrive(item->Path) + u".png");
    item->FolderGUID = WideToUtf8(ReadXmlAttrStr(node, u"folderGUID", u""));
    item->Parent = parent;
    item->CustomFolderIcon = ReadXmlAttrBool(node, u"customfolderIcon", false, true);
    item->FileBase = ExtractFileNameNoExt(item->Path);
    item->Page = in_folder ? 0 : ReadXmlAttrInt(node, u"page", 0);
    item->Index = ReadXmlAttrInt(node, u"index", 0);
    item->ShowCmd = ReadXmlAttrInt(node, u"showCmd", 1);
    item->IsFolder = in_folder ? false : ReadXmlAttrBool(node, u"isFolder", false, true);
  });
  // The GUID names the folder's icon file, so only the braced form is taken.
  if (!IsGUIDText(item->FolderGUID)) {
    // A folder gets a fresh GUID, also written to its node so that a save keeps it. For other
    // items only the record is cleared, and the attribute in the node stays.
    if (item->IsFolder) {
      item->FolderGUID = WideToUtf8(NewGUIDText());
      WriteXmlAttrStr(node, u"folderGUID", Utf8ToWide(item->FolderGUID), u"");
    } else {
      item->FolderGUID.clear();
    }
  }
  Guarded([&] {
    if (!in_folder) {
      // Only the choice of layer is clamped: with 3 pages, an item stored for page 9 is built in
      // layer 2, while item->Page and the list key below keep 9.
      TdvVisualObject *page = PageLayer(std::clamp(item->Page, 0, m_metrics.PageCount - 1));
      item->Container = page ? page : PageStrip();
      if (item->IsFolder && PageStrip())
        item->ChildLayout = NewFolderLayout();
    } else if (parent && PageStrip()) {
      if (!parent->ChildLayout)
        parent->ChildLayout = NewFolderLayout();
      item->Container = parent->ChildLayout.Get();
    }
    // Without a page strip there is no container, and the model then holds records without tiles.
    if (item->Container)
      BuildTile(item);
  });
  list.Add(ItemKey(item->Page, item->Index), item);
  if (item->IsFolder)
    for (pugi::xml_node child = node.child("item"); child; child = child.next_sibling("item"))
      Guarded([&] { NodeToItem(child, item->Children, true, item); });
  return item;
}
