/*
 * Builds and paints flat interface layers from one shape, a unit quad that the plane and the image
 * each make once in their constructor and stretch through the size given to FillMesh. The plane
 * hands its own material to the canvas before painting. The image instead borrows the canvas's
 * material, puts its bitmap in as the texture and takes it out again after drawing. A change of
 * the owned material or bitmap comes back through OnChange and repaints the layer. In tile mode
 * the image first works out which tiles meet the window and then draws a quad for each of those.
 */
#include "scene3d/dv_gui_layers.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_random.h"
#include "vector/graphics/kp_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kGuiSide = 256;
constexpr double kEdgeSlack = 0.01;

// The screen-pixel layer's common start: window pixels, no depth written.
void MakeGuiLayer(TdvVisualObject &layer) {
  layer.SetScreenPixel(true);
  layer.SetZWrite(false);
  // The depth is passed back as it was, so only width and height change here.
  layer.SetSizeNoChange(kGuiSide, kGuiSide, layer.Depth());
}

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
float RoundHalfEven(double value) { return static_cast<float>(std::nearbyint(value)); }

} // namespace

void dvBuildScreenQuad(TdvMeshData &mesh) {
  mesh.Vertices().clear();
  // Vertex 2 * i + j lies at column j, row i, so vertex 1 is (0.5, -0.5) with texture (1, 0). The
  // index list below relies on this order; its two triangles share the edge between vertices 1 and
  // 2.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      mesh.Vertices().push_back({static_cast<float>(j) - 0.5f, static_cast<float>(i) - 0.5f, 0, 0,
                                 0, 1, static_cast<float>(j), static_cast<float>(i)});
  mesh.Indices().assign({0, 1, 2, 2, 1, 3});
}

// --- TdvGUILayout --------------------------------------------------------------------------------

TdvGUILayout::TdvGUILayout(TComponent *owner) : TdvCustomLayer(owner) { MakeGuiLayer(*this); }

TAMSEL_PUBLISH(TdvGUILayout, b) {
  // The 256 sizes here and the false of ZWrite repeat what MakeGuiLayer sets, so the two places
  // must change together.
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(kGuiSide);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(kGuiSide);
  b.Enum("LayerAlign", &Self::LayerAlign, &Self::SetLayerAlign).Default(dvLayerNone);
  b.Bool("ZWrite", &Self::ZWrite, &Self::SetZWrite).Default(false);
}

TAMSEL_PUBLISH(TdvScreenDummy, b) {}

// --- TdvGUIPlane ---------------------------------------------------------------------------------

TdvGUIPlane::TdvGUIPlane(TComponent *owner)
    : TdvCustomLayer(owner), m_material(MakeOwned<TdvMaterial>()),
      m_quad(MakeOwned<TdvMeshData>()) {
  dvBuildScreenQuad(*m_quad);
  // Below $FFFFFF, opaque.
  m_material->SetDiffuseColor(0xFF000000u | dvRandom(0xFFFFFFu));
  // Bound only after the first colour is set, so choosing that colour does not call Repaint on a
  // layer still being constructed.
  m_material->OnChange = TNotifyEvent::Bind<&TdvGUIPlane::MaterialChanged>(this);
  MakeGuiLayer(*this);
}

TdvGUIPlane::~TdvGUIPlane() = default;

void TdvGUIPlane::SetMaterial(const TdvMaterial *value) { m_material->Assign(value); }

void TdvGUIPlane::BeforePaint() {
  Super::BeforePaint();
  if (TdvCanvas *canvas = Canvas())
    canvas->SetMaterial(m_material.get());
}

void TdvGUIPlane::Paint() {
  if (TdvCanvas *canvas = Canvas())
    canvas->FillMesh({0, 0, 0}, {Width(), Height(), Depth()}, GetAbsoluteOpacity(), *m_quad);
}

void TdvGUIPlane::AfterPaint() {
  Super::AfterPaint();
  if (TdvCanvas *canvas = Canvas()) {
    canvas->SetState(dvStateSolid);
    canvas->SetState(dvStateGouraud);
  }
}

TAMSEL_PUBLISH(TdvGUIPlane, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(kGuiSide);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(kGuiSide);
  b.Object("Material", &Self::Material, &Self::SetMaterial);
  b.Enum("LayerAlign", &Self::LayerAlign, &Self::SetLayerAlign).Default(dvLayerNone);
  b.Bool("ZWrite", &Self::ZWrite, &Self::SetZWrite).Default(false);
}

