/*
 * Lets the user drag a frame or a single point about inside its parent with the mouse. A left
 * press decides what the drag will do and records it in flags; the moves that follow read those
 * flags, change Position or size and fire OnTrack; the release clears them and fires OnChange. The
 * frame also keeps the pressed local point and its aspect from the press, and the later steps
 * measure against both. Hover state is separate and only picks the grip colour. Each mouse
 * override calls the base first and goes on only if the object is still alive.
 */
#include "vector/core/kp_selection.h"

#include "rtl/class_builder.h"

#include "rtl/numbers.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TkpColor kFrameColor = 0xFF1072C5u, kHotColor = 0xFFFF0000u, kGripColor = 0xFFFFFFFFu;

// The negated test also catches NaN, which fails every comparison: NaN and 0.2 both give 1, while
// 50 gives 20.
float ClampGrip(float value) {
  if (!(value >= 1))
    return 1;
  return std::min(value, 20.0f);
}

// A round grip at (X, Y): filled, then outlined in the frame colour.
void DrawGrip(TkpCanvas &canvas, float x, float y, float grip, bool hot, float opacity) {
  const TkpRect r{x - grip, y - grip, x + grip, y + grip};
  canvas.Fill()->SetStyle(plBrushSolid);
  canvas.Fill()->SetSolidColor(hot ? kHotColor : kGripColor);
  canvas.FillEllipse(r, opacity);
  canvas.DrawEllipse(r, opacity);
}

// DrawGrip sets only the fill and outlines with whatever pen is current, so both Paint methods
// call this before drawing grips.
void UseFramePen(TkpCanvas &canvas) {
  canvas.Stroke()->SetStyle(plBrushSolid);
  canvas.Stroke()->SetSolidColor(kFrameColor);
  canvas.SetStrokeThickness(1);
}

// Only the proportional resize rounds; a free resize passes fractional sizes on as they come.
float Rounded(double value) { return static_cast<float>(Round(value)); }

} // namespace

// --- selection frame -----------------------------------------------------------------------------

TkpSelection::TkpSelection(TComponent *owner) : TkpVisualObject(owner) { SetAutoCapture(true); }

void TkpSelection::SetGripSize(float value) { StoreRepaint(m_grip_size, ClampGrip(value)); }

TkpRect TkpSelection::Grip(float x, float y) const {
  return {x - m_grip_size, y - m_grip_size, x + m_grip_size, y + m_grip_size};
}

TkpRect TkpSelection::GetAbsoluteRect() {
  TkpRect r = TkpVisualObject::GetAbsoluteRect();
  plInflateRect(r, m_grip_size + 4, m_grip_size + 4);
  return r;
}

// The grips stick out of the frame by half their side, so the base test alone would miss their
// outer parts. A singular matrix has no inverse, so the point can't be brought into local
// coordinates and the grips count as missed.
bool TkpSelection::PointInObject(float x, float y) {
  if (TkpVisualObject::PointInObject(x, y))
    return true;
  if (AbsoluteMatrixSingular())
    return false;
  const TkpPoint p = AbsoluteToLocal({x, y});
  const float w = Width(), h = Height();
  return plPtInRect(p, Grip(0, 0)) || plPtInRect(p, Grip(w, 0)) || plPtInRect(p, Grip(w, h)) ||
         plPtInRect(p, Grip(0, h));
}

void TkpSelection::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // The base call may run code that frees this object, so no member is touched until the weak
  // reference has been checked.
  const TWeakRef<TkpSelection> self(this);
  TkpVisualObject::MouseDown(button, shift, x, y);
  if (!self.Get())
    return;
  m_down_point = {x, y};
  if (button != mbLeft)
    return;
  // A 100 x 50 frame gives 2. A zero height gives infinity or NaN and a zero width gives 0; all of
  // these fall back to 1, because the proportional resize divides by this value.
  const float aspect = Width() / Height();
  m_aspect = std::isfinite(aspect) && aspect > 0 ? aspect : 1;
  const float w = Width(), h = Height();
  // On a small frame the grips overlap and the first match wins: with GripSize 3, a press at (2,
  // 2) in a 4 x 4 frame lies in all four squares and sizes from the top left.
  if (plPtInRect(m_down_point, Grip(0, 0)))
    m_sizing_top_left = true;
  else if (plPtInRect(m_down_point, Grip(w, 0)))
    m_sizing_top_right = true;
  else if (plPtInRect(m_down_point, Grip(w, h)))
    m_sizing_bottom_right = true;
  else if (plPtInRect(m_down_point, Grip(0, h)))
    m_sizing_bottom_left = true;
  else
    m_moving = true;
}

