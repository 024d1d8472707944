// TkpVisualObject: matrices, coordinate conversions, rectangles, size and position setters,
// constraints, and the cached absolute opacity and enabled state.

#include "vector/core/kp_visual_object.h"

#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_visual_object_internal.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"

#include <algorithm>
#include <cmath>

using namespace kp_visual_detail;

namespace {

// Points are row vectors here, so the left matrix acts first: Multiply(a, b) applies a and then b.
TkpMatrix Multiply(const TkpMatrix &a, const TkpMatrix &b) {
  TkpMatrix r;
  plMatrixMultiply(a, b, r);
  return r;
}

// The offset sits in the third row, to match x' = x * m11 + y * m21 + m31.
TkpMatrix Translation(float x, float y) {
  TkpMatrix m;
  m.m31 = x;
  m.m32 = y;
  return m;
}

bool DesignTime(const IplScene *scene) {
  return scene && const_cast<IplScene *>(scene)->GetDesignTime();
}

} // namespace

// --- matrices --------------------------------------------------------------------------------

void TkpVisualObject::MatrixChanged() {
  if (!m_in_paint_to)
    Repaint(); // the old area
  // A coordinate that is not a number counts as 0, so no NaN reaches a matrix.
  const TkpPoint scale = ScalePoint();
  const float sx = Finite(scale.X, 0), sy = Finite(scale.Y, 0);
  m_local = TkpMatrix{};
  m_local.m11 = sx;
  m_local.m22 = sy;
  m_local.m31 = Finite(m_position->X(), 0);
  m_local.m32 = Finite(m_position->Y(), 0);
  if (m_rotate_angle != 0) {
    // Turns the unscaled object about its rotation centre; scale and position apply after it.
    const TkpPoint center = RotateCenterPoint();
    // The centre is a fraction of the size: 0.5, 0.5 on a 100 by 40 object puts the pivot at 50,
    // 20.
    const float cx = Finite(center.X * m_width, 0);
    const float cy = Finite(center.Y * m_height, 0);
    // Moves the pivot to the origin, turns, and moves it back, so the pivot itself stays where it
    // was.
    const TkpMatrix turn = Multiply(
        Multiply(Translation(-cx, -cy), plCreateRotationMatrix(plDegToRad(m_rotate_angle))),
        Translation(cx, cy));
    m_local = Multiply(turn, m_local);
  }
  // Marked stale before the steps below, so whatever asks for the absolute matrix from here on
  // gets the new one and not the old place.
  RecalcAbsolute();
  RecalcUpdateRect();
  UpdateEffects();
  if (IkpScrollContent *content = ListingScrollContent(Parent()))
    content->ChildMoved();
  if (!m_in_paint_to)
    Repaint(); // the new area
}

// Only sets flags, for this object and its visual descendants, since their matrices are built on
// this one. The multiplying waits until GetAbsoluteMatrix is called, so several moves in a row
// cost one rebuild.
void TkpVisualObject::RecalcAbsolute() {
  m_absolute_stale = true;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->RecalcAbsolute();
}

TkpMatrix TkpVisualObject::GetAbsoluteMatrix() {
  if (!m_absolute_stale)
    return m_absolute;
  // Asking the parent may rebuild its matrix first, and so on up to the nearest ancestor that is
  // still fresh. The paint base counts only where there is no visual parent.
  if (TkpVisualObject *parent = VisualParent())
    m_absolute =
        Multiply(Multiply(m_local, parent->GetChildrenMatrix()), parent->GetAbsoluteMatrix());
  else if (m_parent_override && m_more && m_more->has_paint_base)
    m_absolute = Multiply(m_local, m_more->paint_base);
  else
    m_absolute = m_local;
  // Cleared before the Repaint below: should that ask for this matrix, it gets the kept one
  // instead of starting over.
  m_absolute_stale = false;
  m_inverse_stale = true;
  m_absolute_rect_stale = true;
  // An object moved through an ancestor repaints its new area once its matrix is asked for.
  if (!m_in_paint_to)
    Repaint();
  return m_absolute;
}

