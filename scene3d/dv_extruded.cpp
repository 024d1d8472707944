/*
 * Turns flat outlines (rectangles, ellipses, free paths and laid-out text) into solid shapes with
 * a front, a back and sides. Each Paint gets a polygon and passes it to DrawOutline, which fills
 * the chosen faces through the canvas. BeforePaint has to set the canvas matrix first, because
 * outlines are laid out from a corner and not from the centre. Mouse events become 2D points
 * through SurfacePoint. Text keeps its polygon between paints until an input changes; the other
 * shapes rebuild theirs on every paint.
 */
#include "scene3d/dv_extruded.h"

#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_math.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kMinFlatness = 0.05f;
// Path units per 3D unit of a laid-out text.
constexpr float kTextScale = 10;
} // namespace

// --- TdvTextCanvas -------------------------------------------------------------------------------

TdvTextCanvas::TdvTextCanvas(const TdvFont &font) {
  // A 1 x 1 canvas is enough, as UpdateOutline only measures text and makes paths with it. A class
  // that cannot both create and free gives no canvas, which UpdateOutline checks for.
  const TkpCanvasClass &cls = SceneCanvasClass();
  if (!cls.Create || !cls.Free)
    return;
  m_canvas = cls.Create(1, 1);
  // Kept with the canvas, so the destructor frees it through the class that made it even if
  // SceneCanvasClass() returns another by then.
  m_free = cls.Free;
  if (m_canvas && m_canvas->Font())
    m_canvas->Font()->Assign(&font);
}

TdvTextCanvas::~TdvTextCanvas() {
  if (m_canvas)
    m_free(m_canvas);
}

// --- TdvShape3D ----------------------------------------------------------------------------------

TdvShape3D::TdvShape3D(TComponent *owner)
    : TdvShape(owner), m_material_back(MakeOwned<TdvMaterial>()),
      m_material_left(MakeOwned<TdvMaterial>()) {
  m_material_back->SetDiffuseColor(Material()->DiffuseColor());
  m_material_left->SetDiffuseColor(Material()->DiffuseColor());
  // Bound after the starting colours are set, so those two calls do not reach MaterialsChanged
  // while the object is still being built.
  const TNotifyEvent changed = TNotifyEvent::Bind<&TdvShape3D::MaterialsChanged>(this);
  m_material_back->OnChange = changed;
  m_material_left->OnChange = changed;
  SetTwoSide(true);
  SetWidth(4);
  SetHeight(4);
  SetDepth(1);
}

void TdvShape3D::SetFlatness(float value) {
  if (value == m_flatness)
    return;
  // The negated test also catches NaN: 0, -1 and NaN all become 0.05.
  if (!(value >= kMinFlatness))
    value = kMinFlatness;
  m_flatness = value;
  Repaint();
}

void TdvShape3D::SetSides(TdvShape3DSides value) {
  StoreRepaint(m_sides, value & dvShape3DAllSides);
}

void TdvShape3D::BeforePaint() {
  Super::BeforePaint();
  TdvCanvas *canvas = Canvas();
  if (!canvas)
    return;
  // Moves the outline by half the shape's size before the object's own matrix applies: at 4 x 4
  // the corner (0, 0) lands on (-2, -2). With the factors swapped, the shift would run along the
  // absolute axes and ignore the object's rotation and scale.
  TdvMatrix shift;
  shift.m[3][0] = -Width() / 2;
  shift.m[3][1] = -Height() / 2;
  canvas->SetMatrix(dvMatrixMultiply(shift, GetAbsoluteMatrix()));
}

bool TdvShape3D::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                  TdvVector &intersection) {
  // The box decides and not the outline, so a ray through the empty corner beside an ellipse can
  // still hit.
  return BoxIntersect(ray_pos, ray_dir, intersection);
}

// Takes a ray in local space, gets the hit in absolute space and brings it back; W = 1 makes it a
// position, so translation applies. X then counts from the left edge and Y along the depth: with
// Width 4 and Depth 1, local X = 1 and Z = 0.5 give (3, 0). On a miss, point stays unchanged,
// which MouseUp relies on.
bool TdvShape3D::SurfacePoint(const TdvVector &ray_pos, const TdvVector &ray_dir, TkpPoint &point) {
  TdvVector hit;
  if (!RayCastIntersect(ray_pos, ray_dir, hit))
    return false;
  hit.W = 1;
  const TdvVector local = AbsoluteToLocalVector(hit);
  point = {Width() / 2 + local.X, Depth() / 2 - local.Z};
  return true;
}

