#pragma once
// List boxes. A TkpListBox is a scroll box whose content holds TkpListBoxItem rows; it lays them
// out in rows and columns (or, horizontally, in columns of stacked items), selects them by mouse
// and keyboard, draws one highlight copy per run of adjacent selected items, shades every second
// row and exchanges two items when one is dropped on the other.
//
// Items have one index: their position among the list items of the content. Count, ItemByIndex,
// ItemIndex, the keys, Exchange, the rows and the shading all use it; other children of the
// content are kept after the items.
//
// Out-of-range indexes give nil items and change nothing; an ItemIndex with no item is kept and
// selects nothing. Sorting is stable and bounded whatever OnCompare answers, and the current item
// keeps being the current one across it. Range and bulk selections refresh the highlight once.

#include "vector/controls/kp_scroll_box.h"
#include "vector/controls/kp_text_control.h"

#include <functional>
#include <vector>

class TkpBrush;
class TkpCheckBox;
class TkpListBox;

TAMSEL_ENUM(TkpListStyle, plListVertical, plListHorizontal);

// (Item1, Item2): below 0 when Item1 goes first, 0 when equal, above 0 otherwise.
using TkpListCompareEvent = TDelegate<int(TObject *Item1, TObject *Item2)>;
// Before two items are exchanged by a drop; Allow false cancels the exchange.
using TkpListDragChangeEvent = TDelegate<void(TObject *SourceItem, TObject *DestItem, bool &Allow)>;

// A control that shows a list box of its own somewhere else (a combo box's drop-down): items
// below it belong to that list box, and stream as the control's children.
class IkpListBoxHost {
public:
  virtual TkpListBox *HostedListBox() const = 0;

protected:
  ~IkpListBoxHost() = default;
};

class TkpListBoxItem : public TkpTextControl {
  TAMSEL_CLASS(TkpListBoxItem, TkpTextControl)
public:
  explicit TkpListBoxItem(TComponent *owner);

  bool IsSelected() const { return m_is_selected; }
  // On change: the "IsSelected" triggers, then the box's ItemIndex follows in single selection
  // (or the highlight is refreshed in multiple selection).
  void SetIsSelected(bool value);
  bool IsChecked() const { return m_is_checked; }
  void SetIsChecked(bool value);
  // The style's "check" part while a style is applied, else null.
  TkpCheckBox *CheckBox() const;
  // The first list box above the item, or the one of the first list box host met first.
  TkpListBox *ListBox() const;
  // The first list box host above the item.
  TComponent *ComboBox() const;
  // The item's index in its list box, -1 outside one.
  int ListIndex() const;
  // Shows or hides the check box by the box's ShowCheckboxes, here and in child items.
  void UpdateCheckBoxVisible();

  void ApplyStyle() override;
  void FreeStyle() override;
  bool EnterFocusChildren(TkpVisualObject *object) override;
  void DragEnd() override;
  // The host, else the list box, else the parent: items stream as their list's children.
  TComponent *GetParentComponent() const override;

protected:
  // Stores the state and runs the triggers, without telling the box.
  void StoreSelected(bool value);

private:
  friend class TkpListBox;
  void CheckBoxChanged(TObject *sender);

  TWeakRef<TkpCheckBox> m_check_box;
  int m_sort_rank = 0;
  bool m_is_selected = false;
  bool m_is_checked = false;
};

class TkpListBox : public TkpScrollBox {
  TAMSEL_CLASS(TkpListBox, TkpScrollBox)
public:
  explicit TkpListBox(TComponent *owner);
  ~TkpListBox() override;