TkpMatrix TkpVisualObject::InvertAbsoluteMatrix() {
  // Has to come before the test of m_inverse_stale, because rebuilding the absolute matrix is what
  // sets that flag.
  const TkpMatrix m = GetAbsoluteMatrix();
  // The negated comparison also counts a determinant that is not a number as singular.
  if (m_inverse_stale) {
    // The threshold of plInvertMatrix, which makes a singular matrix the identity.
    m_singular = !(std::fabs(plMatrixDeterminant(m)) >= 1e-40f);
    m_inverse = m;
    plInvertMatrix(m_inverse);
    m_inverse_stale = false;
  }
  return m_inverse;
}

bool TkpVisualObject::AbsoluteMatrixSingular() {
  // Called to bring m_singular up to date. The inverse alone would not tell, as a singular matrix
  // yields the identity, which is also a valid inverse.
  InvertAbsoluteMatrix();
  return m_singular;
}

void TkpVisualObject::UpdateAbsoluteMatrices() {
  // The parent goes first, so each child finds it ready. Every stale matrix on the way also
  // repaints its object, unless that is being painted through m_in_paint_to.
  GetAbsoluteMatrix();
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->UpdateAbsoluteMatrices();
}

TkpPoint TkpVisualObject::GetAbsoluteScale() {
  TkpPoint scale = ScalePoint();
  for (TkpVisualObject *o = VisualParent(); o; o = o->VisualParent()) {
    const TkpPoint own = o->ScalePoint();
    scale.X *= own.X;
    scale.Y *= own.Y;
  }
  return scale;
}

// --- conversions and rectangles ----------------------------------------------------------------

TkpPoint TkpVisualObject::LocalToAbsolute(const TkpPoint &point) {
  const TkpVector v = plVectorTransform({point.X, point.Y, 1}, GetAbsoluteMatrix());
  return {v.X, v.Y};
}

TkpPoint TkpVisualObject::AbsoluteToLocal(const TkpPoint &point) {
  const TkpVector v = plVectorTransform({point.X, point.Y, 1}, InvertAbsoluteMatrix());
  return {v.X, v.Y};
}

TkpVector TkpVisualObject::LocalToAbsoluteVector(const TkpVector &vector) {
  // The third component is 0, so the translation drops out. In an object merely moved to 100, 50
  // the point 10, 0 maps to 110, 50, while the vector 10, 0 stays as it is.
  TkpVector v = plVectorTransform({vector.X, vector.Y, 0}, GetAbsoluteMatrix());
  v.W = 0;
  return v;
}

TkpVector TkpVisualObject::AbsoluteToLocalVector(const TkpVector &vector) {
  TkpVector v = plVectorTransform({vector.X, vector.Y, 0}, InvertAbsoluteMatrix());
  v.W = 0;
  return v;
}

float TkpVisualObject::AbsoluteWidth() { return LocalToAbsoluteVector({m_width, m_height, 0}).X; }
float TkpVisualObject::AbsoluteHeight() { return LocalToAbsoluteVector({m_width, m_height, 0}).Y; }

TkpRect TkpVisualObject::GetLocalRect() { return {0, 0, m_width, m_height}; }
TkpRect TkpVisualObject::GetClipRect() { return {0, 0, m_width, m_height}; }
TkpRect TkpVisualObject::GetBoundsRect() { return {0, 0, m_width, m_height}; }

// In the parent's coordinates, from position and size alone; scale and rotation are left out.
TkpRect TkpVisualObject::GetParentedRect() {
  const float x = m_position->X(), y = m_position->Y();
  return {x, y, x + m_width, y + m_height};
}

TkpRect TkpVisualObject::GetAbsoluteRect() {
  // The kept rectangle is answered without copying the matrix: hit tests ask for it per object.
  if (m_absolute_stale)
    GetAbsoluteMatrix();
  // The size is compared as well as the flag, because resizing an unturned object need not mark
  // the matrix stale, yet the rectangle has to follow.
  if (!m_absolute_rect_stale && m_absolute_rect_width == m_width &&
      m_absolute_rect_height == m_height)
    return m_absolute_rect;
  const TkpMatrix &m = m_absolute;
  const TkpPoint corners[4] = {{0, 0}, {m_width, 0}, {m_width, m_height}, {0, m_height}};
  TkpRect r;
  // The upright box around the four transformed corners, started from the first one. A 100 by 40
  // object turned by 90 degrees gets a box 40 wide and 100 high.
  for (int i = 0; i < 4; ++i) {
    const TkpVector v = plVectorTransform({corners[i].X, corners[i].Y, 1}, m);
    if (i == 0) {
      r = {v.X, v.Y, v.X, v.Y};
      continue;
    }
    r.Left = std::min(r.Left, v.X);
    r.Top = std::min(r.Top, v.Y);
    r.Right = std::max(r.Right, v.X);
    r.Bottom = std::max(r.Bottom, v.Y);
  }
  m_absolute_rect = r;
  m_absolute_rect_stale = false;
  m_absolute_rect_width = m_width;
  m_absolute_rect_height = m_height;
  return r;
}

