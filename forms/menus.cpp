/*
 * Holds the menu item tree, converts shortcuts to and from text, and runs popup menus. A popup
 * copies the visible items into plain entries, gives these to the installed presenter, and clicks
 * the item that comes back. Items and their parents link to each other, and Insert and Remove keep
 * both sides in step. Handlers may free menus or items at several points, so weak references and
 * ids are used across those calls.
 */
#include "forms/menus.h"

#include "forms/application.h"
#include "forms/drag.h"
#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "rtl/text.h"

#include <algorithm>
#include <cwctype>

namespace {

// A plain pointer that is not freed here, so the presenter must outlive its use or be replaced
// with null. While it is null, Popup still raises its events but chooses nothing.
TMenuPresenter *g_presenter = nullptr;

// Adds "&" before the first letter or digit of each caption without a hot key that no sibling
// uses yet.
void AddHotkeys(std::vector<TMenuEntry> &entries) {
  // Keys set explicitly are gathered from the whole level first, so an earlier caption cannot take
  // one that a later caption names. With "Open" and "&Over", the O is in use and the first becomes
  // "O&pen".
  std::vector<WideChar> used;
  for (const TMenuEntry &e : entries)
    if (WideChar key = GetHotkey(e.Caption))
      used.push_back(key);
  for (TMenuEntry &e : entries) {
    if (e.Separator || GetHotkey(e.Caption))
      continue;
    for (size_t i = 0; i < e.Caption.size(); ++i) {
      const WideChar c = e.Caption[i];
      // The comparison ignores case. A caption whose letters and digits are all in use gets no hot
      // key.
      if (c == u'&' || !std::iswalnum(c) ||
          std::any_of(used.begin(), used.end(), [c](WideChar u) { return SameHotkey(u, c); }))
        continue;
      used.push_back(c);
      e.Caption.insert(i, 1, u'&');
      // The insertion has shifted the text, and one key is enough, so the scan must end here.
      break;
    }
  }
}

} // namespace

// Drops each marker and turns "&&" into one "&": "Save && E&xit" gives "Save & Exit". A lone "&"
// at the end disappears.
WideString StripHotkey(const WideString &caption) {
  WideString out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&')
        out += u'&';
      ++i;
      if (i < caption.size() && caption[i] != u'&')
        out += caption[i];
      continue;
    }
    out += caption[i];
  }
  return out;
}

// Returns the character after the first single "&", in the case it is written, or 0 if there is
// none. The loop stops one character early, so an "&" at the end marks nothing.
WideChar GetHotkey(const WideString &caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&')
      continue;
    if (caption[i + 1] != u'&')
      return caption[i + 1];
    ++i; // "&&" is a plain "&"
  }
  return 0;
}

bool SameHotkey(WideChar a, WideChar b) { return std::towupper(a) == std::towupper(b); }

// Only the low byte of the key is kept, because the modifier flags sit in the high byte: 'S'
// (0x53) with ssCtrl gives 0x4053. Mouse buttons in the shift state are ignored.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
  TShortCut result = static_cast<TShortCut>(key & 0xFF);
  if (shift.Contains(ssShift))
    result |= scShift;
  if (shift.Contains(ssCtrl))
    result |= scCtrl;
  if (shift.Contains(ssAlt))
    result |= scAlt;
  return result;
}

