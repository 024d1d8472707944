/*
 * Implements a scrolling list box and its items. Items are the leading children of the scroll
 * content, and the box keeps their count, a current index and copies of a style part that draw the
 * highlight. A selection change on an item goes up to the box, which settles the current item and
 * requests a highlight refresh; an open batch merges such requests into one. GetContentBounds is
 * the layout step: it sorts, marks the current item and places the children. Setters, triggers and
 * bars can run handlers that free the box or an item, hence the weak references tested after such
 * calls.
 */
#include "vector/controls/kp_list_box.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vector/controls/kp_check_box.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace {

// Columns computed from a width share stay within this, whatever the width.
constexpr double kMaxColumns = 1 << 20;

// How many whole cells fit, at least 1: an extent of 250 with cells of 80 gives 3.125 and so 3, an
// extent of 50 gives 1. A quotient that is infinite or not a number also gives 1. The clamp comes
// before the cast because converting an out-of-range double to int is undefined.
int ColumnsFor(float extent, float item_extent) {
  const double columns = static_cast<double>(extent) / item_extent;
  if (!std::isfinite(columns))
    return 1;
  return static_cast<int>(std::clamp<double>(std::trunc(columns), 1, kMaxColumns));
}

struct Pad {
  float left, top, right, bottom;
};

// Class tests through the class tables: cheaper than dynamic_cast on every row of a long list.
TkpListBoxItem *AsItem(TkpObject *object) {
  return object && object->Is<TkpListBoxItem>() ? static_cast<TkpListBoxItem *>(object) : nullptr;
}

TkpListBox *AsListBox(TkpObject *object) {
  return object && object->Is<TkpListBox>() ? static_cast<TkpListBox *>(object) : nullptr;
}

// A fixed item extent: 0 (share, or the item's own) unless a positive finite number.
float FixedExtent(float value) { return std::isfinite(value) && value > 0 ? value : 0; }

Pad PaddingOf(TkpVisualObject *object) {
  const TkpBounds &p = *object->Padding();
  return {p.Left(), p.Top(), p.Right(), p.Bottom()};
}

} // namespace

// --- selection batch -----------------------------------------------------------------------------

class TkpListBox::SelectionBatch {
public:
  // Batches nest by counting in the box. While the count is above 0, RequestSelectionUpdate just
  // sets the dirty flag, and the outermost batch does one refresh at its end if the flag is set.
  explicit SelectionBatch(TkpListBox *box) : m_box(box) { ++box->m_batch; }
  ~SelectionBatch() {
    TkpListBox *box = m_box.Get();
    // The box may have been freed inside the batch, so the count is touched only through the weak
    // reference.
    if (!box || --box->m_batch > 0 || !box->m_batch_dirty)
      return;
    // Cleared before the refresh, so that a request made during it is not wiped out afterwards.
    box->m_batch_dirty = false;
    box->UpdateSelection();
  }
  SelectionBatch(const SelectionBatch &) = delete;
  SelectionBatch &operator=(const SelectionBatch &) = delete;

private:
  TWeakRef<TkpListBox> m_box;
};

// --- item ----------------------------------------------------------------------------------------

TkpListBoxItem::TkpListBoxItem(TComponent *owner) : TkpTextControl(owner) {
  SetSizeWithoutChange(19, 19);
  Position()->SetPoint({5000, 5000}); // out of sight until its list lays it out
  SetTextAlign(plTextAlignNear);
  SetAutoTranslate(true);
  SetHitTest(false); // the list box takes the mouse
}

TkpCheckBox *TkpListBoxItem::CheckBox() const { return m_check_box.Get(); }

TkpListBox *TkpListBoxItem::ListBox() const {
  // The common case first: a row of a list box's content.
  if (TkpObject *parent = Parent(); parent && parent->Is<TkpScrollContent>())
    if (TkpListBox *box = AsListBox(static_cast<TkpScrollContent *>(parent)->Box()))
      return box;
  // An item nested in another item, or held by some other parent, searches upwards; the nearest
  // list box or host decides.
  for (TkpObject *o = Parent(); o; o = o->Parent()) {
    if (TkpListBox *box = AsListBox(o))
      return box;
    if (auto *host = dynamic_cast<IkpListBoxHost *>(o))
      return host->HostedListBox();
  }
  return nullptr;
}

TComponent *TkpListBoxItem::ComboBox() const {
  for (TkpObject *o = Parent(); o; o = o->Parent())
    if (dynamic_cast<IkpListBoxHost *>(o))
      return o;
  return nullptr;
}

int TkpListBoxItem::ListIndex() const {
  const TkpListBox *box = ListBox();
  return box ? box->IndexOfItem(this) : -1;
}

TComponent *TkpListBoxItem::GetParentComponent() const {
  // The host is asked first because ListBox() also finds a list for an item inside a host, and
  // would otherwise hide the host.
  if (TComponent *host = ComboBox())
    return host;
  if (TkpListBox *box = ListBox())
    return box;
  return TkpTextControl::GetParentComponent();
}

// Stores the flag and starts the trigger without telling the list box. The box uses this when it
// does the bookkeeping itself; going through SetIsSelected there would call back into
// ItemSelected.
void TkpListBoxItem::StoreSelected(bool value) {
  if (!StoreChanged(m_is_selected, value))
    return;
  StartTriggerAnimation(this, "IsSelected");
}

// The route for outside callers: the flag changes first, then the box is told. In single-select
// mode the box answers with SetItemIndex, whose own StoreSelected(true) on this item then finds
// nothing to change.
void TkpListBoxItem::SetIsSelected(bool value) {
  if (value == m_is_selected)
    return;
  const TWeakRef<TkpListBoxItem> self(this);
  StoreSelected(value);
  if (!self.Get())
    return;
  if (TkpListBox *box = ListBox())
    box->ItemSelected(this, value);
}

