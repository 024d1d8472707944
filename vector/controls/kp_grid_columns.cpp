// The grid's columns and their cells: creating the visible band's cells, filling them from the
// grid, the cell focus rule and the handlers of in-place editing.

#include "vector/controls/kp_grid.h"

#include "rtl/class_builder.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_image_control.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/controls/kp_progress.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kEnterKey = 13;
constexpr uint16_t kEscapeKey = 27;
constexpr uint16_t kUpKey = 38;
constexpr uint16_t kDownKey = 40;

// The (column, row) a cell shows, from its TagString; false when it holds none.
bool CellPlace(const TkpObject *cell, int &col, int &row) {
  // The tag is the only record of which grid position a cell shows; UpdateColumn writes it with
  // plPointToString and this reads it back. A tag holding the point (2, 7) gives column 2, row 7.
  // An empty tag or a non-finite coordinate gives false and leaves col and row as they were.
  const std::string &tag = cell->TagString();
  if (tag.empty())
    return false;
  const TkpPoint p = plStringToPoint(tag);
  if (!std::isfinite(p.X) || !std::isfinite(p.Y))
    return false;
  col = static_cast<int>(std::trunc(p.X));
  row = static_cast<int>(std::trunc(p.Y));
  return true;
}

} // namespace

// A fresh column takes neither focus nor mouse hits; ApplyCellFocusRule opens single cells to both
// when they may be edited.
TkpColumn::TkpColumn(TComponent *owner) : TkpControl(owner) {
  SetAutoTranslate(true);
  SetSizeWithoutChange(100, 100);
  SetHitTest(false);
  SetCanFocused(false);
}

// Climbs the whole parent chain, since a column lies in the grid's scroll content and not directly
// in the grid. Gives null while the column is in no grid, which the callers here check for.
TkpCustomGrid *TkpColumn::Grid() const {
  for (TkpObject *o = Parent(); o; o = o->Parent())
    if (o->Is<TkpCustomGrid>())
      return static_cast<TkpCustomGrid *>(o);
  return nullptr;
}

// The position counts TkpColumn children only, so other children of the content do not shift it.
// With children column, other, column, the last one gets index 1. Gives -1 when the column is not
// a direct child of the grid's content.
int TkpColumn::ColumnIndex() const {
  TkpCustomGrid *grid = Grid();
  TkpScrollContent *content = grid ? grid->Content() : nullptr;
  if (!content || Parent() != content)
    return -1;
  int index = 0;
  for (int i = 0; i < content->ChildrenCount(); ++i) {
    TkpObject *child = content->Children(i);
    if (child == this)
      return index;
    if (child->Is<TkpColumn>())
      ++index;
  }
  return -1;
}

// Null means either an index out of range or a cell that has been freed, since m_cells holds weak
// references.
TkpControl *TkpColumn::Cells(int index) const {
  return index >= 0 && index < CellCount() ? m_cells[static_cast<size_t>(index)].Get() : nullptr;
}

// The column keeps its own caption and copies a changed one to the header item at the same index.
// Outside a grid ColumnIndex() is -1, for which the header has no item, so the caption is just
// stored.
void TkpColumn::SetHeader(const WideString &value) {
  if (!StoreChanged(m_header, value))
    return;
  TkpCustomGrid *grid = Grid();
  if (TkpHeader *header = grid ? grid->Header() : nullptr)
    if (TkpHeaderItem *item = header->Items(ColumnIndex()))
      item->SetText(value);
}

// The point is in the grid's coordinates, so it is made absolute before each cell tests it.
TkpControl *TkpColumn::CellControlByPoint(float x, float y) {
  TkpCustomGrid *grid = Grid();
  if (!grid)
    return nullptr;
  const TkpPoint at = grid->LocalToAbsolute({x, y});
  for (const TWeakRef<TkpControl> &ref : m_cells)
    if (TkpControl *cell = ref.Get(); cell && cell->Visible() && cell->PointInObject(at.X, at.Y))
      return cell;
  return nullptr;
}

// Hidden cells are skipped because hiding a cell leaves its old tag in place, and that tag could
// still name the wanted row.
TkpControl *TkpColumn::CellControlByRow(int row) {
  int col = 0, at = 0;
  for (const TWeakRef<TkpControl> &ref : m_cells)
    if (TkpControl *cell = ref.Get(); cell && cell->Visible() && CellPlace(cell, col, at))
      if (at == row)
        return cell;
  return nullptr;
}

// Each column kind overrides this to supply its own cell. The change handler is bound here, while
// the handlers common to all kinds are bound in UpdateColumn.
TkpControl *TkpColumn::CreateCellControl() {
  auto *cell = new TkpTextCell(this);
  cell->OnChange = TNotifyEvent::Bind<&TkpColumn::CellChanged>(this);
  return cell;
}