// Modifiers come out in the fixed order Shift, Ctrl, Alt, so 0x6053 gives "Shift+Ctrl+S". A key
// without a name gives an empty text, even with modifiers.
WideString ShortCutToText(TShortCut shortcut) {
  const int key = shortcut & 0xFF;
  if (key == 0)
    return {};
  std::string name;
  namespace k = plat::key;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    name = std::string(1, static_cast<char>(key));
  else if (key >= k::F1 && key <= k::F24)
    name = "F" + std::to_string(key - k::F1 + 1);
  else if (key >= k::Numpad0 && key <= k::Numpad0 + 9)
    name = "Num " + std::to_string(key - k::Numpad0);
  else {
    switch (key) {
    case k::Back:
      name = "BkSp";
      break;
    case k::Tab:
      name = "Tab";
      break;
    case k::Return:
      name = "Enter";
      break;
    case k::Escape:
      name = "Esc";
      break;
    case k::Space:
      name = "Space";
      break;
    case k::Prior:
      name = "PgUp";
      break;
    case k::Next:
      name = "PgDn";
      break;
    case k::End:
      name = "End";
      break;
    case k::Home:
      name = "Home";
      break;
    case k::Left:
      name = "Left";
      break;
    case k::Up:
      name = "Up";
      break;
    case k::Right:
      name = "Right";
      break;
    case k::Down:
      name = "Down";
      break;
    case k::Insert:
      name = "Ins";
      break;
    case k::Delete:
      name = "Del";
      break;
    case k::OemPlus:
      name = "+";
      break;
    case k::OemMinus:
      name = "-";
      break;
    case k::OemComma:
      name = ",";
      break;
    case k::OemPeriod:
      name = ".";
      break;
    default:
      return {};
    }
  }
  std::string text;
  if (shortcut & scShift)
    text += "Shift+";
  if (shortcut & scCtrl)
    text += "Ctrl+";
  if (shortcut & scAlt)
    text += "Alt+";
  return Utf8ToWide(text + name);
}

TShortCut TextToShortCut(WideStringView text) {
  static constexpr std::pair<std::u16string_view, TShortCut> kModifiers[] = {
      {u"Shift+", scShift}, {u"Ctrl+", scCtrl}, {u"Alt+", scAlt}};
  TShortCut shift = 0;
  // Passes repeat until one finds nothing, so modifiers are accepted in any order. A prefix is
  // taken only if something follows it: "Ctrl++" leaves "+" as the key, while "Ctrl+" alone stays
  // whole, matches no key and gives scNone.
  for (bool found = true; found;) {
    found = false;
    for (const auto &[name, flag] : kModifiers)
      if (text.size() > name.size() && SameText(text.substr(0, name.size()), name)) {
        shift |= flag;
        text.remove_prefix(name.size());
        found = true;
      }
  }
  // Every key name is one ShortCutToText gives, so each of its texts reads back exactly.
  if (text.empty())
    return scNone;
  // Searching through ShortCutToText keeps the key names in one place. Codes without a name give
  // an empty text, which cannot match because text is not empty here.
  for (TShortCut key = 1; key <= 0xFF; ++key)
    if (SameText(ShortCutToText(key), text))
      return static_cast<TShortCut>(key | shift);
  return scNone;
}

// --- TMenuItem -----------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent *owner) : TComponent(owner) {}

void TMenuItem::BeforeDestruction() {
  // Each child's own BeforeDestruction removes it from m_items, which is what ends this loop. A
  // child already being freed must not be freed again, so it is only unlinked.
  while (!m_items.empty()) {
    TMenuItem *item = m_items.back();
    if (item->IsFreeing()) {
      Remove(item);
      continue;
    }
    item->Free();
  }
  if (m_parent)
    m_parent->Remove(this);
  Super::BeforeDestruction();
}

// Checking a radio item clears the others in its group under the same parent. Their fields are
// written directly, so no further SetChecked calls follow. Unchecking touches no sibling and can
// leave the group with nothing checked.
void TMenuItem::SetChecked(bool value) {
  if (!StoreChanged(m_checked, value))
    return;
  if (value && m_radio_item && m_parent)
    for (TMenuItem *sibling : m_parent->m_items)
      if (sibling != this && sibling->m_radio_item && sibling->m_group_index == m_group_index)
        sibling->m_checked = false;
}

TMenuItem *TMenuItem::Items(int index) const {
  return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)] : nullptr;
}

void TMenuItem::Add(TMenuItem *item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem *item) {
  if (!item || item == this)
    return;
  // A cycle would make every walk up the parents, such as the one in GetParentMenu, run forever.
  for (const TMenuItem *p = this; p; p = p->m_parent)
    if (p == item)
      return; // an item cannot hold its own ancestor
  if (item->m_parent)
    item->m_parent->Remove(item);
  // Clamped after the removal, which shortens the list if the item was already here. Adding A to
  // A, B, C asks for index 3; two items remain, so it becomes 2 and the result is B, C, A.
  index = std::clamp(index, 0, Count());
  m_items.insert(m_items.begin() + index, item);
  item->m_parent = this;
}

