#pragma once
// Pop-up menus: TMenuItem (a caption with an "&" hot key, a shortcut, enabled, visible,
// checked and radio states, a default item shown bold, separators "-", sub-items, OnClick) and
// TPopupMenu, whose Popup runs the menu modally and returns after the choice (the chosen
// item's OnClick then runs) or a cancel.
//
// The menu is shown by a presenter (TMenuPresenter): the one installed by the window layer's
// drawing side, or a scripted one in tests. There is one presenter for the whole program;
// without one a popup is cancelled at once. Items are held weakly across the run, so an item
// freed while the menu is open is never clicked.

#include "forms/forms_types.h"
#include "rtl/component.h"
#include "rtl/enum_info.h"
#include "rtl/event.h"
#include "rtl/wide_string.h"

#include <deque>
#include <vector>

class TMenu;

TAMSEL_ENUM(TMenuAutoFlag, maAutomatic, maManual, maParent);

class TMenuItem : public TComponent {
  TAMSEL_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent *owner);
  // Leaves its parent item and frees its sub-items.
  void BeforeDestruction() override;

  const WideString &Caption() const { return m_caption; }
  void SetCaption(const WideString &value) { m_caption = value; }
  TShortCut ShortCut() const { return m_shortcut; }
  void SetShortCut(TShortCut value) { m_shortcut = value; }
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { m_enabled = value; }
  bool Visible() const { return m_visible; }
  void SetVisible(bool value) { m_visible = value; }
  // Checking a radio item unchecks the radio items of its group among its siblings.
  bool Checked() const { return m_checked; }
  void SetChecked(bool value);
  bool RadioItem() const { return m_radio_item; }
  void SetRadioItem(bool value) { m_radio_item = value; }
  uint8_t GroupIndex() const { return m_group_index; }
  void SetGroupIndex(uint8_t value) { m_group_index = value; }
  // Clicking toggles Checked.
  bool AutoCheck() const { return m_auto_check; }
  void SetAutoCheck(bool value) { m_auto_check = value; }
  // The menu's default item, shown bold.
  bool Default() const { return m_default; }
  void SetDefault(bool value) { m_default = value; }
  const WideString &Hint() const { return m_hint; }
  void SetHint(const WideString &value) { m_hint = value; }
  bool IsLine() const { return m_caption == u"-"; }

  // Sub-items.
  int Count() const { return static_cast<int>(m_items.size()); }
  TMenuItem *Items(int index) const;
  void Add(TMenuItem *item);
  void Insert(int index, TMenuItem *item);
  // Takes an item out without freeing it.
  void Remove(TMenuItem *item);
  // Frees the item at Index / every sub-item.
  void Delete(int index);
  void Clear();
  int IndexOf(const TMenuItem *item) const;
  // The sub-item whose caption without "&" is Caption (ignoring case); null when none.
  TMenuItem *Find(const WideString &caption) const;
  TMenuItem *Parent() const { return m_parent; }
  int MenuIndex() const { return m_parent ? m_parent->IndexOf(this) : -1; }
  // The menu this item belongs to, through its parents.
  TMenu *GetParentMenu() const;

  // Enabled: AutoCheck, then OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

  bool HasParent() const override { return true; }
  TComponent *GetParentComponent() const override;
  void SetParentComponent(TComponent *value) override;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  friend class TMenu;
  WideString m_caption, m_hint;
  TShortCut m_shortcut = scNone;
  bool m_enabled = true, m_visible = true, m_checked = false, m_radio_item = false;
  bool m_auto_check = false, m_default = false;
  uint8_t m_group_index = 0;
  std::vector<TMenuItem *> m_items;
  TMenuItem *m_parent = nullptr;
  TObjectId m_menu = 0; // set on a menu's root item
};