void TdvShape3D::MouseDown(TMouseButton button, TShiftState shift, float x, float y,
                           const TdvVector &ray_pos, const TdvVector &ray_dir) {
  // A handler run by Super may destroy this object, so its members may be touched afterwards only
  // while self still holds.
  const TWeakRef<TdvShape3D> self(this);
  Super::MouseDown(button, shift, x, y, ray_pos, ray_dir);
  TkpPoint at;
  if (self && SurfacePoint(ray_pos, ray_dir, at))
    ShapeMouseDown(button, shift, at.X, at.Y);
}

void TdvShape3D::MouseMove(TShiftState shift, float x, float y, float offset_x, float offset_y,
                           const TdvVector &ray_pos, const TdvVector &ray_dir) {
  const TWeakRef<TdvShape3D> self(this);
  Super::MouseMove(shift, x, y, offset_x, offset_y, ray_pos, ray_dir);
  TkpPoint at;
  if (self && SurfacePoint(ray_pos, ray_dir, at))
    ShapeMouseMove(shift, at.X, at.Y);
}

void TdvShape3D::MouseUp(TMouseButton button, TShiftState shift, float x, float y,
                         const TdvVector &ray_pos, const TdvVector &ray_dir) {
  const TWeakRef<TdvShape3D> self(this);
  Super::MouseUp(button, shift, x, y, ray_pos, ray_dir);
  if (!self)
    return;
  // The release is reported even when the ray misses, so a drag that ends off the shape still
  // ends; the point is then the x and y passed in.
  TkpPoint at{x, y};
  SurfacePoint(ray_pos, ray_dir, at);
  ShapeMouseUp(button, shift, at.X, at.Y);
}

void TdvShape3D::DrawOutline(const TkpPolygon &polygon, const TkpRect &rect, const TdvPoint &size,
                             const TdvPoint &center) {
  TdvCanvas *canvas = Canvas();
  if (!canvas || polygon.empty())
    return;
  const float opacity = GetAbsoluteOpacity();
  if (m_sides & (1u << dvShape3DFront))
    canvas->FillPolygon(center, size, rect, polygon, opacity, true, false, false);
  if (m_sides & (1u << dvShape3DBack)) {
    canvas->SetMaterialOpacity(m_material_back.get(), opacity);
    canvas->FillPolygon(center, size, rect, polygon, opacity, false, true, false);
  }
  if (m_sides & (1u << dvShape3DLeft)) {
    canvas->SetMaterialOpacity(m_material_left.get(), opacity);
    canvas->FillPolygon(center, size, rect, polygon, opacity, false, false, true);
  }
}

void TdvShape3D::DrawPath(const TkpPathData &path) {
  TkpPoint size;
  const TkpPolygon polygon = path.MakePolygon(m_flatness, size);
  if (size.X > 0 && size.Y > 0)
    DrawOutline(polygon, {}, {size.X, size.Y, Depth()});
}

TAMSEL_PUBLISH(TdvShape3D, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(4.0f);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(4.0f);
  b.Bool("TwoSide", &Self::TwoSide, &Self::SetTwoSide).Default(true);
  b.Float("Flatness", &Self::Flatness, &Self::SetFlatness).Default(1.0f);
  b.Set<TdvShape3DSide>("Sides", &Self::Sides, &Self::SetSides).Default(dvShape3DAllSides);
  b.Object("MaterialBack", &Self::MaterialBack, &Self::SetMaterialBack);
  b.Object("MaterialLeft", &Self::MaterialLeft, &Self::SetMaterialLeft);
}

// --- rectangle and ellipse -----------------------------------------------------------------------

void TdvRectangle3D::Paint() {
  TLocal<TkpPathData> path;
  path.AddRectangle({0, 0, Width(), Height()}, m_x_radius, m_y_radius, m_corners, m_corner_type);
  DrawPath(path);
}

TAMSEL_PUBLISH(TdvRectangle3D, b) {
  b.Float("xRadius", &Self::xRadius, &Self::SetxRadius);
  b.Float("yRadius", &Self::yRadius, &Self::SetyRadius);
  b.Set<TkpCornerElement>("Corners", &Self::Corners, &Self::SetCorners).Default(AllCorners);
  b.Enum("CornerType", &Self::CornerType, &Self::SetCornerType).Default(plCornerRound);
}

