// The page layout: metrics from the settings and the window, a slot of its own for every item,
// the tiles in their page layers, and arranging by usage.

#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "util/string_utils.h"

#include <algorithm>
#include <vector>

namespace {

// Writes the value whatever it is (a default it never equals).
void WriteAlways(pugi::xml_node node, WideStringView name, int32_t value) {
  // A value of 0 gets the default 1 and any other value gets 0, so the two always differ and index
  // 0 or page 0 is stored explicitly.
  WriteXmlAttrInt(node, name, value, value == 0 ? 1 : 0);
}

// Bounds the slot table of LayoutTiles, which holds one flag per slot of every possible page, and
// the Capacity product.
constexpr int64_t kMaxItemsPerPage = 1 << 20;

int32_t IconSize() { return Launcher().IconSize; }
// At least 1 whatever is in memory, because PlaceTile divides an item's Index by it.
int32_t Columns() { return std::max(1, Launcher().itemCountEveryRow); }
int32_t Rows() { return std::max(1, Launcher().rowCountEveryPage); }

} // namespace

// Must run before LayoutTiles, which relies on PageCount being at least 1. With icon size 60, 7
// columns, a 1920 wide scene and margins of 100, a cell is 30 + 60 = 90 wide, the usable width is
// 1720 and the spacing is (1720 - 630 + 30) / 6, rounded to 187. The added half icon lets the last
// cell's spare width reach into the right margin.
void TscItemModel::ComputePageMetrics() {
  const int32_t s = IconSize(), c = Columns(), r = Rows();
  TscPageMetrics &m = m_metrics;
  m.SceneWidth = static_cast<int32_t>(Round(RootWidth));
  m.UsableHeight = static_cast<int32_t>(
      Round(RootHeight - static_cast<float>(Launcher().PageIndicatorBottomOffset)));
  m.CellWidth = static_cast<int32_t>(Round(s / 2.0)) + s;
  m.CellHeight = s + 3 + m.CaptionHeight;
  m.TileWidth = 2 * s;
  // Only a provisional height: once LayoutTiles has measured a caption, its own value is kept.
  if (!m_laid_out)
    m.TileHeight = 2 * s;
  m.UsableWidth = m.SceneWidth - 2 * Launcher().pageMarginsLeft;
  // One column has no gap to share out.
  m.ColumnSpacing = c > 1 ? static_cast<int32_t>(Round(
                                (m.UsableWidth - double(m.CellWidth) * c + s / 2.0) / (c - 1)))
                          : 0;
  // Columns and rows come from a file that can be edited by hand: their product stays a count.
  m.ItemsPerPage = static_cast<int32_t>(std::min<int64_t>(int64_t{c} * r, kMaxItemsPerPage));

  // The page count follows the highest page among the top-level items: pages 0, 2 and 2 give three
  // pages. An unreadable or negative page counts as 0, and the limit of 19 keeps the + 1 from
  // overflowing on a huge number before the clamp to kMaxPages.
  int32_t pages = 1, count = 0;
  for (pugi::xml_node node : m_document->document_element().children("item")) {
    int32_t page = 0;
    if (!TryStrToInt(std::string_view(node.attribute("page").value()), page))
      page = 0;
    page = std::max(0, page);
    pages = std::max(pages, std::min(page, 19) + 1);
    ++count;
  }
  m.PageCount = std::clamp(pages, 1, kMaxPages);
  m.ItemCount = count;
  m.Capacity = m.ItemsPerPage * m.PageCount;
  SetCurrentPage(m_current_page);
}

TdvVisualObject *TscItemModel::PageLayer(int n) const {
  return n >= 0 && n < kPageLayers ? m_page_layers[n].Get() : nullptr;
}

// Positions are centres, a page's being relative to the strip's centre. With three pages of width
// 1000 and page 1 current, the strip is 3000 wide at X 1500 - 1000 = 500, and the pages sit at
// -1000, 0 and 1000, so page 1 lands in the middle of the window.
void TscItemModel::ResizePageStrip() {
  TdvVisualObject *strip = PageStrip();
  if (!strip)
    return;
  const TscScenePause pause(strip);
  const float w = static_cast<float>(m_metrics.SceneWidth);
  const float h = static_cast<float>(m_metrics.UsableHeight);
  const float strip_width = m_metrics.PageCount * w;
  Guarded([&] {
    strip->SetWidth(strip_width);
    strip->SetHeight(h);
    strip->Position()->SetX(strip_width / 2 - m_current_page * w);
    strip->Position()->SetY(h / 2);
  });
  for (int i = 0; i < kPageLayers; ++i) {
    TdvVisualObject *page = PageLayer(i);
    if (!page)
      continue;
    Guarded([&] {
      // A layer past the page count is hidden, not freed, so it can serve again when the count
      // grows.
      if (i >= m_metrics.PageCount) {
        page->SetVisible(false);
        return;
      }
      page->SetWidth(w);
      page->SetHeight(h);
      page->Position()->SetX((w - strip_width) / 2 + i * w);
      page->Position()->SetY((h - h) / 2);
    });
  }
}

