/*
 * Lets the user drag a thin docked bar to resize the sibling beside it. A left press finds that
 * sibling and works out the largest size it may take; each move then turns the pointer's travel
 * into a size, limits it and applies it, and the release lets the sibling go. The sibling is held
 * weakly, so if it is freed in mid-drag the later moves do nothing.
 */
#include "vector/controls/kp_splitter.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_position.h"

namespace {

bool DockedSideways(TkpAlign align) {
  return align == vaLeft || align == vaRight || align == vaMostLeft || align == vaMostRight;
}
bool DockedUpright(TkpAlign align) {
  return align == vaTop || align == vaBottom || align == vaMostTop || align == vaMostBottom;
}

} // namespace

TkpSplitter::TkpSplitter(TComponent *owner) : TkpControl(owner) {
  // Capture keeps the moves coming when the pointer leaves the 5 unit strip in mid-drag.
  SetAutoCapture(true);
  SetSizeWithoutChange(5, Height());
  SetAlign(vaLeft);
}

void TkpSplitter::SetAlign(TkpAlign value) {
  TkpControl::SetAlign(value);
  SetCursor(value == vaTop || value == vaBottom ? crVSplit : crHSplit);
}

bool TkpSplitter::Sideways() const { return DockedSideways(Align()); }

void TkpSplitter::ApplyStyle() {
  // The inherited call can run code that frees the splitter, so members are touched only after
  // this reference has been checked.
  const TWeakRef<TkpSplitter> self(this);
  TkpControl::ApplyStyle();
  if (self.Get())
    Restyle();
}

void TkpSplitter::Restyle() {
  if (auto *grip = AsVisual(FindResource("grip")))
    grip->SetVisible(m_show_grip);
}

// Tests a point one unit beyond the docked edge against the siblings' rectangles, edges included;
// the first hit in child order wins. A left-docked splitter at X 100 probes X 99, a right-docked
// one at 195 and 5 wide probes 201, so a splitter with some thickness never finds itself.
TkpVisualObject *TkpSplitter::FindNeighbour() {
  TkpVisualObject *parent = VisualParent();
  if (!parent)
    return nullptr;
  const TkpPoint at = Position()->Point();
  TkpPoint probe;
  switch (Align()) {
  case vaTop:
    probe = {at.X, at.Y - 1};
    break;
  case vaLeft:
  case vaMostLeft:
    probe = {at.X - 1, at.Y};
    break;
  case vaRight:
  case vaMostRight:
    probe = {at.X + Width() + 1, at.Y};
    break;
  case vaBottom:
    probe = {at.X, at.Y + Height() + 1};
    break;
  default:
    return nullptr;
  }
  const bool towards_start = Align() == vaTop || Align() == vaLeft || Align() == vaMostLeft;
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    TkpVisualObject *child = AsVisual(parent->Children(i));
    if (!child || child->Locked() || !child->Visible())
      continue;
    if (Sideways() ? !DockedSideways(child->Align()) : !DockedUpright(child->Align()))
      continue;
    const TkpPoint p = child->Position()->Point();
    // For a left-docked splitter, a sibling at X 100 with width 0 is stretched to span 99 to 100,
    // where the probe at 99 hits it.
    TkpRect r{p.X, p.Y, p.X + child->Width(), p.Y + child->Height()};
    // A child without width or height is still found at its edge.
    if (child->Width() == 0)
      (towards_start ? r.Left : r.Right) += towards_start ? -1 : 1;
    if (child->Height() == 0)
      (towards_start ? r.Top : r.Bottom) += towards_start ? -1 : 1;
    if (probe.X >= r.Left && probe.X <= r.Right && probe.Y >= r.Top && probe.Y <= r.Bottom)
      return child;
  }
  return nullptr;
}

