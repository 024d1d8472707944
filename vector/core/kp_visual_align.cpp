// TkpVisualObject: the alignment layout. Margins is the inner spacing of a parent (its aligned
// children are placed inside it), Padding the outer spacing kept free around a child.

#include "vector/core/kp_visual_object.h"

#include "vector/core/kp_visual_object_internal.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_position.h"

#include <cmath>
#include <vector>

using namespace kp_visual_detail;

namespace {

// The kinds in the order they take their space; vaNone and vaTopLeft never move.
constexpr TkpAlign kAlignOrder[] = {
    vaMostTop,  vaMostBottom, vaMostLeft,   vaMostRight,  vaTop,      vaBottom,
    vaLeft,     vaRight,      vaClient,     vaHorizontal, vaVertical, vaContents,
    vaCenter,   vaHorzCenter, vaVertCenter, vaScale,      vaFit,      vaFitLeft,
    vaFitRight, vaTopRight,   vaBottomLeft, vaBottomRight};

// Kinds that place invisible children too.
bool CollectsHidden(TkpAlign kind) {
  // These kinds take nothing from the area, so a hidden child costs its siblings no space. The
  // corner kinds move by the parent's change in size; a child skipped while hidden would miss that
  // change for good, since Realign then records the new size.
  switch (kind) {
  case vaTopRight:
  case vaBottomLeft:
  case vaBottomRight:
  case vaCenter:
  case vaVertCenter:
  case vaHorzCenter:
    return true;
  default:
    return false;
  }
}

// Kinds that keep the child's own width (the rest take the available width).
bool KeepsWidth(TkpAlign kind) {
  // The centring kinds are not listed, although they keep their size in the end: PlaceChild needs
  // the available width to centre in and then returns to the child's own.
  switch (kind) {
  case vaTopLeft:
  case vaTopRight:
  case vaBottomLeft:
  case vaBottomRight:
  case vaLeft:
  case vaRight:
  case vaMostLeft:
  case vaMostRight:
  case vaVertical:
    return true;
  default:
    return false;
  }
}

bool KeepsHeight(TkpAlign kind) {
  switch (kind) {
  case vaTopLeft:
  case vaTopRight:
  case vaBottomLeft:
  case vaBottomRight:
  case vaTop:
  case vaBottom:
  case vaMostTop:
  case vaMostBottom:
  case vaHorizontal:
    return true;
  default:
    return false;
  }
}

// Whether Child goes before Listed in a kind's list: stacked children keep their order from the
// edge they stack against.
bool Precedes(TkpAlign kind, TkpVisualObject &child, TkpVisualObject &listed) {
  // On equal edges, the strict comparison leaves a later child behind the earlier one at the top
  // and left, while >= puts it in front at the right and bottom.
  switch (kind) {
  case vaTop:
  case vaMostTop:
    return child.Top() < listed.Top();
  case vaLeft:
  case vaMostLeft:
    return child.Left() < listed.Left();
  case vaRight:
  case vaMostRight:
    return child.Left() + child.Width() >= listed.Left() + listed.Width();
  case vaBottom:
  case vaMostBottom:
    return child.Top() + child.Height() >= listed.Top() + listed.Height();
  default:
    return false;
  }
}

} // namespace

void TkpVisualObject::SetAlign(TkpAlign value) {
  if (!StoreChanged(m_align, value))
    return;
  if (TkpVisualObject *parent = VisualParent()) {
    // Set even for vaNone; a flag left on costs a layout pass without result, and RecalcHasAligned
    // works out the exact value.
    parent->m_has_aligned = true;
    if (!HasState(csLoading))
      parent->Realign();
  }
}

void TkpVisualObject::SetMargins(const TkpBounds *value) {
  if (value)
    Margins()->Assign(value);
}

void TkpVisualObject::SetPadding(const TkpBounds *value) {
  if (value)
    Padding()->Assign(value);
}

void TkpVisualObject::MarginsChanged() { Realign(); }

void TkpVisualObject::PaddingChanged() {
  // Padding lies outside this object, so it is the parent that has to place its children again,
  // whereas Margins affect the own children.
  if (TkpVisualObject *parent = VisualParent())
    parent->Realign();
}

void TkpVisualObject::RecalcHasAligned() {
  m_has_aligned = false;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      if (static_cast<TkpVisualObject *>(child)->m_align != vaNone) {
        m_has_aligned = true;
        return;
      }
}