// Gives each item a free slot, writes changed places back to its node, positions its tile and
// saves at the end. Items claim slots in list order, so of two items stored on the same slot the
// earlier one keeps it and the later one moves on.
void TscItemModel::LayoutTiles() {
  const int32_t s = IconSize();
  const int32_t per_page = std::max(1, m_metrics.ItemsPerPage);
  ResizePageStrip();
  const TscScenePause pause(PageStrip());
  // Slots in use, by page x items per page + slot; pages stay below 9.
  std::vector<bool> used(static_cast<size_t>(kMaxPages) * per_page, false);
  const auto taken = [&](int32_t page, int32_t slot) {
    return used[static_cast<size_t>(page) * per_page + slot];
  };

  m_items.Sort(CompareItemKeys);
  if (Launcher().AutoArrangeIconsByUsage)
    ArrangeByUsage(m_items);

  bool first = true, grown = false;
  for (int i = 0; i < m_items.Count(); ++i) {
    TscItemData *item = m_items.Items(i);
    if (!item)
      continue;
    // The first item's caption sets the height for all tiles. With icon size 60 and a caption of
    // 30, the tile is max(90 + 30 + 8, 120) = 128 high and the cell 93.
    if (first) {
      first = false;
      m_metrics.CaptionHeight = MeasureCaptionHeight(item);
      m_metrics.CellHeight = s + 3 + m_metrics.CaptionHeight;
      m_metrics.TileHeight =
          static_cast<int32_t>(Round(std::max(1.5 * s + m_metrics.CaptionHeight + 8, 2.0 * s)));
      m_laid_out = true;
    }

    // A page outside the pages takes a slot of the last page; a negative index counts 0.
    int32_t page = std::clamp(item->Page, 0, m_metrics.PageCount - 1);
    // Auto-arrange searches from slot 0 and so closes gaps; otherwise the search starts at the
    // stored index. With 35 slots a page, an index of 40 fails at once and the search goes on at
    // slot 0 of the next page.
    int32_t slot = Launcher().AutoArrangeIcons ? 0 : std::max(0, item->Index);
    for (int tries = 0;; ++tries) {
      while (slot < per_page && taken(page, slot))
        ++slot;
      if (slot < per_page)
        break;
      slot = 0;
      ++page;
      if (page < m_metrics.PageCount)
        continue;
      // Here page equals the old PageCount, so it is the number of the page being added. The slot
      // table already covers kMaxPages and need not grow.
      if (m_metrics.PageCount < kMaxPages) {
        // The next page does not exist yet: it is added.
        ++m_metrics.PageCount;
        m_metrics.Capacity = per_page * m_metrics.PageCount;
        if (PageStrip())
          NewPageLayer(page);
        grown = true;
        continue;
      }
      // Every page holds its share: the first free slot from the first page.
      page = 0;
      // The first wrap comes before this limit, so the loop ends only after a whole pass from page
      // 0 found no free slot.
      if (tries > kMaxPages)
        break;
    }
    if (slot != item->Index) {
      item->Index = slot;
      WriteAlways(item->Node, u"index", slot);
    }
    if (page != item->Page) {
      item->Page = page;
      WriteAlways(item->Node, u"page", page);
    }
    // The key has to follow the new place, because the closing sort orders the list by it.
    const std::string key = ItemKey(item->Page, item->Index);
    if (m_items.Keys(i) != key)
      m_items.SetKey(i, key);
    used[static_cast<size_t>(item->Page) * per_page + item->Index] = true;

    Guarded([&] { PlaceTile(item); });
    if (item->IsFolder && item->Children.Count() > 0) {
      RenumberChildren(item);
      LayoutFolderChildren(item);
    }
  }
  m_items.Sort(CompareItemKeys);
  // The strip was sized before the loop, so added pages need a second pass.
  if (grown)
    ResizePageStrip();
  if (Hooks.UpdatePageIndicator)
    Guarded([&] { Hooks.UpdatePageIndicator(); });
  else
    for (int n = 0; n < kPageLayers; ++n)
      if (TdvVisualObject *layer = PageLayer(n))
        Guarded([&] { layer->SetVisible(n == m_current_page); });
  SaveItemsIfModified();
}