void TkpListBoxItem::SetIsChecked(bool value) {
  if (!StoreChanged(m_is_checked, value))
    return;
  if (TkpCheckBox *check = m_check_box.Get()) {
    // The box shows the state; its change handler is for the user's clicks.
    const TNotifyEvent handler = check->OnChange;
    check->OnChange = {};
    check->SetIsChecked(value);
    // The handler goes back only if the same check box is still the style part; setting its state
    // may have led to the style being replaced.
    if (m_check_box.Get() == check)
      check->OnChange = handler;
  }
}

// The way back from a user's click: the item takes its state from the check box, the list gets the
// focus, the item becomes the current one, and then OnChangeCheck runs with the item as its
// sender. The flag is written directly because the check box already shows it.
void TkpListBoxItem::CheckBoxChanged(TObject *sender) {
  auto *check = dynamic_cast<TkpCheckBox *>(sender);
  if (!check)
    return;
  m_is_checked = check->IsChecked();
  TkpListBox *box = ListBox();
  if (!box)
    return;
  const TWeakRef<TkpListBox> list(box);
  const TWeakRef<TkpListBoxItem> self(this);
  box->SetFocus();
  if (!list.Get() || !self.Get())
    return;
  box->SetItemIndex(box->IndexOfItem(this));
  if (!list.Get() || !self.Get() || !box->OnChangeCheck)
    return;
  // Called through a copy, so the handler may assign OnChangeCheck or free the box without
  // destroying the callable that is running.
  const TNotifyEvent handler = box->OnChangeCheck;
  handler(this);
}

void TkpListBoxItem::UpdateCheckBoxVisible() {
  if (TkpCheckBox *check = m_check_box.Get()) {
    const TkpListBox *box = ListBox();
    check->SetVisible(box && box->ShowCheckboxes());
  }
  // Items can hold further items, which have check boxes of their own, so the change is passed
  // down the tree.
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpListBoxItem *item = AsItem(Children(i)))
      item->UpdateCheckBoxVisible();
}

void TkpListBoxItem::ApplyStyle() {
  const TWeakRef<TkpListBoxItem> self(this);
  TkpTextControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *check = dynamic_cast<TkpCheckBox *>(FindResource("check"))) {
    m_check_box = TWeakRef<TkpCheckBox>(check);
    // The new part gets the stored state while it has no handler; otherwise applying a style would
    // count as a click and move the focus and the current item.
    check->OnChange = {};
    check->SetIsChecked(m_is_checked);
    check->OnChange = TNotifyEvent::Bind<&TkpListBoxItem::CheckBoxChanged>(this);
    const TkpListBox *box = ListBox();
    check->SetVisible(box && box->ShowCheckboxes());
  }
  // Run again even though the flag did not change, because the new style parts have not yet been
  // through the trigger.
  StartTriggerAnimation(this, "IsSelected");
}

void TkpListBoxItem::FreeStyle() {
  // Dropped before the style goes, so nothing reaches for a check box while its style is being
  // taken down.
  m_check_box = {};
  TkpTextControl::FreeStyle();
}

bool TkpListBoxItem::EnterFocusChildren(TkpVisualObject *object) {
  TkpListBox *box = ListBox();
  if (!box)
    return TkpTextControl::EnterFocusChildren(object);
  const TWeakRef<TkpListBoxItem> self(this);
  const TWeakRef<TkpListBox> list(box);
  // In multi-select mode SetItemIndex leaves the previous item selected, so the old selection is
  // cleared here first.
  if (box->MultiSelect())
    box->ClearSelection();
  if (self.Get() && list.Get())
    box->SetItemIndex(box->IndexOfItem(this));
  return false;
}

void TkpListBoxItem::DragEnd() {
  const TWeakRef<TkpListBoxItem> self(this);
  TkpTextControl::DragEnd();
  if (!self.Get())
    return;
  if (IsDragOver())
    DragLeave();
  // DragLeave can run handlers too, so the item is tested again before its list is looked up. The
  // box is changed only if it still names this item as the drag target.
  if (TkpListBox *box = self.Get() ? ListBox() : nullptr; box && box->DragOverItem() == this)
    box->m_drag_over_item = {};
}

// The defaults of HitTest, AutoTranslate and TextAlign repeat what the constructor sets; change
// them together.
TAMSEL_PUBLISH(TkpListBoxItem, b) {
  b.Bool("IsSelected", &Self::IsSelected, &Self::SetIsSelected).Default(false);
  b.Bool("IsChecked", &Self::IsChecked, &Self::SetIsChecked).Default(false);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.Enum("VertTextAlign", &Self::VertTextAlign, &Self::SetVertTextAlign).Default(plTextAlignCenter);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false);
}

TAMSEL_PUBLISH(TkpHudListBoxItem, b) {}

// --- list box: items -----------------------------------------------------------------------------

TkpListBox::TkpListBox(TComponent *owner)
    : TkpScrollBox(owner), m_alternating_brush(MakeOwned<TkpBrush>()) {
  m_alternating_brush->SetSolidColor(0x20000000u);
  SetCanFocused(true);
  SetSizeWithoutChange(100, 100);
}

TkpListBox::~TkpListBox() = default;

// Relies on the items being the first m_item_count children of the content, so an item index is
// also a child index. Anything outside that range, -1 included, gives null.
TkpListBoxItem *TkpListBox::ItemByIndex(int index) const {
  TkpScrollContent *content = Content();
  if (!content || index < 0 || index >= m_item_count)
    return nullptr;
  return AsItem(content->Children(index));
}

// The reverse of ItemByIndex. An item that is not a direct child of the content, such as one
// nested in another item, has no index and gives -1.
int TkpListBox::IndexOfItem(const TkpListBoxItem *item) const {
  TkpScrollContent *content = Content();
  if (!item || !content || item->Parent() != content)
    return -1;
  const int index = item->Index();
  return index < m_item_count ? index : -1;
}