void TdvEllipse3D::Paint() {
  TLocal<TkpPathData> path;
  path.AddEllipse({0, 0, Width(), Height()});
  DrawPath(path);
}

TAMSEL_PUBLISH(TdvEllipse3D, b) {}

// --- path ----------------------------------------------------------------------------------------

TdvPath3D::TdvPath3D(TComponent *owner) : TdvShape3D(owner), m_path(MakeOwned<TkpPathData>()) {
  m_path->OnChange = TNotifyEvent::Bind<&TdvPath3D::PathChanged>(this);
  SetFlatness(2);
}

void TdvPath3D::SetWrapMode(TkpPathWrap value) { StoreRepaint(m_wrap_mode, value); }

void TdvPath3D::Paint() {
  if (m_path->IsEmpty())
    return;
  TkpPoint size;
  const TkpPolygon polygon = m_path->MakePolygon(Flatness(), size);
  const float pw = size.X, ph = size.Y;
  if (!(pw > 0 && ph > 0))
    return;
  switch (m_wrap_mode) {
  case plPathOriginal:
    DrawOutline(polygon, {}, {pw, ph, Depth()});
    break;
  case plPathFit: {
    TkpRect fitted{0, 0, pw, ph};
    plFitRect(fitted, {0, 0, Width(), Height()});
    DrawOutline(polygon, {}, {fitted.Right - fitted.Left, fitted.Bottom - fitted.Top, Depth()});
    break;
  }
  case plPathStretch:
    DrawOutline(polygon, {}, {Width(), Height(), Depth()});
    break;
  case plPathTile: {
    // A path without width or height (its bounds say 0.001) has no tile to repeat.
    if (!(pw > 0.001f && ph > 0.001f))
      return;
    // Rounded to the nearest count but at least one, so the tiles may overhang the shape or fall
    // short of it: Width 4 with pw = 1.5 gives Round(2.67) = 3 columns, 4.5 wide.
    const double columns = std::max(1.0, static_cast<double>(Round(Width() / pw)));
    const double rows = std::max(1.0, static_cast<double>(Round(Height() / ph)));
    int drawn = 0;
    for (double j = 0; j < rows; ++j)
      for (double i = 0; i < columns; ++i) {
        // The limit counts the tiles of all rows together, so a tiny path in a large shape stops
        // after kMaxTiles outlines and the rest are left out.
        if (drawn++ >= kMaxTiles)
          return;
        // Columns run up from X = 0 and rows down from Y = Height: with pw = ph = 1 and Height 4,
        // the first centre is (0.5, 3.5) and the next row starts at (0.5, 2.5).
        const TdvPoint centre{static_cast<float>((i + 0.5) * pw),
                              static_cast<float>(Height() - (j + 0.5) * ph), 0};
        DrawOutline(polygon, {}, {pw, ph, Depth()}, centre);
      }
    break;
  }
  }
}

TAMSEL_PUBLISH(TdvPath3D, b) {
  b.Float("Flatness", &Self::Flatness, &Self::SetFlatness).Default(2.0f);
  b.Object("Path", &Self::Path, &Self::SetPath);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(plPathStretch);
}

// --- text ----------------------------------------------------------------------------------------

struct TdvText3D::Outline {
  // What the layout was made from.
  WideString text;
  std::string family;
  float font_size = 0;
  TdvFontStyle style = dvFontRegular;
  float width = 0, height = 0, flatness = 0;
  TkpTextAlign horz = plTextAlignCenter, vert = plTextAlignCenter;
  bool stretch = false, word_wrap = false;
  // What it gave.
  bool drawable = false;
  TkpPolygon polygon;
  TkpRect rect;
  TdvPoint size;

  // Each value that UpdateOutline lays out from has to be stored there and compared here; one left
  // out would keep an old outline on show after it changes. Floats are compared exactly, so even a
  // tiny change of size lays the text out anew.
  bool Matches(const TdvText3D &t) const {
    return text == t.m_text && family == t.m_font->Family() && font_size == t.m_font->Size() &&
           style == t.m_font->Style() && width == t.Width() && height == t.Height() &&
           flatness == t.Flatness() && horz == t.m_horz && vert == t.m_vert &&
           stretch == t.m_stretch && word_wrap == t.m_word_wrap;
  }
};

