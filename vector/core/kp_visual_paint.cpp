// TkpVisualObject: the update rectangle, repaint requests, painting children, effects, painting
// into another canvas, and a host's draw pass over its roots.

#include "vector/core/kp_visual_object.h"

#include "rtl/numbers.h"
#include "vector/core/kp_effect.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_visual_object_internal.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

using namespace kp_visual_detail;

namespace {

// Sides of a bitmap the pipeline makes (effects, screenshots); beyond them nothing is drawn.
constexpr float kMaxBitmapSide = 16384;

// A side that is NaN fails the comparison, so such a rectangle counts as having no area, just like
// an inverted or flat one.
bool HasArea(const TkpRect &r) { return r.Right - r.Left > 0 && r.Bottom - r.Top > 0; }

// Bounds unchanged by a rectangle without area (a child cut away by a clipping ancestor).
void Unite(TkpRect &r, const TkpRect &other) {
  // A child cut away completely has the rectangle 0,0,0,0. Uniting that as it stands could stretch
  // bounds of 200..300 back to 0..300.
  if (HasArea(other))
    r = plUnionRect(r, other);
}

// Whether R meets one of the scene's dirty rectangles of this pass.
bool MeetsDirty(IplScene &scene, const TkpRect &r) {
  const int count = scene.GetUpdateRectsCount();
  for (int i = 0; i < count; ++i)
    if (plIntersectRect(r, scene.GetUpdateRect(i)))
      return true;
  return false;
}

// The frame drawn while something is dragged over an object.
void DrawDragFrame(TkpCanvas &canvas, float width, float height) {
  canvas.Stroke()->SetStyle(plBrushSolid);
  canvas.Stroke()->SetSolidColor(0xB2005ACCu);
  canvas.SetStrokeCap(plCapFlat);
  canvas.SetStrokeJoin(plJoinMiter);
  canvas.SetStrokeDash(plDashSolid);
  canvas.SetStrokeThickness(3);
  canvas.DrawRect({1, 1, width - 1, height - 1}, 1, 1, AllCorners, 1, plCornerRound);
  canvas.SetStrokeDash(plDashSolid);
}

} // namespace

// --- the update rectangle ------------------------------------------------------------------------

