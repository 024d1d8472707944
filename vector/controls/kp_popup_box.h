#pragma once
// TkpPopupBox: a button that pops up a menu of its strings and shows the chosen one. The box
// only ever shows one of its items: a text not among them is cleared, and a duplicated string
// selects its first occurrence. An ItemIndex past the items reads -1.

#include "vector/controls/kp_buttons.h"

class TkpWideStringList;
class TkpWideStrings;
class TPopupMenu;

class TkpPopupBox : public TkpCustomButton {
  TAMSEL_CLASS(TkpPopupBox, TkpCustomButton)
public:
  explicit TkpPopupBox(TComponent *owner);
  ~TkpPopupBox() override;

  TkpWideStrings *Items() const;
  // Copies the given strings.
  void SetItems(const TkpWideStrings *value);
  // -1 when none, also for an index the items no longer reach.
  int ItemIndex() const;
  // On change: shows the string at Value (the first equal one), or clears the text and stores
  // -1 outside the items; then OnChange.
  void SetItemIndex(int value);
  bool DisabledPoupmenuShortcut() const { return m_disabled_shortcut; }
  void SetDisabledPoupmenuShortcut(bool value) { m_disabled_shortcut = value; }
  // The menu the box pops up, owned by the box.
  TPopupMenu *PopupMenu() const { return m_menu; }

  // The text.
  Variant GetData() const override;
  // Null: no item; an event: OnChange; a number: ItemIndex; a text: that item, else none.
  void SetData(const Variant &value) override;
  // The button's click, then the menu.
  void Click() override;
  // Selects the first item equal to Value; a text not among the items is cleared.
  void SetText(const WideString &value) override;

  virtual void DoItemsChanged();
  // Fills the menu with one item per string (the current one checked) and pops it up centred
  // vertically on the box, as if each item were 20 units high.
  virtual void DoPopup();

  TNotifyEvent OnChange;

private:
  TkpWideStringList *m_items = nullptr; // owned
  TPopupMenu *m_menu = nullptr;         // owned through the component tree
  int m_item_index = -1;
  bool m_disabled_shortcut = true;
};

class TkpHudPopupBox : public TkpPopupBox {
  TAMSEL_CLASS(TkpHudPopupBox, TkpPopupBox)
public:
  using TkpPopupBox::TkpPopupBox;
};

// The grid's popup-box cell.
class TkpPopupCell : public TkpPopupBox {
  TAMSEL_CLASS(TkpPopupCell, TkpPopupBox)
public:
  using TkpPopupBox::TkpPopupBox;
};