TdvText3D::TdvText3D(TComponent *owner) : TdvShape3D(owner), m_font(MakeOwned<TdvFont>()) {
  m_font->OnChange = TNotifyEvent::Bind<&TdvText3D::FontChanged>(this);
  SetWidth(3);
  SetHeight(1);
  SetDepth(0.3f);
}

// Defined here, where Outline is complete, since the owning pointer needs the full type to delete
// it.
TdvText3D::~TdvText3D() = default;

void TdvText3D::SetFont(const TdvFont *value) { m_font->Assign(value); }

void TdvText3D::ForgetOutline() { m_outline.reset(); }

bool TdvText3D::UpdateOutline() {
  if (m_outline && m_outline->Matches(*this))
    return m_outline->drawable;
  auto outline = std::make_unique<Outline>();
  Outline &o = *outline;
  o.text = m_text, o.family = m_font->Family(), o.font_size = m_font->Size();
  o.style = m_font->Style(), o.width = Width(), o.height = Height(), o.flatness = Flatness();
  o.horz = m_horz, o.vert = m_vert, o.stretch = m_stretch, o.word_wrap = m_word_wrap;
  // Stored before the work starts, with drawable still false, so an early return below is
  // remembered as a failure and not tried again until an input changes or ForgetOutline drops it.
  // The reference o stays valid, as the move passes on the pointer and leaves the object in place.
  m_outline = std::move(outline);
  if (m_text.empty())
    return false;
  const TdvTextCanvas measure(*m_font);
  TkpCanvas *canvas = measure.Get();
  if (!canvas)
    return false;
  // A 3 x 1 shape is laid out in a 30 x 10 rectangle; the sizes below are divided by the same
  // scale to get back to 3D units.
  const TkpRect layout{0, 0, Width() * kTextScale, Height() * kTextScale};
  TLocal<TkpPathData> path;
  if (!canvas->TextToPath(&path, layout, m_text, m_word_wrap, m_horz, m_vert))
    return false;
  TkpPoint path_size;
  o.polygon = path.MakePolygon(Flatness(), path_size);
  if (!(path_size.X > 0 && path_size.Y > 0))
    return false;
  if (m_stretch) {
    o.rect = {};
    o.size = {Width(), Height(), Depth()};
  } else {
    TkpRect measured;
    canvas->CalcTextRect(measured, layout, m_text, m_word_wrap, m_horz, m_vert);
    // Without wrapping, far alignment lets the text grow leftwards from the right edge, while the
    // other alignments take the layout's full width and only the measured height.
    if (!m_word_wrap) {
      const float w = measured.Right - measured.Left, h = measured.Bottom - measured.Top;
      measured = m_horz == plTextAlignFar ? TkpRect{layout.Right - w, 0, layout.Right, h}
                                          : TkpRect{0, 0, layout.Right, h};
    }
    // The union makes the shape's own area the least size. Far-aligned text 40 wide and 8 high in
    // a 30 x 10 layout gives (-10, 0, 30, 8), which grows to (-10, 0, 30, 10) and a size of 4 x 1.
    o.rect = plUnionRect(measured, layout);
    o.size = {(o.rect.Right - o.rect.Left) / kTextScale, (o.rect.Bottom - o.rect.Top) / kTextScale,
              Depth()};
  }
  o.drawable = true;
  return true;
}

void TdvText3D::Paint() {
  if (m_text.empty() || !UpdateOutline())
    return;
  // The depth is not part of the kept layout.
  DrawOutline(m_outline->polygon, m_outline->rect, {m_outline->size.X, m_outline->size.Y, Depth()});
}

TAMSEL_PUBLISH(TdvText3D, b) {
  // Published again because text starts at 3 x 1 and not at the base's 4 x 4; these defaults have
  // to agree with the constructor.
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(3.0f);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(1.0f);
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(0.3f);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Enum("HorzTextAlign", &Self::HorzTextAlign, &Self::SetHorzTextAlign).Default(plTextAlignCenter);
  b.Enum("VertTextAlign", &Self::VertTextAlign, &Self::SetVertTextAlign).Default(plTextAlignCenter);
  b.Bool("Stretch", &Self::Stretch, &Self::SetStretch).Default(false);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true);
}