void TkpVisualObject::Realign() {
  if (IsFreeing() || HasState(csDestroying))
    return;
  // A collapsed object isn't laid out and its last size stays as it was. Going from 100 wide to 1
  // and then to 200, scaled children are multiplied by 200 / 100 and not by 200 / 1.
  if (!std::isfinite(m_width) || !std::isfinite(m_height) || (m_width > -2 && m_width < 2) ||
      (m_height > -2 && m_height < 2))
    return;
  // Placing children may call back here, for instance from a text that resized itself; the busy
  // flag ends such a call at once.
  if (m_disable_default_align || m_layout_busy || m_update_count > 0)
    return;
  // The loaded size counts as already laid out, so the first real layout doesn't shift or scale
  // children for a change that never happened.
  if (HasState(csLoading)) {
    m_last_width = m_width;
    m_last_height = m_height;
    return;
  }
  if ((m_width != m_last_width || m_height != m_last_height) && m_has_effect)
    UpdateEffects();
  if (!m_has_aligned || ChildrenCount() == 0)
    return;
  // Must be reset below, or later calls would return without a layout.
  m_layout_busy = true;
  TkpRect area = m_margins ? m_margins->MarginRect({0, 0, m_width, m_height})
                           : TkpRect{0, 0, m_width, m_height};
  // Each kind works on the area the earlier ones left. In 200 x 100 without spacing, a vaMostTop
  // child 20 high and a vaLeft child 50 wide leave 150 x 80 at 50, 20 for vaClient.
  for (TkpAlign kind : kAlignOrder)
    Guarded([&] { AlignKind(kind, area); }, this); // a failure ends only this kind
  m_layout_busy = false;
  // Recorded only after all kinds have run, because vaScale and the corner kinds compare the new
  // size with the last one.
  m_last_width = m_width;
  m_last_height = m_height;
  Repaint();
}

void TkpVisualObject::AlignKind(TkpAlign kind, TkpRect &area) {
  std::vector<TkpVisualObject *> list;
  const bool hidden_too = CollectsHidden(kind);
  for (int i = 0; i < ChildrenCount(); ++i) {
    TkpObject *object = Children(i);
    if (!object->IsVisual())
      continue;
    auto *child = static_cast<TkpVisualObject *>(object);
    if (child->m_align != kind || (!child->m_visible && !hidden_too))
      continue;
    // An insertion sort: the child goes before the first listed one it precedes. Kinds without an
    // order of their own are appended, which keeps the order of the children.
    auto at = list.begin();
    while (at != list.end() && !Precedes(kind, *child, **at))
      ++at;
    list.insert(at, child);
  }
  // Weakly held: placing a child runs its own layout, which may change the tree.
  const std::vector<TWeakRef<TkpVisualObject>> refs(list.begin(), list.end());
  for (const auto &ref : refs)
    if (TkpVisualObject *child = ref.Get())
      PlaceChild(child, kind, area);
}