TkpRect TkpVisualObject::GetUpdateRect() {
  // The rectangle is cached in absolute coordinates and worked out again after RecalcUpdateRect
  // has marked it stale. It covers what the object can touch on the canvas: its own area, a focus
  // margin, its effects and the children that stick out.
  if (!m_update_rect_stale)
    return m_update_rect;
  // Cleared before the work starts, so a call that comes back to this object meanwhile gets the
  // previous rectangle instead of recursing.
  m_update_rect_stale = false;
  ++m_update_count; // matrices computed below do not repaint
  TkpRect r = GetAbsoluteRect();
  IplScene *scene = Scene();
  // Without a scene, while loading or with updates disabled, the plain absolute rectangle is
  // stored as the answer. PaintInto runs in that state, so it marks the rectangles stale again
  // when it puts the object back.
  if (scene && !scene->GetDisableUpdate() && !HasState(csLoading)) {
    // Each clipping ancestor's rectangle is already cut by the ancestors above it. An object at
    // 0..100 under an ancestor showing 0..60 ends as 0..60. The focus margin and the effects are
    // added after this cut, so they may reach past it.
    for (TkpVisualObject *o = VisualParent(); o; o = o->VisualParent())
      if (o->m_clip_children) {
        TkpRect cut;
        plRectIntersection(cut, r, o->GetUpdateRect()); // zero when they do not overlap
        r = cut;
      }
    if (m_can_focused && m_is_focused)
      plInflateRect(r, 5, 5); // room for a focus frame
    if (m_has_effect && !m_clip_children) {
      const TkpRect e = GetEffectsRect();
      // Under rotation two opposite corners do not give the bounds: a 10 by 10 square turned by 45
      // degrees spans about 14.1 each way. Hence all four corners are mapped and their bounding
      // box is taken.
      const TkpPoint corners[4] = {
          LocalToAbsolute({e.Left, e.Top}), LocalToAbsolute({e.Right, e.Top}),
          LocalToAbsolute({e.Right, e.Bottom}), LocalToAbsolute({e.Left, e.Bottom})};
      TkpRect mapped{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
      for (const TkpPoint &p : corners)
        mapped = plUnionRect(mapped, {p.X, p.Y, p.X, p.Y});
      r = plUnionRect(r, mapped);
    }
    // A clipping object keeps its children inside its own area, so they add nothing. Otherwise the
    // visible ones widen the rectangle, and through the recursion so do their own children.
    if (!m_clip_children)
      for (int i = 0; i < ChildrenCount(); ++i)
        if (TkpObject *child = Children(i); child->IsVisual())
          if (auto *visual = static_cast<TkpVisualObject *>(child); visual->m_visible)
            Unite(r, visual->GetUpdateRect());
  }
  --m_update_count;
  m_update_rect = r;
  return r;
}

// Nothing is computed here; the next GetUpdateRect does that. The whole subtree is marked because
// a descendant's rectangle depends on the position and clipping of the objects above it.
void TkpVisualObject::RecalcUpdateRect() {
  m_update_rect_stale = true;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->RecalcUpdateRect();
  // A parent that does not clip covers the part of this object that sticks out of it.
  if (TkpVisualObject *parent = VisualParent(); parent && !parent->m_clip_children) {
    // For example, x 90 with width 20 ends at 110, past a parent 100 wide, so the parent's cached
    // bounds no longer hold. A child lying fully inside leaves them as they are.
    const float x = m_position->X(), y = m_position->Y();
    if (x < 0 || y < 0 || x + m_width > parent->m_width || y + m_height > parent->m_height)
      parent->m_update_rect_stale = true;
  }
}

// Unlike GetUpdateRect this is not cached, is not cut by clipping ancestors and leaves out focus
// margin and effects. PaintChildren adds it to the update rectangle when it tests a child against
// the dirty areas.
TkpRect TkpVisualObject::GetFullRect() {
  TkpRect r = GetAbsoluteRect();
  if (!m_clip_children)
    for (int i = 0; i < ChildrenCount(); ++i)
      if (TkpObject *child = Children(i); child->IsVisual())
        if (auto *visual = static_cast<TkpVisualObject *>(child); visual->m_visible)
          r = plUnionRect(r, visual->GetFullRect());
  return r;
}

// The result is in local coordinates. Effects sit in the child list beside visual children, so
// they are picked out by type. Each one is asked about the object's plain rectangle, so the reach
// of one effect does not enlarge the next.
TkpRect TkpVisualObject::GetEffectsRect() {
  const TkpRect local = GetLocalRect();
  TkpRect r = local;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto *effect = dynamic_cast<TkpEffect *>(Children(i)); effect && effect->Enabled())
      r = plUnionRect(r, effect->GetRect(local));
  return r;
}

// --- repaint requests ----------------------------------------------------------------------------

void TkpVisualObject::Repaint() {
  IplScene *scene = Scene();
  if (!scene)
    return;
  // At design time a hidden object still asks for repaints, since PaintChildren draws it there
  // when it is not locked. The exception is one marked with m_design_hide.
  const bool design = scene->GetDesignTime();
  if ((!m_visible && !design) || (design && m_design_hide) || scene->GetDisableUpdate())
    return;
  if (!design && !CheckParentVisible())
    return;
  // The request is dropped here, not queued. GetUpdateRect raises this count while it computes
  // matrices, which stops it from requesting a repaint of the very rectangle it is working out.
  if (m_update_count > 0)
    return;
  // Its picture lives only in the effect bitmaps, which must follow the change.
  if (m_has_effect && HasDisablePaintEffect())
    m_effects_stale = true;
  scene->AddUpdateRect(GetUpdateRect());
}

