/*
 * Turns a scene ray into a point on a flat layer and, for buffer layers, draws a bitmap on that
 * plane. The mouse methods run the inherited handling, then ask LayerPoint, which goes through
 * RayCastIntersect, BoxHit and the virtual FacePoint and converts the hit to layer units or buffer
 * pixels. Painting depends on order: BeforePaint brings the buffer to the size asked for, and
 * Paint lets the handler fill it before lending it to the canvas material. ScreenPixel selects the
 * axes, the quad and the units.
 */
#include "scene3d/dv_layer.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_scene.h"

#include <algorithm>
#include <cmath>

namespace {

// The inside test's half extent, a little more than a half: a pointer on the very edge hits.
constexpr float kHalfExtent = 0.503f;
// How much larger the box is for the layer holding the scene's mouse capture.
constexpr float kCapturedScale = 10;

// A layer coordinate as the handlers see it: cut toward zero; not a number gives 0.
int WholeLayerCoord(float value) {
  // The clamp comes before the cast because converting a float outside the range of int is
  // undefined. 7.9 gives 7 and -0.5 gives 0.
  return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e9f, 1e9f)) : 0;
}

// A side of the buffer: rounded half to even, 0 for what is not a positive number, at most the
// largest side a canvas takes.
int BufferSide(float value) {
  // The negated comparison also catches NaN, which a plain value <= 0 would let through.
  if (!(value > 0))
    return 0;
  // Limiting before rounding turns infinity into kMaxSide. With the default rounding mode 2.5
  // gives 2 and 3.5 gives 4, while 0.4 gives 0, so a positive size can still have no pixels.
  return static_cast<int>(std::nearbyint(std::min(value, static_cast<float>(TdvCanvas::kMaxSide))));
}

float Axis(const TdvVector &v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }

// A unit quad: vertex 2i + j at (j - 0.5, i - 0.5) in the plane, the two triangles given.
void BuildQuad(TdvMeshData &mesh, bool screen) {
  mesh.Vertices().clear();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      // The picture's top row lies at the smallest Y on screen but at the largest Z in the 3D
      // plane, so V is i in one quad and 1 - i in the other. LocalToLayer uses the same
      // directions; keep them in step.
      const float a = static_cast<float>(j) - 0.5f, b = static_cast<float>(i) - 0.5f;
      if (screen)
        mesh.Vertices().push_back({a, b, 0, 0, 0, 1, static_cast<float>(j), static_cast<float>(i)});
      else
        mesh.Vertices().push_back(
            {a, 0, b, 0, -1, 0, static_cast<float>(j), 1 - static_cast<float>(i)});
    }
  // Both lists split the square along the diagonal from vertex 1 to vertex 2, but number their
  // triangles in opposite turning order.
  const uint16_t screen_indices[] = {0, 1, 2, 2, 1, 3};
  const uint16_t plane_indices[] = {0, 2, 1, 2, 3, 1};
  mesh.Indices().assign(screen ? std::begin(screen_indices) : std::begin(plane_indices),
                        screen ? std::end(screen_indices) : std::end(plane_indices));
}

} // namespace

// --- TdvCustomLayer ------------------------------------------------------------------------------

TdvCustomLayer::TdvCustomLayer(TComponent *owner) : TdvVisualObject(owner) {
  SetTwoSide(true);
  SetSizeNoChange(4, 1, 3);
}

void TdvCustomLayer::SetLayerAlign(TdvLayerAlign value) {
  if (!StoreChanged(m_layer_align, value))
    return;
  if (TdvVisualObject *parent = VisualParent())
    parent->Realign();
}

bool TdvCustomLayer::BoxHit(const TdvVector &ray_pos, const TdvVector &ray_dir, float scale,
                            TdvVector &local) {
  const TdvPoint size = HitSize();
  const float extent[3] = {size.X * scale, size.Y * scale, size.Z * scale};
  // +X, +Y, +Z, -X, -Y, -Z: a face is tried when the ray runs into it.
  for (int face = 0; face < 6; ++face) {
    const int axis = face % 3;
    const float sign = face < 3 ? 1.0f : -1.0f;
    const float along = sign * Axis(ray_dir, axis);
    // A ray parallel to the face gives 0 here and is skipped, which also keeps the division below
    // from dividing by zero.
    if (!(along > 0))
      continue;
    // Solves for the plane where the ray enters: heading toward +X, that is X = -extent / 2. From
    // X = -10 with direction 1 and extent 4, t = -(-10 + 2) / 1 = 8, which lands on X = -2. A ray
    // starting inside the box gets a negative t for its entry faces and so misses.
    const float t = -(sign * Axis(ray_pos, axis) + extent[axis] / 2) / along;
    if (!(t >= 0))
      continue; // behind the ray's start
    const TdvVector p = dvVectorCombine(ray_pos, ray_dir, t);
    // The axis just solved is tested too; it sits at half the extent, and the margin absorbs its
    // rounding error. A width of 4 accepts X from -2.012 to 2.012.
    if (std::fabs(p.X) <= extent[0] * kHalfExtent && std::fabs(p.Y) <= extent[1] * kHalfExtent &&
        std::fabs(p.Z) <= extent[2] * kHalfExtent) {
      local = {p.X, p.Y, p.Z, 1};
      // The first face that contains the point decides. If FacePoint refuses it, the remaining
      // faces are not tried.
      return FacePoint(ray_pos, ray_dir, scale, local);
    }
  }
  return false;
}

