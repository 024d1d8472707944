/*
 * Lays out, paints and drives a table whose rows are only a count and a height, while its columns
 * are real children of the scroll content. A row number and a content position convert into each
 * other through the row height, and the scroll bar's value decides which row is on top. Layout,
 * scrolling and style changes all end in the same refreshes: columns are moved to the top row and
 * refilled, header items matched to them, and the selection placed last because it depends on
 * both. Style parts are held through weak references, so the code must work while they are absent.
 */
#include "vector/controls/kp_grid.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

namespace {

// Row height is a divisor throughout the grid, so this floor also keeps it away from zero.
constexpr float kMinRowHeight = 5;
constexpr float kMinColumnWidth = 10;
constexpr uint16_t kPageUpKey = 33;
constexpr uint16_t kPageDownKey = 34;
constexpr uint16_t kEndKey = 35;
constexpr uint16_t kHomeKey = 36;
constexpr uint16_t kLeftKey = 37;
constexpr uint16_t kUpKey = 38;
constexpr uint16_t kRightKey = 39;
constexpr uint16_t kDownKey = 40;
constexpr uint16_t kF2Key = 0x71;

TkpColumn *AsColumn(TkpObject *object) {
  return object && object->Is<TkpColumn>() ? static_cast<TkpColumn *>(object) : nullptr;
}

// Integers from floats only within their range; NaN gives 0.
int TruncToInt(double value) {
  // NaN must leave here: std::clamp would hand it on, and converting it to int is undefined.
  if (std::isnan(value))
    return 0;
  // Truncation is toward zero, so -0.5 gives 0 and -1.4 gives -1. Both limits are exact in double,
  // which keeps the cast within int range.
  return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

} // namespace

TkpCustomGrid::TkpCustomGrid(TComponent *owner)
    : TkpScrollBox(owner), m_alternating_fill(MakeOwned<TkpBrush>()),
      m_line_fill(MakeOwned<TkpBrush>()) {
  // These colours hold until ApplyStyle finds brush resources and assigns them over these.
  m_alternating_fill->SetSolidColor(0x20000000u);
  m_line_fill->SetSolidColor(0xFF202020u);
  SetCanFocused(true);
  SetAutoCapture(true);
  SetSizeWithoutChange(100, 100);
}

TkpCustomGrid::~TkpCustomGrid() = default;

// --- rows and columns ----------------------------------------------------------------------------

void TkpCustomGrid::SetRowCount(int value) {
  value = std::max(0, value);
  if (!StoreChanged(m_row_count, value))
    return;
  // Realigning can reach outside handlers that free the grid, so members are read again only after
  // the weak reference answers. Shrinking 100 rows to 10 with row 50 selected moves the selection
  // to row 9; with a count of 0 the selected number is left as it is and UpdateSelection hides its
  // visuals.
  const TWeakRef<TkpCustomGrid> self(this);
  RowCountChanged();
  Realign();
  if (self.Get() && m_row_count > 0 && m_selected > m_row_count - 1)
    SetSelected(m_row_count - 1);
}

void TkpCustomGrid::SetRowHeight(float value) {
  if (!(value >= kMinRowHeight)) // NaN too
    value = kMinRowHeight;
  // Only positive infinity gets this far, since negative infinity was raised to the minimum. It is
  // refused and the former height stays.
  if (std::isinf(value))
    return;
  StoreRealign(m_row_height, value);
}

// The two extra rows cover one cut at the top and one cut at the bottom. A client height of 100
// with rows of 21 gives 4 + 2 = 6: five rows span 105 units and would leave a gap once the first
// one is scrolled mostly out.
int TkpCustomGrid::VisibleRows() const { return TruncToInt(ClientHeight() / m_row_height) + 2; }

int TkpCustomGrid::GetTopRow() {
  if (!VScrollBar())
    return 0;
  // A row partly scrolled out still counts as the top row: value 50 with rows of 21 gives row 2,
  // whose first 8 units are hidden.
  return TruncToInt(VScrollValue() / m_row_height);
}

int TkpCustomGrid::ColumnCount() const {
  TkpScrollContent *content = Content();
  int count = 0;
  // The content also holds selection items, so a column's index is its rank among columns and can
  // differ from its child index.
  for (int i = 0; content && i < content->ChildrenCount(); ++i)
    if (AsColumn(content->Children(i)))
      ++count;
  return count;
}

TkpColumn *TkpCustomGrid::ColumnByIndex(int index) const {
  TkpScrollContent *content = Content();
  if (!content || index < 0)
    return nullptr;
  // The index is decremented only when the child is a column, because && stops before it
  // otherwise. For the children selection item, A, B and index 1, the item is skipped, A lowers
  // the index to 0 and B is returned.
  for (int i = 0; i < content->ChildrenCount(); ++i)
    if (TkpColumn *column = AsColumn(content->Children(i)); column && index-- == 0)
      return column;
  return nullptr;
}

int TkpCustomGrid::RowByPoint(float x, float y) {
  TkpScrollContent *content = Content();
  if (!content)
    return -1;
  // Going through absolute coordinates takes the scroll offset into account. The result is not
  // limited to existing rows and may be negative above the content, so callers rely on SetSelected
  // to clamp it.
  const TkpPoint at = content->AbsoluteToLocal(LocalToAbsolute({x, y}));
  return TruncToInt(at.Y / m_row_height);
}

TkpColumn *TkpCustomGrid::ColumnByPoint(float x, float y) {
  TkpScrollContent *content = Content();
  if (!content)
    return nullptr;
  const TkpPoint at = LocalToAbsolute({x, y});
  const TkpRect mine = GetUpdateRect();
  for (int i = 0; i < content->ChildrenCount(); ++i) {
    TkpColumn *column = AsColumn(content->Children(i));
    // A column scrolled wholly outside the grid's own rectangle is passed over before its hit
    // test. Where columns overlap, the first child wins.
    if (column && column->Visible() && plIntersectRect(column->GetUpdateRect(), mine) &&
        column->PointInObject(at.X, at.Y))
      return column;
  }
  return nullptr;
}

void TkpCustomGrid::AddObject(TkpObject *child) {
  TkpScrollContent *content = Content();
  // Without a content even a column falls through to the plain AddObject below.
  if (content && (AsColumn(child) || dynamic_cast<TkpSelectionItem *>(child))) {
    content->AddObject(child);
    return;
  }
  TkpControl::AddObject(child);
}

void TkpCustomGrid::ContentAddObject(TkpObject *child) {
  // Inside an update no realign is requested; GetContentBounds would skip the columns then anyway.
  if (AsColumn(child) && UpdateCount() == 0)
    Realign();
}

void TkpCustomGrid::ContentRemoveObject(TkpObject *child) {
  if (AsColumn(child) && UpdateCount() == 0)
    Realign();
}

// --- values --------------------------------------------------------------------------------------

void TkpCustomGrid::GetValue(int, int, Variant &value) { value = Variant(); }

void TkpCustomGrid::SetValue(int, int, const Variant &) {}

bool TkpCustomGrid::CanEditAcceptKey(char16_t) { return true; }

bool TkpCustomGrid::CanEditModify() { return !m_read_only; }

void TkpCustomGrid::Reset() { SetFocus(); }

void TkpCustomGrid::EditingDone(int col, int row) {
  if (OnEdititingDone) {
    // A copy is called, so the delegate being run outlives a handler that clears or replaces the
    // event.
    const TOnEdititingDone handler = OnEdititingDone;
    handler(this, col, row);
  }
}

void TkpGrid::GetValue(int col, int row, Variant &value) {
  // Cleared first, so without a handler the caller gets an empty value and not whatever it passed
  // in.
  value = Variant();
  if (OnGetValue) {
    const TOnGetValue handler = OnGetValue;
    handler(this, col, row, value);
  }
}

void TkpGrid::SetValue(int col, int row, const Variant &value) {
  if (OnSetValue) {
    const TOnSetValue handler = OnSetValue;
    handler(this, col, row, value);
  }
}

TkpStringGrid::TkpStringGrid(TComponent *owner) : TkpCustomGrid(owner) { SetResource("gridstyle"); }

void TkpStringGrid::GetValue(int col, int row, Variant &value) {
  auto *column = dynamic_cast<TkpStringColumn *>(ColumnByIndex(col));
  value = Variant(column && row >= 0 && row < RowCount() ? column->Value(row) : WideString());
}

void TkpStringGrid::SetValue(int col, int row, const Variant &value) {
  auto *column = dynamic_cast<TkpStringColumn *>(ColumnByIndex(col));
  if (column && row >= 0 && row < RowCount())
    column->SetValue(row, value.ToWideString());
}

WideString TkpStringGrid::Cells(int col, int row) {
  Variant value;
  GetValue(col, row, value);
  return value.ToWideString();
}

void TkpStringGrid::SetCells(int col, int row, const WideString &value) {
  // This only stores the string; the cell control has to be refreshed separately. That refresh is
  // left out while the column is filling itself, which would re-enter UpdateColumn, and while the
  // cell has the focus, so that text being edited is not overwritten.
  SetValue(col, row, Variant(value));
  // A cell of the visible band shows the new string at once.
  if (TkpColumn *column = ColumnByIndex(col); column && row >= 0 && row < RowCount())
    if (TkpControl *cell = column->CellControlByRow(row))
      if (!column->Updating() && !cell->IsFocused())
        column->UpdateColumn();
}

// Runs from SetRowCount before the realign, so the cells are refilled from trimmed columns. Going
// from 100 rows to 10 and back to 100 leaves rows 10 to 99 empty.
void TkpStringGrid::RowCountChanged() {
  for (int i = 0; i < ColumnCount(); ++i)
    if (auto *column = dynamic_cast<TkpStringColumn *>(ColumnByIndex(i)))
      column->Trim(RowCount());
}

// --- selection -----------------------------------------------------------------------------------

void TkpCustomGrid::SetSelected(int row) {
  // The test uses the row as passed, before clamping: asking for row 200 of 100 while row 99 is
  // selected still goes on and scrolls row 99 into view.
  if (row == m_selected)
    return;
  // The outer max matters for an empty grid, where the upper limit is -1: the result is then 0,
  // never a negative row.
  row = std::max(0, std::min(row, m_row_count - 1));
  m_selected = row;
  const TWeakRef<TkpCustomGrid> self(this);
  if (TkpScrollBar *bar = VScrollBar(); bar && bar->Visible()) {
    // Scrolls by the least amount that shows the whole row. The top row is included in the first
    // test because it may be partly hidden. Row 10 of height 21 starts at 210; with a client
    // height of 100 and value 0, 210 > 79, so the bar goes to 131 and the row's end, 231, meets
    // the lower edge.
    const float at = static_cast<float>(row) * m_row_height;
    if (GetTopRow() >= row)
      bar->SetValue(at);
    // Setting the value above can run handlers, so the grid and its bar are checked again before
    // the second test.
    if (self.Get() && VScrollBar() == bar && at > ClientHeight() + bar->Value() - m_row_height)
      bar->SetValue(m_row_height + at - ClientHeight());
  }
  if (self.Get())
    UpdateSelection();
}

void TkpCustomGrid::SetColumnIndex(int value) {
  if (value == m_column_index)
    return;
  // Unlike a row, the index is stored unclamped. One that names no column simply finds none, and
  // the focus frame is hidden.
  m_column_index = value;
  const TWeakRef<TkpCustomGrid> self(this);
  UpdateSelection();
  TkpColumn *column = self.Get() ? ColumnByIndex(value) : nullptr;
  TkpScrollBar *bar = HScrollBar();
  if (!column || !bar || !bar->Visible())
    return;
  // A column starting left of the view is aligned to the left edge, one ending beyond it to the
  // right edge. With x 150, width 80 and a client width of 200 at value 0, the bar moves to 30.
  const float x = column->Position()->X(), view = bar->Value();
  if (x < view)
    bar->SetValue(x);
  else if (x + column->Width() > view + ClientWidth())
    bar->SetValue(x + column->Width() - ClientWidth());
}

void TkpCustomGrid::SetShowHeader(bool value) {
  if (!StoreChanged(m_show_header, value))
    return;
  // Without a header only the flag is kept, and ApplyStyle applies it to the next one.
  if (TkpHeader *header = m_header.Get())
    header->SetVisible(value);
}

void TkpCustomGrid::SetShowSelectedCell(bool value) {
  if (StoreChanged(m_show_selected_cell, value))
    UpdateSelection();
}

TkpVisualObject *TkpCustomGrid::SelectionCopy() const {
  return m_pool.empty() ? nullptr : m_pool.front().Get();
}

void TkpCustomGrid::UpdateSelection() {
  TkpVisualObject *templ = m_selection.Get();
  TkpVisualObject *parent = templ ? templ->VisualParent() : nullptr;
  TkpScrollContent *content = Content();
  if (!templ || !parent || !content || ColumnCount() == 0)
    return;
  const TWeakRef<TkpCustomGrid> self(this);
  // Copies that were freed elsewhere leave empty references. Removing them here is what lets the
  // code below use the remaining entries without a null test.
  std::erase_if(m_pool, [](const TWeakRef<TkpVisualObject> &copy) { return !copy.Get(); });
  TkpVisualObject *focus = m_focus.Get();
  if (m_row_count == 0) {
    for (const auto &copy : m_pool)
      copy.Get()->SetVisible(false);
    if (focus)
      focus->SetVisible(false);
    return;
  }
  // The style's own selection object serves only as a template and stays hidden. One clone is made
  // on first need and then reused, as a sibling of the template so that both share the parent's
  // coordinates.
  if (m_pool.empty()) {
    auto *copy = AsVisual(templ->Clone(this));
    if (!copy)
      return;
    copy->SetResourceName("");
    parent->AddObject(copy);
    copy->SetStored(false);
    m_pool.emplace_back(copy);
  }
  // The row's corner is taken from content to parent coordinates, which brings in the scroll
  // offset: row 3 of height 21 lies at 63 in the content and at 13 in the viewport when scrolled
  // by 50.
  const TkpPoint at = parent->AbsoluteToLocal(
      content->LocalToAbsolute({0, static_cast<float>(m_selected) * m_row_height}));
  const float width = std::max(content->Width(), ClientWidth());
  // Cut to the viewport: a row partly scrolled out shows only its visible part.
  TkpRect view{0, 0, parent->Width(), parent->Height()};
  if (TkpVisualObject *viewport = Viewport()) {
    const TkpPoint tl = parent->AbsoluteToLocal(viewport->LocalToAbsolute({0, 0}));
    const TkpPoint br =
        parent->AbsoluteToLocal(viewport->LocalToAbsolute({viewport->Width(), viewport->Height()}));
    view = {tl.X, tl.Y, br.X, br.Y};
  }
  // A rectangle that misses the view hides the object and leaves its old bounds. One from -8 to 13
  // in a view starting at 0 is cut to 0 to 13.
  auto place = [&view](TkpVisualObject *object, TkpRect r) {
    TkpRect cut;
    const bool meets = plRectIntersection(cut, r, view);
    object->SetVisible(meets);
    if (meets)
      object->SetBounds(cut.Left, cut.Top, cut.Right - cut.Left, cut.Bottom - cut.Top);
  };
  place(m_pool.front().Get(), {at.X, at.Y, at.X + width, at.Y + m_row_height});
  for (size_t i = 1; i < m_pool.size(); ++i)
    if (TkpVisualObject *surplus = m_pool[i].Get())
      surplus->SetVisible(false);
  // The frame is made visible first, but place has the last word and hides it again when the cell
  // is scrolled out. Padding is taken off each side of the cell before the cut.
  if (focus) {
    TkpColumn *column = ColumnByIndex(m_column_index);
    const bool shown = m_show_selected_cell && column;
    focus->SetVisible(shown);
    if (shown) {
      focus->BringToFront();
      const TkpBounds &pad = *focus->Padding();
      const float x = at.X + column->Position()->X();
      place(focus, {x + pad.Left(), at.Y + pad.Top(), x + column->Width() - pad.Right(),
                    at.Y + m_row_height - pad.Bottom()});
    }
  }
  // Which cell may take the focus depends on the selected row and current column, so each column
  // applies its rule again after either changes.
  for (int i = 0; i < ColumnCount() && self.Get(); ++i)
    if (TkpColumn *column = ColumnByIndex(i))
      column->ApplyCellFocusRule();
}

// --- layout --------------------------------------------------------------------------------------

void TkpCustomGrid::UpdateColumns() {
  const TWeakRef<TkpCustomGrid> self(this);
  // Columns do not span the content; they follow the scroll in whole rows. At value 50 with rows
  // of 21 they sit at 42, which puts their first cell 8 units above the view.
  const float top = static_cast<float>(GetTopRow()) * m_row_height;
  for (int i = 0; i < ColumnCount() && self.Get(); ++i)
    if (TkpColumn *column = ColumnByIndex(i)) {
      column->Position()->SetY(top);
      column->UpdateColumn();
    }
}

void TkpCustomGrid::UpdateHeader() {
  TkpHeader *header = m_header.Get();
  if (!header)
    return;
  header->BeginUpdate();
  // The header lies outside the scrolled content, so it is shifted by hand to stay above the
  // columns.
  header->SetOffset(-HScrollValue());
  const int columns = ColumnCount();
  TkpHeaderItem *filler = header->Filler();
  // Items are matched to columns purely by position, so the counts must agree before captions and
  // widths are copied. The items are generated and therefore marked as not stored.
  while (header->ItemCount() < columns) {
    auto *item = new TkpHeaderItem(nullptr);
    item->SetLocked(true);
    item->SetStored(false);
    header->AddObject(item);
  }
  // The loop ends only because Free takes the item out of the header at once.
  while (header->ItemCount() > columns)
    header->Items(header->ItemCount() - 1)->Free();
  // Items added above land behind the filler, so it is moved back to the end.
  if (filler)
    filler->SetIndex(header->ChildrenCount() - 1);
  for (int i = 0; i < columns; ++i) {
    TkpColumn *column = ColumnByIndex(i);
    TkpHeaderItem *item = header->Items(i);
    if (!column || !item)
      continue;
    item->SetText(column->Header());
    item->SetWidth(column->Width());
  }
  header->EndUpdate();
  header->Realign();
}

void TkpCustomGrid::GetContentBounds(TkpRect &bounds) {
  // This fallback, the grid's own size, is what the caller gets during an update or while a
  // viewport or content is lacking.
  bounds = {0, 0, Width(), Height()};
  TkpVisualObject *viewport = Viewport();
  if (UpdateCount() > 0 || !viewport || !Content())
    return;
  TkpRect r{0, 0, viewport->Width(), viewport->Height()};
  const TWeakRef<TkpCustomGrid> self(this);
  const float top = static_cast<float>(GetTopRow()) * m_row_height;
  float x = r.Left;
  const int columns = ColumnCount();
  // Columns are laid side by side from a running x, and invisible ones take up their width as
  // well. Widths 80 and 120 start at 0 and 80 and give an extent of 200. The count is taken once,
  // so the loop can test the weak reference without touching a freed grid.
  for (int i = 0; i < columns && self.Get(); ++i)
    if (TkpColumn *column = ColumnByIndex(i)) {
      column->SetBounds(x, top, column->Width(), ClientHeight());
      column->UpdateColumn();
      x += column->Width();
    }
  if (!self.Get())
    return;
  if (columns > 0)
    r.Right = x;
  r.Bottom = r.Top + static_cast<float>(m_row_count) * m_row_height;
  // The content is never smaller than the viewport: 3 rows of 21 make 63, which a viewport of 100
  // raises to 100.
  r.Right = std::max(r.Right, r.Left + viewport->Width());
  r.Bottom = std::max(r.Bottom, r.Top + viewport->Height());
  bounds = r;
  UpdateColumns();
  if (self.Get())
    UpdateHeader();
  if (self.Get())
    UpdateSelection();
}

void TkpCustomGrid::HScrollChange(TObject *sender) {
  const TWeakRef<TkpCustomGrid> self(this);
  // The base runs first so that the header reads the new scroll value. Moving sideways changes no
  // cell's row, so the columns are not refilled.
  TkpScrollBox::HScrollChange(sender);
  if (self.Get())
    UpdateHeader();
  if (self.Get())
    UpdateSelection();
}

void TkpCustomGrid::VScrollChange(TObject *sender) {
  const TWeakRef<TkpCustomGrid> self(this);
  TkpScrollBox::VScrollChange(sender);
  // Scrolling down changes which rows the cells stand for, so they are refilled; the header
  // depends only on the horizontal value and is left alone.
  if (self.Get())
    UpdateColumns();
  if (self.Get())
    UpdateSelection();
}

// --- style and painting --------------------------------------------------------------------------

void TkpCustomGrid::ApplyStyle() {
  const TWeakRef<TkpCustomGrid> self(this);
  // Dropped before the new style comes in, so that UpdateSelection clones the new template and
  // does not reuse a copy of the old one.
  m_pool.clear();
  TkpScrollBox::ApplyStyle();
  if (!self.Get())
    return;
  // Stripes and lines are painted by the viewport's events, and m_rows_part remembers it so that
  // the handlers can convert content positions to its coordinates.
  if (TkpVisualObject *viewport = Viewport()) {
    viewport->OnBeforePaint = TOnPaintEvent::Bind<&TkpCustomGrid::PaintRows>(this);
    viewport->OnPaint = TOnPaintEvent::Bind<&TkpCustomGrid::PaintLines>(this);
    m_rows_part = TWeakRef<TkpVisualObject>(viewport);
  }
  // Header, selection and focus parts are each optional in a style; the methods using them test
  // their references first.
  if (auto *header = dynamic_cast<TkpHeader *>(FindResource("header"))) {
    m_header = TWeakRef<TkpHeader>(header);
    header->OnRealignItem = TkpOnRealignItemEvent::Bind<&TkpCustomGrid::HeaderRealignItem>(this);
    header->OnResizeItem = TkpOnResizeItemEvent::Bind<&TkpCustomGrid::HeaderResizeItem>(this);
    header->SetVisible(m_show_header);
  }
  if (TkpVisualObject *selection = AsVisual(FindResource("selection"))) {
    selection->SetVisible(false);
    m_selection = TWeakRef<TkpVisualObject>(selection);
  }
  if (TkpVisualObject *focus = AsVisual(FindResource("focus"))) {
    focus->SetVisible(false);
    m_focus = TWeakRef<TkpVisualObject>(focus);
  }
  // Found whatever the case of their names.
  if (auto *brush = dynamic_cast<TkpBrushObject *>(FindResource("AlternatingRowBackground")))
    m_alternating_fill->Assign(brush->Brush());
  if (auto *brush = dynamic_cast<TkpBrushObject *>(FindResource("LineFill")))
    m_line_fill->Assign(brush->Brush());
  UpdateColumns();
  if (self.Get())
    UpdateHeader();
  if (self.Get())
    UpdateSelection();
}

void TkpCustomGrid::FreeStyle() {
  TkpScrollBox::FreeStyle();
  m_selection = {};
  m_focus = {};
  m_header = {};
  m_rows_part = {};
  m_pool.clear(); // the copy goes with the style copy
}

void TkpCustomGrid::PaintRows(TObject *, TkpCanvas *canvas, const TkpRect &) {
  TkpScrollContent *content = Content();
  TkpVisualObject *viewport = m_rows_part.Get();
  if (!canvas || !content || !viewport || !m_alternating)
    return;
  canvas->Fill()->Assign(m_alternating_fill.get());
  const TkpPoint offset = viewport->AbsoluteToLocal(content->LocalToAbsolute({0, 0}));
  const float opacity = GetAbsoluteOpacity();
  const int top = GetTopRow(), rows = std::min(m_row_count, VisibleRows());
  const float width = std::max(content->Width(), ClientWidth());
  for (int i = 0; i < rows; ++i) {
    // Widened before adding, because the top row can be as large as int allows. Parity comes from
    // the real row number, so stripes travel with their rows: with row 3 on top, rows 3, 5 and 7
    // are filled.
    const int64_t row = int64_t{top} + i;
    if (row % 2 == 0 || row >= m_row_count)
      continue;
    const float y = offset.Y + static_cast<float>(row) * m_row_height;
    canvas->FillRect({offset.X, y, offset.X + width, y + m_row_height}, 0, 0, TkpCorners{},
                     opacity);
  }
}

void TkpCustomGrid::PaintLines(TObject *, TkpCanvas *canvas, const TkpRect &rect) {
  TkpScrollContent *content = Content();
  TkpVisualObject *viewport = m_rows_part.Get();
  if (!canvas || !content || !viewport || !(m_show_horz_lines || m_show_vert_lines))
    return;
  // Pairs with RestoreCanvas at the end, which undoes the clip and stroke changes; a return added
  // in between would leave them on the canvas.
  const uint32_t state = canvas->SaveCanvas();
  canvas->IntersectClipRect(rect);
  canvas->Stroke()->Assign(m_line_fill.get());
  canvas->SetStrokeThickness(1);
  const TkpPoint offset = viewport->AbsoluteToLocal(content->LocalToAbsolute({0, 0}));
  const float opacity = GetAbsoluteOpacity();
  const int top = GetTopRow(), rows = std::min(m_row_count, VisibleRows());
  const float width = std::max(content->Width(), ClientWidth());
  if (m_show_horz_lines)
    for (int i = 0; i <= rows; ++i) {
      // One line more than there are rows, to close the last one. The half unit puts a line of
      // thickness 1 on whole units: below row 0 of height 21 it is centred at 20.5 and covers 20
      // to 21.
      const float y = offset.Y + static_cast<float>(int64_t{top} + i) * m_row_height - 0.5f;
      canvas->DrawLine({offset.X, y}, {offset.X + width, y}, opacity);
    }
  if (m_show_vert_lines)
    for (int i = 0; i < ColumnCount(); ++i)
      if (TkpColumn *column = ColumnByIndex(i)) {
        // Lies just right of the column: one 80 wide at 0 gets its line over 80 to 81. The
        // column's Y is already the top row's position, so no row offset is added.
        const float x = offset.X + column->Position()->X() + column->Width() + 0.5f;
        const float y = offset.Y + column->Position()->Y();
        canvas->DrawLine({x, y}, {x, y + static_cast<float>(rows) * m_row_height}, opacity);
      }
  canvas->RestoreCanvas(state);
}

// --- header events -------------------------------------------------------------------------------

void TkpCustomGrid::HeaderResizeItem(TObject *sender, float &new_size) {
  // The size is changed in place, so the header receives the minimum too: a drag to 4 comes back
  // as 10.
  new_size = std::max(new_size, kMinColumnWidth);
  auto *item = dynamic_cast<TkpHeaderItem *>(sender);
  TkpHeader *header = m_header.Get();
  if (!item || !header)
    return;
  if (TkpColumn *column = ColumnByIndex(header->IndexOfItem(item))) {
    column->SetWidth(new_size);
    Realign();
  }
}

void TkpCustomGrid::HeaderRealignItem(TObject *, int old_index, int new_index) {
  TkpColumn *column = ColumnByIndex(old_index);
  TkpColumn *target = ColumnByIndex(new_index);
  if (!column || !target || column == target)
    return;
  // Read before the move, since afterwards the old index names another column. It lets the current
  // cell stay with the column that was dragged.
  const bool current = m_column_index == old_index;
  // Takes the target's child index, not its column index, because other children may lie between
  // the columns.
  column->SetIndex(target->Index());
  if (current)
    m_column_index = new_index;
  Realign();
}

// --- input ---------------------------------------------------------------------------------------

void TkpCustomGrid::FocusCell(TkpControl *cell) {
  if (cell)
    cell->SetFocus();
}

void TkpCustomGrid::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCustomGrid> self(this);
  TkpScrollBox::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  // A click below the last row selects the last one: with 10 rows of 21, y 300 in the content is
  // row 14 and clamps to 9. A click beside all columns leaves the current column as it was.
  SetSelected(RowByPoint(x, y));
  if (!self.Get())
    return;
  if (TkpColumn *column = ColumnByPoint(x, y))
    SetColumnIndex(column->ColumnIndex());
}

