// The list box's mouse, keys and drops.

#include "vector/controls/kp_list_box.h"

#include "rtl/text.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>

namespace {

// KeyDown's switch compares its key argument with these codes; for other codes it returns with key
// unchanged.
constexpr uint16_t kEndKey = 35;
constexpr uint16_t kHomeKey = 36;
constexpr uint16_t kLeftKey = 37;
constexpr uint16_t kUpKey = 38;
constexpr uint16_t kRightKey = 39;
constexpr uint16_t kDownKey = 40;

TkpPoint BarValues(TkpScrollBox *box) { return {box->HScrollValue(), box->VScrollValue()}; }

} // namespace

void TkpListBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // The inherited handler, the selection changes and OnClick can run code that frees the box or
  // the item, so both are held weakly and checked after such calls.
  const TWeakRef<TkpListBox> self(this);
  if (m_enabled_selection)
    SetAllowDrag(false);
  // Stored before the inherited call, so that MouseUp's comparison also covers scrolling done
  // inside that call.
  m_press_scroll = BarValues(this);
  TkpScrollBox::MouseDown(button, shift, x, y);
  // While MouseTracking holds, the choice of an item waits for MouseUp.
  if (!self.Get() || !m_enabled_selection || button != mbLeft || MouseTracking())
    return;
  TkpListBoxItem *item = ItemByPoint(x, y);
  const TWeakRef<TkpListBoxItem> target(item);
  if (item && item->Visible()) {
    if (m_multi_select) {
      if (shift.Contains(ssCtrl)) {
        item->SetIsSelected(!item->IsSelected());
      } else {
        // With Shift the range runs from the current item; without it the range is the clicked
        // item alone, which deselects the others. With no current item Shift selects no range, but
        // SetItemIndex below still runs.
        SelectRange(shift.Contains(ssShift) ? Selected() : item, item);
        if (self.Get() && target.Get())
          SetItemIndex(IndexOfItem(item));
      }
      if (self.Get() && target.Get())
        m_selection_anchor = TWeakRef<TkpListBoxItem>(item);
    } else if (IndexOfItem(item) != m_item_index) {
      SetItemIndex(IndexOfItem(item));
    }
    if (self.Get() && target.Get() && item->OnClick) {
      // The handler is copied first, because it may free the item and OnClick with it.
      const TNotifyEvent handler = item->OnClick;
      handler(item);
    }
  }
  // Set even when no item was hit, so a press on empty space can still select once the mouse moves
  // onto an item.
  if (self.Get())
    m_mouse_selecting = true;
}

void TkpListBox::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpListBox> self(this);
  if (m_enabled_selection)
    SetAllowDrag(false);
  TkpScrollBox::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_enabled_selection || !shift.Contains(ssLeft) || !m_mouse_selecting)
    return;
  TkpListBoxItem *item = ItemByPoint(x, y);
  // SetItemIndex below makes the item under the mouse the current one, so further moves inside it
  // stop here instead of toggling it again.
  if (!item || !item->Visible() || item == Selected())
    return;
  const TWeakRef<TkpListBoxItem> target(item);
  // The range is measured from the pressed item, not the current one, so it can shrink: from
  // anchor 2, moving to 5 and back to 4 leaves 2 to 4 selected.
  if (m_multi_select) {
    if (shift.Contains(ssCtrl))
      item->SetIsSelected(!item->IsSelected());
    else
      SelectRange(m_selection_anchor.Get(), item);
  }
  if (self.Get() && target.Get())
    SetItemIndex(IndexOfItem(item));
}

void TkpListBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpListBox> self(this);
  if (m_enabled_selection)
    SetAllowDrag(false);
  TkpScrollBox::MouseUp(button, shift, x, y);
  if (!self.Get() || !m_enabled_selection)
    return;
  m_selection_anchor = {};
  // A press that did not scroll the content picks the item under it.
  if (MouseTracking() && button == mbLeft) {
    const TkpPoint now = BarValues(this);
    if (now.X == m_press_scroll.X && now.Y == m_press_scroll.Y)
      if (TkpListBoxItem *item = ItemByPoint(x, y); item && item->Visible())
        SetItemIndex(IndexOfItem(item));
  }
  if (self.Get())
    m_mouse_selecting = false;
}