bool TdvCustomLayer::FacePoint(const TdvVector &, const TdvVector &, float, TdvVector &) {
  return true;
}

bool TdvCustomLayer::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                      TdvVector &intersection) {
  TdvVector local;
  // The normal box goes first, so capture changes nothing while the pointer is over the layer.
  // Only after a miss does the captured layer try the larger box, where a width of 4 reaches X =
  // 20.12 on either side. The intersection is written only on a hit.
  bool hit = BoxHit(ray_pos, ray_dir, 1, local);
  if (!hit) {
    IdvScene *scene = Scene();
    hit = scene && scene->Captured() == this && BoxHit(ray_pos, ray_dir, kCapturedScale, local);
  }
  if (hit)
    intersection = LocalToAbsoluteVector(local);
  return hit;
}

TdvPoint TdvCustomLayer::LocalToLayer(const TdvVector &local) const {
  // Local coordinates start at the centre, layer coordinates at the top-left corner. In a 4 x 3
  // plane, local X -2 and Z 1.5 give (0, 0), and Z -1.5 gives a Y of 3.
  if (ScreenPixel())
    return {Width() / 2 + local.X, Height() / 2 + local.Y, 0};
  return {Width() / 2 + local.X, Depth() / 2 - local.Z, 0};
}

bool TdvCustomLayer::LayerPoint(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                TdvPoint &point) {
  TdvVector hit;
  if (!RayCastIntersect(ray_pos, ray_dir, hit))
    return false;
  // W = 1 marks a position, so the matrix's translation applies on the way back to local space.
  hit.W = 1;
  point = LocalToLayer(AbsoluteToLocalVector(hit));
  return true;
}

void TdvCustomLayer::MouseDown(TMouseButton button, TShiftState shift, float x, float y,
                               const TdvVector &ray_pos, const TdvVector &ray_dir) {
  // The inherited handling can run event handlers that free this layer. The weak reference tells
  // afterwards whether members may still be touched, so it must be tested before LayerPoint is
  // called.
  const TWeakRef<TdvCustomLayer> self(this);
  Super::MouseDown(button, shift, x, y, ray_pos, ray_dir);
  TdvPoint at;
  if (self && LayerPoint(ray_pos, ray_dir, at))
    LayerMouseDown(button, shift, at.X, at.Y);
}

void TdvCustomLayer::MouseMove(TShiftState shift, float x, float y, float offset_x, float offset_y,
                               const TdvVector &ray_pos, const TdvVector &ray_dir) {
  const TWeakRef<TdvCustomLayer> self(this);
  Super::MouseMove(shift, x, y, offset_x, offset_y, ray_pos, ray_dir);
  TdvPoint at;
  if (self && LayerPoint(ray_pos, ray_dir, at))
    LayerMouseMove(shift, at.X, at.Y);
}

void TdvCustomLayer::MouseUp(TMouseButton button, TShiftState shift, float x, float y,
                             const TdvVector &ray_pos, const TdvVector &ray_dir) {
  const TWeakRef<TdvCustomLayer> self(this);
  Super::MouseUp(button, shift, x, y, ray_pos, ray_dir);
  if (!self)
    return;
  // Both LayerPoint versions leave the point untouched when they return false, so these starting
  // values survive a miss and the release that ends a drag is still reported.
  TdvPoint at{x, y, 0};
  LayerPoint(ray_pos, ray_dir, at); // a miss keeps the scene's local point
  LayerMouseUp(button, shift, at.X, at.Y);
}

void TdvCustomLayer::LayerMouseMove(TShiftState shift, float x, float y) {
  // The handler is called through a local copy, so it may reassign the event or free the layer
  // while it runs.
  if (const TMouseMoveEvent handler = OnLayerMouseMove; handler.Assigned())
    handler(this, shift, WholeLayerCoord(x), WholeLayerCoord(y));
}

void TdvCustomLayer::LayerMouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  if (const TMouseEvent handler = OnLayerMouseDown; handler.Assigned())
    handler(this, button, shift, WholeLayerCoord(x), WholeLayerCoord(y));
}