void TkpVisualObject::PlaceChild(TkpVisualObject *child, TkpAlign kind, TkpRect &area) {
  // From here on m, u, x and y describe the outer box, padding included. Some kinds place the
  // child themselves and return; the others adjust these four and go through the default placement
  // below the switch.
  const TkpRect pad = child->m_padding ? child->m_padding->Rect() : TkpRect{};
  TkpPosition &position = *child->m_position;
  const float outer_w = child->m_width + pad.Left + pad.Right;
  const float outer_h = child->m_height + pad.Top + pad.Bottom;
  const float avail_w = area.Right - area.Left, avail_h = area.Bottom - area.Top;
  // When earlier children have used up more than there was, the available size is negative and the
  // child keeps its own.
  float m = KeepsWidth(kind) || avail_w < 0 ? outer_w : avail_w;
  float u = KeepsHeight(kind) || avail_h < 0 ? outer_h : avail_h;
  float x = kind == vaVertical ? position.X() - pad.Left : area.Left;
  float y = kind == vaHorizontal ? position.Y() - pad.Top : area.Top;

  switch (kind) {
  case vaContents:
    // The parent's whole area, Margins ignored.
    SetPointQuietly(position, {pad.Left, pad.Top});
    child->m_width = m_width - pad.Left - pad.Right;
    child->m_height = m_height - pad.Top - pad.Bottom;
    child->MatrixChanged();
    child->Realign();
    return;
  case vaScale: {
    // Without a positive last size there is nothing to scale from, and the division would fail.
    if (!(m_last_width > 0 && m_last_height > 0 && m_width > 0 && m_height > 0))
      return;
    const float fx = m_width / m_last_width, fy = m_height / m_last_height;
    // A parent growing from 100 to 150 wide moves a child from 10 to 15 and widens it from 20 to
    // 30. Padding plays no part here.
    SetPointQuietly(position, {position.X() * fx, position.Y() * fy});
    child->m_width *= fx;
    child->m_height *= fy;
    // The sizes were written straight to the members, past the setters, so the matrix and the
    // child's own layout are brought up to date by hand.
    child->MatrixChanged();
    child->Realign();
    return;
  }
  case vaFit:
  case vaFitLeft:
  case vaFitRight: {
    const TkpRect bounds = m_margins ? m_margins->MarginRect({0, 0, m_width, m_height})
                                     : TkpRect{0, 0, m_width, m_height};
    // The box is fitted with its padding, which is taken off again when the child gets its size.
    TkpRect outer{position.X() - pad.Left, position.Y() - pad.Top,
                  position.X() + child->m_width + pad.Right,
                  position.Y() + child->m_height + pad.Bottom};
    const float ratio = plFitRect(outer, bounds);
    // Dividing by a ratio of 0.5 turns 50 x 20 into 100 x 40. It moves the edges as well, hence
    // the centring afterwards.
    if (ratio > 0 && ratio < 1) {
      // Smaller than the area: it grows until it touches it in one dimension.
      outer = {outer.Left / ratio, outer.Top / ratio, outer.Right / ratio, outer.Bottom / ratio};
      plRectCenter(outer, bounds);
    }
    if (kind == vaFitLeft)
      plOffsetRect(outer, bounds.Left - outer.Left, 0);
    else if (kind == vaFitRight)
      plOffsetRect(outer, bounds.Right - outer.Right, 0);
    SetPointQuietly(position, {outer.Left + pad.Left, outer.Top + pad.Top});
    child->m_width = outer.Right - outer.Left - pad.Left - pad.Right;
    child->m_height = outer.Bottom - outer.Top - pad.Top - pad.Bottom;
    child->MatrixChanged();
    child->Realign();
    return;
  }
  case vaTopRight:
    // Keeps the distance to the right edge: when the parent grows from 200 to 230, a child at 150
    // moves to 180. The area stays untouched.
    position.SetX(position.X() + (m_width - m_last_width));
    return;
  case vaBottomLeft:
    position.SetY(position.Y() + (m_height - m_last_height));
    return;
  case vaBottomRight:
    position.SetPoint(
        {position.X() + (m_width - m_last_width), position.Y() + (m_height - m_last_height)});
    return;
  case vaTop:
  case vaMostTop:
    // y already holds the old top edge, so the child sits there and the next one starts below it.
    // At the bottom and right, the area shrinks first and its new edge becomes the position.
    area.Top += u;
    break;
  case vaBottom:
  case vaMostBottom:
    area.Bottom -= u;
    y = area.Bottom;
    break;
  case vaLeft:
  case vaMostLeft:
    area.Left += m;
    break;
  case vaRight:
  case vaMostRight:
    area.Right -= m;
    x = area.Right;
    break;
  case vaCenter:
    // The offset is cut to a whole number: 101 available and 50 needed give 25, not 25.5.
    x = area.Left + std::trunc((m - outer_w) / 2);
    y = area.Top + std::trunc((u - outer_h) / 2);
    m = outer_w;
    u = outer_h;
    break;
  case vaHorzCenter:
    x = area.Left + std::trunc((m - outer_w) / 2);
    m = outer_w;
    break;
  case vaVertCenter:
    y = area.Top + std::trunc((u - outer_h) / 2);
    u = outer_h;
    break;
  default: // vaClient, vaHorizontal, vaVertical
    break;
  }

  // The default placement.
  SetPointQuietly(position, {x + pad.Left, y + pad.Top});
  const float width = m - pad.Left - pad.Right, height = u - pad.Top - pad.Bottom;
  // The child's layout runs only for a new size, but MatrixChanged follows in either case, since
  // the position may have moved.
  if (width != child->m_width || height != child->m_height) {
    child->m_width = width;
    child->m_height = height;
    child->Realign();
  }
  child->MatrixChanged();
  // The space consumed follows the size really taken (its own layout may have resized it).
  const float taken_w = child->m_width + pad.Left + pad.Right;
  const float taken_h = child->m_height + pad.Top + pad.Bottom;
  if (taken_w == m && taken_h == u)
    return;
  switch (kind) {
  case vaTop:
    // If 20 was reserved and the child grew to 30, u - taken_h is -10 and the area starts 10
    // lower.
    area.Top -= u - taken_h;
    break;
  case vaBottom:
    area.Bottom += u - taken_h;
    break;
  case vaLeft:
    area.Left -= m - taken_w;
    break;
  case vaRight:
    area.Right += m - taken_w;
    break;
  case vaClient:
    area.Right += m - taken_w;
    area.Bottom += u - taken_h;
    break;
  default:
    break;
  }
}
