/*
 * Keeps a list of strings and shows each as a list box item made from it. A change in the list
 * arrives through its OnChange, and RebuildItems then sorts the strings if needed, clears the
 * items and makes them afresh. Three flags steer this: one stops the box from reacting to its own
 * changes, one puts a rebuild off until the update ends, and one remembers that the strings are
 * already in order.
 */
#include "vector/controls/kp_string_list_box.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <algorithm>
#include <numeric>
#include <vector>

TkpStringListBox::TkpStringListBox(TComponent *owner)
    : TkpListBox(owner), m_items(new TkpWideStringList()), m_font(MakeOwned<TkpFont>()) {
  SetResource("listboxstyle");
  SetItemHeight(19);
  SetAutoTranslate(true);
  m_items->OnChange = TNotifyEvent::Bind<&TkpStringListBox::ItemsChanged>(this);
  m_font->OnChange = TNotifyEvent::Bind<&TkpStringListBox::FontChanged>(this);
}

TkpStringListBox::~TkpStringListBox() { TObject::Free(m_items); }

TkpWideStrings *TkpStringListBox::Items() const { return m_items; }

void TkpStringListBox::SetItems(const TkpWideStrings *value) {
  if (value && value != m_items)
    m_items->Assign(value);
}

void TkpStringListBox::SetFont(const TkpFont *value) {
  if (value && value != m_font.get())
    m_font->Assign(value);
}

void TkpStringListBox::SetTextAlign(TkpTextAlign value) {
  // While loading nothing is rebuilt, as Loaded does it once at the end.
  if (StoreChanged(m_text_align, value) && !HasState(csLoading))
    RebuildItems();
}

// With the strings a, b, b and the third row current, this gives 1, not 2. Code here that needs
// the real row calls TkpListBox::ItemIndex() instead.
int TkpStringListBox::ItemIndex() const {
  const int index = TkpListBox::ItemIndex();
  if (index < 0 || index >= m_items->GetCount())
    return index;
  return m_items->IndexOf(m_items->Get(index));
}

// SortItems writes the strings back with m_rebuilding set, so its own changes don't cancel the
// known order; a change from elsewhere does.
void TkpStringListBox::ItemsChanged(TObject *) {
  if (!m_rebuilding)
    m_known_ordered = false;
  if (UpdateCount() > 0) {
    m_rebuild_pending = true;
    return;
  }
  RebuildItems();
}

void TkpStringListBox::FontChanged(TObject *) {
  m_font_changed = true;
  for (int i = 0; i < Count(); ++i)
    if (TkpListBoxItem *item = ItemByIndex(i))
      item->SetFont(m_font.get());
}

void TkpStringListBox::EndUpdate() {
  // Read before the inherited call lowers the count: 1 means the outermost update is ending. The
  // rebuild comes after that call, since RebuildItems refuses to run during an update.
  const bool last = UpdateCount() == 1;
  const TWeakRef<TkpStringListBox> self(this);
  TkpListBox::EndUpdate();
  if (self.Get() && last && m_rebuild_pending && !m_rebuilding)
    RebuildItems();
}

void TkpStringListBox::Loaded() {
  const TWeakRef<TkpStringListBox> self(this);
  // Has to come first, as RebuildItems does nothing while csLoading is set.
  TkpListBox::Loaded();
  if (self.Get())
    RebuildItems();
}