// Cells are reused rather than made per row: cell i shows row top + i, so scrolling only retags
// and refills them. With top row 5 and row height 20, cell 2 shows row 7 at y 40. m_updating stops
// nested calls and keeps CellChanged from writing the values filled in here back to the grid.
void TkpColumn::UpdateColumn() {
  TkpCustomGrid *grid = Grid();
  if (!grid || m_updating)
    return;
  const TWeakRef<TkpColumn> self(this);
  m_updating = true;
  // Freed cells must go first, or CellCount() would count them and no replacements would be made.
  std::erase_if(m_cells, [](const TWeakRef<TkpControl> &cell) { return !cell.Get(); });
  const int wanted = std::min(grid->RowCount(), grid->VisibleRows());
  while (CellCount() < wanted) {
    TkpControl *cell = CreateCellControl();
    if (!cell)
      break;
    cell->SetHitTest(false);
    cell->SetVisible(false);
    cell->SetLocked(true);
    cell->SetStored(false);
    cell->OnCanFocused = TkpCanFocusedEvent::Bind<&TkpColumn::CellCanFocused>(this);
    cell->OnEnterFocus = TNotifyEvent::Bind<&TkpColumn::CellEnterFocus>(this);
    cell->OnKeyDown = TkpKeyEvent::Bind<&TkpColumn::CellKeyDown>(this);
    AddObject(cell);
    m_cells.emplace_back(cell);
  }
  // Surplus cells are hidden and kept for when the band grows again.
  for (int i = std::max(wanted, 0); i < CellCount(); ++i)
    if (TkpControl *cell = Cells(i))
      cell->SetVisible(false);
  const int top = grid->GetTopRow(), col = ColumnIndex();
  for (int i = 0; i < wanted && self.Get(); ++i) {
    // Added in 64 bits so that a top row near the int limit cannot overflow before the comparison
    // with RowCount().
    const int64_t row = int64_t{top} + i;
    TkpControl *cell = Cells(i);
    if (!cell)
      continue;
    if (row >= grid->RowCount()) {
      cell->SetVisible(false);
      continue;
    }
    Variant value;
    grid->GetValue(col, static_cast<int>(row), value);
    // Fetching the value may run code that frees the column or the cell, so both are looked up
    // again. The column is tested first, because Cells() reads its members.
    if (!self.Get() || !(cell = Cells(i)))
      break;
    cell->SetVisible(true);
    cell->SetBounds(0, grid->RowHeight() * static_cast<float>(i), Width(), grid->RowHeight());
    cell->SetTagString(plPointToString({static_cast<float>(col), static_cast<float>(row)}));
    cell->SetData(value);
  }
  if (!self.Get())
    return;
  ApplyCellFocusRule();
  if (self.Get())
    m_updating = false;
}

// At most the cell at the grid's current column and selected row takes focus and mouse hits, and
// only if neither grid nor column is read-only. With column 2 and row 7 selected, just the cell
// tagged (2, 7) qualifies. A focused cell that no longer does gives the focus back to the grid.
void TkpColumn::ApplyCellFocusRule() {
  TkpCustomGrid *grid = Grid();
  if (!grid)
    return;
  const TWeakRef<TkpColumn> self(this);
  const bool editable = !grid->ReadOnly() && !m_read_only;
  const bool current = ColumnIndex() == grid->ColumnIndex();
  for (size_t i = 0; i < m_cells.size() && self.Get(); ++i) {
    TkpControl *cell = m_cells[i].Get();
    int col = 0, row = 0;
    if (!cell || !cell->Visible() || !CellPlace(cell, col, row))
      continue;
    const bool takes = editable && current && row == grid->Selected();
    cell->SetCanFocused(takes);
    cell->SetHitTest(takes);
    if (!takes && cell->IsFocused())
      grid->SetFocus();
  }
}

// The answer replaces whatever was passed in, so the grid's CanEditModify() and the column's
// read-only flag decide alone.
void TkpColumn::CellCanFocused(TObject *, bool &can) {
  TkpCustomGrid *grid = Grid();
  can = grid && grid->CanEditModify() && !m_read_only;
}

void TkpColumn::CellEnterFocus(TObject *sender) {
  TkpCustomGrid *grid = Grid();
  auto *cell = dynamic_cast<TkpControl *>(sender);
  if (!grid || !cell)
    return;
  const TWeakRef<TkpControl> held(cell);
  // Moving the current column may free the cell, hence the weak reference. The value kept
  // afterwards is what Escape restores.
  grid->SetColumnIndex(ColumnIndex());
  if (held.Get())
    m_edit_start = cell->GetData();
}