// --- TdvGUIImage ---------------------------------------------------------------------------------

TdvGUIImage::TdvGUIImage(TComponent *owner)
    : TdvCustomLayer(owner), m_bitmap(MakeOwned<TdvBitmap>()), m_quad(MakeOwned<TdvMeshData>()) {
  dvBuildScreenQuad(*m_quad);
  // Sized before OnChange is bound, so this first change does not reach BitmapChanged.
  m_bitmap->SetSize(1, 1);
  m_bitmap->OnChange = TNotifyEvent::Bind<&TdvGUIImage::BitmapChanged>(this);
  MakeGuiLayer(*this);
  // The published default of HitTest below is false as well and must stay equal to this.
  SetHitTest(false);
}

TdvGUIImage::~TdvGUIImage() = default;

void TdvGUIImage::SetBitmap(const TdvBitmap *value) { m_bitmap->Assign(value); }

void TdvGUIImage::SetWrapMode(TkpImageWrap value) {
  if (StoreChanged(m_wrap_mode, value))
    Repaint();
}

void TdvGUIImage::Paint() {
  // Cleared before the early return, so a paint that draws nothing reports 0 quads and not the
  // count of the paint before.
  m_last_quads = 0;
  TdvCanvas *canvas = Canvas();
  const int bw = m_bitmap->IsEmpty() ? 0 : m_bitmap->Width();
  const int bh = m_bitmap->IsEmpty() ? 0 : m_bitmap->Height();
  // The product is taken in 64 bits: a 65536 x 65536 bitmap would overflow a 32-bit int.
  if (!canvas || int64_t{bw} * bh < 1)
    return;
  const float opacity = GetAbsoluteOpacity();
  {
    // The block ends the life of the notification guard before the first quad is drawn.
    TdvMaterial &material = *canvas->Material();
    TNotifyOnce once(material);
    material.SetTexture(m_bitmap.get());
    material.SetDiffuseColor(dvOpacity(0xFFFFFFFF, opacity));
    material.SetLighting(false);
    material.SetBitmapMode(dvTexReplace);
    material.SetBitmapTileX(1);
    material.SetBitmapTileY(1);
  }
  const float w = Width(), h = Height();
  const float fw = static_cast<float>(bw), fh = static_cast<float>(bh);
  switch (m_wrap_mode) {
  case plImageOriginal:
    canvas->SetState(dvStateFilterNearest);
    // Local coordinates start at the layer's centre, so this offset puts the picture's top left
    // corner on the layer's. With w = 256 and fw = 100 the centre is 50 - 128 = -78 and the left
    // edge -78 - 50 = -128, which is -w / 2. Rounding keeps the centre on a whole number.
    canvas->FillMesh({RoundHalfEven(fw / 2 - w / 2), RoundHalfEven(fh / 2 - h / 2), 0}, {fw, fh, 0},
                     opacity, *m_quad);
    m_last_quads = 1;
    break;
  case plImageFit: {
    canvas->SetState(dvStateFilterLinear);
    TkpRect r{0, 0, fw, fh};
    // Only the size of the fitted rectangle is used; its position is dropped because the quad is
    // drawn at the layer's centre.
    plFitRect(r, {0, 0, w, h});
    canvas->FillMesh({0, 0, 0}, {r.Right - r.Left, r.Bottom - r.Top, 0}, opacity, *m_quad);
    m_last_quads = 1;
    break;
  }
  case plImageStretch:
    canvas->SetState(dvStateFilterLinear);
    canvas->FillMesh({0, 0, 0}, {w, h, 0}, opacity, *m_quad);
    m_last_quads = 1;
    break;
  case plImageTile:
    canvas->SetState(dvStateFilterNearest);
    // A bitmap one pixel wide or high is not tiled, so a new layer with its 1 x 1 bitmap draws
    // nothing in this mode.
    if (bw > 1 && bh > 1)
      PaintTiles(*canvas, fw, fh, opacity);
    break;
  }
  // The canvas's material outlives this paint, so the layer's bitmap must not stay in it as the
  // texture for later drawing.
  canvas->Material()->SetTexture(nullptr);
}