void TdvCustomLayer::LayerMouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  if (const TMouseEvent handler = OnLayerMouseUp; handler.Assigned())
    handler(this, button, shift, WholeLayerCoord(x), WholeLayerCoord(y));
}

TAMSEL_PUBLISH(TdvCustomLayer, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(4.0f);
  // Depth is published rather than Height because the 3D plane spans X and Z.
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(3.0f);
  b.Bool("TwoSide", &Self::TwoSide, &Self::SetTwoSide).Default(true);
  b.Event("OnLayerMouseMove", &Self::OnLayerMouseMove);
  b.Event("OnLayerMouseDown", &Self::OnLayerMouseDown);
  b.Event("OnLayerMouseUp", &Self::OnLayerMouseUp);
}

// --- TdvCustomBufferLayer ------------------------------------------------------------------------

TdvCustomBufferLayer::TdvCustomBufferLayer(TComponent *owner)
    : TdvCustomLayer(owner), m_buffer(MakeOwned<TdvBitmap>()), m_quad_3d(MakeOwned<TdvMeshData>()),
      m_quad_screen(MakeOwned<TdvMeshData>()), m_material(MakeOwned<TdvMaterial>()) {
  // The quads have unit size and are built once; painting and hit testing scale them, so a resize
  // never rebuilds them.
  BuildQuad(*m_quad_3d, false);
  BuildQuad(*m_quad_screen, true);
  m_material->SetLighting(false);
  m_material->SetBitmapMode(dvTexModulate);
  m_material->SetShadeMode(dvGouraud);
  m_material->SetFillMode(dvSolid);
  // SetName keeps this registry entry in step with the name, and BeforeDestruction removes it.
  dvAddNamedBitmap(this, Name());
}

// Defined here because the header only declares the bitmap, mesh and material types, which are
// complete in this file.
TdvCustomBufferLayer::~TdvCustomBufferLayer() = default;

void TdvCustomBufferLayer::BeforeDestruction() {
  // Leaves the registry before the inherited teardown, while the buffer still exists, so no lookup
  // can reach a layer that is half destroyed.
  dvRemoveNamedBitmap(this);
  Super::BeforeDestruction();
}

bool TdvCustomBufferLayer::SetName(const std::string &name) {
  // A copy, because the inherited call replaces the name. The registry is touched only if the name
  // was accepted and really differs.
  const std::string old = Name();
  if (!Super::SetName(name))
    return false;
  if (Name() != old)
    dvRenameNamedBitmap(this, Name());
  return true;
}

void TdvCustomBufferLayer::SetResolution(int value) {
  if (StoreChanged(m_resolution, value))
    Repaint();
}

std::string TdvCustomBufferLayer::ModulationColor() const { return dvColorToStr(m_modulation); }

void TdvCustomBufferLayer::SetModulationColor(const std::string &value) {
  // The parsed colours are compared, not the texts, so another spelling of the same colour does
  // not repaint.
  if (StoreChanged(m_modulation, dvStrToColor(value)))
    Repaint();
}

int TdvCustomBufferLayer::BufferWidth() const {
  // Resolution counts only in 3D mode: a width of 2.51 at 60 pixels per unit is 150.6, rounded to
  // 151.
  return BufferSide(ScreenPixel() ? Width() : Width() * static_cast<float>(m_resolution));
}

int TdvCustomBufferLayer::BufferHeight() const {
  return BufferSide(ScreenPixel() ? Height() : Depth() * static_cast<float>(m_resolution));
}

bool TdvCustomBufferLayer::SizeBuffer() {
  const int width = BufferWidth(), height = BufferHeight();
  if (width == 0 || height == 0) {
    // One missing side empties the whole buffer, and an empty buffer is what makes Paint return
    // early.
    if (!m_buffer->IsEmpty())
      m_buffer->SetSize(0, 0);
    return false;
  }
  // An unchanged size leaves the bitmap alone, so its picture lasts from one paint to the next.
  if (m_buffer->IsEmpty() || m_buffer->Width() != width || m_buffer->Height() != height)
    m_buffer->SetSize(width, height);
  return !m_buffer->IsEmpty();
}

void TdvCustomBufferLayer::BeforePaint() {
  SizeBuffer();
  Super::BeforePaint();
}

const TdvMeshData &TdvCustomBufferLayer::Quad() const {
  return ScreenPixel() ? *m_quad_screen : *m_quad_3d;
}