void TkpSelection::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpSelection> self(this);
  TkpVisualObject::MouseMove(shift, x, y, dx, dy);
  if (!self.Get())
    return;
  m_move_point = {x, y};
  Track(shift);
}

void TkpSelection::Track(TShiftState shift) {
  // An empty shift state means plain hovering. All four flags are updated before the single
  // Repaint, which is skipped when none of them changed.
  if (shift.Empty()) {
    const float w = Width(), h = Height();
    bool changed = false;
    auto follow = [&](bool &hot, float gx, float gy) {
      const bool now = plPtInRect(m_move_point, Grip(gx, gy));
      changed |= now != hot;
      hot = now;
    };
    follow(m_hot_top_left, 0, 0);
    follow(m_hot_top_right, w, 0);
    follow(m_hot_bottom_right, w, h);
    follow(m_hot_bottom_left, 0, h);
    if (changed)
      Repaint();
    return;
  }
  if (!shift.Contains(ssLeft))
    return;
  if (m_moving) {
    // The move point is local to the frame, so its distance from the pressed point is the step
    // still to make: at X 10, pressed at 5 and now at 8, the frame goes to 13, which puts the
    // pressed point back under the mouse.
    float nx = Position()->X() + m_move_point.X - m_down_point.X;
    float ny = Position()->Y() + m_move_point.Y - m_down_point.Y;
    if (TkpVisualObject *parent = VisualParent(); parent && m_parent_bounds) {
      nx = std::max(nx, 0.0f);
      ny = std::max(ny, 0.0f);
      // The far edge is checked last and so wins when the frame is larger than its parent: a width
      // of 120 in a parent of 100 ends at X -20.
      if (nx + Width() > parent->Width())
        nx = parent->Width() - Width();
      if (ny + Height() > parent->Height())
        ny = parent->Height() - Height();
    }
    Position()->SetX(nx);
    Position()->SetY(ny);
    if (OnTrack)
      OnTrack(this);
    return;
  }
  if (Sizing()) {
    // Repainted before and after, so that both the area the frame leaves and the one it takes are
    // covered.
    Repaint();
    Resize();
    Repaint();
    if (OnTrack)
      OnTrack(this);
  }
}

// Relies on a positive m_aspect. With MinSize 15 and aspect 2, a width of 20 would mean a height
// of 10, so the width becomes 30; with aspect 0.5, a width of 10 becomes 15 and the height 30.
void TkpSelection::ProportionalSizeRule() {
  if (Width() < m_min_size)
    SetWidth(static_cast<float>(m_min_size));
  if (m_min_size > Width() / m_aspect)
    SetWidth(Rounded(m_min_size * static_cast<double>(m_aspect)));
}