void TkpColumn::CellKeyDown(TObject *sender, uint16_t &key, char16_t &key_char, TShiftState shift) {
  TkpCustomGrid *grid = Grid();
  auto *cell = dynamic_cast<TkpControl *>(sender);
  if (!grid || !cell)
    return;
  // A refused character is cleared while the key code stays, so Enter, Escape and the arrows still
  // work below.
  if (key_char != 0 && !grid->CanEditAcceptKey(key_char))
    key_char = 0;
  const TWeakRef<TkpColumn> self(this);
  switch (key) {
  case kEnterKey:
    key = 0; // the cell confirms as it loses the focus, once
    grid->SetFocus();
    break;
  case kEscapeKey: {
    key = 0;
    // While m_cancelling is set, CellChanged ignores the change that restoring the old value may
    // raise, so nothing is written to the grid.
    m_cancelling = true;
    cell->SetData(m_edit_start);
    grid->Reset();
    if (self.Get())
      m_cancelling = false;
    break;
  }
  case kUpKey:
  case kDownKey: {
    // The key is saved before it is cleared for the caller. The grid takes the focus first, which
    // ends the editing, and then handles the arrow itself as a row move.
    uint16_t passed = key;
    char16_t none = 0;
    key = 0;
    const TWeakRef<TkpCustomGrid> held(grid);
    grid->SetFocus();
    if (held.Get())
      grid->KeyDown(passed, none, shift);
    break;
  }
  default:
    break;
  }
}

// The target comes from the cell's tag, not from the current selection, so the value lands in the
// row the cell shows. SetValue comes before EditingDone, and the weak reference covers a grid
// freed by the first call.
void TkpColumn::CellChanged(TObject *sender) {
  auto *cell = dynamic_cast<TkpControl *>(sender);
  TkpCustomGrid *grid = Grid();
  int col = 0, row = 0;
  if (!cell || !grid || m_updating || m_cancelling || !CellPlace(cell, col, row))
    return;
  const TWeakRef<TkpCustomGrid> held(grid);
  grid->SetValue(col, row, cell->GetData());
  if (held.Get())
    grid->EditingDone(col, row);
}

TAMSEL_PUBLISH(TkpColumn, b) {
  b.WideText("Header", &Self::Header, &Self::SetHeader);
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
}

// --- column kinds --------------------------------------------------------------------------------

TkpControl *TkpCheckColumn::CreateCellControl() {
  auto *cell = new TkpCheckCell(this);
  cell->OnChange = TNotifyEvent::Bind<&TkpCheckColumn::CellChanged>(this);
  return cell;
}

// A cell takes the column's range as it stands when the cell is created.
TkpControl *TkpProgressColumn::CreateCellControl() {
  auto *cell = new TkpProgressCell(this);
  cell->SetMin(m_min);
  cell->SetMax(m_max);
  return cell;
}

TkpPopupColumn::TkpPopupColumn(TComponent *owner)
    : TkpColumn(owner), m_items(MakeOwned<TkpWideStringList>()) {}

TkpPopupColumn::~TkpPopupColumn() = default;

TkpWideStrings *TkpPopupColumn::Items() const { return m_items.get(); }

// The strings are copied into the column's own list; null leaves that list unchanged.
void TkpPopupColumn::SetItems(const TkpWideStrings *value) {
  if (value)
    m_items->Assign(value);
}

TkpControl *TkpPopupColumn::CreateCellControl() {
  auto *cell = new TkpPopupCell(this);
  cell->SetItems(m_items.get());
  return cell;
}

TkpControl *TkpImageColumn::CreateCellControl() {
  auto *cell = new TkpImageCell(this);
  cell->SetEnableOpenDialog(false);
  return cell;
}

// Only non-empty texts are stored, so a row without an entry reads as an empty string.
WideString TkpStringColumn::Value(int row) const {
  const auto found = m_values.find(row);
  return found == m_values.end() ? WideString() : found->second;
}

void TkpStringColumn::SetValue(int row, const WideString &value) {
  if (value.empty())
    m_values.erase(row);
  else
    m_values[row] = value;
}

// Drops the rows from count upwards: Trim(3) keeps rows 0 to 2.
void TkpStringColumn::Trim(int count) {
  std::erase_if(m_values, [count](const auto &entry) { return entry.first >= count; });
}

TAMSEL_PUBLISH(TkpCheckColumn, b) {}
TAMSEL_PUBLISH(TkpProgressColumn, b) {
  b.Float("Min", &Self::Min, &Self::SetMin).Default(0.0f);
  b.Float("Max", &Self::Max, &Self::SetMax).Default(100.0f);
}
TAMSEL_PUBLISH(TkpPopupColumn, b) { b.Object("Items", &Self::Items, &Self::SetItems); }
TAMSEL_PUBLISH(TkpImageColumn, b) {}
TAMSEL_PUBLISH(TkpStringColumn, b) {}
