/*
 * Ties a button's caption to a list of strings and offers that list as a popup menu. A click runs
 * the button's own click, then rebuilds the menu from the list. A chosen entry goes through
 * SetItemIndex, which sets the caption by SetText and fires OnChange. SetText looks the string up
 * in the list, so index and caption are settled together. A later change of the list only
 * repaints, so the stored index is checked again when it is read.
 */
#include "vector/controls/kp_popup_box.h"

#include "forms/menus.h"
#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <algorithm>
#include <climits>
#include <cmath>

TkpPopupBox::TkpPopupBox(TComponent *owner)
    : TkpCustomButton(owner), m_items(new TkpWideStringList()) {
  SetCanFocused(true);
  SetSizeWithoutChange(Width(), 21);
  m_items->OnChange = TNotifyEvent::FromFunction([self = TWeakRef<TkpPopupBox>(this)](TObject *) {
    if (TkpPopupBox *box = self.Get())
      box->DoItemsChanged();
  });
  m_menu = new TPopupMenu(this);
}

TkpPopupBox::~TkpPopupBox() { TObject::Free(m_items); }

TkpWideStrings *TkpPopupBox::Items() const { return m_items; }

void TkpPopupBox::SetItems(const TkpWideStrings *value) {
  // Null leaves the current items as they are, and the box's own list is not assigned to itself.
  if (value && value != m_items)
    m_items->Assign(value);
}

void TkpPopupBox::DoItemsChanged() { Repaint(); }

int TkpPopupBox::ItemIndex() const {
  // The list can shrink while the stored index stays. With 4 stored and 3 items left this reads
  // -1, and it reads 4 again once the list has grown back.
  return m_item_index >= 0 && m_item_index < m_items->GetCount() ? m_item_index : -1;
}

void TkpPopupBox::SetItemIndex(int value) {
  // Compares with the stored index, not with ItemIndex(): after the list shrank, setting -1 still
  // clears the old caption.
  if (value == m_item_index)
    return;
  m_item_index = value;
  if (value >= 0 && value < m_items->GetCount()) {
    // SetText stores the index again by lookup: with the items a, b, a, a value of 2 ends as 0.
    SetText(m_items->Get(value));
  } else {
    // Past the items as well as below 0: no item (the list is never read out of range).
    m_item_index = -1;
    // The inherited setter does no lookup, so the -1 just stored stays.
    TkpCustomButton::SetText(WideString());
  }
  FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpPopupBox::SetText(const WideString &value) {
  const int found = m_items->GetCount() > 0 ? m_items->IndexOf(value) : -1;
  // Sets index and caption without firing OnChange, which only SetItemIndex does.
  m_item_index = found;
  TkpCustomButton::SetText(found >= 0 ? value : WideString());
}

Variant TkpPopupBox::GetData() const { return Variant(Text()); }

void TkpPopupBox::SetData(const Variant &value) {
  if (value.IsNull() || value.IsEmpty()) {
    SetItemIndex(-1);
  } else if (VarIsEvent(value)) {
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  } else if (value.IsText()) {
    // Text is tested before numbers, so the text "2" picks the item named 2, not the item at index
    // 2.
    SetText(value.ToWideString());
  } else {
    int64_t number = 0;
    // Clamped before narrowing: 4294967296 would otherwise become 0 and pick the first item. As
    // INT32_MAX it lies past the items and gives -1.
    if (value.TryToInt64(number))
      SetItemIndex(static_cast<int>(std::clamp<int64_t>(number, -1, INT32_MAX)));
  }
}

void TkpPopupBox::Click() {
  // A click handler may free the box, so the menu is opened only if it is still there.
  const TWeakRef<TkpPopupBox> self(this);
  TkpCustomButton::Click();
  if (self.Get())
    DoPopup();
}

void TkpPopupBox::DoPopup() {
  TMenuItem *root = m_menu->Items();
  root->Clear();
  m_menu->SetAutoHotkeys(m_disabled_shortcut ? maManual : maAutomatic);
  const int count = m_items->GetCount();
  const int current = ItemIndex();
  for (int i = 0; i < count; ++i) {
    auto *item = new TMenuItem(m_menu);
    item->SetCaption(m_items->Get(i));
    item->SetChecked(i == current);
    // Each entry keeps its own index and holds the box weakly, so an entry that outlives the box
    // does nothing.
    item->OnClick = TNotifyEvent::FromFunction([self = TWeakRef<TkpPopupBox>(this), i](TObject *) {
      if (TkpPopupBox *box = self.Get())
        box->SetItemIndex(i);
    });
    root->Add(item);
  }
  IplScene *scene = Scene();
  if (!scene)
    return;
  // Half of 20 units per item is 10. A box 21 high with 5 items gives 10.5 - 50 = -39.5, cut to
  // -39, so the menu starts above the box.
  const float y = std::trunc(Height() / 2 - 10.0f * static_cast<float>(count));
  const TkpPoint at = scene->LocalToScreen(LocalToAbsolute({0, y}));
  m_menu->SetPopupComponent(this);
  m_menu->Popup(static_cast<int>(Round(at.X)), static_cast<int>(Round(at.Y)));
}

TAMSEL_PUBLISH(TkpPopupBox, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.WideText("Text", &Self::Text, &Self::SetText).Stored(false);
  // Items stands before ItemIndex: an index assigned while the list is empty ends as -1.
  b.Object("Items", &Self::Items, &Self::SetItems);
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
  b.Event("OnChange", &Self::OnChange);
  b.Bool("DisabledPoupmenuShortcut", &Self::DisabledPoupmenuShortcut,
         &Self::SetDisabledPoupmenuShortcut)
      .Default(true);
}

TAMSEL_PUBLISH(TkpHudPopupBox, b) {}
TAMSEL_PUBLISH(TkpPopupCell, b) {}