TkpListBoxItem *TkpListBox::ItemByPoint(float x, float y) {
  TkpScrollContent *content = Content();
  if (!content)
    return nullptr;
  const TkpPoint at = LocalToAbsolute({x, y});
  // Rows are passed over by their rectangles in the content before their matrices are asked.
  const TkpPoint in = content->AbsoluteToLocal(at);
  for (int i = 0; i < m_item_count; ++i) {
    auto *item = AsItem(content->Children(i));
    if (!item)
      continue;
    const TkpPoint p = item->Position()->Point();
    if (in.X < p.X || in.Y < p.Y || in.X > p.X + item->Width() || in.Y > p.Y + item->Height())
      continue;
    // The rectangle test above is just a filter; the item itself decides, using the absolute
    // point. The first item in child order that accepts it wins.
    if (item->PointInObject(at.X, at.Y))
      return item;
  }
  return nullptr;
}

void TkpListBox::AddObject(TkpObject *child) {
  TkpScrollContent *content = Content();
  // Rows added to the box by a caller or a loader land in the content, which reports them back
  // through ContentAddObject. Without a content they stay with the box like any other child.
  if (content && (AsItem(child) || dynamic_cast<TkpSelectionItem *>(child))) {
    content->AddObject(child);
    return;
  }
  // Style parts, bars and effects belong to the box itself.
  TkpControl::AddObject(child);
}

void TkpListBox::ContentAddObject(TkpObject *child) {
  auto *item = AsItem(child);
  if (!item)
    return;
  // Counted first, so the count already includes the new item below. With 3 items and 1 other
  // child, a new item arrives as the fifth child; 5 is greater than 4, so it moves to index 3,
  // ahead of the other child.
  ++m_item_count;
  // Items come before the content's other children, so an item's index is its position.
  if (TkpScrollContent *content = Content(); content && content->ChildrenCount() > m_item_count)
    item->SetIndex(m_item_count - 1);
  // Inside an update the layout waits for EndUpdate.
  if (UpdateCount() == 0)
    Realign();
}

// Works while the item is still a child, since its index is needed: with the current index at 5,
// removing item 2 makes it 4, so it keeps naming the same item.
void TkpListBox::ContentBeforeRemoveObject(TkpObject *child) {
  auto *item = AsItem(child);
  const int index = IndexOfItem(item);
  if (index < 0)
    return;
  if (index < m_item_index) {
    --m_item_index;
    RequestSelectionUpdate();
  }
  // In single-select mode, deselecting the current item this way also sets the current index to -1
  // through ItemSelected.
  item->SetIsSelected(false);
}

void TkpListBox::ContentRemoveObject(TkpObject *child) {
  auto *item = AsItem(child);
  if (!item)
    return;
  m_item_count = std::max(0, m_item_count - 1);
  // A removed item may live on under another parent, in which case the weak references would not
  // clear by themselves.
  if (m_selection_anchor.Get() == item)
    m_selection_anchor = {};
  if (m_drag_over_item.Get() == item)
    m_drag_over_item = {};
  if (UpdateCount() == 0)
    Realign();
}

void TkpListBox::Clear() {
  TkpScrollContent *content = Content();
  if (!content)
    return;
  const TWeakRef<TkpListBox> self(this);
  // The update holds back a layout per removed item and keeps OnChange silent when the current
  // item goes. The batch inside it does the same for the highlight.
  BeginUpdate();
  {
    SelectionBatch batch(this);
    // Counts down because freeing an item shortens the child list. Children that are not items
    // stay.
    for (int i = content->ChildrenCount(); i-- > 0 && self.Get();)
      if (auto *item = AsItem(content->Children(i)))
        item->Free();
  }
  if (!self.Get())
    return;
  // The content is back at its start before EndUpdate lays it out again.
  for (TkpScrollBar *bar : {VScrollBar(), HScrollBar()})
    if (bar)
      bar->SetValue(0);
  EndUpdate();
}

// --- list box: current item ----------------------------------------------------------------------

void TkpListBox::SetItemIndex(int value) {
  // The value is stored as given, without a range check. The order matters: the old item is
  // deselected while the old index still finds it, then the index moves, the new item is scrolled
  // into view and marked, and listeners hear of it last.
  if (value == m_item_index)
    return;
  const TWeakRef<TkpListBox> self(this);
  if (!m_multi_select)
    if (TkpListBoxItem *old = Selected())
      old->StoreSelected(false);
  if (!self.Get())
    return;
  m_item_index = value;
  TkpListBoxItem *item = Selected();
  if (item)
    ScrollIntoView(item);
  if (!self.Get())
    return;
  // Looked up again because scrolling runs the bars' handlers, which may have removed the item or
  // changed the current one.
  if ((item = Selected()))
    item->StoreSelected(true);
  if (!self.Get())
    return;
  // Inside an update neither bound controls nor OnChange are told; the selection flags and the
  // highlight are still brought up to date.
  if (UpdateCount() == 0) {
    UpdateBoundControls();
    if (!self.Get())
      return;
    TkpListBoxItem *sender = Selected();
    if (OnChange) {
      // A copy, so the handler may replace OnChange or free the box while it runs. The sender is
      // the current item, or null when there is none.
      const TNotifyEvent handler = OnChange;
      handler(sender);
    } else {
      RunHandler(TkpHandler::OnChange_, {ObjectToVariant(sender)}, true);
    }
    if (!self.Get())
      return;
  }
  RequestSelectionUpdate();
}