// Walks from the object itself upwards; one hidden level is enough for false. Opacity plays no
// part.
bool TkpVisualObject::CheckParentVisible() {
  for (TkpVisualObject *o = this; o; o = o->VisualParent())
    if (!o->m_visible)
      return false;
  return true;
}

// --- position, size and bounds ---------------------------------------------------------------

void TkpVisualObject::SetPosition(const TkpPosition *value) {
  // This setter and the next three copy the contents into the object's own instance rather than
  // keep the pointer passed in; null changes nothing.
  if (value)
    m_position->Assign(value);
}

void TkpVisualObject::SetScale(const TkpPosition *value) {
  if (value)
    Scale()->Assign(value);
}

void TkpVisualObject::SetRotateCenter(const TkpPosition *value) {
  if (value)
    RotateCenter()->Assign(value);
}

void TkpVisualObject::SetConstraints(const TkpSizeConstraints *value) {
  if (value)
    Constraints()->Assign(value);
}

float TkpVisualObject::Left() const { return m_position->X(); }
float TkpVisualObject::Top() const { return m_position->Y(); }
void TkpVisualObject::SetLeft(float value) { m_position->SetX(value); }
void TkpVisualObject::SetTop(float value) { m_position->SetY(value); }

void TkpVisualObject::SetRotateAngle(float value) {
  const float angle = plNormalizeAngle(value); // 0 for a value that is not a number
  // Compared after normalising, so another way of writing the current angle causes no rebuild and
  // no repaint.
  if (angle == m_rotate_angle)
    return;
  m_rotate_angle = angle;
  MatrixChanged();
}

void TkpVisualObject::ApplyConstraints(float &width, float &height) const {
  if (!m_constraints)
    return; // no limits
  const auto max_w = static_cast<float>(m_constraints->MaxWidth());
  const auto min_w = static_cast<float>(m_constraints->MinWidth());
  const auto max_h = static_cast<float>(m_constraints->MaxHeight());
  const auto min_h = static_cast<float>(m_constraints->MinHeight());
  // A limit of 0 or less is no limit. With a maximum of 200 a width of 300 becomes 200; with a
  // minimum of 20 a width of 10 becomes 20.
  if (max_w > 0 && width > max_w)
    width = max_w;
  else if (min_w > 0 && width < min_w)
    width = min_w;
  if (max_h > 0 && height > max_h)
    height = max_h;
  else if (min_h > 0 && height < min_h)
    height = min_h;
}

void TkpVisualObject::ConstraintsChanged() {
  // Sends the present bounds through SetBounds, which applies the new limits and lays out again
  // only if the size really changes.
  if (!HasState(csLoading))
    SetBounds(m_position->X(), m_position->Y(), m_width, m_height);
}

void TkpVisualObject::SetWidth(float value) {
  if (!std::isfinite(value) || value == m_width)
    return;
  // Asked for while the old size is still stored, so that the area being given up is redrawn too.
  Repaint();
  float width = value, height = m_height;
  // Both sides go through the limits, so setting the width can also correct the height.
  ApplyConstraints(width, height);
  m_width = width;
  m_height = height;
  // At design time a width of -50 is stored as 50 with the X scale negated, which mirrors the
  // object. Outside it the negative width is kept as given.
  if (DesignTime(Scene()) && m_width < 0) {
    m_width = -m_width;
    Scale()->SetX(-Scale()->X());
  }
  SizeChanged();
}

void TkpVisualObject::SetHeight(float value) {
  if (!std::isfinite(value) || value == m_height)
    return;
  Repaint();
  float width = m_width, height = value;
  ApplyConstraints(width, height);
  m_width = width;
  m_height = height;
  if (DesignTime(Scene()) && m_height < 0) {
    m_height = -m_height;
    Scale()->SetY(-Scale()->Y());
  }
  SizeChanged();
}