// Takes a rectangle in local coordinates and adds just that part to the dirty area. Unlike Repaint
// it does not look at m_update_count and does not mark effect bitmaps stale.
void TkpVisualObject::InvalidateRect(const TkpRect &rect) {
  IplScene *scene = Scene();
  if (!scene)
    return;
  const bool design = scene->GetDesignTime();
  if ((!m_visible && !design) || (design && m_design_hide) || scene->GetDisableUpdate())
    return;
  if (!design && !CheckParentVisible())
    return;
  const TkpPoint a = LocalToAbsolute({rect.Left, rect.Top});
  const TkpPoint b = LocalToAbsolute({rect.Right, rect.Bottom});
  // A negative scale or a half turn maps the corners in swapped order; normalising puts left
  // before right and top before bottom again.
  scene->AddUpdateRect(plNormalizeRect2({a.X, a.Y, b.X, b.Y}));
}

// --- effects ---------------------------------------------------------------------------------

void TkpVisualObject::UpdateEffects() {
  // An ancestor's effect bitmaps contain this object.
  for (TkpVisualObject *o = this; o; o = o->VisualParent())
    if (o->m_has_effect)
      o->m_effects_stale = true;
}

// Keeps m_has_effect in step with the child list, so painting can test one flag before it searches
// for effects. The first enabled effect settles it.
void TkpVisualObject::RecalcHasEffect() {
  m_has_effect = false;
  if (m_effects_disabled)
    return;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto *effect = dynamic_cast<TkpEffect *>(Children(i)); effect && effect->Enabled()) {
      // The mark first, so the new effect's bitmap is built at the next paint.
      m_has_effect = true;
      UpdateEffects();
      Repaint();
      return;
    }
}

// One such effect is enough to make PaintChild leave out the object's own drawing and its
// children, because the effect's bitmap already shows them.
bool TkpVisualObject::HasDisablePaintEffect() const {
  if (m_effects_disabled)
    return false;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto *effect = dynamic_cast<TkpEffect *>(Children(i));
        effect && effect->Enabled() && effect->DisablePaint())
      return true;
  return false;
}

// ApplyEffect draws the enabled effects in one go, so a single effect that wants to come after the
// object moves the others there too.
bool TkpVisualObject::HasAfterPaintEffect() const {
  if (m_effects_disabled)
    return false;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto *effect = dynamic_cast<TkpEffect *>(Children(i));
        effect && effect->Enabled() && effect->PaintAfter())
      return true;
  return false;
}

// PaintChild uses the result just as a yes or no, to avoid saving the canvas when there is no hole
// to cut, and then goes through the children itself.
TkpVisualObject *TkpVisualObject::FindClipParentChild() const {
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      if (auto *visual = static_cast<TkpVisualObject *>(child); visual->m_clip_parent)
        return visual;
  return nullptr;
}