void TkpListBox::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpListBox> self(this);
  TkpScrollBox::KeyDown(key, key_char, shift);
  if (!self.Get() || m_item_count == 0)
    return;
  // The search starts at item 0 each time, so repeating a character finds the same first match.
  // The character is consumed even when nothing matches.
  if (key_char != 0) {
    const WideString typed(1, key_char);
    key_char = 0;
    for (int i = 0; i < m_item_count; ++i) {
      TkpListBoxItem *item = ItemByIndex(i);
      if (!item)
        continue;
      const WideString text = item->Text();
      if (!text.empty() && WideStartsText(typed, WideStringView(text).substr(0, 1))) {
        SetItemIndex(i);
        break;
      }
    }
    if (!self.Get())
      return;
  }
  const int last = m_item_count - 1;
  int index = m_item_index;
  switch (key) {
  case kEndKey:
    // One column gives the last item; 12 items in 3 columns give 9, the start of the last row.
    index = std::max(m_item_count - m_columns, 0);
    break;
  case kHomeKey:
    index = 0;
    break;
  case kLeftKey:
    if (index > 0)
      --index;
    break;
  case kUpKey:
    if (index > 0)
      index = std::max(index - m_columns, 0);
    break;
  case kRightKey:
    if (index < last)
      ++index;
    break;
  case kDownKey:
    // The sum is made in 64 bits so a huge column count cannot overflow. With 10 items and 3
    // columns, 8 goes to 9, the last item, instead of 11.
    if (index < last)
      index = static_cast<int>(std::min<int64_t>(int64_t{index} + m_columns, last));
    break;
  default:
    return;
  }
  key = 0;
  SetItemIndex(index);
}

TkpListBoxItem *TkpListBox::DraggedItem(const TkpDragObject &data) const {
  if (data.Source == this)
    return Selected();
  // A source of another type casts to null, which has index -1 and so gives null, as does an item
  // of another box.
  auto *item = dynamic_cast<TkpListBoxItem *>(data.Source);
  return IndexOfItem(item) >= 0 ? item : nullptr;
}

void TkpListBox::DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) {
  const TWeakRef<TkpListBox> self(this);
  const TkpPoint local = AbsoluteToLocal(point);
  TkpListBoxItem *item = ItemByPoint(local.X, local.Y);
  // Staying over the same item sends no second DragEnter; only a change of item runs the leave and
  // enter pair.
  if (item && item == m_drag_over_item.Get()) {
    accept = true;
  } else {
    if (TkpListBoxItem *old = m_drag_over_item.Get())
      old->DragLeave();
    if (!self.Get())
      return;
    m_drag_over_item = TWeakRef<TkpListBoxItem>(item);
    accept = item != nullptr;
    if (item)
      item->DragEnter(data, point);
    if (!self.Get())
      return;
  }
  // Only an item of this box goes anywhere, and never onto the current item.
  if (!DraggedItem(data) || (item && item == Selected()))
    accept = false;
}

void TkpListBox::DragDrop(const TkpDragObject &data, const TkpPoint &point) {
  const TWeakRef<TkpListBox> self(this);
  if (TkpListBoxItem *old = m_drag_over_item.Get()) {
    // Cleared before DragLeave runs, so code called from there no longer finds a hovered item.
    m_drag_over_item = {};
    old->DragLeave();
    if (!self.Get())
      return;
  }
  m_drag_over_item = {};
  const TkpPoint local = AbsoluteToLocal(point);
  TkpListBoxItem *target = ItemByPoint(local.X, local.Y);
  TkpListBoxItem *source = DraggedItem(data);
  // DragOver's refusals are tested again here, since the items are looked up afresh at the drop
  // point.
  if (!target || !source || target == source || target == Selected())
    return;
  const TWeakRef<TkpListBoxItem> held_source(source), held_target(target);
  bool allow = true;
  if (OnDragChange) {
    const TkpListDragChangeEvent handler = OnDragChange;
    handler(source, target, allow);
  }
  if (allow && self.Get() && held_source.Get() && held_target.Get())
    Exchange(source, target);
}