void TkpVisualObject::SizeChanged() {
  // The rotation centre is a fraction of the size: a turned object needs its matrix again.
  if (m_rotate_angle != 0)
    MatrixChanged();
  // While loading, or without a scene, only the matrix is brought up to date and layout is left
  // out.
  if (HasState(csLoading) || !Scene())
    return;
  UpdateEffects();
  RecalcUpdateRect();
  // The parent lays out again only where this size matters to it: for an aligned child, or inside
  // scroll content.
  if (TkpVisualObject *parent = VisualParent())
    if (m_align != vaNone || dynamic_cast<IkpScrollContent *>(parent))
      parent->Realign();
  if (ChildrenCount() > 0)
    Realign();
}

void TkpVisualObject::SetBounds(float x, float y, float width, float height) {
  // An argument that is not finite keeps its current value, so one bad number does not spoil the
  // other three.
  x = Finite(x, m_position->X());
  y = Finite(y, m_position->Y());
  width = Finite(width, m_width);
  height = Finite(height, m_height);
  Repaint();
  ApplyConstraints(width, height);
  const bool design = DesignTime(Scene());
  bool size_changed = false;
  // Compared after the limits: asking for 300 under a maximum of 200, when the height is already
  // 200, is no change and causes no layout.
  if (height != m_height) {
    m_height = height;
    if (design && m_height < 0) {
      m_height = -m_height;
      Scale()->SetY(-Scale()->Y());
    }
    size_changed = true;
  }
  if (width != m_width) {
    m_width = width;
    if (design && m_width < 0) {
      m_width = -m_width;
      Scale()->SetX(-Scale()->X());
    }
    size_changed = true;
  }
  if (x != m_position->X() || y != m_position->Y()) {
    // Stored quietly so that X and Y change together and the single MatrixChanged below serves
    // both.
    SetPointQuietly(*m_position, {x, y});
    MatrixChanged();
  } else if (size_changed && m_rotate_angle != 0) {
    MatrixChanged();
  }
  // While loading, the fields and the matrix are still set; layout, the update rectangle and the
  // closing repaint are skipped.
  const bool loading = HasState(csLoading);
  if (!loading && size_changed) {
    if (TkpVisualObject *parent = VisualParent(); parent && m_align != vaNone)
      parent->Realign();
    if (ChildrenCount() > 0)
      Realign();
  }
  if (!loading) {
    RecalcUpdateRect();
    Repaint();
  }
}

void TkpVisualObject::SetBoundsRect(const TkpRect &rect) {
  if (!std::isfinite(rect.Left) || !std::isfinite(rect.Top) || !std::isfinite(rect.Right) ||
      !std::isfinite(rect.Bottom))
    return;
  Repaint();
  float width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  ApplyConstraints(width, height);
  m_width = width;
  m_height = height;
  // The new rectangle's rotation centre lands where it lay before (old matrix).
  const TkpPoint center = RotateCenterPoint();
  const float cx = center.X, cy = center.Y;
  // The rectangle is given in the object's old local coordinates, and the old matrix still holds
  // because MatrixChanged comes last. For an unscaled, unturned, parentless object at 100, 50 with
  // centre 0.5, 0.5, the rectangle 10, 0, 60, 40 gives the centre 135, 70; less half of 50 by 40,
  // the position becomes 110, 50.
  TkpPoint p = LocalToAbsolute({rect.Left + cx * width, rect.Top + cy * height});
  // The position is relative to the parent, so the scene point has to go back into its
  // coordinates.
  if (TkpVisualObject *parent = VisualParent())
    p = parent->AbsoluteToLocal(p);
  SetPointQuietly(*m_position,
                  {p.X - ScalePoint().X * cx * m_width, p.Y - ScalePoint().Y * cy * m_height});
  // A rectangle whose Right lies before its Left gives a negative width. It is made positive with
  // a mirrored scale, here outside design time as well.
  if (m_width < 0) {
    m_width = -m_width;
    Scale()->SetX(-Scale()->X());
  }
  if (m_height < 0) {
    m_height = -m_height;
    Scale()->SetY(-Scale()->Y());
  }
  MatrixChanged();
  Realign();
}