void TkpSelection::Resize() {
  TkpVisualObject *parent = VisualParent();
  TkpPoint s = LocalToAbsolute(m_move_point);
  if (parent) {
    s = parent->AbsoluteToLocal(s);
    if (m_parent_bounds) {
      // The inner max keeps the upper limit from falling below 0, since std::clamp requires its
      // low bound not to exceed the high one.
      s.X = std::clamp(s.X, 0.0f, std::max(parent->Width(), 0.0f));
      s.Y = std::clamp(s.Y, 0.0f, std::max(parent->Height(), 0.0f));
    }
  }
  const TkpPoint p = Position()->Point(), d = m_down_point;
  TkpVector delta{};
  // On a side being dragged at the left or top, delta is the change in size; at the right or
  // bottom it is the whole new size. With the frame at X 50, a right grip dragged to 170 gives a
  // width of 120.
  if (m_sizing_top_left)
    delta = {p.X - (s.X + d.X), p.Y - (s.Y + d.Y), 0};
  else if (m_sizing_top_right)
    delta = {s.X - p.X, p.Y - (s.Y + d.Y), 0};
  else if (m_sizing_bottom_right)
    delta = {s.X - p.X, s.Y - p.Y, 0};
  else
    delta = {p.X - (s.X + d.X), s.Y - p.Y, 0};
  // Delta was measured in the parent's coordinates, while Width and Height are in the frame's own,
  // so it goes through absolute space to take the frame's scale and rotation into account.
  if (parent)
    delta = parent->LocalToAbsoluteVector(delta);
  delta = AbsoluteToLocalVector(delta);

  if (!m_proportional) {
    if (m_sizing_top_left) {
      SetWidth(Width() + delta.X);
      SetHeight(Height() + delta.Y);
      Position()->SetX(s.X + d.X);
      Position()->SetY(s.Y + d.Y);
    } else if (m_sizing_top_right) {
      SetWidth(delta.X);
      SetHeight(Height() + delta.Y);
      Position()->SetY(s.Y + d.Y);
    } else if (m_sizing_bottom_right) {
      SetWidth(delta.X);
      SetHeight(delta.Y);
    } else {
      SetWidth(Width() + delta.X);
      Position()->SetX(s.X + d.X);
      SetHeight(delta.Y);
    }
    // Dragging a grip past the opposite edge asks for a negative size; these checks come after
    // every case above and raise it to MinSize.
    if (Width() < m_min_size)
      SetWidth(static_cast<float>(m_min_size));
    if (Height() < m_min_size)
      SetHeight(static_cast<float>(m_min_size));
    return;
  }
  // Aspect is a positive finite number, so the heights below are numbers.
  auto height_for_width = [&] { return Rounded(Width() / static_cast<double>(m_aspect)); };
  // Only the horizontal drag counts here, as the height follows from the width. If the size rule
  // widens the frame from 10 to 15, X goes 5 further left, so the right edge holds.
  if (m_sizing_top_left || m_sizing_bottom_left) {
    SetWidth(Width() + delta.X);
    const float w0 = Width();
    ProportionalSizeRule();
    Position()->SetX(s.X + d.X - (Width() - w0));
    // Height() must still be the old height here, which is why SetHeight comes last. A 100 x 50
    // frame at Y 20 widened to 120 gets height 60 and Y 10, so its bottom stays at 70.
    if (m_sizing_top_left)
      Position()->SetY(Position()->Y() + Height() - height_for_width());
  } else {
    SetWidth(delta.X);
    ProportionalSizeRule();
    if (m_sizing_top_right)
      Position()->SetY(Position()->Y() + Height() - height_for_width());
  }
  SetHeight(height_for_width());
}

void TkpSelection::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpSelection> self(this);
  TkpVisualObject::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  // Read before the flags are cleared, so OnChange already sees Moving and Sizing as false. A left
  // press released without any motion counts as a drag too.
  const bool dragged = m_moving || Sizing();
  m_moving = m_sizing_top_left = m_sizing_top_right = false;
  m_sizing_bottom_left = m_sizing_bottom_right = false;
  if (dragged && OnChange)
    OnChange(this);
}

void TkpSelection::MouseLeave() {
  const TWeakRef<TkpSelection> self(this);
  TkpVisualObject::MouseLeave();
  if (!self.Get())
    return;
  m_hot_top_left = m_hot_top_right = m_hot_bottom_left = m_hot_bottom_right = false;
  Repaint();
}

void TkpSelection::Paint() {
  TkpCanvas *canvas = Canvas();
  // HideSelection stops only the drawing; PointInObject and the mouse methods do not look at it.
  if (m_hide_selection || !canvas)
    return;
  const float opacity = GetAbsoluteOpacity();
  // Inset by half the pen's thickness, so the outline stays within the frame's bounds.
  const TkpRect r{0.5f, 0.5f, Width() - 0.5f, Height() - 0.5f};
  UseFramePen(*canvas);
  canvas->SetStrokeDash(plDashDash);
  canvas->DrawRect(r, 0, 0, AllCorners, opacity, plCornerRound);
  // Back to a solid line before the grips, whose outlines use the same pen.
  canvas->SetStrokeDash(plDashSolid);
  DrawGrip(*canvas, r.Left, r.Top, m_grip_size, m_hot_top_left, opacity);
  DrawGrip(*canvas, r.Right, r.Top, m_grip_size, m_hot_top_right, opacity);
  DrawGrip(*canvas, r.Left, r.Bottom, m_grip_size, m_hot_bottom_left, opacity);
  DrawGrip(*canvas, r.Right, r.Bottom, m_grip_size, m_hot_bottom_right, opacity);
}

TAMSEL_PUBLISH(TkpSelection, b) {
  b.Float("GripSize", &Self::GripSize, &Self::SetGripSize).AlwaysStored();
  // The defaults published here and for MinSize match the member initialisers; change them
  // together.
  b.Bool("ParentBounds", &Self::ParentBounds, &Self::SetParentBounds).Default(true);
  b.Bool("HideSelection", &Self::HideSelection, &Self::SetHideSelection).AlwaysStored();
  b.Integer("MinSize", &Self::MinSize, &Self::SetMinSize).Default(15);
  b.Bool("Proportional", &Self::Proportional, &Self::SetProportional).AlwaysStored();
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnTrack", &Self::OnTrack);
}

