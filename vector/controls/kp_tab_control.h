#pragma once
// The tab control: a row of tabs across the top and, below them, the page of the current tab.
// Tabs are the control's tab-item children, laid out in child order (the visible ones numbered
// 0, 1, 2, ...); each names its page, another child of the control, through Layout. The current
// tab is painted over the style and the page; the others lie under the style.

#include "vector/controls/kp_text_control.h"

#include <string>

class TkpTabControl;

class TkpTabItem : public TkpTextControl {
  TAMSEL_CLASS(TkpTabItem, TkpTextControl)
  friend class TkpTabControl; // numbers the tabs without moving them
public:
  explicit TkpTabItem(TComponent *owner);

  // The position among the visible tabs ("Index" in streams). Writing it moves the tab to that
  // place among its parent's children.
  int TabIndex() const { return m_tab_index; }
  void SetTabIndex(int value);
  // The page shown while this tab is current; held weakly, so it reads null once freed.
  TkpVisualObject *Layout() const { return m_layout.Get(); }
  void SetLayout(TkpVisualObject *value);
  bool IsSelected() const { return m_is_selected; }
  void SetIsSelected(bool value) { m_is_selected = value; }
  // Stores the state and runs its trigger animations and effects.
  void Select(bool value);

  // Keeps the current tab current (or moves it to a neighbour when it is the one hidden).
  void SetVisible(bool value) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void ApplyStyle() override;
  // Places the page under the tab control's tab row.
  void Realign() override;

private:
  TkpTabControl *TabControl() const;

  TWeakRef<TkpVisualObject> m_layout;
  int m_tab_index = 0;
  bool m_is_selected = false;
  bool m_realigning = false;
};

class TkpHudTabItem : public TkpTabItem {
  TAMSEL_CLASS(TkpHudTabItem, TkpTabItem)
public:
  using TkpTabItem::TkpTabItem;
};

class TkpTabControl : public TkpControl {
  TAMSEL_CLASS(TkpTabControl, TkpControl)
public:
  explicit TkpTabControl(TComponent *owner);

  int ItemIndex() const { return m_item_index; }
  // Deselects the current tab, lays out, selects the new one (if any) and fires OnChange.
  void SetItemIndex(int value);
  // Makes Item current.
  void SetItem(TkpTabItem *item);
  float ItemHeight() const { return m_item_height; }
  void SetItemHeight(float value) { StoreRealign(m_item_height, value); }
  bool FullSize() const { return m_full_size; }
  void SetFullSize(bool value) { StoreRealign(m_full_size, value); }
  // The visible tab numbered Index, null when none.
  TkpTabItem *TabByIndex(int index) const;
  int VisibleTabCount() const;
  // The style's "background" part while a style is applied.
  TkpVisualObject *Background() const { return m_background.Get(); }

  std::string ItemClass() const override { return "TkpTabItem"; }
  void AddObject(TkpObject *child) override;
  void ApplyStyle() override;
  void FreeStyle() override;
  void Realign() override;
  void PaintChildren() override;
  // The tab control takes no keys.
  void KeyDown(uint16_t &, char16_t &, TShiftState) override {}
  void KeyUp(uint16_t &, char16_t &, TShiftState) override {}
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;

  TNotifyEvent OnChange;

private:
  friend class TkpTabItem;
  // ItemIndex set to -1 without selecting or notifying (a hidden current tab).
  void ForgetItemIndex() { m_item_index = -1; }
  // Applies ItemIndex again even when unchanged.
  void ReapplyItemIndex(int value);
  void LayOutTabs();

  TWeakRef<TkpVisualObject> m_background;
  float m_item_height = 0;
  int m_item_index = -1;
  bool m_full_size = false;
  bool m_realigning = false;
};

class TkpHudTabControl : public TkpTabControl {
  TAMSEL_CLASS(TkpHudTabControl, TkpTabControl)
public:
  using TkpTabControl::TkpTabControl;
  std::string ItemClass() const override { return "TkpHudTabItem"; }
};