// Draws the effects in one of two ways. When stale, the object is painted into each effect's
// bitmap, the effect processes it and the result is drawn; otherwise the kept bitmaps are drawn
// again. PaintTo does not call ApplyEffect for this same object, so the rebuild does not recurse.
void TkpVisualObject::ApplyEffect() {
  if (ChildrenCount() == 0 || !Scene() || m_effects_disabled || !m_has_effect)
    return;
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const TkpRect local{0, 0, m_width, m_height};
  const uint32_t state = canvas->SaveCanvas();
  Guarded([&] {
    if (m_effects_stale) {
      // Rebuilt at the absolute scale, so the cached picture matches screen pixels.
      const TkpPoint scale = GetAbsoluteScale();
      for (int i = 0; i < ChildrenCount(); ++i) {
        auto *effect = dynamic_cast<TkpEffect *>(Children(i));
        if (!effect || !effect->Enabled())
          continue;
        const TkpRect area = effect->GetRect(local);
        // Fractions are cut off: 100.5 wide at scale 1.5 is 150.75 and gives 150 pixels. The test
        // below is written so that NaN fails it too, before the conversion to int.
        const float w = std::trunc((area.Right - area.Left) * scale.X);
        const float h = std::trunc((area.Bottom - area.Top) * scale.Y);
        if (!(w >= 1 && h >= 1 && w <= kMaxBitmapSide && h <= kMaxBitmapSide))
          continue; // nothing to draw (or no picture of a sensible size)
        TkpBitmap *bitmap = effect->EnsureEffectBitmap();
        // The bitmap is resized just when its size differs, so an effect that keeps its size
        // reuses the same memory at each rebuild.
        if (bitmap->Width() != static_cast<int>(w) || bitmap->Height() != static_cast<int>(h))
          bitmap->SetSize(static_cast<int>(w), static_cast<int>(h));
        TkpCanvas *target = bitmap->IsEmpty() ? nullptr : bitmap->Canvas();
        if (!target)
          continue;
        const uint32_t target_state = target->SaveCanvas();
        target->BeginScene();
        // A reused bitmap still holds the previous picture, and PaintTo draws over what is there,
        // so it must be emptied first.
        target->Clear(0);
        target->SetMatrix(TkpMatrix{});
        const TkpPoint offset = effect->GetOffset();
        // The offset leaves room for an effect that spills over the left and top edges. With
        // offset 5,5, scale 2 and an object of 100 by 50, the target rectangle is 10,10,210,110.
        PaintTo(target, {offset.X * scale.X, offset.Y * scale.Y, (offset.X + m_width) * scale.X,
                         (offset.Y + m_height) * scale.Y});
        target->EndScene();
        target->RestoreCanvas(target_state);
        effect->ProcessEffect(target, bitmap, scale.X);
        // By now PaintTo has put the object back in its own place, so this is the on-screen matrix
        // again and not the one used for the bitmap.
        canvas->SetMatrix(GetAbsoluteMatrix());
        canvas->DrawBitmap(bitmap, {0, 0, w, h}, area, GetAbsoluteOpacity(), m_rotate_angle == 0);
      }
      // Cleared at the end, so a failure above leaves the mark set and the next paint tries again.
      // A mark made while the bitmaps were being built is cleared with it.
      m_effects_stale = false;
      return;
    }
    canvas->SetMatrix(GetAbsoluteMatrix());
    for (int i = 0; i < ChildrenCount(); ++i) {
      auto *effect = dynamic_cast<TkpEffect *>(Children(i));
      if (!effect || !effect->Enabled())
        continue;
      // An effect whose bitmap was never made, for instance because its area was below one pixel,
      // is passed over.
      if (TkpBitmap *bitmap = effect->EffectBitmap(); bitmap && !bitmap->IsEmpty())
        canvas->DrawBitmap(
            bitmap,
            {0, 0, static_cast<float>(bitmap->Width()), static_cast<float>(bitmap->Height())},
            effect->GetRect(local), GetAbsoluteOpacity(), m_rotate_angle == 0);
    }
  });
  canvas->RestoreCanvas(state);
}

// --- painting children -------------------------------------------------------------------------

TkpCanvas *TkpVisualObject::Canvas() const {
  // While the object is painted elsewhere the temporary canvas wins, so code that draws through
  // Canvas() follows without knowing it. Without one and without a scene the result is null.
  if (m_temp_canvas)
    return m_temp_canvas;
  IplScene *scene = Scene();
  return scene ? scene->GetCanvas() : nullptr;
}

