// Saved states, the transform and the clip of TkpCanvasGdiPlus.

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_canvas_outline.h"
#include "vector/graphics/kp_font.h"

namespace {

// The surface's form of a toolkit matrix: the affine part, sheared by (m13, m23) first (the
// toolkit keeps both at 0, so the shear is normally the identity).
plat::gfx::Affine ToAffine(const TkpMatrix &m) {
  // In the surface's affine form m31 and m32 become the translation, which DrawingMatrix reads
  // back as dx and dy.
  const plat::gfx::Affine affine{m.m11, m.m12, m.m21, m.m22, m.m31, m.m32};
  const plat::gfx::Affine shear{1, m.m23, m.m13, 1, 0, 0};
  return shear.then(affine);
}

// One nonzero radius is enough: radii 0 and 6 with a corner selected count as cornered, while 6
// and 6 with no corner selected do not.
bool HasCorners(float x_radius, float y_radius, TkpCorners corners) {
  return (x_radius != 0 || y_radius != 0) && corners != 0;
}

} // namespace

// The matrix is recorded even without a painter, since DrawingMatrix and GetHrgnWithCorners then
// fall back on it.
void TkpCanvasGdiPlus::SetMatrix(const TkpMatrix &M) {
  m_matrix = M;
  if (plat::gfx::Painter *g = Graphics())
    g->set_transform(ToAffine(M));
}

// Reads the painter's live transform rather than m_matrix, because MultyMatrix changes only the
// former. Values are narrowed to float, and m13 and m23 keep what a new TkpMatrix holds.
TkpMatrix TkpCanvasGdiPlus::DrawingMatrix() {
  plat::gfx::Painter *g = Graphics();
  if (!g)
    return m_matrix;
  const plat::gfx::Affine &a = g->transform();
  TkpMatrix m;
  m.m11 = static_cast<float>(a.m11);
  m.m12 = static_cast<float>(a.m12);
  m.m21 = static_cast<float>(a.m21);
  m.m22 = static_cast<float>(a.m22);
  m.m31 = static_cast<float>(a.dx);
  m.m32 = static_cast<float>(a.dy);
  return m;
}

// M acts on coordinates before the transform already set. m_matrix keeps the value from the last
// SetMatrix or RestoreCanvas.
void TkpCanvasGdiPlus::MultyMatrix(const TkpMatrix &M) {
  if (plat::gfx::Painter *g = Graphics())
    g->prepend_transform(ToAffine(M));
}

// The result is an index into m_save_data, not the painter's own state number, and must be handed
// to RestoreCanvas.
uint32_t TkpCanvasGdiPlus::SaveCanvas() {
  plat::gfx::Painter *g = Graphics();
  if (!g)
    return kpFreeSaveSlot;
  size_t index = 0;
  // The first free slot is reused: with slots 0, 1 and 2 taken and 1 restored, the next save
  // returns 1. Slots are not erased here, so indexes still held stay valid.
  while (index < m_save_data.size() && m_save_data[index].State != kpFreeSaveSlot)
    ++index;
  if (index == m_save_data.size())
    m_save_data.emplace_back();
  // Bound only after emplace_back, which may move the elements and leave an earlier reference
  // dangling.
  TkpSaveData &slot = m_save_data[index];
  slot.State = static_cast<uint32_t>(g->save());
  slot.Matrix = m_matrix;
  // A slot's brushes and font stay for its next use, so a warm canvas saves without allocating.
  if (!slot.Fill)
    slot.Fill = MakeOwned<TkpBrush>();
  slot.Fill->Assign(Fill());
  if (!slot.Stroke)
    slot.Stroke = MakeOwned<TkpBrush>();
  slot.Stroke->Assign(Stroke());
  slot.StrokeThickness = m_stroke_thickness;
  slot.StrokeCap = m_stroke_cap;
  slot.StrokeJoin = m_stroke_join;
  slot.StrokeDash = m_stroke_dash;
  if (m_stroke_dash != plDashSolid)
    slot.StrokeDashPattern = m_stroke_dash_pattern;
  else
    slot.StrokeDashPattern.clear();
  slot.StrokeDashOffset = m_stroke_dash_offset;
  if (!slot.Font)
    slot.Font = MakeOwned<TkpFont>();
  slot.Font->Assign(Font());
  return static_cast<uint32_t>(index);
}