void TkpStringListBox::RebuildItems() {
  if (m_rebuilding || UpdateCount() > 0 || IsFreeing() || HasState(csDestroying) ||
      HasState(csLoading)) {
    m_rebuild_pending = m_rebuild_pending || UpdateCount() > 0;
    return;
  }
  m_rebuild_pending = false;
  m_rebuilding = true;
  const TWeakRef<TkpStringListBox> self(this);
  BeginUpdate();
  Guarded(
      [&] {
        // Taken before the items are cleared and put back last, after the current item is set, so
        // the old offsets have the final word.
        const float h = HScrollValue(), v = VScrollValue();
        SortItems(); // in order before any item is made; the current string follows
        const int current = TkpListBox::ItemIndex();
        Clear();
        if (!self.Get())
          return;
        for (int i = 0; i < m_items->GetCount(); ++i) {
          // Parented, not owned: the box's children free them, and 10,000 owned controls would
          // each hear of every later one made.
          auto *item = new TkpListBoxItem(nullptr);
          item->SetAutoTranslate(AutoTranslate());
          if (item->Height() != ItemHeight())
            item->SetHeight(ItemHeight());
          // The items can be made again from the strings, so they aren't stored themselves.
          item->SetStored(false);
          item->SetLocked(true);
          item->SetText(m_items->Get(i));
          if (m_font_changed) // a new item's font is the box's until the box's changes
            item->SetFont(m_font.get());
          item->SetTextAlign(m_text_align);
          AddObject(item); // inside the box's update: the style set next waits for a paint
          item->SetResource(m_item_style);
        }
        SetItemIndex(current);
        if (!self.Get())
          return;
        if (TkpScrollBar *bar = HScrollBar())
          bar->SetValue(h);
        if (TkpScrollBar *bar = self.Get() ? VScrollBar() : nullptr)
          bar->SetValue(v);
      },
      this);
  if (!self.Get())
    return;
  m_rebuilding = false;
  // Sorting inside the update sets this flag again through ItemsChanged. Left set, it would make
  // the EndUpdate below build all the items a second time.
  m_rebuild_pending = false;
  EndUpdate();
}

// Works on copies: order[i] is the old place of the string that belongs at i. For b, a, C with b
// current, order is 1, 0, 2, the list becomes a, b, C and the current index goes from 0 to 1.
void TkpStringListBox::SortItems() {
  const int count = m_items->GetCount();
  if (!Sorted() || count < 2 || m_known_ordered)
    return;
  std::vector<WideString> strings(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    strings[static_cast<size_t>(i)] = m_items->Get(i);
  bool ordered = true;
  for (size_t i = 1; i < strings.size() && ordered; ++i)
    ordered = WideCompareText(strings[i], strings[i - 1]) >= 0;
  if (ordered) {
    m_known_ordered = true;
    return; // a sort that moves nothing changes nothing, and makes no items again
  }
  // Each string folded once: comparing folded texts unit by unit is WideCompareText's order.
  std::vector<WideString> folded(strings.size());
  for (size_t i = 0; i < strings.size(); ++i)
    folded[i] = WideLowerCase(strings[i]);
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return folded[static_cast<size_t>(a)] < folded[static_cast<size_t>(b)];
  });
  // Collected before the first write, because PutObject overwrites the places that later steps
  // would read.
  std::vector<TObject *> objects(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    objects[static_cast<size_t>(i)] = m_items->GetObject(i);
  const int current = TkpListBox::ItemIndex();
  int moved_current = current;
  // Saved because a sort may run on its own or inside RebuildItems. Only in the first case does it
  // rebuild the items itself at the end.
  const bool was_rebuilding = m_rebuilding;
  m_rebuilding = true; // the strings change in place; the items are made afterwards
  m_items->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    const auto from = static_cast<size_t>(order[static_cast<size_t>(i)]);
    m_items->Put(i, strings[from]);
    m_items->PutObject(i, objects[from]);
    if (static_cast<int>(from) == current)
      moved_current = i;
  }
  m_items->EndUpdate();
  m_rebuilding = was_rebuilding;
  m_known_ordered = true;
  if (moved_current != current)
    SetItemIndex(moved_current);
  if (!was_rebuilding)
    RebuildItems();
}

Variant TkpStringListBox::GetData() const {
  const int index = TkpListBox::ItemIndex();
  return Variant(index >= 0 && index < m_items->GetCount() ? m_items->Get(index) : WideString());
}

// Uses the real row, so of two equal strings the current one is replaced and not the first. The
// list's OnChange then brings the items up to date.
void TkpStringListBox::SetData(const Variant &value) {
  const int index = TkpListBox::ItemIndex();
  if (index >= 0 && index < m_items->GetCount())
    m_items->Put(index, value.ToWideString());
}

TAMSEL_PUBLISH(TkpStringListBox, b) {
  b.Object("Items", &Self::Items, &Self::SetItems);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(19.0f);
}

// SetItemStyle only stores the name, so it affects items made later; at this point the box has
// none.
TkpHudStringListBox::TkpHudStringListBox(TComponent *owner) : TkpStringListBox(owner) {
  SetResource("hudlistboxstyle");
  SetItemStyle("hudlistboxitemstyle");
}

TAMSEL_PUBLISH(TkpHudStringListBox, b) {}