// Children are painted in list order, so later ones lie over earlier ones. Each must pass the
// visibility, area and dirty tests before PaintChild is called.
void TkpVisualObject::PaintChildren() {
  IplScene *scene = Scene();
  if (!scene || ChildrenCount() == 0)
    return;
  const bool design = scene->GetDesignTime();
  // A scroll content names the rows in its visible window; the others are not looked at.
  IkpScrollContent *content = design ? nullptr : ListingScrollContent(this);
  const std::vector<int> *in_view = content ? content->ChildrenInView() : nullptr;
  const int count = in_view ? static_cast<int>(in_view->size()) : ChildrenCount();
  try {
    for (int n = 0; n < count; ++n) {
      const int i = in_view ? (*in_view)[static_cast<size_t>(n)] : n;
      // Painting can shorten the child list, and the count was taken before the loop, so the index
      // is checked again at each step.
      if (i >= ChildrenCount())
        break;
      TkpObject *object = Children(i);
      if (!object->IsVisual())
        continue;
      auto *child = static_cast<TkpVisualObject *>(object);
      // A hidden child is still drawn at design time, unless it is locked or marked with
      // m_design_hide. At run time hidden children are left out.
      if ((!child->m_visible && !(design && !child->m_locked)) || (design && child->m_design_hide))
        continue;
      const TkpRect update = child->GetUpdateRect();
      // A clipping ancestor that leaves nothing of a child gives it a zero update rectangle, so
      // the child and its subtree are skipped here.
      if (!(update.Right - update.Left != 0) || !(update.Bottom - update.Top != 0))
        continue;
      if (m_clip_children && !plIntersectRect(update, GetUpdateRect()))
        continue;
      // The dirty rectangles belong to the scene's own canvas and say nothing about another one,
      // so a child being painted elsewhere is drawn without this test.
      const bool draw = child->m_in_paint_to || design ||
                        MeetsDirty(*scene, plUnionRect(update, child->GetFullRect()));
      // Effects drawn afterwards are applied even when the child itself is not redrawn in this
      // pass.
      const bool after = child->m_has_effect && child->HasAfterPaintEffect();
      TkpCanvas *canvas = draw || after ? child->Canvas() : nullptr;
      if (!canvas)
        continue;
      if (draw)
        PaintChild(child, canvas, m_clip_children && child->m_can_clipped);
      // Just the pointer is compared, before the child is used again, since its handlers may have
      // removed or freed it.
      if (Children(i) != child)
        break; // painting changed this list: the rest waits for the next pass
      if (after) {
        canvas->SetMatrix(child->GetAbsoluteMatrix());
        child->ApplyEffect();
      }
    }
  } catch (...) {
    // A failure in one child's painting ends this parent's painting for the pass.
    ReportCurrentFailure(this);
  }
}

// The order decides what covers what: effects below, own drawing, children, OnPaint, AfterPaint,
// then the guide and drag frames on top. The matrix is set again before the steps because handlers
// and nested painting may change it.
void TkpVisualObject::PaintChild(TkpVisualObject *child, TkpCanvas *canvas, bool clip) {
  IplScene *scene = Scene();
  uint32_t clip_state = kpFreeSaveSlot;
  if (clip) {
    clip_state = canvas->SaveCanvas();
    // The clip rectangle is in this parent's coordinates, so the parent's matrix must be active
    // when it is applied. The child's matrix follows.
    canvas->SetMatrix(GetAbsoluteMatrix());
    canvas->IntersectClipRect(GetClipRect());
  }
  canvas->SetMatrix(child->GetAbsoluteMatrix());
  child->BeforePaint();
  if (child->m_has_effect && !child->HasAfterPaintEffect())
    child->ApplyEffect();
  canvas->SetMatrix(child->GetAbsoluteMatrix());
  const TkpRect local = child->GetLocalRect();
  // When an effect replaces the drawing, Paint, the children and both handlers are skipped, but
  // BeforePaint and AfterPaint still run.
  if (!(child->m_has_effect && child->HasDisablePaintEffect())) {
    uint32_t hole_state = kpFreeSaveSlot;
    if (child->FindClipParentChild()) {
      // Children with ClipParent cut their shape out of this child's own drawing.
      hole_state = canvas->SaveCanvas();
      for (int i = 0; i < child->ChildrenCount(); ++i)
        if (TkpObject *grandchild = child->Children(i); grandchild->IsVisual())
          if (auto *hole = static_cast<TkpVisualObject *>(grandchild); hole->m_clip_parent) {
            // Each hole is excluded under its own matrix, so a moved, scaled or rotated child cuts
            // out its own shape.
            canvas->SetMatrix(hole->GetAbsoluteMatrix());
            canvas->ExcludeClipRect(hole->GetLocalRect());
          }
      canvas->SetMatrix(child->GetAbsoluteMatrix());
    }
    uint32_t own_state = kpFreeSaveSlot;
    if (child->m_clip_children) {
      own_state = canvas->SaveCanvas();
      canvas->IntersectClipRect(child->GetClipRect());
    }
    if (child->OnBeforePaint) {
      child->OnBeforePaint(child, canvas, local);
      canvas->SetMatrix(child->GetAbsoluteMatrix());
    }
    child->Paint();
    // This clip was saved after the holes, so it is restored before them. It covers the child's
    // own drawing; PaintChildren sets up clipping for the grandchildren one by one.
    if (own_state != kpFreeSaveSlot)
      canvas->RestoreCanvas(own_state);
    // The holes must be gone before the children are painted, or the children that cut them would
    // be clipped out of their own area.
    if (hole_state != kpFreeSaveSlot)
      canvas->RestoreCanvas(hole_state);
    child->PaintChildren();
    if (child->OnPaint) {
      canvas->SetMatrix(child->GetAbsoluteMatrix());
      child->OnPaint(child, canvas, local);
    }
  }
  canvas->SetMatrix(child->GetAbsoluteMatrix());
  child->AfterPaint();
  if (child->m_enabled_guider_line && !scene->GetDesignTime() && !child->m_locked) {
    canvas->SetMatrix(child->GetAbsoluteMatrix());
    plDrawFrameRect(scene->GetGuiderLine(), canvas, local, 1);
    canvas->SetStrokeDash(plDashSolid);
  }
  if (child->m_is_drag_over && !child->m_drag_disable_highlight) {
    canvas->SetMatrix(child->GetAbsoluteMatrix());
    DrawDragFrame(*canvas, child->m_width, child->m_height);
  }
  // Restored last, so the guide and drag frames are also cut by the clipping parent.
  if (clip_state != kpFreeSaveSlot)
    canvas->RestoreCanvas(clip_state);
}

