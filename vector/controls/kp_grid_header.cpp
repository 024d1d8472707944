/*
 * Lays out a row of caption items with a filler at its end, and turns mouse drags into resizing
 * and reordering. A grip's mouse move ends in ResizeTo, which lets OnResizeItem adjust the width
 * and then has the header realign. A drop on an item goes through MoveItem and is then reported by
 * OnRealignItem. The filler is an ordinary child of the same class, told apart only by m_filler,
 * so the index methods skip it. Handlers may free the objects that call them, so weak references
 * are checked before members are used again.
 */
#include "vector/controls/kp_grid_header.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGripWidth = 3;
// Only the starting width; Realign sets the real one from the room left.
constexpr float kFillerWidth = 50;

TkpHeaderItem *AsHeaderItem(TkpObject *object) {
  return object && object->Is<TkpHeaderItem>() ? static_cast<TkpHeaderItem *>(object) : nullptr;
}

// The grip has no owner and belongs to the item through AddObject. It is not stored because the
// item's constructor makes it anew. Auto capture keeps the moves coming once the pointer leaves
// the narrow strip.
TkpVisualObject *MakeGrip(TkpHeaderItem *item, TkpAlign align) {
  auto *grip = new TkpVisualObject(nullptr);
  grip->SetWidth(kGripWidth);
  grip->SetLocked(true);
  grip->SetStored(false);
  grip->SetHitTest(true);
  grip->SetAutoCapture(true);
  grip->SetCursor(crHSplit);
  grip->SetAlign(align);
  item->AddObject(grip);
  return grip;
}

} // namespace

// --- header item ---------------------------------------------------------------------------------

TkpHeaderItem::TkpHeaderItem(TComponent *owner) : TkpCornerButton(owner) {
  SetCanFocused(false);
  SetTextAlign(plTextAlignNear);
  SetDragMode(plDragAutomatic);
  TkpVisualObject *right = MakeGrip(this, vaRight);
  right->OnMouseMove = TkpMouseMoveEvent::Bind<&TkpHeaderItem::RightGripMove>(this);
  m_right_grip = TWeakRef<TkpVisualObject>(right);
  TkpVisualObject *left = MakeGrip(this, vaLeft);
  left->OnMouseMove = TkpMouseMoveEvent::Bind<&TkpHeaderItem::LeftGripMove>(this);
  m_left_grip = TWeakRef<TkpVisualObject>(left);
}

TkpHeader *TkpHeaderItem::Header() const {
  TkpObject *parent = Parent();
  return parent && parent->Is<TkpHeader>() ? static_cast<TkpHeader *>(parent) : nullptr;
}

void TkpHeaderItem::ResizeTo(float x) {
  // NaN and negative positions become 0 before the handler sees them: a drag to -5 offers it 0.
  float size = std::isnan(x) ? 0 : std::max(0.0f, x);
  const TWeakRef<TkpHeaderItem> self(this);
  TkpHeader *header = Header();
  if (header && header->OnResizeItem) {
    // The delegate is copied, so it stays valid while it runs even if the handler replaces the
    // event or frees the header.
    const TkpOnResizeItemEvent handler = header->OnResizeItem;
    handler(this, size);
    if (!self.Get())
      return;
  }
  SetWidth(size);
  if (TkpHeader *still = self.Get() ? Header() : nullptr)
    still->Realign();
}

void TkpHeaderItem::RightGripMove(TObject *sender, TShiftState shift, float x, float y, float,
                                  float) {
  auto *grip = dynamic_cast<TkpVisualObject *>(sender);
  if (!grip || !shift.Contains(ssLeft))
    return;
  // The item's left edge is its local 0, so the pointer's local X is the new width. In an 80 wide
  // item with its grip at 77, a pointer at grip X 13 gives 90.
  ResizeTo(AbsoluteToLocal(grip->LocalToAbsolute({x, y})).X);
}

void TkpHeaderItem::LeftGripMove(TObject *sender, TShiftState shift, float x, float y, float,
                                 float) {
  auto *grip = dynamic_cast<TkpVisualObject *>(sender);
  TkpHeader *header = Header();
  if (!grip || !header || !shift.Contains(ssLeft))
    return;
  // The first item has none before it, and the filler gets index -1, so a drag of either one's
  // left grip changes nothing.
  const int index = header->IndexOfItem(this);
  TkpHeaderItem *before = index > 0 ? header->Items(index - 1) : nullptr;
  if (!before)
    return;
  before->ResizeTo(before->AbsoluteToLocal(grip->LocalToAbsolute({x, y})).X);
}

void TkpHeaderItem::DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) {
  const TWeakRef<TkpHeaderItem> self(this);
  TkpCornerButton::DragOver(data, point, accept);
  if (!self.Get())
    return;
  auto *source = dynamic_cast<TkpHeaderItem *>(data.Source);
  // This overrides the inherited answer. The filler's drag mode is manual, so it never accepts an
  // item.
  accept = source && source != this && Header() && source->Header() == Header() &&
           DragMode() == plDragAutomatic;
}