void TMenuItem::Remove(TMenuItem *item) {
  // An item that belongs to another parent is left alone, so a mistaken call cannot break that
  // parent's link.
  if (!item || item->m_parent != this)
    return;
  std::erase(m_items, item);
  item->m_parent = nullptr;
}

void TMenuItem::Delete(int index) {
  if (TMenuItem *item = Items(index))
    item->Free();
}

// Goes from the end and relies on each freed item removing itself in BeforeDestruction, since
// Delete does not touch the list.
void TMenuItem::Clear() {
  while (!m_items.empty())
    Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem *item) const {
  const auto it = std::find(m_items.begin(), m_items.end(), item);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// Searches direct children only and returns the first match. Markers are stripped on both sides,
// so "Open" finds "&Open".
TMenuItem *TMenuItem::Find(const WideString &caption) const {
  const WideString wanted = StripHotkey(caption);
  for (TMenuItem *item : m_items)
    if (SameText(StripHotkey(item->m_caption), wanted))
      return item;
  return nullptr;
}

// Only a menu's root item is given m_menu, so the search climbs there first. It holds an id,
// looked up on each call, not a pointer.
TMenu *TMenuItem::GetParentMenu() const {
  const TMenuItem *root = this;
  while (root->m_parent)
    root = root->m_parent;
  return dynamic_cast<TMenu *>(TObject::FromId(root->m_menu));
}

void TMenuItem::Click() {
  if (!m_enabled)
    return;
  // The check changes before the event, so the OnClick handler sees the new state.
  if (m_auto_check)
    SetChecked(!m_checked);
  OnClick(this);
}

// The root item is internal to its menu, so top-level items name the menu itself as their parent.
// SetParentComponent does the reverse and adds them to the menu's root.
TComponent *TMenuItem::GetParentComponent() const {
  if (m_parent && m_parent->m_menu)
    return GetParentMenu();
  return m_parent;
}

void TMenuItem::SetParentComponent(TComponent *value) {
  if (auto *menu = dynamic_cast<TMenu *>(value))
    menu->Items()->Add(this);
  else if (auto *item = dynamic_cast<TMenuItem *>(value))
    item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc &proc, TComponent *root) {
  // Runs over a copy, so a change that proc makes to m_items does not upset the loop. Items owned
  // by another component than root are left out.
  for (TMenuItem *item : std::vector<TMenuItem *>(m_items))
    if (item->Owner() == root)
      proc(item);
}

// --- TMenu, TPopupMenu ---------------------------------------------------------------------

TMenu::TMenu(TComponent *owner) : TComponent(owner) {
  m_items = new TMenuItem(this);
  // Marks this item as the root; GetParentMenu and GetParentComponent both depend on the mark.
  m_items->m_menu = Id();
}

void TMenu::GetChildren(const TGetChildProc &proc, TComponent *root) {
  m_items->GetChildren(proc, root);
}

TPopupMenu::TPopupMenu(TComponent *owner) : TMenu(owner) {}

TComponent *TPopupMenu::PopupComponent() const {
  return dynamic_cast<TComponent *>(TObject::FromId(m_popup_component));
}

void TPopupMenu::SetPopupComponent(TComponent *value) {
  m_popup_component = value ? value->Id() : 0;
}

// The order matters: hints and drags end first, then OnPopup runs, and only then are the entries
// built, so items the handler adds or changes appear in the menu. Each step that may free the menu
// is followed by a test of self.
void TPopupMenu::Popup(int X, int Y) {
  const TWeakRef<TPopupMenu> self(this);
  m_popup_point = {X, Y};
  if (Application)
    Application->CancelHint();
  CancelControlDrag();
  OnPopup(this);
  if (!self)
    return;
  const std::vector<TMenuEntry> entries = BuildMenuEntries(*Items(), AutoHotkeys() == maAutomatic);
  // Weak, because the chosen item may be freed while the menu is open or in OnCloseUp.
  TWeakRef<TMenuItem> chosen;
  if (TMenuPresenter *presenter = g_presenter)
    chosen = presenter->Run(*this, entries, {X, Y});
  if (!self)
    return;
  OnCloseUp(this);
  // Tested again because the item may have been disabled since its entry was copied. No member of
  // the menu is used after OnCloseUp, which may free it.
  if (TMenuItem *item = chosen.Get(); item && item->Enabled())
    item->Click();
}

// Copies one level and calls itself for submenus. Hidden items are skipped, so positions in the
// result need not match item indexes.
std::vector<TMenuEntry> BuildMenuEntries(const TMenuItem &parent, bool auto_hotkeys) {
  std::vector<TMenuEntry> entries;
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem *item = parent.Items(i);
    if (!item->Visible())
      continue;
    TMenuEntry e;
    e.Item = TWeakRef<TMenuItem>(item);
    e.Separator = item->IsLine();
    // A separator keeps only its item and its flag; caption, state and submenu are not copied.
    if (!e.Separator) {
      e.Caption = item->Caption();
      e.ShortCutText = ShortCutToText(item->ShortCut());
      e.Enabled = item->Enabled();
      e.Checked = item->Checked();
      e.Radio = item->RadioItem();
      e.Default = item->Default();
      e.Items = BuildMenuEntries(*item, auto_hotkeys);
    }
    entries.push_back(std::move(e));
  }
  // Done per level, so the same key may serve in different submenus. Only the copied captions
  // change, not those of the items.
  if (auto_hotkeys)
    AddHotkeys(entries);
  return entries;
}