void TdvCustomBufferLayer::Paint() {
  const TWeakRef<TdvCustomBufferLayer> self(this);
  if (m_buffer->IsEmpty())
    return; // nothing to show: a side of 0
  if (OnUpdateBuffer.Assigned()) {
    OnUpdateBuffer(this);
    // The handler may have freed the layer or emptied the buffer, so both are checked again before
    // any member is used.
    if (!self || m_buffer->IsEmpty())
      return;
  }
  TdvCanvas *canvas = Canvas();
  if (!canvas)
    return;
  // The layer's opacity dims the picture twice, through the colour and through the draw: a
  // fade is quadratic, and pictures made for that look rely on it.
  const float opacity = GetAbsoluteOpacity();
  // At an opacity of 0.5 the colour and the draw each take half, which leaves a quarter.
  m_material->SetDiffuseColor(dvOpacity(m_modulation, opacity));
  {
    TdvMaterial &material = *canvas->Material();
    // The inner block ends this guard before the canvas states are set. The texture has to follow
    // Assign, which does not copy the texture reference.
    TNotifyOnce once(material);
    material.Assign(m_material.get());
    material.SetTexture(m_buffer.get());
  }
  canvas->SetState(dvStateTextureModulate);
  canvas->SetState(dvStateFilterLinear);
  if (ScreenPixel()) {
    // Whole pixels, and the centre half a pixel off for an odd side: texels land on pixels.
    TdvMatrix world = GetAbsoluteMatrix();
    world.m[3][0] = std::trunc(world.m[3][0]);
    world.m[3][1] = std::trunc(world.m[3][1]);
    canvas->SetMatrix(world);
    const float w = static_cast<float>(m_buffer->Width());
    const float h = static_cast<float>(m_buffer->Height());
    // The quad takes the buffer's rounded size, not the layer's, to keep one texel per pixel.
    // Without scaling, a centre of 100.7 is cut to 100; a 101 pixel buffer then gets an offset of
    // 0.5 and its left edge falls on 100 + 0.5 - 50.5 = 50. An even width gets no offset.
    const float half_w = w / 2, half_h = h / 2;
    canvas->FillMesh({half_w - std::floor(half_w), half_h - std::floor(half_h), 0}, {w, h, Depth()},
                     opacity, *m_quad_screen);
  } else {
    canvas->FillMesh({0, 0, 0}, {Width(), Height(), Depth()}, opacity, *m_quad_3d);
  }
  // The canvas material remains after this draw, so the buffer is detached and texturing switched
  // off to keep the picture out of whatever is drawn next.
  canvas->Material()->SetTexture(nullptr);
  canvas->SetState(dvStateTextureOff);
}

bool TdvCustomBufferLayer::FacePoint(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                     float scale, TdvVector &local) {
  // The box has thickness but the picture lies in its middle plane, so a slanted ray meets the two
  // at different places. The point on the box face is therefore replaced by the one on the quad,
  // and a ray that crosses the box beside the quad is a miss.
  const TdvMeshData &quad = Quad();
  const float sx = Width() * scale, sy = Height() * scale, sz = Depth() * scale;
  const auto vertex = [&](uint16_t i) {
    const TdvMeshVertex &v = quad.Vertices()[i];
    return TdvVector{v.X * sx, v.Y * sy, v.Z * sz, 1};
  };
  const auto &indices = quad.Indices();
  for (size_t t = 0; t + 3 <= indices.size(); t += 3) {
    TdvVector point;
    if (dvRayCastTriangleIntersect(ray_pos, ray_dir, vertex(indices[t]), vertex(indices[t + 1]),
                                   vertex(indices[t + 2]), &point)) {
      local = {point.X, point.Y, point.Z, 1};
      return true;
    }
  }
  return false;
}

bool TdvCustomBufferLayer::LayerPoint(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                      TdvPoint &point) {
  TdvPoint layer;
  // The qualified call avoids recursion, yet the ray cast inside it still reaches this class's
  // FacePoint.
  if (!TdvCustomLayer::LayerPoint(ray_pos, ray_dir, layer))
    return false;
  const float width = Width(), height = ScreenPixel() ? Height() : Depth();
  if (width == 0 || height == 0)
    return false;
  // Scales by the size asked for, not the bitmap's current one, so this works before the first
  // paint. In a 4 x 3 layer at resolution 60, the point (1, 1.5) becomes pixel (60, 90).
  point = {layer.X / width * static_cast<float>(BufferWidth()),
           layer.Y / height * static_cast<float>(BufferHeight()), 0};
  return true;
}

TAMSEL_PUBLISH(TdvCustomBufferLayer, b) {
  // These defaults repeat the members' initial values in the header; change them together.
  b.String("ModulationColor", &Self::ModulationColor, &Self::SetModulationColor)
      .Default(std::string("#FFFFFFFF"));
  b.Integer("Resolution", &Self::Resolution, &Self::SetResolution).Default(60);
  b.Event("OnUpdateBuffer", &Self::OnUpdateBuffer);
}

TAMSEL_PUBLISH(TdvBufferLayer, b) {}