// --- painting into another canvas ----------------------------------------------------------------

void TkpVisualObject::SetTempCanvas(TkpCanvas *canvas) {
  // The canvas is set on the whole subtree because Canvas() looks at the object's own field and
  // does not ask its parent. Null sends the objects back to the scene's canvas.
  m_temp_canvas = canvas;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->SetTempCanvas(canvas);
}

// The mark goes to each visual descendant because PaintChildren tests it on the child it is about
// to draw.
void TkpVisualObject::SetInPaintTo(bool value) {
  m_in_paint_to = value;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->SetInPaintTo(value);
}

void TkpVisualObject::SetTextContrast(int32_t value) {
  m_text_contrast = value;
  if (TkpCanvas *canvas = Canvas())
    canvas->SetTextContrast(value);
}

void TkpVisualObject::PaintTo(TkpCanvas *canvas, const TkpRect &rect, TkpVisualObject *parent) {
  PaintInto(canvas, rect, parent, nullptr);
}

void TkpVisualObject::PaintInto(TkpCanvas *canvas, const TkpRect &rect, TkpVisualObject *parent,
                                const TkpMatrix *base) {
  // The object is moved to the rectangle for a moment, scaled to fill it, unrotated, painted as if
  // under the given parent, and put back. A zero or non-finite area returns before any state
  // changes, since width and height divide below.
  IplScene *scene = Scene();
  const float area = m_width * m_height;
  if (!scene || !canvas || !(area != 0) || !std::isfinite(area))
    return;
  // A target 200 wide for an object 100 wide gives a scale of 2. The two directions are
  // independent, so the picture may be stretched.
  const float sx = (rect.Right - rect.Left) / m_width;
  const float sy = (rect.Bottom - rect.Top) / m_height;
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(rect.Left) ||
      !std::isfinite(rect.Top))
    return;
  // Updates stay as the scene had them, so painting inside a paint (effects) keeps them off.
  const bool updates_off = scene->GetDisableUpdate();
  scene->SetDisableUpdate(true);
  const bool layout_busy = m_layout_busy;
  m_layout_busy = true;
  SetInPaintTo(true);
  // Kept so that painting nested in another off-screen painting hands the objects back to the
  // outer canvas, not to the scene's.
  TkpCanvas *temp_canvas = m_temp_canvas;
  SetTempCanvas(canvas);
  const uint32_t state = canvas->SaveCanvas();
  const TkpPoint position = m_position->Point(), scale = ScalePoint();
  const float angle = m_rotate_angle;
  const bool had_parent_override = m_parent_override;
  TkpVisualObject *parent_override = m_paint_parent;
  const bool had_base = m_more && m_more->has_paint_base;
  const TkpMatrix old_base = had_base ? m_more->paint_base : TkpMatrix{};
  Guarded([&] {
    m_parent_override = true;
    m_paint_parent = parent;
    // A call without a base must also switch off one left by an outer call: an effect bitmap built
    // while a brush paints this object starts from a plain transform. With neither, More is not
    // created.
    if (base || had_base) {
      MutableMore().has_paint_base = base != nullptr;
      m_more->paint_base = base ? *base : TkpMatrix{};
    }
    SetPointQuietly(*m_position, {rect.Left, rect.Top});
    SetPointQuietly(MadeScale(), {sx, sy});
    m_rotate_angle = 0;
    // Opacity and the enabled state as under the given parent.
    RecalcOpacity();
    MarkEnabledStale();
    // The position and scale were set without notification, so the change is announced by hand
    // before the absolute matrix is read.
    MatrixChanged();
    canvas->SetMatrix(GetAbsoluteMatrix());
    BeforePaint();
    Paint();
    AfterPaint();
    PaintChildren();
  });
  // Kept apart from the painting step, because a failure there would otherwise skip these lines
  // and leave the object moved, scaled and unrotated.
  Guarded([&] {
    m_rotate_angle = angle;
    SetPointQuietly(*m_position, position);
    SetPointQuietly(MadeScale(), scale);
    m_parent_override = had_parent_override;
    m_paint_parent = parent_override;
    // Tests m_more itself and not had_base, since the painting may have created it. In that case
    // the base is simply switched off.
    if (m_more) {
      m_more->has_paint_base = had_base;
      m_more->paint_base = old_base;
    }
    MatrixChanged();
    RecalcUpdateRect();
    UpdateAbsoluteMatrices();
    RecalcOpacity();
    MarkEnabledStale();
  });
  SetInPaintTo(false);
  m_layout_busy = layout_busy;
  canvas->RestoreCanvas(state);
  SetTempCanvas(temp_canvas);
  // Comes last, so the moves and recalculations above add no dirty rectangles; Repaint returns
  // early while updates are disabled.
  scene->SetDisableUpdate(updates_off);
}