  // --- items -------------------------------------------------------------------------------
  int Count() const { return m_item_count; }
  // Null outside 0 .. Count - 1.
  TkpListBoxItem *ItemByIndex(int index) const;
  TkpListBoxItem *Items(int index) const { return ItemByIndex(index); }
  // The item at ItemIndex, else null.
  TkpListBoxItem *Selected() const { return ItemByIndex(m_item_index); }
  // The first item (in order) whose PointInObject takes the box-local point; null if none.
  TkpListBoxItem *ItemByPoint(float x, float y);
  // Item's index among the items, -1 when it is not one of them.
  int IndexOfItem(const TkpListBoxItem *item) const;

  int ItemIndex() const { return m_item_index; }
  virtual void SetItemIndex(int value);
  // Sorts the items when Sorted (stable; OnCompare, else their texts ignoring case).
  virtual void SortItems();
  // Frees every item, last first, and scrolls back to the start.
  virtual void Clear();

  // --- selection ---------------------------------------------------------------------------
  // Selects Item1 .. Item2 (either order) and deselects the rest; nothing when either is not
  // an item of this box.
  void SelectRange(TkpListBoxItem *item1, TkpListBoxItem *item2);
  void ClearSelection();
  void SelectAll();
  // Exchanges two items of this box, ItemIndex following the item it named; nothing otherwise.
  void Exchange(TkpListBoxItem *item1, TkpListBoxItem *item2);
  // Lays the highlight copies over the runs of selected items.
  void UpdateSelection();
  int SelectedCount() const;
  // The highlight copies in use (the pool may hold hidden ones beyond).
  int HighlightCount() const { return m_highlights_used; }
  TkpVisualObject *Highlight(int index) const;

  // --- properties --------------------------------------------------------------------------
  bool MultiSelect() const { return m_multi_select; }
  void SetMultiSelect(bool value);
  int Columns() const { return m_columns; }
  void SetColumns(int value);
  float ItemWidth() const { return m_item_width; }
  void SetItemWidth(float value) { StoreRealign(m_item_width, value); }
  float ItemHeight() const { return m_item_height; }
  void SetItemHeight(float value) { StoreRealign(m_item_height, value); }
  TkpListStyle ListStyle() const { return m_list_style; }
  void SetListStyle(TkpListStyle value) { StoreRealign(m_list_style, value); }
  bool Sorted() const { return m_sorted; }
  void SetSorted(bool value) { StoreRealign(m_sorted, value); }
  bool ShowCheckboxes() const { return m_show_checkboxes; }
  void SetShowCheckboxes(bool value);
  bool AlternatingRowBackground() const { return m_alternating_rows; }
  void SetAlternatingRowBackground(bool value) { StoreRepaint(m_alternating_rows, value); }
  bool HideSelectionUnfocused() const { return m_hide_selection_unfocused; }
  void SetHideSelectionUnfocused(bool value);
  bool EnabledSelection() const { return m_enabled_selection; }
  void SetEnabledSelection(bool value);
  // The highlight template, normally the style's part "selection"; held weakly.
  TkpVisualObject *Selection() const { return m_selection.Get(); }
  void SetSelection(TkpVisualObject *value);
  TkpBrush *AlternatingRowBrush() const { return m_alternating_brush.get(); }