void SetMenuPresenter(TMenuPresenter *presenter) { g_presenter = presenter; }
TMenuPresenter *MenuPresenter() { return g_presenter; }

TWeakRef<TMenuItem>
TScriptedMenuPresenter::Run(TPopupMenu &, const std::vector<TMenuEntry> &entries, TPoint pos) {
  ++PopupCount;
  Shown = entries;
  ShownAt = pos;
  // With no script left, the menu closes without a choice.
  if (m_script.empty())
    return {};
  // One path is used up by each popup, even if it turns out to lead nowhere.
  const std::vector<WideString> path = std::move(m_script.front());
  m_script.pop_front();
  const std::vector<TMenuEntry> *level = &entries;
  const TMenuEntry *found = nullptr;
  // Follows one caption per level: {"File", "Open"} finds "File", then looks for "Open" among its
  // entries. Disabled entries and separators do not match, and of several equal captions the last
  // one wins.
  for (const WideString &caption : path) {
    found = nullptr;
    for (const TMenuEntry &e : *level)
      if (!e.Separator && e.Enabled && SameText(StripHotkey(e.Caption), StripHotkey(caption)))
        found = &e;
    if (!found)
      return {};
    level = &found->Items;
  }
  // Only an entry without a submenu can be chosen; an empty path, or one that stops at a submenu,
  // chooses nothing.
  return found && found->Items.empty() ? found->Item : TWeakRef<TMenuItem>();
}

// --- the class tables ------------------------------------------------------------------------

TAMSEL_PUBLISH(TMenuItem, b) {
  b.Bool("AutoCheck", &Self::AutoCheck, &Self::SetAutoCheck).Default(false);
  b.WideText("Caption", &Self::Caption, &Self::SetCaption);
  b.Bool("Checked", &Self::Checked, &Self::SetChecked).Default(false);
  b.Bool("Default", &Self::Default, &Self::SetDefault).Default(false);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true);
  b.Integer("GroupIndex", &Self::GroupIndex, &Self::SetGroupIndex).Default(0);
  b.WideText("Hint", &Self::Hint, &Self::SetHint);
  b.Bool("RadioItem", &Self::RadioItem, &Self::SetRadioItem).Default(false);
  b.Integer("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(0);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
  b.Event("OnClick", &Self::OnClick);
}

TAMSEL_PUBLISH(TMenu, b) {
  // With maAutomatic, Popup has hot keys added to captions that lack one.
  b.Enum("AutoHotkeys", &Self::AutoHotkeys, &Self::SetAutoHotkeys).Default(maAutomatic);
}

TAMSEL_PUBLISH(TPopupMenu, b) {
  b.Bool("AutoPopup", &Self::AutoPopup, &Self::SetAutoPopup).Default(true);
  b.Event("OnCloseUp", &Self::OnCloseUp);
  b.Event("OnPopup", &Self::OnPopup);
}