class TMenu : public TComponent {
  TAMSEL_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent *owner);
  // The root item; its sub-items are the menu's items.
  TMenuItem *Items() const { return m_items; }
  // Automatic: items without an "&" get a hot key of their own when shown.
  TMenuAutoFlag AutoHotkeys() const { return m_auto_hotkeys; }
  void SetAutoHotkeys(TMenuAutoFlag value) { m_auto_hotkeys = value; }
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  TMenuItem *m_items = nullptr;
  TMenuAutoFlag m_auto_hotkeys = maAutomatic;
};

class TPopupMenu : public TMenu {
  TAMSEL_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent *owner);
  // OnPopup, the menu shown at the screen point until a choice or a cancel, OnCloseUp, and
  // then the chosen item's Click.
  virtual void Popup(int X, int Y);
  // The component the menu was last opened for (set before Popup); null once it is freed.
  TComponent *PopupComponent() const;
  void SetPopupComponent(TComponent *value);
  TPoint PopupPoint() const { return m_popup_point; }
  // Opened by a right click on a control that names it (else only by Popup).
  bool AutoPopup() const { return m_auto_popup; }
  void SetAutoPopup(bool value) { m_auto_popup = value; }

  TNotifyEvent OnPopup;
  TNotifyEvent OnCloseUp;

private:
  TObjectId m_popup_component = 0;
  TPoint m_popup_point;
  bool m_auto_popup = true;
};

// A visible item of a menu as a presenter shows it.
struct TMenuEntry {
  TWeakRef<TMenuItem> Item;
  WideString Caption;      // with the "&" hot keys shown; empty for a separator
  WideString ShortCutText; // "Ctrl+S", empty without a shortcut
  bool Separator = false;
  bool Enabled = true;
  bool Checked = false;
  bool Radio = false;   // checked shows as a dot
  bool Default = false; // shown bold
  std::vector<TMenuEntry> Items;
};

// The visible sub-items of Parent as entries, hot keys added when AutoHotkeys.
std::vector<TMenuEntry> BuildMenuEntries(const TMenuItem &parent, bool auto_hotkeys);

class TMenuPresenter {
public:
  virtual ~TMenuPresenter() = default;
  // Shows Entries at the screen point and runs until the user chooses an enabled item or
  // cancels; returns the chosen item (empty for a cancel). It may serve messages meanwhile.
  virtual TWeakRef<TMenuItem> Run(TPopupMenu &menu, const std::vector<TMenuEntry> &entries,
                                  TPoint pos) = 0;
};

// The program's presenter (not owned); null: popups are cancelled at once.
void SetMenuPresenter(TMenuPresenter *presenter);
TMenuPresenter *MenuPresenter();

// A presenter that answers from a script, for running without a display and for tests: each
// popup takes the next answer, a path of captions (compared without "&", ignoring case) to the
// item chosen, or a cancel. A path that names no enabled visible item cancels. With nothing
// scripted, popups are cancelled.
class TScriptedMenuPresenter : public TMenuPresenter {
public:
  void Choose(std::vector<WideString> path) { m_script.push_back(std::move(path)); }
  void Cancel() { m_script.emplace_back(); }
  TWeakRef<TMenuItem> Run(TPopupMenu &menu, const std::vector<TMenuEntry> &entries,
                          TPoint pos) override;

  // What the last popup showed, and where.
  std::vector<TMenuEntry> Shown;
  TPoint ShownAt;
  int PopupCount = 0;

private:
  std::deque<std::vector<WideString>> m_script;
};

// "Ctrl+S", "Shift+Ctrl+F3", "Alt+Enter"; empty for scNone.
WideString ShortCutToText(TShortCut shortcut);
// The inverse: modifier names ("Shift+", "Ctrl+", "Alt+", any case and order) before a key
// name that ShortCutToText gives. scNone for an empty or unknown text.
TShortCut TextToShortCut(WideStringView text);
TShortCut ShortCut(uint16_t key, TShiftState shift);
// The caption without its "&" marks ("&&" stays as one "&").
WideString StripHotkey(const WideString &caption);
// The hot key character of a caption (after a single "&"), 0 when none.
WideChar GetHotkey(const WideString &caption);
// Whether two characters stand for one hot key (letters match without case).
bool SameHotkey(WideChar a, WideChar b);