// An index out of range or a slot already free is ignored, so restoring the same index twice in a
// row does nothing the second time.
void TkpCanvasGdiPlus::RestoreCanvas(uint32_t State) {
  plat::gfx::Painter *g = Graphics();
  if (!g || State >= m_save_data.size() || m_save_data[State].State == kpFreeSaveSlot)
    return;
  TkpSaveData &slot = m_save_data[State];
  g->restore(static_cast<int>(slot.State));
  // This only marks the slot for reuse; its other fields stay readable for the assignments below.
  slot.State = kpFreeSaveSlot;
  m_matrix = slot.Matrix;
  m_stroke->Assign(slot.Stroke.get());
  m_fill->Assign(slot.Fill.get());
  // Follows the painter's own restore, so the saved matrix is the transform left in force.
  SetMatrix(m_matrix);
  m_stroke_thickness = slot.StrokeThickness;
  m_stroke_cap = slot.StrokeCap;
  m_stroke_join = slot.StrokeJoin;
  m_stroke_dash = slot.StrokeDash;
  // Swapped, not moved, so both lists keep their room.
  if (m_stroke_dash != plDashSolid)
    m_stroke_dash_pattern.swap(slot.StrokeDashPattern);
  else
    m_stroke_dash_pattern.clear();
  // After a swap the slot holds the canvas's previous pattern, which must not linger; clear drops
  // the entries but keeps the capacity.
  slot.StrokeDashPattern.clear();
  m_stroke_dash_offset = slot.StrokeDashOffset;
  // The slot stores neither m_font_family nor m_text_rendering_hint, because FontChanged derives
  // both again from the restored font.
  m_font->Assign(slot.Font.get()); // fires FontChanged
}

void TkpCanvasGdiPlus::SetClipRects(std::span<const TkpRect> Rects) {
  plat::gfx::Painter *g = Graphics();
  if (!g)
    return;
  // The member list is reused between calls to keep its capacity, so old rectangles must go first.
  m_clip_rects.clear();
  for (const TkpRect &r : Rects)
    m_clip_rects.push_back(ToGdiPlusRect(r));
  g->set_clip_rects(m_clip_rects);
}

void TkpCanvasGdiPlus::IntersectClipRect(const TkpRect &Rect) {
  if (plat::gfx::Painter *g = Graphics())
    g->intersect_clip(ToGdiPlusRect(Rect));
}

void TkpCanvasGdiPlus::ExcludeClipRect(const TkpRect &Rect) {
  if (plat::gfx::Painter *g = Graphics())
    g->exclude_clip(ToGdiPlusRect(Rect));
}

void TkpCanvasGdiPlus::ResetClipRect() {
  if (plat::gfx::Painter *g = Graphics())
    g->reset_clip();
}

void TkpCanvasGdiPlus::IntersectClipWithCorners(const TkpRect &Rect, float XRadius, float YRadius,
                                                TkpCorners Corners, TkpCornerType CornerType) {
  plat::gfx::Painter *g = Graphics();
  if (!g)
    return;
  // Without effective corners a plain rectangle does, and no path is built.
  if (!HasCorners(XRadius, YRadius, Corners)) {
    g->intersect_clip(ToGdiPlusRect(Rect));
    return;
  }
  plat::gfx::Path outline;
  AddCornerOutline(outline, Rect, XRadius, YRadius, Corners, CornerType, kClipCornerFactor);
  g->clip_path(outline, plat::gfx::FillRule::EvenOdd, plat::gfx::ClipOp::Intersect);
}

// Returns null when no corner applies, so callers must handle that case separately. The outline
// uses the same corner factor as IntersectClipWithCorners, so region and clip follow the same
// shape.
TkpRegionHandle TkpCanvasGdiPlus::GetHrgnWithCorners(const TkpRect &Rect, float XRadius,
                                                     float YRadius, TkpCorners Corners,
                                                     TkpCornerType CornerType) {
  if (!HasCorners(XRadius, YRadius, Corners))
    return nullptr;
  plat::gfx::Path outline;
  AddCornerOutline(outline, Rect, XRadius, YRadius, Corners, CornerType, kClipCornerFactor);
  plat::gfx::Painter *g = Graphics();
  auto region = std::make_unique<TkpRegion>();
  // The outline is in canvas coordinates; the transform takes it to the surface. Without a painter
  // the recorded m_matrix stands in, so a region can still be made.
  region->Rects = plat::gfx::path_region(outline, g ? g->transform() : ToAffine(m_matrix),
                                         plat::gfx::FillRule::EvenOdd);
  return region;
}