void TkpListBox::ScrollIntoView(TkpListBoxItem *item) {
  TkpScrollContent *content = Content();
  TkpVisualObject *viewport = Viewport();
  if (!content || !viewport)
    return;
  const TWeakRef<TkpListBox> self(this);
  const TWeakRef<TkpListBoxItem> target(item);
  const Pad pad = PaddingOf(item);
  // The viewport's place in the content's coordinates (the box's), read afresh each time: a bar
  // moves the content at once.
  auto viewport_at = [&] { return AbsoluteToLocal(viewport->LocalToAbsolute({0, 0})); };
  // First the far edge, then the near one. With a viewport 100 high, the bar at 0 and an unpadded
  // item at 150 with height 20, bottom is 170 and the bar goes to 70. An item at 30 with the bar
  // at 70 lies at -40, so the bar goes back to 30.
  if (TkpScrollBar *bar = VScrollBar()) {
    const TkpPoint v = viewport_at();
    const float bottom =
        content->Position()->Y() + item->Position()->Y() + pad.top + pad.bottom + item->Height();
    if (v.Y + viewport->Height() < bottom)
      bar->SetValue(bar->Value() + bottom - v.Y - viewport->Height());
    if (!self.Get() || !target.Get())
      return;
    // Tested second so that an item taller than the viewport ends with its top edge in view rather
    // than its bottom.
    if (content->Position()->Y() + item->Position()->Y() < viewport_at().Y)
      bar->SetValue(item->Position()->Y() + content->Position()->Y() + bar->Value() -
                    viewport_at().Y);
  }
  if (!self.Get() || !target.Get())
    return;
  if (TkpScrollBar *bar = HScrollBar()) {
    const TkpPoint v = viewport_at();
    const float right =
        content->Position()->X() + item->Position()->X() + pad.left + pad.right + item->Width();
    if (v.X + viewport->Width() < right)
      bar->SetValue(bar->Value() + right - v.X - viewport->Width());
    if (!self.Get() || !target.Get())
      return;
    if (content->Position()->X() + item->Position()->X() < viewport_at().X)
      bar->SetValue(item->Position()->X() + content->Position()->X() + bar->Value() -
                    viewport_at().X);
  }
}

void TkpListBox::ItemSelected(TkpListBoxItem *item, bool selected) {
  // In single-select mode the flag and the current index must agree: selecting a row makes it
  // current, and deselecting the current row leaves none. SetItemIndex refreshes the highlight
  // itself, which is why both paths return early.
  if (!m_multi_select) {
    const int index = IndexOfItem(item);
    if (selected) {
      if (index >= 0)
        SetItemIndex(index);
      return;
    }
    if (index >= 0 && index == m_item_index) {
      SetItemIndex(-1);
      return;
    }
  }
  RequestSelectionUpdate();
}

// --- list box: selection -------------------------------------------------------------------------

void TkpListBox::SelectRange(TkpListBoxItem *item1, TkpListBoxItem *item2) {
  // The items may come in either order: indexes 6 and 2 select 2 to 6. Items outside the range are
  // deselected, and if either item is not in the list nothing changes.
  int a = IndexOfItem(item1), b = IndexOfItem(item2);
  if (a < 0 || b < 0)
    return;
  if (a > b)
    std::swap(a, b);
  SelectEach([a, b](int i) { return i >= a && i <= b; });
}

void TkpListBox::ClearSelection() {
  SelectEach([](int) { return false; });
}

void TkpListBox::SelectAll() {
  SelectEach([](int) { return true; });
}

void TkpListBox::SelectEach(const std::function<bool(int)> &wanted) {
  const TWeakRef<TkpListBox> self(this);
  SelectionBatch batch(this);
  for (int i = 0; i < m_item_count && self.Get(); ++i) {
    TkpListBoxItem *item = ItemByIndex(i);
    const bool value = wanted(i);
    if (!item || item->IsSelected() == value)
      continue;
    // In single-select mode each wanted item becomes current in turn and pushes out the one
    // before, so the last wanted item ends up selected. Outside an update, each such step also
    // reports a change.
    if (!m_multi_select) {
      item->SetIsSelected(value); // the current item follows
      continue;
    }
    // What the item would tell this box: refresh the highlight (the next round looks the
    // items up afresh, in case a trigger's handler freed one).
    item->StoreSelected(value);
    m_batch_dirty = true;
  }
}

int TkpListBox::SelectedCount() const {
  int count = 0;
  for (int i = 0; i < m_item_count; ++i)
    if (TkpListBoxItem *item = ItemByIndex(i); item && item->IsSelected())
      ++count;
  return count;
}

void TkpListBox::Exchange(TkpListBoxItem *item1, TkpListBoxItem *item2) {
  const int a = IndexOfItem(item1), b = IndexOfItem(item2);
  if (a < 0 || b < 0 || a == b)
    return;
  // The current index follows its item: with index 2 current, exchanging 2 and 5 makes it 5. No
  // change is reported, as the current item is the same one.
  if (m_item_index == a)
    m_item_index = b;
  else if (m_item_index == b)
    m_item_index = a;
  const TWeakRef<TkpListBox> self(this);
  Content()->Exchange(item1, item2);
  if (self.Get())
    Realign();
}

void TkpListBox::RequestSelectionUpdate() {
  if (m_batch > 0) {
    m_batch_dirty = true;
    return;
  }
  // Outside a batch the refresh happens at once, so a loop over many items should open a batch
  // first.
  UpdateSelection();
}

bool TkpListBox::HighlightShown() const {
  return !(m_hide_selection_unfocused && !IsFocused()) && m_enabled_selection;
}

// Pool entries from m_highlights_used on are hidden spares and are not handed out.
TkpVisualObject *TkpListBox::Highlight(int index) const {
  return index >= 0 && index < m_highlights_used ? m_pool[static_cast<size_t>(index)].Get()
                                                 : nullptr;
}