  // --- overrides ---------------------------------------------------------------------------
  // The selected item's text; empty without one.
  Variant GetData() const override;
  // The text of the selected item.
  void SetData(const Variant &value) override;
  std::string ItemClass() const override { return "TkpListBoxItem"; }
  // Items (and highlight items) go into the content, everything else to the scroll box.
  void AddObject(TkpObject *child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) override;
  void DragDrop(const TkpDragObject &data, const TkpPoint &point) override;
  void EnterFocus() override;
  void KillFocus() override;
  void ApplyStyle() override;
  void FreeStyle() override;
  void ContentAddObject(TkpObject *child) override;
  void ContentBeforeRemoveObject(TkpObject *child) override;
  void ContentRemoveObject(TkpObject *child) override;
  void HScrollChange(TObject *sender) override;
  void VScrollChange(TObject *sender) override;
  void GetContentBounds(TkpRect &bounds) override;
  // The scroll box's layout, then the highlight over the items where they now are.
  void Realign() override;
  // The last update's end lays the box out once (not once more for its content).
  void EndUpdate() override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChangeCheck;
  TkpListCompareEvent OnCompare;
  TkpListDragChangeEvent OnDragChange;

protected:
  // A mouse selection is in progress (a press that moving with the button held extends).
  bool MouseSelecting() const { return m_mouse_selecting; }
  void SetMouseSelecting(bool value) { m_mouse_selecting = value; }
  TkpListBoxItem *SelectionAnchor() const { return m_selection_anchor.Get(); }
  TkpListBoxItem *DragOverItem() const { return m_drag_over_item.Get(); }
  // The shading of every second row, before the viewport paints.
  void PaintAlternatingRows(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  // Puts Order (positions) in the stable order Compare gives them, bounded whatever Compare
  // answers; true when any moved.
  static bool StableOrder(std::vector<int> &order, const std::function<int(int, int)> &compare);

private:
  friend class TkpListBoxItem;
  // Highlight refreshes wait while one is open, and happen once when the last one closes.
  class SelectionBatch;
  void RequestSelectionUpdate();
  // Sets each item's selection to Wanted(its index), refreshing the highlight once.
  void SelectEach(const std::function<bool(int)> &wanted);
  int CompareItems(TkpListBoxItem *a, TkpListBoxItem *b);
  void LayOutVertical(TkpRect &r);
  void LayOutHorizontal(TkpRect &r);
  void ItemSelected(TkpListBoxItem *item, bool selected);
  void ScrollIntoView(TkpListBoxItem *item);
  bool HighlightShown() const;
  // The item a drag of Data carries: an item of this box, or the current one when the box
  // itself is dragged; null for anything else.
  TkpListBoxItem *DraggedItem(const TkpDragObject &data) const;

  TOwned<TkpBrush> m_alternating_brush;
  std::vector<TWeakRef<TkpVisualObject>> m_pool;
  TWeakRef<TkpVisualObject> m_selection;
  TWeakRef<TkpVisualObject> m_rows_part; // the viewport whose OnBeforePaint shades the rows
  TWeakRef<TkpListBoxItem> m_selection_anchor;
  TWeakRef<TkpListBoxItem> m_drag_over_item;
  int m_item_index = -1;
  int m_item_count = 0;
  int m_columns = 1;
  int m_batch = 0;
  int m_highlights_used = 0;
  float m_item_width = 0;
  float m_item_height = 0;
  TkpPoint m_press_scroll;
  TkpListStyle m_list_style = plListVertical;
  bool m_batch_dirty = false;
  bool m_multi_select = false;
  bool m_sorted = false;
  bool m_show_checkboxes = false;
  bool m_alternating_rows = false;
  bool m_hide_selection_unfocused = true;
  bool m_enabled_selection = true;
  bool m_mouse_selecting = false;
  bool m_sorting = false;
  bool m_ending_update = false;
  bool m_laying_out = false;
};

class TkpHudListBoxItem : public TkpListBoxItem {
  TAMSEL_CLASS(TkpHudListBoxItem, TkpListBoxItem)
public:
  using TkpListBoxItem::TkpListBoxItem;
};

class TkpHudListBox : public TkpListBox {
  TAMSEL_CLASS(TkpHudListBox, TkpListBox)
public:
  using TkpListBox::TkpListBox;
  std::string ItemClass() const override { return "TkpHudListBoxItem"; }
};

class TkpHorzListBox : public TkpListBox {
  TAMSEL_CLASS(TkpHorzListBox, TkpListBox)
public:
  explicit TkpHorzListBox(TComponent *owner);
};

class TkpHudHorzListBox : public TkpHorzListBox {
  TAMSEL_CLASS(TkpHudHorzListBox, TkpHorzListBox)
public:
  explicit TkpHudHorzListBox(TComponent *owner);
};