void TkpSplitter::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpSplitter> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  m_pressing = true;
  m_press_point = {x, y};
  TkpVisualObject *neighbour = FindNeighbour();
  m_neighbour = TWeakRef<TkpVisualObject>(neighbour);
  if (!neighbour)
    return;
  TkpVisualObject *parent = VisualParent();
  const TkpRect margins = parent->Margins()->Rect();
  const bool sideways = Sideways();
  // All children docked along the drag are taken off, the neighbour too, so its size is added back
  // at the end. With a parent 300 wide, a neighbour of 100, a splitter of 5, a minimum of 20 and
  // no margins or padding, room is 175 and the limit 275, leaving 20 free.
  float room = sideways ? parent->Width() - m_min_size - margins.Left - margins.Right
                        : parent->Height() - m_min_size - margins.Top - margins.Bottom;
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    TkpVisualObject *child = AsVisual(parent->Children(i));
    if (!child)
      continue;
    const TkpAlign align = child->Align();
    const TkpRect padding = child->Padding()->Rect();
    if (sideways && DockedSideways(align))
      room -= child->Width() + padding.Left + padding.Right;
    else if (!sideways && (align == vaTop || align == vaBottom))
      room -= child->Height() + padding.Top + padding.Bottom;
  }
  m_max_size = room + (sideways ? neighbour->Width() : neighbour->Height());
  m_last_size = sideways ? neighbour->Width() : neighbour->Height();
}

// The travel is added to the neighbour's present size, not its size at the press, which fits only
// while x and y are relative to a splitter that moves along. The caller must have checked that the
// neighbour exists.
float TkpSplitter::NewSize(float x, float y) {
  TkpVisualObject *neighbour = Neighbour();
  m_delta = Sideways() ? x - m_press_point.X : y - m_press_point.Y;
  const bool backwards = Align() == vaRight || Align() == vaMostRight || Align() == vaBottom;
  float size = 0;
  switch (Align()) {
  case vaTop:
    size = neighbour->Height() + m_delta;
    break;
  case vaLeft:
  case vaMostLeft:
    size = neighbour->Width() + m_delta;
    break;
  case vaRight:
  case vaMostRight:
    size = neighbour->Width() - m_delta;
    break;
  default:
    size = neighbour->Height() - m_delta;
    break;
  }
  float kept = size;
  if (kept < m_min_size)
    kept = m_min_size;
  if (kept > m_max_size)
    kept = m_max_size;
  // Cuts the travel to the part that took effect: a right-docked neighbour 100 wide dragged by 90
  // is kept at 20, so m_delta becomes 80.
  m_delta += backwards ? size - kept : kept - size;
  return kept;
}

void TkpSplitter::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpSplitter> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  TkpVisualObject *neighbour = self.Get() && m_pressing ? Neighbour() : nullptr;
  if (!neighbour)
    return;
  m_new_size = NewSize(x, y);
  if (m_new_size == m_last_size)
    return;
  switch (Align()) {
  case vaTop:
    neighbour->SetHeight(m_new_size);
    break;
  case vaLeft:
  case vaMostLeft:
    neighbour->SetWidth(m_new_size);
    break;
  case vaRight:
  case vaMostRight: // the right edge stays where it is
    // Moved before the width changes, because the sum needs the old width: X 200 and width 100
    // shrinking to 80 give X 220.
    neighbour->Position()->SetX(neighbour->Position()->X() + neighbour->Width() - m_new_size);
    neighbour->SetWidth(m_new_size);
    break;
  default:
    neighbour->Position()->SetY(neighbour->Position()->Y() + neighbour->Height() - m_new_size);
    neighbour->SetHeight(m_new_size);
    break;
  }
  m_last_size = m_new_size;
}

void TkpSplitter::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpSplitter> self(this);
  TkpControl::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  m_pressing = false;
  m_neighbour = TWeakRef<TkpVisualObject>();
}

TAMSEL_PUBLISH(TkpSplitter, b) {
  b.Float("MinSize", &Self::MinSize, &Self::SetMinSize).Default(20.0f);
  b.Bool("ShowGrip", &Self::ShowGrip, &Self::SetShowGrip).Default(true);
  b.Enum("Align", &Self::Align, &Self::SetAlign).Default(vaLeft);
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crHSplit);
  b.Bool("AutoCapture", &Self::AutoCapture, &Self::SetAutoCapture).Default(true);
}