void TkpVisualObject::PaintToWithOpacity(TkpCanvas *canvas, const TkpRect &rect, float opacity) {
  // Opacity is swapped without a repaint: a brush painting this object during a draw pass must
  // not make the object dirty again.
  if (!canvas)
    return;
  const float own = m_opacity;
  // The value is limited to 0..1, so 1.5 becomes 1, and NaN counts as fully transparent.
  m_opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  // Rect is in the canvas's current coordinates (the brush's shape's).
  const TkpMatrix base = canvas->Matrix();
  PaintInto(canvas, rect, nullptr, &base);
  m_opacity = own;
  // PaintInto recalculated the opacity while the temporary value was still in place, so it has to
  // be worked out again from the restored one.
  RecalcOpacity();
}

TOwned<TkpBitmap> TkpVisualObject::MakeScreenshotByScale(float scale) {
  if (!std::isfinite(scale) || !(scale > 0))
    return nullptr;
  // An object of 100 by 40 at scale 1.5 gives 150 by 60 pixels. PaintTo gets this rounded size and
  // derives its own scale from it, so the picture fills the bitmap to the edge. A size under one
  // pixel or over the limit gives null.
  const double w = Round(static_cast<double>(m_width) * scale);
  const double h = Round(static_cast<double>(m_height) * scale);
  if (!(w >= 1 && h >= 1 && w <= kMaxBitmapSide && h <= kMaxBitmapSide))
    return nullptr;
  auto bitmap = MakeOwned<TkpBitmap>(static_cast<int>(w), static_cast<int>(h));
  if (bitmap->IsEmpty())
    return nullptr;
  bitmap->Clear(0);
  TkpCanvas *canvas = bitmap->Canvas();
  if (!canvas)
    return nullptr;
  canvas->BeginScene();
  PaintTo(canvas, {0, 0, static_cast<float>(w), static_cast<float>(h)});
  canvas->EndScene();
  return bitmap;
}