void TkpHeaderItem::DragDrop(const TkpDragObject &data, const TkpPoint &point) {
  const TWeakRef<TkpHeaderItem> self(this);
  TkpCornerButton::DragDrop(data, point);
  TkpHeader *header = self.Get() ? Header() : nullptr;
  auto *source = dynamic_cast<TkpHeaderItem *>(data.Source);
  if (!header || !source || source == this || source->Header() != header ||
      DragMode() != plDragAutomatic)
    return;
  // Both indices are read before the move, which changes them. In A, B, C, dropping A on C reports
  // 0 and 2.
  const int old_index = header->IndexOfItem(source), new_index = header->IndexOfItem(this);
  if (old_index < 0 || new_index < 0)
    return;
  header->MoveItem(source, new_index);
  if (header->OnRealignItem) {
    const TkpOnRealignItemEvent handler = header->OnRealignItem;
    handler(source, old_index, new_index);
  }
}

TAMSEL_PUBLISH(TkpHeaderItem, b) {
  // These defaults repeat what the constructor sets, so change both together.
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.Enum("DragMode", &Self::DragMode, &Self::SetDragMode).Default(plDragAutomatic);
}

// --- header --------------------------------------------------------------------------------------

TkpHeader::TkpHeader(TComponent *owner) : TkpControl(owner) {
  SetClipChildren(true);
  SetCanFocused(false);
  SetSizeWithoutChange(200, 24);
  auto *filler = new TkpHeaderItem(nullptr);
  filler->SetStored(false);
  filler->SetLocked(true);
  filler->SetWidth(kFillerWidth);
  filler->SetDragMode(plDragManual);
  // Set before AddObject, so that code run by the adding can already tell the filler from an item.
  m_filler = TWeakRef<TkpHeaderItem>(filler);
  AddObject(filler);
}

int TkpHeader::ItemCount() const {
  int count = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpHeaderItem *item = AsHeaderItem(Children(i)); item && item != m_filler.Get())
      ++count;
  return count;
}

// Counts index down over the items and returns the one met at 0; a negative or too large index
// gives null.
TkpHeaderItem *TkpHeader::Items(int index) const {
  if (index < 0)
    return nullptr;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpHeaderItem *item = AsHeaderItem(Children(i)); item && item != m_filler.Get())
      if (index-- == 0)
        return item;
  return nullptr;
}

int TkpHeader::IndexOfItem(const TkpHeaderItem *item) const {
  int index = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpHeaderItem *child = AsHeaderItem(Children(i)); child && child != m_filler.Get()) {
      if (child == item)
        return index;
      ++index;
    }
  return -1;
}

void TkpHeader::MoveItem(TkpHeaderItem *item, int index) {
  TkpHeaderItem *target = Items(index);
  if (!item || !target || item == target || item->Parent() != this)
    return;
  // SetIndex takes a position among all children, which may differ from the item index, so the
  // target's own child position is used.
  item->SetIndex(target->Index());
  Realign();
}

// Changing the children's order and bounds may ask for another realign; m_realigning makes such
// nested calls return at once.
void TkpHeader::Realign() {
  if (IsFreeing() || HasState(csDestroying) || m_realigning || ChildrenCount() == 0)
    return;
  m_realigning = true;
  const TWeakRef<TkpHeader> self(this);
  TkpControl::Realign();
  TkpHeaderItem *filler = m_filler.Get();
  if (self.Get() && filler) {
    // The filler must come last, so that x already holds the end of all visible items when its
    // width is worked out.
    filler->SetIndex(ChildrenCount() - 1);
    // The offset moves only the left edge; the right edge stays at the header's width. With offset
    // -30, width 200, no margins and items of 80 and 60, x runs from -30 through 50 to 110 and the
    // filler gets 90.
    const TkpRect r = Margins()->MarginRect({m_offset, 0, Width(), Height()});
    float x = r.Left;
    bool first = true;
    for (int i = 0; i < ChildrenCount(); ++i) {
      TkpHeaderItem *item = AsHeaderItem(Children(i));
      if (!item || !item->Visible())
        continue;
      const bool is_filler = item == filler;
      if (is_filler)
        item->SetWidth(std::max(0.0f, r.Right - x));
      item->SetBounds(x, r.Top, item->Width(), Height());
      item->SetxRadius(m_radius);
      item->SetyRadius(m_radius);
      // The captions join: corners only at the row's two ends, one line between neighbours.
      const TkpSides left = SideBit(plSideLeft), right = SideBit(plSideRight);
      // The line between two neighbours is the left side of the right-hand one, so each item but
      // the filler drops its right side. First means the first visible item, since hidden ones
      // were skipped above.
      if (first && !is_filler) {
        item->SetCorners(CornerBit(plCornerTopLeft));
        item->SetSides(m_sides & ~right);
      } else if (is_filler) {
        item->SetCorners(CornerBit(plCornerTopRight));
        item->SetSides(m_sides | left);
      } else {
        item->SetCorners(0);
        item->SetSides((m_sides | left) & ~right);
      }
      first = false;
      if (!is_filler)
        x += item->Width();
    }
  }
  if (self.Get())
    m_realigning = false;
}

TAMSEL_PUBLISH(TkpHeader, b) {
  b.Float("Radius", &Self::Radius, &Self::SetRadius).Default(0.0f);
  b.Set<TkpSideElement>("Sides", &Self::Sides, &Self::SetSides).Default(AllSides);
  b.Bool("ClipChildren", &Self::ClipChildren, &Self::SetClipChildren).Default(true);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Event("OnRealignItem", &Self::OnRealignItem);
  b.Event("OnResizeItem", &Self::OnResizeItem);
}