// Gathers the rectangles of the selected items in view, joining neighbours, and gives one pooled
// copy of the template to each rectangle. In a single column, with items 2, 3, 4 and 7 selected
// and in view, that makes two rectangles: 2 to 4, and 7. Without a template, its parent or a
// content, nothing happens.
void TkpListBox::UpdateSelection() {
  TkpVisualObject *templ = m_selection.Get();
  TkpVisualObject *parent = templ ? templ->VisualParent() : nullptr;
  if (!templ || !parent || !Content())
    return;
  std::vector<TkpRect> rects;
  const TkpRect area = GetUpdateRect();
  // The same area, with room for the rows' effects, around the content's rows: rows far from
  // it are passed over by their own rectangles (the box only ever moves its content).
  TkpScrollContent *content = Content();
  const TkpPoint a = content->AbsoluteToLocal({area.Left, area.Top});
  const TkpPoint b = content->AbsoluteToLocal({area.Right, area.Bottom});
  constexpr float kEffectRoom = 64;
  // The corners are sorted because a transform between box and content may swap them.
  const TkpRect near{std::min(a.X, b.X) - kEffectRoom, std::min(a.Y, b.Y) - kEffectRoom,
                     std::max(a.X, b.X) + kEffectRoom, std::max(a.Y, b.Y) + kEffectRoom};
  bool joined = false; // the previous item is part of the last rectangle
  for (int i = 0; i < m_item_count; ++i) {
    TkpListBoxItem *item = ItemByIndex(i);
    if (item && item->IsSelected() && !plIntersectRect(item->GetParentedRect(), near))
      item = nullptr;
    // An item that is unselected or out of view breaks the run, so the next selected one starts a
    // new rectangle.
    if (!item || !item->IsSelected() || !plIntersectRect(item->GetUpdateRect(), area)) {
      joined = false;
      continue;
    }
    // Measured in the template's parent, since the copies are added there as siblings of the
    // template.
    const TkpPoint at = parent->AbsoluteToLocal(item->LocalToAbsolute({0, 0}));
    const TkpRect r{at.X, at.Y, at.X + item->Width(), at.Y + item->Height()};
    if (joined && !rects.empty())
      rects.back() = plUnionRect(rects.back(), r);
    else
      rects.push_back(r);
    joined = true;
  }
  // Copies can be freed elsewhere with their parent; dropping the dead entries first lets the loop
  // below make replacements.
  std::erase_if(m_pool, [](const TWeakRef<TkpVisualObject> &copy) { return !copy.Get(); });
  const TWeakRef<TkpListBox> self(this);
  while (m_pool.size() < rects.size()) {
    auto *copy = AsVisual(templ->Clone(this));
    if (!copy)
      break;
    // A copy must not keep the template's resource name, or a lookup of "selection" could find the
    // copy instead.
    copy->SetResourceName("");
    parent->AddObject(copy);
    copy->SetStored(false);
    m_pool.emplace_back(copy);
  }
  const bool shown = HighlightShown();
  const auto *shape = dynamic_cast<const TkpShape *>(templ);
  // Smaller than the number of rectangles if cloning failed above; the remaining rectangles then
  // go without a highlight.
  m_highlights_used = static_cast<int>(std::min(rects.size(), m_pool.size()));
  for (size_t i = 0; i < m_pool.size(); ++i) {
    TkpVisualObject *copy = m_pool[i].Get();
    if (!copy)
      continue;
    if (i >= static_cast<size_t>(m_highlights_used)) {
      // Spares are hidden and kept, so scrolling does not clone and free copies again and again.
      copy->SetVisible(false);
      continue;
    }
    copy->SetVisible(shown);
    // Taken over on each refresh, so a colour given to the template after cloning still reaches
    // the copies.
    if (auto *copy_shape = dynamic_cast<TkpShape *>(copy); copy_shape && shape)
      copy_shape->Fill()->SetSolidColor(shape->Fill()->SolidColor());
    // Hidden copies keep their old bounds; the refresh that shows them again sets new ones.
    if (shown) {
      const TkpRect &r = rects[i];
      copy->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
  }
}

// --- list box: properties ------------------------------------------------------------------------

void TkpListBox::SetMultiSelect(bool value) {
  if (!StoreChanged(m_multi_select, value) || value)
    return;
  {
    // Quietly: the layout marks the current item selected again.
    SelectionBatch batch(this);
    for (int i = 0; i < m_item_count; ++i)
      if (TkpListBoxItem *item = ItemByIndex(i))
        item->StoreSelected(false);
    // StoreSelected does not tell the box, so the batch has to be marked by hand for the highlight
    // to be refreshed.
    m_batch_dirty = true;
  }
  Realign();
}

// At least 1, because the layout and the row painting divide by the column count and the layout
// loops step by it.
void TkpListBox::SetColumns(int value) { StoreRealign(m_columns, std::max(1, value)); }

void TkpListBox::SetShowCheckboxes(bool value) {
  if (!StoreChanged(m_show_checkboxes, value))
    return;
  for (int i = 0; i < m_item_count; ++i)
    if (TkpListBoxItem *item = ItemByIndex(i))
      item->UpdateCheckBoxVisible();
}

void TkpListBox::SetHideSelectionUnfocused(bool value) {
  if (StoreChanged(m_hide_selection_unfocused, value))
    RequestSelectionUpdate();
}

void TkpListBox::SetEnabledSelection(bool value) {
  m_enabled_selection = value;
  // One-way: enabling the selection turns dragging off, but disabling it does not turn dragging
  // on.
  if (value)
    SetAllowDrag(false);
  RequestSelectionUpdate();
}

void TkpListBox::SetSelection(TkpVisualObject *value) {
  if (value == m_selection.Get())
    return;
  // The copies were cloned from the old template, so they are hidden and forgotten; the next
  // refresh clones the new one.
  for (const auto &copy : m_pool)
    if (TkpVisualObject *old = copy.Get())
      old->SetVisible(false);
  m_pool.clear();
  m_highlights_used = 0;
  m_selection = TWeakRef<TkpVisualObject>(value);
  RequestSelectionUpdate();
}

Variant TkpListBox::GetData() const {
  const TkpListBoxItem *item = Selected();
  return Variant(item ? item->Text() : WideString());
}

void TkpListBox::SetData(const Variant &value) {
  if (TkpListBoxItem *item = Selected())
    item->SetText(value.ToWideString());
}

// --- list box: style and scrolling ---------------------------------------------------------------

void TkpListBox::ApplyStyle() {
  const TWeakRef<TkpListBox> self(this);
  // The copies belong to the style being replaced, so they are forgotten before the inherited step
  // exchanges it.
  m_pool.clear();
  m_highlights_used = 0;
  TkpScrollBox::ApplyStyle();
  if (!self.Get())
    return;
  if (TkpVisualObject *selection = AsVisual(FindResource("selection"))) {
    // The part serves as a template: it stays hidden, and its copies are what is seen.
    selection->SetVisible(false);
    m_selection = TWeakRef<TkpVisualObject>(selection);
  }
  if (TkpObject *rows = FindResource("AlternatingRowBackground")) {
    // A brush resource supplies the row colour. A visual part under this name is merely hidden,
    // and the brush the box already has stays in use.
    if (auto *brush = dynamic_cast<TkpBrushObject *>(rows))
      m_alternating_brush->Assign(brush->Brush());
    else if (TkpVisualObject *visual = AsVisual(rows))
      visual->SetVisible(false);
  }
  if (TkpVisualObject *viewport = Viewport()) {
    // Rows are painted before the viewport's own painting, so the stripes lie beneath the items.
    viewport->OnBeforePaint = TOnPaintEvent::Bind<&TkpListBox::PaintAlternatingRows>(this);
    m_rows_part = TWeakRef<TkpVisualObject>(viewport);
  }
  RequestSelectionUpdate();
}

void TkpListBox::FreeStyle() {
  TkpScrollBox::FreeStyle();
  m_selection = {};
  m_pool.clear(); // the copies go with the style copy
  m_highlights_used = 0;
  m_rows_part = {};
}

void TkpListBox::HScrollChange(TObject *sender) {
  const TWeakRef<TkpListBox> self(this);
  TkpScrollBox::HScrollChange(sender);
  // Scrolling changes which selected rows are in view and where they lie, so the rectangles have
  // to be built again after the inherited step has moved the content.
  if (self.Get())
    RequestSelectionUpdate();
}

void TkpListBox::VScrollChange(TObject *sender) {
  const TWeakRef<TkpListBox> self(this);
  TkpScrollBox::VScrollChange(sender);
  if (self.Get())
    RequestSelectionUpdate();
}

void TkpListBox::EnterFocus() {
  const TWeakRef<TkpListBox> self(this);
  TkpScrollBox::EnterFocus();
  // Focus affects the highlight only when it is hidden without focus; otherwise there is nothing
  // to refresh.
  if (self.Get() && m_hide_selection_unfocused)
    RequestSelectionUpdate();
}

void TkpListBox::KillFocus() {
  const TWeakRef<TkpListBox> self(this);
  TkpScrollBox::KillFocus();
  if (self.Get() && m_hide_selection_unfocused)
    RequestSelectionUpdate();
}

void TkpListBox::PaintAlternatingRows(TObject *, TkpCanvas *canvas, const TkpRect &rect) {
  TkpScrollContent *content = Content();
  TkpVisualObject *viewport = m_rows_part.Get();
  if (!canvas || !content || !viewport || !m_alternating_rows || m_item_count == 0)
    return;
  canvas->Fill()->Assign(m_alternating_brush.get());
  const TkpPoint offset = viewport->AbsoluteToLocal(content->LocalToAbsolute({0, 0}));
  const float opacity = GetAbsoluteOpacity();
  const int last_row = (m_item_count - 1) / m_columns;
  // Paints the odd rows, finding each through its first item. With 7 items in 2 columns the last
  // row is 3, so rows 1 and 3 are painted, found through items 2 and 6.
  for (int row = 1; row <= last_row; row += 2) {
    const int64_t first = static_cast<int64_t>(row) * m_columns;
    TkpListBoxItem *item = first < m_item_count ? ItemByIndex(static_cast<int>(first)) : nullptr;
    if (!item)
      continue;
    const TkpPoint at = item->Position()->Point();
    // As wide as the viewport, not the item, so the stripe also covers the other columns and any
    // space left over.
    const TkpRect r{at.X + offset.X, at.Y + offset.Y, at.X + offset.X + viewport->Width(),
                    at.Y + offset.Y + item->Height()};
    if (plIntersectRect(r, rect))
      canvas->FillRect(r, 0, 0, TkpCorners{}, opacity);
  }
}

// --- list box: layout ----------------------------------------------------------------------------

int TkpListBox::CompareItems(TkpListBoxItem *a, TkpListBoxItem *b) {
  // A negative result puts a before b. A handler replaces the text comparison altogether.
  if (OnCompare)
    return OnCompare(a, b);
  return WideCompareText(a->Text(), b->Text());
}

bool TkpListBox::StableOrder(std::vector<int> &order, const std::function<int(int, int)> &compare) {
  const size_t n = order.size();
  bool ordered = true;
  // One pass over the neighbours settles the common case of a list already in order, without
  // allocating anything.
  for (size_t i = 1; i < n && ordered; ++i)
    ordered = compare(order[i], order[i - 1]) >= 0;
  if (ordered)
    return false;
  // A bottom-up merge: each step only reads within its two runs, so a compare that is no order
  // at all still ends with every position once.
  std::vector<int> from(order), to(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi)
        to[k++] = compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
      while (i < mid)
        to[k++] = from[i++];
      while (j < hi)
        to[k++] = from[j++];
    }
    from.swap(to);
  }
  const bool moved = from != order;
  order.swap(from);
  return moved;
}