void TkpCustomGrid::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpCustomGrid> self(this);
  TkpScrollBox::MouseMove(shift, x, y, dx, dy);
  // Follows the pointer only while a left press that belongs to the grid is held. A row beyond the
  // edge is scrolled into view by SetSelected, so dragging there moves the table.
  if (!self.Get() || !shift.Contains(ssLeft) || !IsPressed())
    return;
  SetSelected(RowByPoint(x, y));
  if (!self.Get())
    return;
  if (TkpColumn *column = ColumnByPoint(x, y))
    SetColumnIndex(column->ColumnIndex());
}

void TkpCustomGrid::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpCustomGrid> self(this);
  TkpScrollBox::KeyDown(key, key_char, shift);
  if (!self.Get() || m_row_count < 1)
    return;
  TkpColumn *column = ColumnByIndex(m_column_index);
  if (key_char != 0 && !m_read_only && column && !column->ReadOnly()) {
    if (TkpControl *cell = column->CellControlByRow(m_selected)) {
      // Typing starts an edit with the typed character.
      const TWeakRef<TkpControl> held(cell);
      cell->SetFocus();
      // The character is taken over and cleared for the caller, so it is not handled a second
      // time. The cell gets it with key 0, and only if it survived SetFocus and really has the
      // focus; otherwise the character is dropped.
      char16_t typed = key_char;
      uint16_t none = 0;
      key_char = 0;
      if (held.Get() && cell->IsFocused())
        cell->KeyDown(none, typed, shift);
      return;
    }
  }
  // With 6 visible rows, page up from row 3 asks for -3 and is clamped to 0. Page down adds in 64
  // bits so that the sum cannot overflow before it is limited.
  const int page = std::min(m_row_count, VisibleRows());
  const int last_row = m_row_count - 1, last_column = ColumnCount() - 1;
  switch (key) {
  case kPageUpKey:
    if (m_selected >= 1)
      SetSelected(m_selected - page);
    break;
  case kPageDownKey:
    if (m_selected < last_row)
      SetSelected(static_cast<int>(std::min<int64_t>(int64_t{m_selected} + page, last_row)));
    break;
  case kEndKey:
    if (shift.Contains(ssCtrl))
      SetSelected(last_row);
    else if (last_column >= 0)
      SetColumnIndex(last_column);
    break;
  case kHomeKey:
    if (shift.Contains(ssCtrl))
      SetSelected(0);
    else
      SetColumnIndex(0);
    break;
  case kLeftKey:
    if (m_column_index > 0)
      SetColumnIndex(m_column_index - 1);
    break;
  case kRightKey:
    if (m_column_index < last_column)
      SetColumnIndex(m_column_index + 1);
    break;
  case kUpKey:
    if (m_selected > 0)
      SetSelected(m_selected - 1);
    break;
  case kDownKey:
    if (m_selected < last_row)
      SetSelected(m_selected + 1);
    break;
  case kF2Key:
    if (column)
      FocusCell(column->CellControlByRow(m_selected));
    break;
  default:
    return;
  }
  // A navigation key counts as handled even when the selection is already at the edge; other keys
  // leave through default unchanged.
  key = 0;
}