// --- selection point -----------------------------------------------------------------------------

TkpSelectionPoint::TkpSelectionPoint(TComponent *owner) : TkpVisualObject(owner) {
  SetAutoCapture(true);
  // The initial grip of 3 makes the point 6 x 6.
  TkpVisualObject::SetWidth(2 * m_grip_size);
  TkpVisualObject::SetHeight(2 * m_grip_size);
}

void TkpSelectionPoint::SetWidth(float) { TkpVisualObject::SetWidth(2 * m_grip_size); }
void TkpSelectionPoint::SetHeight(float) { TkpVisualObject::SetHeight(2 * m_grip_size); }
void TkpSelectionPoint::SetBounds(float x, float y, float, float) {
  TkpVisualObject::SetBounds(x, y, 2 * m_grip_size, 2 * m_grip_size);
}

void TkpSelectionPoint::SetGripSize(float value) {
  if (!StoreChanged(m_grip_size, ClampGrip(value)))
    return;
  // The zeros are ignored: the overrides take the size from the new m_grip_size, so a grip of 5
  // gives 10 x 10.
  SetWidth(0);
  SetHeight(0);
  Repaint();
}

// The disc is painted around local (0, 0), so it reaches GripSize above and left of the bounds;
// the extra 1 leaves room for the outline.
TkpRect TkpSelectionPoint::GetUpdateRect() {
  TkpRect r = TkpVisualObject::GetUpdateRect();
  plInflateRect(r, m_grip_size + 1, m_grip_size + 1);
  return r;
}

bool TkpSelectionPoint::PointInObject(float x, float y) {
  if (AbsoluteMatrixSingular())
    return false;
  const TkpPoint p = AbsoluteToLocal({x, y});
  return std::fabs(p.X) < m_grip_size && std::fabs(p.Y) < m_grip_size;
}

void TkpSelectionPoint::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpSelectionPoint> self(this);
  TkpVisualObject::MouseDown(button, shift, x, y);
  if (self.Get() && button == mbLeft)
    m_pressed = true;
}

void TkpSelectionPoint::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpSelectionPoint> self(this);
  TkpVisualObject::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_pressed)
    return;
  TkpVisualObject *parent = VisualParent();
  if (!parent)
    return;
  // The centre goes straight to the mouse point, with no offset kept from the press. The limits
  // apply to that centre, so at the parent's edge half of the grip may hang outside.
  TkpPoint p = parent->AbsoluteToLocal(LocalToAbsolute({x, y}));
  if (m_parent_bounds) {
    p.X = std::clamp(p.X, 0.0f, std::max(parent->Width(), 0.0f));
    p.Y = std::clamp(p.Y, 0.0f, std::max(parent->Height(), 0.0f));
  }
  Position()->SetPoint(p);
  if (OnTrack)
    OnTrack(this);
}

void TkpSelectionPoint::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpSelectionPoint> self(this);
  TkpVisualObject::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  const bool pressed = m_pressed;
  m_pressed = false;
  if (pressed && OnChange)
    OnChange(this);
}

// Paint chooses the fill by IsMouseOver, so entering and leaving must both repaint.
void TkpSelectionPoint::MouseEnter() {
  const TWeakRef<TkpSelectionPoint> self(this);
  TkpVisualObject::MouseEnter();
  if (self.Get())
    Repaint();
}

void TkpSelectionPoint::MouseLeave() {
  const TWeakRef<TkpSelectionPoint> self(this);
  TkpVisualObject::MouseLeave();
  if (self.Get())
    Repaint();
}

void TkpSelectionPoint::Paint() {
  TkpVisualObject::Paint();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  IplScene *scene = Scene();
  // The scene's selected point stays in the hot colour after the mouse has left it.
  const bool hot = IsMouseOver() || (scene && scene->GetSelected() == this);
  UseFramePen(*canvas);
  DrawGrip(*canvas, 0, 0, m_grip_size, hot, GetAbsoluteOpacity());
}

TAMSEL_PUBLISH(TkpSelectionPoint, b) {
  b.Float("GripSize", &Self::GripSize, &Self::SetGripSize).AlwaysStored();
  b.Bool("ParentBounds", &Self::ParentBounds, &Self::SetParentBounds).Default(true);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnTrack", &Self::OnTrack);
}

// --- design frame --------------------------------------------------------------------------------

TAMSEL_PUBLISH(TkpDesignFrame, b) {
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnTrack", &Self::OnTrack);
}