void TkpListBox::SortItems() {
  TkpScrollContent *content = Content();
  // m_sorting keeps a layout started by the compare handler from sorting again while a sort is
  // under way.
  if (!m_sorted || !content || m_sorting || m_item_count < 2)
    return;
  m_sorting = true;
  const TWeakRef<TkpListBox> self(this);
  Guarded(
      [&] {
        std::vector<TkpListBoxItem *> items;
        items.reserve(static_cast<size_t>(m_item_count));
        for (int i = 0; i < m_item_count; ++i)
          if (TkpListBoxItem *item = ItemByIndex(i))
            items.push_back(item);
        // A handler may free the box or items while they are compared: with one, every compare
        // first checks they are all still there, and the first loss ends the sort unchanged.
        const bool handler = static_cast<bool>(OnCompare);
        std::vector<TWeakRef<TkpListBoxItem>> held;
        // Without a handler no outside code runs between compares, so the weak references are not
        // made.
        if (handler)
          held.assign(items.begin(), items.end());
        bool lost = false;
        auto alive = [&](int a, int b) {
          // Once something is lost it stays lost. The compare then answers 0 without touching an
          // item, and the merge runs out harmlessly.
          lost = lost || !self.Get() || !held[static_cast<size_t>(a)].Get() ||
                 !held[static_cast<size_t>(b)].Get();
          return !lost;
        };
        std::vector<int> order(items.size());
        std::iota(order.begin(), order.end(), 0);
        const bool moved = StableOrder(order, [&](int a, int b) {
          if (handler && !alive(a, b))
            return 0;
          return CompareItems(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)]);
        });
        if (!moved || lost || !self.Get())
          return;
        // Taken before the children move, because the index still refers to the old order.
        TkpListBoxItem *current = Selected();
        for (size_t i = 0; i < order.size(); ++i)
          items[static_cast<size_t>(order[i])]->m_sort_rank = static_cast<int>(i);
        content->SortChildren([](TkpObject *a, TkpObject *b) {
          auto *x = AsItem(a);
          auto *y = AsItem(b);
          // Children that are not items rank behind the items, which keeps the items at the front
          // as ItemByIndex requires.
          const int64_t ra = x ? x->m_sort_rank : INT_MAX, rb = y ? y->m_sort_rank : INT_MAX;
          return ra < rb ? -1 : ra > rb ? 1 : 0;
        });
        // The current item stays the current one wherever it went.
        if (current)
          m_item_index = IndexOfItem(current);
      },
      this);
  if (self.Get())
    m_sorting = false;
}