void TdvGUIImage::PaintTiles(TdvCanvas &canvas, float bw, float bh, float opacity) {
  const double w = Width(), h = Height();
  // The negated comparisons also turn away NaN, which fails every ordered comparison.
  if (!(w >= 0) || !(h >= 0) || !std::isfinite(w) || !std::isfinite(h))
    return;
  // The tiles run over i = 0 .. Trunc(W / bw) and j = 0 .. Trunc(H / bh), the last ones sticking
  // out. In window pixels only those meeting the window are drawn: the pick rays through the
  // window's corners, met with the layer's plane, bound them (perspective of a Z offset or a turn
  // included). A corner whose ray misses the plane (seen edge-on) leaves every tile in the run.
  const double cw = canvas.Width(), ch = canvas.Height();
  // The starting bounds take in the whole layer and one tile more, so without a window to clip to,
  // the limits last_i and last_j alone decide where the run ends.
  double left = -w / 2, top = -h / 2, right = w / 2 + bw, bottom = h / 2 + bh;
  if (ScreenPixel()) {
    double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    bool all_met = true;
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {cw, 0.0}, {0.0, ch}, {cw, ch}}) {
      TdvVector ray_pos, ray_dir;
      canvas.Pick(true, static_cast<float>(x), static_cast<float>(y), ray_pos, ray_dir);
      // W = 1 makes the position a point that the layer's translation moves; W = 0 keeps the
      // translation out of the direction.
      ray_pos.W = 1;
      ray_dir.W = 0;
      const TdvVector pos = AbsoluteToLocalVector(ray_pos);
      TdvVector dir = AbsoluteToLocalVector(ray_dir);
      const double along = dir.Z;
      // Solves pos.Z + at * dir.Z = 0 for the layer's plane: pos.Z = 10 and dir.Z = -2 give at =
      // 5. A ray parallel to the plane gets -1 and so fails the next test, as does a plane behind
      // the ray's start.
      const double at = along != 0 ? -pos.Z / along : -1;
      if (!(at >= 0) || !std::isfinite(at)) {
        all_met = false;
        break;
      }
      const double px = pos.X + at * dir.X, py = pos.Y + at * dir.Y;
      // A turned layer can bring any window corner to any side, so the bounds are the extremes of
      // the four points.
      l = std::min(l, px);
      r = std::max(r, px);
      t = std::min(t, py);
      b = std::max(b, py);
    }
    if (all_met && std::isfinite(l) && std::isfinite(r) && std::isfinite(t) && std::isfinite(b)) {
      // A hundredth of a pixel in: a tile that only touches the window's edge (after the rays'
      // rounding) is not drawn.
      left = l + kEdgeSlack;
      right = r - kEdgeSlack;
      top = t + kEdgeSlack;
      bottom = b - kEdgeSlack;
    }
  }
  const double last_i = std::trunc(w / bw), last_j = std::trunc(h / bh);
  // Shifting by w / 2 measures from the layer's left edge, and dividing by bw gives the tile. For
  // w = 1000, bw = 100 and bounds -250 to 250 the quotients are 2.5 and 7.5, so i runs from floor
  // 2 to ceil 8 - 1 = 7.
  const double i0 = std::max(0.0, std::floor((left + w / 2) / bw));
  const double i1 = std::min(last_i, std::ceil((right + w / 2) / bw) - 1);
  const double j0 = std::max(0.0, std::floor((top + h / 2) / bh));
  const double j1 = std::min(last_j, std::ceil((bottom + h / 2) / bh) - 1);
  // Empty when the layer lies wholly outside the window; a NaN bound ends here too.
  if (!(i0 <= i1 && j0 <= j1))
    return;
  // More tiles than the window has pixels: each would be smaller than a pixel, and the picture is
  // not worth drawing (nor the wait).
  if ((i1 - i0 + 1) * (j1 - j0 + 1) > cw * ch)
    return;
  for (double j = j0; j <= j1; ++j)
    for (double i = i0; i <= i1; ++i) {
      // The quad is placed by its centre, hence the half tile: w = 256, bw = 100 and i = 1 give
      // -128 + 100 + 50 = 22.
      canvas.FillMesh(
          {RoundHalfEven(-w / 2 + bw * i + bw / 2), RoundHalfEven(-h / 2 + bh * j + bh / 2), 0},
          {bw, bh, 0}, opacity, *m_quad);
      ++m_last_quads;
    }
}

TAMSEL_PUBLISH(TdvGUIImage, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(kGuiSide);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(kGuiSide);
  b.Enum("LayerAlign", &Self::LayerAlign, &Self::SetLayerAlign).Default(dvLayerNone);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(plImageStretch);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Bool("ZWrite", &Self::ZWrite, &Self::SetZWrite).Default(false);
}

TAMSEL_PUBLISH(TdvScreenImage, b) {}
