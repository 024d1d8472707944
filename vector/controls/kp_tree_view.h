#pragma once
// The tree view. TkpTreeViewItem rows nest by being children of other items; the tree view lays
// the displayed ones out top to bottom in its scroll content, 19 units further in per level,
// hides collapsed branches, keeps a flat list of the displayed items in order (GlobalIndex),
// draws the selection with copies of its style's "selection" part (one per run of adjacent
// selected items), sorts its top-level items on request (stably) and lets the user drag the
// selected item onto another to re-parent it.
//
// Lookups out of range give nil. A drop moves only tree items, and never onto the dragged item
// or one of its descendants.

#include "vector/controls/kp_scroll_box.h"
#include "vector/controls/kp_text_control.h"

#include <vector>

class TkpCheckBox;
class TkpCustomButton;
class TkpTreeView;
class TkpTreeViewItem;

// (Item1, Item2): below 0 when Item1 goes first, 0 when equal, above 0 otherwise.
using TOnCompareTreeViewItemEvent =
    TDelegate<int(const TkpTreeViewItem *Item1, const TkpTreeViewItem *Item2)>;
// Told before a drop re-parents SourceItem under DestItem (nil: the top level); Allow is a
// plain value, so the handler cannot stop the move.
using TOnTreeViewDragChange =
    TDelegate<void(TkpTreeViewItem *SourceItem, TkpTreeViewItem *DestItem, bool Allow)>;

class TkpTreeViewItem : public TkpTextControl {
  TAMSEL_CLASS(TkpTreeViewItem, TkpTextControl)
public:
  explicit TkpTreeViewItem(TComponent *owner);

  bool IsExpanded() const { return m_is_expanded; }
  void SetIsExpanded(bool value);
  bool IsSelected() const { return m_is_selected; }
  void SetIsSelected(bool value);
  bool IsChecked() const { return m_is_checked; }
  void SetIsChecked(bool value);
  bool ShowCheckBox() const { return m_show_check_box; }
  void SetShowCheckBox(bool value);

  // The child tree items.
  int Count() const;
  TkpTreeViewItem *ItemByIndex(int index) const;
  TkpTreeViewItem *Items(int index) const { return ItemByIndex(index); }
  // The item's place in its tree view's flat list (rewritten by every rebuild of it).
  int GlobalIndex() const { return m_global_index; }
  void SetGlobalIndex(int value) { m_global_index = value; }
  // Among the visible child items, the first holding the item-local point, else the deepest
  // expanded descendant's answer; nil when none.
  TkpTreeViewItem *ItemByPoint(float x, float y);
  // The nearest tree view above, nil when none.
  TkpTreeView *TreeView() const;
  // Ancestors passed before reaching a tree view or a content object: 0 at the top level.
  int Level() const;
  // The style's parts while a style is applied, else null.
  TkpCustomButton *Button() const { return m_button.Get(); }
  TkpCheckBox *CheckBox() const { return m_check_box.Get(); }
  // Shows the check box when the tree view shows check boxes and this item wants one.
  void UpdateCheckBoxVisible();

  std::string ItemClass() const override { return ClassName(); }
  void AddObject(TkpObject *child) override;
  void RemoveObject(TkpObject *child) override;
  void Realign() override;
  void ApplyStyle() override;
  void FreeStyle() override;
  bool EnterFocusChildren(TkpVisualObject *object) override;
  void DragEnd() override;

private:
  friend class TkpTreeView;
  void CheckBoxChanged(TObject *sender);
  void ButtonClicked(TObject *sender);
  // Shows the expander button only with child items, and its triggers when shown.
  void UpdateButton();

  TWeakRef<TkpCustomButton> m_button;
  TWeakRef<TkpCheckBox> m_check_box;
  int m_global_index = -1;
  bool m_is_expanded = false;
  bool m_is_selected = false;
  bool m_is_checked = false;
  bool m_show_check_box = true;
};

class TkpTreeView : public TkpScrollBox {
  TAMSEL_CLASS(TkpTreeView, TkpScrollBox)
public:
  explicit TkpTreeView(TComponent *owner);
  ~TkpTreeView() override;