void TkpListBox::GetContentBounds(TkpRect &bounds) {
  TkpVisualObject *viewport = Viewport();
  bounds = {0, 0, Width(), Height()};
  // Inside an update, or before there is a viewport, the box's own size is the answer and no child
  // is moved.
  if (UpdateCount() > 0 || !viewport)
    return;
  bounds = {0, 0, viewport->Width(), viewport->Height()};
  if (Content()) {
    const TWeakRef<TkpListBox> self(this);
    // Lives to the end of the block, so a refresh asked for while sorting or placing runs after
    // the items have their final places.
    SelectionBatch batch(this);
    SortItems();
    if (!self.Get())
      return;
    // Marks the current item again, which SetMultiSelect relies on after clearing the flags.
    if (!m_multi_select)
      if (TkpListBoxItem *current = Selected())
        current->StoreSelected(true);
    // Items are placed without asking for a repaint each (a row's repaint stops at its hidden
    // content); the content is drawn again once.
    TkpScrollContent *content = Content();
    const bool shown = content->Visible();
    // Placing children may ask this box to realign; Realign returns at once while the flag is set.
    m_laying_out = true;
    content->SetVisibleQuietly(false);
    Guarded(
        [&] {
          if (m_list_style == plListHorizontal)
            LayOutHorizontal(bounds);
          else
            LayOutVertical(bounds);
        },
        this);
    if (!self.Get())
      return;
    content->SetVisibleQuietly(shown);
    m_laying_out = false;
    content->Repaint();
  }
}

void TkpListBox::EndUpdate() {
  // Only the outermost EndUpdate needs the extra layout below; inner calls and calls made during
  // it go straight to the inherited method.
  if (UpdateCount() != 1 || m_ending_update) {
    TkpScrollBox::EndUpdate();
    return;
  }
  const TWeakRef<TkpListBox> self(this);
  // Holds back any Realign the inherited step asks for, so that one layout runs afterwards, with
  // the update count already down.
  m_ending_update = true;
  TkpScrollBox::EndUpdate();
  if (!self.Get())
    return;
  m_ending_update = false;
  Realign();
}

void TkpListBox::Realign() {
  if (m_ending_update || m_laying_out)
    return;
  const TWeakRef<TkpListBox> self(this);
  TkpScrollBox::Realign();
  // The highlight comes after the layout because it is measured from the items' positions. During
  // loading or an update it waits for a later Realign.
  if (self.Get() && UpdateCount() == 0 && !HasState(csLoading))
    RequestSelectionUpdate();
}