TAMSEL_PUBLISH(TkpCustomGrid, b) {
  // The defaults here repeat the initial values of the members, so the two have to be changed
  // together.
  b.Float("RowHeight", &Self::RowHeight, &Self::SetRowHeight).Default(21.0f);
  b.Bool("AlternatingRowBackground", &Self::AlternatingRowBackground,
         &Self::SetAlternatingRowBackground)
      .Default(false);
  b.Bool("ShowHorzLines", &Self::ShowHorzLines, &Self::SetShowHorzLines).Default(true);
  b.Bool("ShowVertLines", &Self::ShowVertLines, &Self::SetShowVertLines).Default(true);
  b.Bool("ShowHeader", &Self::ShowHeader, &Self::SetShowHeader).Default(true);
  b.Bool("ShowSelectedCell", &Self::ShowSelectedCell, &Self::SetShowSelectedCell).Default(true);
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Event("OnEdititingDone", &Self::OnEdititingDone);
}

TAMSEL_PUBLISH(TkpGrid, b) {
  b.Integer("RowCount", &Self::RowCount, &Self::SetRowCount).Default(100);
  // The events are declared in TkpCustomGrid, so their member pointers have that class's type; the
  // cast turns them into pointers to members of Self.
  b.Event("OnGetValue", static_cast<TOnGetValue Self::*>(&Self::OnGetValue));
  b.Event("OnSetValue", static_cast<TOnSetValue Self::*>(&Self::OnSetValue));
}

TAMSEL_PUBLISH(TkpStringGrid, b) {
  b.Integer("RowCount", &Self::RowCount, &Self::SetRowCount).Default(100);
}