  // --- items -------------------------------------------------------------------------------
  // The children of the scrolled content (top-level items, and anything else placed there).
  int Count() const;
  TkpTreeViewItem *ItemByIndex(int index) const;
  TkpTreeViewItem *Items(int index) const { return ItemByIndex(index); }
  // Entries of the flat list of displayed items.
  int GlobalCount() const { return static_cast<int>(m_flat.size()); }
  TkpTreeViewItem *ItemByGlobalIndex(int index) const;
  // The items the last layout placed: every displayed item of the flat list.
  int CountExpanded() const { return m_count_expanded; }
  // The item under the tree-view-local point, nil when none.
  TkpTreeViewItem *ItemByPoint(float x, float y);
  TkpTreeViewItem *Selected() const { return m_selected.Get(); }
  // Makes Item the selected one (nil: none), opening its ancestors and scrolling it into view;
  // OnChange fires when it changed.
  virtual void SetSelected(TkpTreeViewItem *item);
  // An item's rectangle in the content's coordinates; empty for nil.
  TkpRect GetItemRect(TkpTreeViewItem *item);
  // Frees every item and scrolls back to the start.
  void Clear();
  // Open or close the top-level items; deeper ones keep their state.
  void ExpandAll();
  void CollapseAll();
  // Lays the selection copies over the runs of selected items.
  void UpdateSelection();
  // The selection copies in use (the pool may hold hidden ones beyond).
  int SelectionCount() const { return m_copies_used; }
  TkpVisualObject *SelectionCopy(int index) const;

  // --- properties --------------------------------------------------------------------------
  float ItemHeight() const { return m_item_height; }
  void SetItemHeight(float value) { StoreRealign(m_item_height, value); }
  bool HideSelectionUnfocused() const { return m_hide_selection_unfocused; }
  void SetHideSelectionUnfocused(bool value);
  bool MultiSelect() const { return m_multi_select; }
  void SetMultiSelect(bool value) { m_multi_select = value; }
  bool ShowCheckboxes() const { return m_show_checkboxes; }
  void SetShowCheckboxes(bool value);
  bool Sorted() const { return m_sorted; }
  void SetSorted(bool value) { StoreRealign(m_sorted, value); }
  // The tree's own: dragging the selected item, not the window.
  bool AllowDrag() const { return m_allow_items_drag; }
  void SetAllowDrag(bool value) override;

  // --- overrides ---------------------------------------------------------------------------
  std::string ItemClass() const override { return "TkpTreeViewItem"; }
  // Tree items and selection items go into the content, anything else to the box itself.
  void AddObject(TkpObject *child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) override;
  void DragDrop(const TkpDragObject &data, const TkpPoint &point) override;
  void EnterFocus() override;
  void KillFocus() override;
  void EndUpdate() override;
  void ApplyStyle() override;
  void FreeStyle() override;
  bool RowsKeepToTheirRects() const override { return false; }
  void ContentAddObject(TkpObject *child) override;
  void ContentBeforeRemoveObject(TkpObject *child) override;
  void ContentRemoveObject(TkpObject *child) override;
  void HScrollChange(TObject *sender) override;
  void VScrollChange(TObject *sender) override;
  void GetContentBounds(TkpRect &bounds) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChangeCheck;
  TOnCompareTreeViewItemEvent OnCompare;
  TOnTreeViewDragChange OnDragChange;

private:
  friend class TkpTreeViewItem;
  void RebuildFlatList();
  void AddToFlatList(TkpTreeViewItem *item);
  void SortItems();
  void PlaceItem(TkpTreeViewItem *item, const TkpRect &r, float &y, float &indent);
  void HideDescendants(TkpTreeViewItem *item);
  // An item (with whatever it holds) is leaving the tree: the selection lets go of it.
  void ItemLeaving(TkpTreeViewItem *item);
  // An item was added or removed somewhere in the tree.
  void ItemsChanged();
  void ScrollIntoView(TkpTreeViewItem *item);
  void SelectFlatRange(int from, int to);
  bool SelectionShown() const;
  // The tree item a drag carries, nil for anything else.
  static TkpTreeViewItem *DraggedItem(const TkpDragObject &data);
  // A drop of Source onto Target (nil: the top level) would not make a cycle.
  static bool CanDropOnto(TkpTreeViewItem *source, TkpTreeViewItem *target);

  std::vector<TKnownRef<TkpTreeViewItem>> m_flat;
  std::vector<TWeakRef<TkpVisualObject>> m_pool;
  TWeakRef<TkpTreeViewItem> m_selected;
  TWeakRef<TkpTreeViewItem> m_pressed_item;
  TWeakRef<TkpTreeViewItem> m_drag_over_item;
  TWeakRef<TkpVisualObject> m_selection;
  float m_item_height = 0;
  int m_count_expanded = 0;
  int m_copies_used = 0;
  bool m_pressed = false;
  bool m_hide_selection_unfocused = true;
  bool m_multi_select = false;
  bool m_show_checkboxes = false;
  bool m_sorted = false;
  bool m_allow_items_drag = false;
  bool m_ending_update = false;
};

class TkpHudTreeViewItem : public TkpTreeViewItem {
  TAMSEL_CLASS(TkpHudTreeViewItem, TkpTreeViewItem)
public:
  using TkpTreeViewItem::TkpTreeViewItem;
};

class TkpHudTreeView : public TkpTreeView {
  TAMSEL_CLASS(TkpHudTreeView, TkpTreeView)
public:
  using TkpTreeView::TkpTreeView;
  std::string ItemClass() const override { return "TkpHudTreeViewItem"; }
};