void TkpListBox::LayOutVertical(TkpRect &r) {
  TkpScrollContent *content = Content();
  const float width = r.Right - r.Left;
  const float item_width = FixedExtent(m_item_width), item_height = FixedExtent(m_item_height);
  // A fixed width overwrites the column count: a viewport 250 wide with items of 80 gets 3
  // columns. With no fixed width the columns share the viewport, so 2 columns are 125 each.
  if (item_width != 0)
    m_columns = ColumnsFor(width, item_width);
  const int n = content->ChildrenCount();
  const float column_width = item_width != 0 ? item_width : width / static_cast<float>(m_columns);
  float y = 0;
  // 64-bit, because start plus a very large column count could overflow an int.
  for (int64_t start = 0; start < n; start += m_columns) {
    const int end = static_cast<int>(std::min<int64_t>(n, start + m_columns));
    float row = 0;
    for (int i = static_cast<int>(start); i < end; ++i)
      if (TkpVisualObject *child = AsVisual(content->Children(i))) {
        const Pad pad = PaddingOf(child);
        const float height = item_height != 0 ? item_height : child->Height();
        // A first pass finds the tallest cell, padding included: a child 19 high with 2 above and
        // below needs 23. The second pass gives the whole row that height.
        row = std::max(row, height + pad.top + pad.bottom);
      }
    for (int i = static_cast<int>(start); i < end; ++i)
      if (TkpVisualObject *child = AsVisual(content->Children(i))) {
        const Pad pad = PaddingOf(child);
        child->SetBounds(pad.left + column_width * static_cast<float>(i - start), y + pad.top,
                         column_width - pad.left - pad.right, row - pad.top - pad.bottom);
      }
    y += row;
  }
  // With nothing placed, the viewport's height stands.
  if (y > 0)
    r.Bottom = r.Top + y;
  // Can differ from the viewport either way: 3 columns of 80 give 240 in a viewport of 250, and
  // one item of 300 gives 300.
  if (item_width != 0)
    r.Right = r.Left + item_width * static_cast<float>(m_columns);
}

void TkpListBox::LayOutHorizontal(TkpRect &r) {
  TkpScrollContent *content = Content();
  const float height = r.Bottom - r.Top;
  const float item_width = FixedExtent(m_item_width), item_height = FixedExtent(m_item_height);
  // Here m_columns counts the items stacked in one column. A height of 200 less a padding of 10 at
  // both ends leaves 180, which holds 4 items of 40.
  if (item_height != 0)
    m_columns = ColumnsFor(height - Padding()->Top() - Padding()->Bottom(), item_height);
  const int n = content->ChildrenCount();
  // Pulls an index beyond the end back to the last item: 5 with 3 items becomes 2, and any index
  // in an empty list becomes -1.
  m_item_index = std::min(m_item_index, m_item_count - 1);
  const float row_height = item_height != 0 ? item_height : height / static_cast<float>(m_columns);
  float x = 0;
  for (int64_t start = 0; start < n; start += m_columns) {
    const int end = static_cast<int>(std::min<int64_t>(n, start + m_columns));
    float column = 0;
    for (int i = static_cast<int>(start); i < end; ++i)
      if (TkpVisualObject *child = AsVisual(content->Children(i))) {
        const Pad pad = PaddingOf(child);
        const float width = item_width != 0 ? item_width : child->Width();
        // The widest cell sets the width of the whole column, padding included, so it must be
        // known before the second pass places the children.
        column = std::max(column, width + pad.left + pad.right);
      }
    for (int i = static_cast<int>(start); i < end; ++i)
      if (TkpVisualObject *child = AsVisual(content->Children(i))) {
        const Pad pad = PaddingOf(child);
        child->SetBounds(x + pad.left, pad.top + row_height * static_cast<float>(i - start),
                         column - pad.left - pad.right, row_height - pad.top - pad.bottom);
      }
    x += column;
  }
  if (x > 0)
    r.Right = r.Left + x;
  if (item_height != 0)
    r.Bottom = r.Top + item_height * static_cast<float>(m_columns);
}

TAMSEL_PUBLISH(TkpListBox, b) {
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
  b.Bool("MultiSelect", &Self::MultiSelect, &Self::SetMultiSelect).Default(false);
  b.Integer("Columns", &Self::Columns, &Self::SetColumns).Default(1);
  b.Float("ItemWidth", &Self::ItemWidth, &Self::SetItemWidth).Default(0.0f);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(0.0f);
  b.Enum("ListStyle", &Self::ListStyle, &Self::SetListStyle).Default(plListVertical);
  b.Bool("Sorted", &Self::Sorted, &Self::SetSorted).Default(false);
  b.Bool("ShowCheckboxes", &Self::ShowCheckboxes, &Self::SetShowCheckboxes).Default(false);
  b.Bool("AlternatingRowBackground", &Self::AlternatingRowBackground,
         &Self::SetAlternatingRowBackground)
      .Default(false);
  b.Bool("HideSelectionUnfocused", &Self::HideSelectionUnfocused, &Self::SetHideSelectionUnfocused)
      .Default(true);
  b.Bool("EnabledSelection", &Self::EnabledSelection, &Self::SetEnabledSelection).Default(true);
  b.Object("Selection", &Self::Selection, &Self::SetSelection);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("DisableFocusEffect", &Self::DisableFocusEffect, &Self::SetDisableFocusEffect)
      .Default(false);
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnChangeCheck", &Self::OnChangeCheck);
  b.Event("OnCompare", &Self::OnCompare);
  b.Event("OnDragChange", &Self::OnDragChange);
}

// --- variants ------------------------------------------------------------------------------------

TkpHorzListBox::TkpHorzListBox(TComponent *owner) : TkpListBox(owner) {
  SetListStyle(plListHorizontal);
  SetResource("listboxstyle");
}

TkpHudHorzListBox::TkpHudHorzListBox(TComponent *owner) : TkpHorzListBox(owner) {
  SetResource("hudlistboxstyle");
}

TAMSEL_PUBLISH(TkpHudListBox, b) {}
// ListStyle is published again because the constructor starts this class horizontal, and the
// declared default has to agree with that.
TAMSEL_PUBLISH(TkpHorzListBox, b) {
  b.Enum("ListStyle", &Self::ListStyle, &Self::SetListStyle).Default(plListHorizontal);
}
TAMSEL_PUBLISH(TkpHudHorzListBox, b) {}