// Tile positions are centres measured from the page's centre. For a tile 120 wide on a 1920 wide
// page with margin 100, column 0 gets -900 - 30 + 100 = -830: the tile's left edge is 70 from the
// page's edge, and its middle half starts at the margin. With 7 columns, index 9 is row 1, column
// 2.
void TscItemModel::PlaceTile(TscItemData *item) {
  const int32_t c = Columns();
  const float w = static_cast<float>(m_metrics.TileWidth);
  const float h = static_cast<float>(m_metrics.TileHeight);
  TdvVisualObject *page_layer = PageLayer(std::clamp(item->Page, 0, m_metrics.PageCount - 1));
  float pw = static_cast<float>(m_metrics.SceneWidth);
  float ph = static_cast<float>(m_metrics.UsableHeight);
  if (page_layer) {
    pw = page_layer->Width();
    ph = page_layer->Height();
  }
  const int32_t row = item->Index / c, column = item->Index % c;
  item->HomeX = (w - pw) / 2 - w / 4 + Launcher().pageMarginsLeft +
                column * static_cast<float>(m_metrics.CellWidth + m_metrics.ColumnSpacing);
  item->HomeY = (h - ph) / 2 - h / 4 + Launcher().pageMarginsTop +
                row * static_cast<float>(m_metrics.CellHeight + Launcher().IconVertSpace);
  // The home position is set even for an item without a layer.
  TdvGUIObjectLayer *layer = item->Layer.Get();
  if (!layer)
    return;
  layer->SetWidth(w);
  layer->SetHeight(h);
  if (page_layer && layer->Parent() != page_layer) {
    if (!Guarded([&] { layer->SetParent(page_layer); }))
      if (TdvVisualObject *first = PageLayer(0))
        Guarded([&] { layer->SetParent(first); });
  }
  // Read back from the layer, since the move to its page may have failed and left it on page 0 or
  // its former parent.
  item->Container = static_cast<TdvVisualObject *>(layer->Parent());
  layer->Position()->SetX(item->HomeX);
  layer->Position()->SetY(item->HomeY);
  PlaceTileParts(item);
}

// Sets only the size and inner parts of the children's tiles, not their positions.
void TscItemModel::LayoutFolderChildren(TscItemData *folder) {
  if (!folder)
    return;
  for (const TscItemEntry &entry : folder->Children.Entries()) {
    TscItemData *child = entry.Item;
    TdvGUIObjectLayer *layer = child ? child->Layer.Get() : nullptr;
    if (!layer)
      continue;
    Guarded([&] {
      layer->SetWidth(static_cast<float>(m_metrics.TileWidth));
      layer->SetHeight(static_cast<float>(m_metrics.TileHeight));
      PlaceTileParts(child);
    });
  }
}

// Closes gaps while keeping the order: indexes 0, 2, 5 become 0, 1, 2. Children always get page 0,
// so the index alone tells their keys apart.
void TscItemModel::RenumberChildren(TscItemData *folder) {
  if (!folder)
    return;
  TscItemList &children = folder->Children;
  children.Sort(CompareItemIndex);
  for (int i = 0; i < children.Count(); ++i) {
    TscItemData *child = children.Items(i);
    if (!child)
      continue;
    if (child->Index != i)
      WriteXmlAttrInt(child->Node, u"index", i, 0);
    child->Page = 0;
    child->Index = i;
    const std::string key = ItemKey(0, i);
    if (children.Keys(i) != key)
      children.SetKey(i, key);
  }
  children.Sort(CompareItemIndex);
  SaveItemsIfModified();
}

// Walks the ranking from its end and moves each match to the front, so the best ranked item ends
// up first. Ranking A, B turns C, B, A into B, C, A and then A, B, C. Folders and unranked items
// keep their relative order, and a failing hook leaves the list as it was.
void TscItemModel::ArrangeByUsage(TscItemList &list) {
  if (!Hooks.UsageRanking)
    return;
  const std::vector<WideString> ranking =
      GuardedOr(std::vector<WideString>(), [&] { return Hooks.UsageRanking(); });
  for (auto path = ranking.rbegin(); path != ranking.rend(); ++path) {
    for (int i = 0; i < list.Count(); ++i) {
      const TscItemData *item = list.Items(i);
      if (item && !item->IsFolder && WideSameTextTrim(item->Path, *path)) {
        list.Move(i, 0);
        break;
      }
    }
  }
}

// Reorders m_items as a side effect; a negative index from the lookup counts as 0.
int TscItemModel::UsagePosition(const TscItemData *item) {
  ArrangeByUsage(m_items);
  return std::max(0, m_items.IndexOfItem(item));
}

void TscItemModel::SetAsDefaultPage() { SetDefPageIndex(m_current_page); }

// Choices 0 to 2 pick a fixed size and 3 the custom one; any other choice is ignored.
void TscItemModel::SetViewIconSize(int choice) {
  static constexpr int32_t kSizes[] = {100, 72, 60};
  if (choice < 0 || choice > 3)
    return;
  SetIconSize(choice == 3 ? Launcher().CustomIconSize : kSizes[choice]);
}

void TscItemModel::SetIconSize(int32_t size) {
  // Runs after the new size is in memory, where both calls read it; the metrics come first because
  // the tiles are placed from them.
  SetLauncherSetting(&LauncherSettings::IconSize, std::clamp(size, 32, 256), [this] {
    ComputePageMetrics();
    LayoutTiles();
  });
}