TOwned<TkpBitmap> TkpVisualObject::MakeScreenshot() { return MakeScreenshotByScale(1); }

// --- frames and a host's draw pass ---------------------------------------------------------------

void plDrawFrameRect(const XPen *pen, TkpCanvas *canvas, const TkpRect &rect, float opacity) {
  if (!pen || !pen->Enabled() || !canvas)
    return;
  // The top byte of the colour is its alpha. 0x80 is 128, so 128 / 255 is about 0.5, and with
  // opacity 0.5 the frame is drawn at about 0.25.
  const float alpha = static_cast<float>(pen->Color() >> 24) / 255.0f * opacity;
  if (!(alpha > 0))
    return;
  canvas->Stroke()->SetStyle(plBrushSolid);
  canvas->Stroke()->SetSolidColor(pen->Color());
  canvas->SetStrokeCap(pen->Cap());
  canvas->SetStrokeJoin(pen->Join());
  canvas->SetStrokeDash(pen->Style());
  canvas->SetStrokeThickness(static_cast<float>(pen->Size()));
  canvas->DrawRect(rect, 0, 0, AllCorners, alpha, plCornerRound);
  // The pen's dash style would otherwise carry over to whatever is stroked next on this canvas.
  canvas->SetStrokeDash(plDashSolid);
}

void PaintSceneRoots(IplScene &scene, const std::vector<TkpObject *> &roots, TkpCanvas &canvas) {
  const bool design = scene.GetDesignTime();
  // Handlers may change the roots (or free the scene): a copy, each entry checked before use.
  // A scene's few roots are copied on the stack, so a frame allocates nothing for them.
  constexpr size_t kOnStack = 64;
  std::array<TWeakRef<TkpObject>, kOnStack> on_stack;
  std::vector<TWeakRef<TkpObject>> on_heap;
  std::span<const TWeakRef<TkpObject>> list;
  // Up to 64 roots fit in the array; a 65th moves the whole list to the heap. The span lets the
  // loop below treat both alike.
  if (roots.size() <= kOnStack) {
    std::copy(roots.begin(), roots.end(), on_stack.begin());
    list = std::span(on_stack.data(), roots.size());
  } else {
    on_heap.assign(roots.begin(), roots.end());
    list = on_heap;
  }
  for (const auto &ref : list) {
    TkpObject *object = ref.Get();
    // A handler of an earlier root may have freed this one or moved it to another scene, so the
    // weak reference and the scene are both checked.
    if (!object || !object->IsVisual() || object->Scene() != &scene)
      continue;
    auto *root = static_cast<TkpVisualObject *>(object);
    // Unlike children in PaintChildren, a hidden root is skipped at design time as well.
    if (!root->Visible() || !MeetsDirty(scene, root->GetUpdateRect()))
      continue;
    Guarded([&] {
      canvas.SetMatrix(root->GetAbsoluteMatrix());
      root->BeforePaint();
      root->Paint();
      root->AfterPaint();
      root->PaintChildren();
      if (root->OnPaint) {
        canvas.SetMatrix(root->GetAbsoluteMatrix());
        root->OnPaint(root, &canvas, root->GetLocalRect());
      }
      if (root->EnabledGuiderLine() && !design && !root->Locked()) {
        canvas.SetMatrix(root->GetAbsoluteMatrix());
        TkpRect r = root->GetLocalRect();
        plInflateRect(r, -0.5f, -0.5f);
        plDrawFrameRect(scene.GetGuiderLine(), root->Canvas(), r, 1);
      }
    });
  }
}