void TkpVisualObject::SetSizeWithoutChange(float width, float height) {
  // Fills the size and the last size alike and does nothing else: no limits, repaint, matrix or
  // layout.
  m_width = m_last_width = Finite(width, m_width);
  m_height = m_last_height = Finite(height, m_height);
}

// --- opacity, visibility and the enabled state ---------------------------------------------------

void TkpVisualObject::SetOpacity(float value) {
  // NaN is caught first because clamp would let it through, and it would then spread into every
  // descendant's product.
  value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  if (value == m_opacity)
    return;
  m_opacity = value;
  RecalcOpacity();
  Repaint();
}

void TkpVisualObject::RecalcOpacity() {
  // The whole visual branch is marked, as each absolute opacity is a product that includes this
  // one.
  m_opacity_stale = true;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->RecalcOpacity();
}

float TkpVisualObject::GetAbsoluteOpacity() {
  if (!m_opacity_stale)
    return m_absolute_opacity;
  TkpVisualObject *parent = VisualParent();
  float value = parent ? m_opacity * parent->GetAbsoluteOpacity() : m_opacity;
  // Disabled objects look dimmed; every disabled level below the root's children dims again.
  if (IplScene *scene = Scene(); scene && !GetAbsoluteEnabled()) {
    // Take a disabled child of the root with two levels below it, all at opacity 1: the child
    // stays at 1, the next level gets 0.8 and the one below 0.64.
    TkpObject *root = scene->GetRoot();
    if (root != this && VisualParent() != root)
      value *= 0.8f;
  }
  m_absolute_opacity = value;
  m_opacity_stale = false;
  return value;
}

void TkpVisualObject::MarkEnabledStale() {
  m_enabled_stale = true;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->MarkEnabledStale();
}

void TkpVisualObject::SetEnabled(bool value) {
  if (!StoreChanged(m_enabled, value))
    return;
  // Has to precede any new reading of the opacity, which asks GetAbsoluteEnabled; a flag left
  // fresh would dim by the old state.
  MarkEnabledStale();
  RecalcOpacity();
  EnabledChange();
  Repaint();
}

bool TkpVisualObject::GetAbsoluteEnabled() {
  if (!m_enabled_stale)
    return m_absolute_enabled;
  TkpVisualObject *parent = VisualParent();
  m_absolute_enabled = m_enabled && (!parent || parent->GetAbsoluteEnabled());
  m_enabled_stale = false;
  // An object disabled through an ancestor gives up the focus here, when its state is next asked
  // for. The flag is already cleared, so asking again meanwhile gets the kept answer.
  if (!m_absolute_enabled && m_can_focused && m_is_focused)
    if (IplScene *scene = Scene())
      scene->SetFocused(nullptr);
  return m_absolute_enabled;
}

void TkpVisualObject::SetVisible(bool value) {
  if (value == m_visible)
    return;
  IplScene *scene = Scene();
  // Taken while the object still counts as visible, so the area it leaves is redrawn.
  if (m_visible && scene)
    scene->AddUpdateRect(GetUpdateRect());
  m_visible = value;
  // Aligned objects take up room, so showing or hiding one makes the parent lay out its children
  // again.
  if (!HasState(csLoading))
    if (TkpVisualObject *parent = VisualParent(); parent && m_align != vaNone)
      parent->Realign();
  if (value) {
    // Worked out after the parent's layout, which may have given the object another place.
    RecalcUpdateRect();
    if (scene)
      scene->AddUpdateRect(GetUpdateRect());
    StartTriggerAnimation(this, "IsVisible");
  } else if (m_can_focused && m_is_focused && scene) {
    scene->SetFocused(nullptr);
  }
}

// --- update nesting ------------------------------------------------------------------------------

void TkpVisualObject::BeginUpdate() {
  ++m_update_count;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->BeginUpdate();
}

void TkpVisualObject::EndUpdate() {
  // A child added between the two calls has no count of its own to give back, so it stops at 0
  // instead of going negative.
  if (m_update_count > 0)
    --m_update_count;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->EndUpdate();
  // The children have ended their updates by now, so their layout is done before this object's
  // own.
  if (m_update_count == 0)
    Realign();
}
