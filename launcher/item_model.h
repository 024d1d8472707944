#pragma once
// TscItemModel: the item document (items.xml), the main item list, the page metrics and the
// page layers that the main window keeps. items.xml is the only copy of the user's items, so
// nothing here may lose it:
//   - every save is atomic (WriteFileAtomic);
//   - a file that is not well-formed XML is moved aside as "items.xml.bad-<local time>" before a
//     new one is started; when it cannot be moved (or cannot even be read) the model saves
//     nothing for the rest of the run;
//   - elements beyond the capacity, and elements that are no "item", stay in the document and
//     are written back unchanged.
//
// Loading reads the elements into TscItemData records (item_file.cpp) and builds a tile per
// item when a page strip is set (item_tiles.cpp); without one the model is headless. The layout
// (page_layout.cpp) gives every item a slot of its own and every tile its place.
//
// The parts of the launcher that come later fill the seams in TscItemHooks; an empty seam is
// skipped. UI thread only; nothing throws.

#include "launcher/launcher_items.h"
#include "rtl/event.h"
#include "util/xml_attributes.h"
#include "vector/core/kp_visual_object.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TdvGUIObjectLayer;
class TdvScene;
class TkpCanvas;
class TdvVisualObject;

// Pauses the drawing of the scene window that shows Object, for the pause's lifetime; a scene
// that was paused already stays paused. Nothing for an object outside a scene window.
class TscScenePause {
public:
  explicit TscScenePause(TdvVisualObject *object);
  ~TscScenePause();
  TscScenePause(const TscScenePause &) = delete;
  TscScenePause &operator=(const TscScenePause &) = delete;

private:
  TWeakRef<TdvScene> m_scene;
};

// In scene pixels; see ComputePageMetrics.
struct TscPageMetrics {
  int32_t SceneWidth = 0;
  int32_t UsableHeight = 0;
  int32_t CaptionHeight = 25;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  int32_t TileWidth = 0;
  int32_t TileHeight = 0;
  int32_t UsableWidth = 0;
  int32_t ColumnSpacing = 0;
  int32_t ItemsPerPage = 0;
  int32_t ItemCount = 0;
  int32_t PageCount = 1;
  int32_t Capacity = 0;
};

struct TscItemHooks {
  // The icon's mouse handlers (icon drag and drop); the sender is the icon image, whose
  // TagObject is its item.
  TkpMouseEvent IconMouseDown, IconMouseUp;
  TkpMouseMoveEvent IconMouseMove;
  TNotifyEvent IconMouseEnter, IconMouseLeave;
  // The close box's handlers (edit mode).
  TkpMouseEvent CloseBoxMouseDown, CloseBoxMouseUp;
  // Starts loading the icons of a page (the background worker).
  std::function<void(int32_t page)> StartIconLoading;
  // The item paths in order of launch count, most used first (usage counts).
  std::function<std::vector<WideString>()> UsageRanking;
  // Page-layer visibility and the page indicator after a layout.
  std::function<void()> UpdatePageIndicator;
  // The Position.Z animation of a page layer finished at 0 (paging).
  TNotifyEvent PageShown;
};

class TscItemModel {
public:
  static constexpr int kMaxPages = 9;
  static constexpr int kPageLayers = 20;

  TscItemModel();
  ~TscItemModel();
  TscItemModel(const TscItemModel &) = delete;
  TscItemModel &operator=(const TscItemModel &) = delete;

  // --- where the model lives ---
  // items.xml; ItemsFile (util/data_folders.h) unless set.
  WideString FileName;
  // The scene root's size (W and the height before the page-indicator strip).
  float RootWidth = 0;
  float RootHeight = 0;
  // The GUI layout that holds the page layers; null keeps the model headless (no tiles).
  void SetPageStrip(TdvVisualObject *strip);
  TdvVisualObject *PageStrip() const;
  TscItemHooks Hooks;

  // --- the document and the lists ---
  TXmlItemDocument &Document() { return *m_document; }
  TscItemList &Items() { return m_items; }
  const TscPageMetrics &Metrics() const { return m_metrics; }
  int32_t CurrentPage() const { return m_current_page; }
  void SetCurrentPage(int32_t page);
  // True once a file could be neither read nor moved aside: nothing is saved this run.
  bool SavingBlocked() const { return m_saving_blocked; }
  // The name the last unreadable file was moved to; empty when none was.
  const WideString &MovedAsideFile() const { return m_moved_aside; }

  // --- the item file (item_file.cpp) ---
  // Reads items.xml (generating it on the first run) into the main list and the tiles, creates
  // the page layers, lays out every tile and starts the icon loading of the current page.
  void LoadItems();
  // Frees every item and the page layers and empties the list and the document.
  void ClearItems();
  // One element into an item of List, or null when it is no "item" element.
  TscItemData *NodeToItem(pugi::xml_node node, TscItemList &list, bool in_folder,
                          TscItemData *parent);
  // Writes the document when its modified mark is set (and clears the mark); true when the file
  // is as the document. Fills the exit's item-save seam when InstallExitSeam is called.
  bool SaveItemsIfModified();
  void InstallExitSeam();
  // The document as the file holds it.
  std::string DocumentText() const;

  // --- the page layout (page_layout.cpp) ---
  void ComputePageMetrics();
  void LayoutTiles();
  void LayoutFolderChildren(TscItemData *folder);
  // Sorts a folder's children by index and numbers them 0, 1, ... in the document, then saves.
  void RenumberChildren(TscItemData *folder);
  // Moves the usage leaders to the front of List, the most used first.
  void ArrangeByUsage(TscItemList &list);
  // The item's position in the main list arranged by usage; 0 when absent.
  int UsagePosition(const TscItemData *item);
  // Page layer N (0 <= N < 20), created in the page strip when missing; null headless.
  TdvVisualObject *NewPageLayer(int n);
  TdvVisualObject *PageLayer(int n) const;
  // Sizes the page strip to the page count and lays the page layers side by side.
  void ResizePageStrip();
  // "Set As Default Page": the current page becomes the default page.
  void SetAsDefaultPage();
  // The View menu's sizes: 0 large (100), 1 medium (72), 2 small (60), 3 the custom size. The
  // icon size is stored and the pages laid out again.
  void SetViewIconSize(int choice);
  void SetIconSize(int32_t size);

  // --- tiles (item_tiles.cpp) ---
  // Builds the item's tile in its container; each part on its own, so a failing part leaves the
  // others.
  void BuildTile(TscItemData *item);
  // A folder's children layout: in the scene's root, hidden, not hit-testable.
  TdvVisualObject *NewFolderLayout();
  // The tile's inner geometry for the current metrics.
  void PlaceTileParts(TscItemData *item);
  // The caption height measured in the caption font (2 lines of "a" in a 50 x 100 box, + 2).
  int32_t MeasureCaptionHeight(TscItemData *item);

private:
  void NewDocument();
  bool WriteDocument();
  void MoveAside();
  bool ReadFileIntoDocument(bool &not_well_formed);
  void PlaceTile(TscItemData *item);

  std::unique_ptr<TXmlItemDocument> m_document;
  TscItemList m_items;
  TscPageMetrics m_metrics;
  int32_t m_current_page = 0;
  bool m_laid_out = false; // the caption height comes from a layout
  bool m_saving_blocked = false;
  bool m_started = false; // the first load starts on the default page
  WideString m_moved_aside;
  TWeakRef<TdvVisualObject> m_page_strip;
  std::array<TWeakRef<TdvVisualObject>, kPageLayers> m_page_layers;
  TOwned<TkpCanvas> m_measure_canvas; // measures captions before tiles have canvases
};
