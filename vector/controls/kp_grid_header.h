#pragma once
// The grid's header: a row of captions (TkpHeaderItem) over the columns, ending in a filler that
// takes the room left. An item's right edge resizes it and its left edge the item before it
// (grips with the horizontal-split cursor); an item dropped on another of the same header takes
// that one's place. The header only reports these (OnResizeItem, OnRealignItem); the grid moves
// its columns.

#include "vector/controls/kp_buttons.h"

class TkpHeader;

// (Sender, OldIndex, NewIndex): the item at OldIndex moved to NewIndex.
using TkpOnRealignItemEvent = TDelegate<void(TObject *Sender, int OldIndex, int NewIndex)>;
// (Sender, NewSize): an item is being resized; the handler may change the size.
using TkpOnResizeItemEvent = TDelegate<void(TObject *Sender, float &NewSize)>;

class TkpHeaderItem : public TkpCornerButton {
  TAMSEL_CLASS(TkpHeaderItem, TkpCornerButton)
public:
  explicit TkpHeaderItem(TComponent *owner);

  // The header the item lies in, nil outside one.
  TkpHeader *Header() const;
  // The grips: the right edge resizes this item, the left edge the item before it.
  TkpVisualObject *RightGrip() const { return m_right_grip.Get(); }
  TkpVisualObject *LeftGrip() const { return m_left_grip.Get(); }
  // Sets the width the way a drag of the right grip to item-local X does.
  void ResizeTo(float x);

  // Only another item of the same header, onto an item that can be dragged itself.
  void DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) override;
  void DragDrop(const TkpDragObject &data, const TkpPoint &point) override;

private:
  void RightGripMove(TObject *sender, TShiftState shift, float x, float y, float dx, float dy);
  void LeftGripMove(TObject *sender, TShiftState shift, float x, float y, float dx, float dy);

  TWeakRef<TkpVisualObject> m_right_grip;
  TWeakRef<TkpVisualObject> m_left_grip;
};

class TkpHeader : public TkpControl {
  TAMSEL_CLASS(TkpHeader, TkpControl)
public:
  explicit TkpHeader(TComponent *owner);

  float Radius() const { return m_radius; }
  void SetRadius(float value) { StoreRealign(m_radius, value); }
  TkpSides Sides() const { return m_sides; }
  void SetSides(TkpSides value) { StoreRealign(m_sides, value & AllSides); }
  // Minus the grid's horizontal scroll: the items move left with the columns.
  float Offset() const { return m_offset; }
  void SetOffset(float value) { StoreRealign(m_offset, value); }
  // The header items, filler excluded.
  int ItemCount() const;
  TkpHeaderItem *Items(int index) const;
  int IndexOfItem(const TkpHeaderItem *item) const;
  TkpHeaderItem *Filler() const { return m_filler.Get(); }
  // Moves Item to Index among the items (the filler stays last).
  void MoveItem(TkpHeaderItem *item, int index);

  std::string ItemClass() const override { return "TkpHeaderItem"; }
  // The items side by side from the offset, captions joined, the filler taking the rest.
  void Realign() override;

  TkpOnRealignItemEvent OnRealignItem;
  TkpOnResizeItemEvent OnResizeItem;

private:
  TWeakRef<TkpHeaderItem> m_filler;
  float m_radius = 0;
  float m_offset = 0;
  TkpSides m_sides = AllSides;
  bool m_realigning = false;
};
