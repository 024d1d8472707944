/*
 * Keeps the device-independent state of a 3D drawing surface and does its view, projection and
 * picking arithmetic, leaving the drawing to virtual operations. ResetScene clears the per-frame
 * state, after which SetCamera, AddLight and SetState fill it again. The camera's inverse view
 * outlives the frame, because Pick needs it between frames. Textures are tracked in two lists: one
 * of handles, and one of bitmaps that know this canvas, and both are unwound in BeforeDestruction.
 */
#include "scene3d/dv_canvas.h"

#include "platform/gfx/raster.h"
#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas_object.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_math.h"
#include "vector/graphics/kp_bitmap.h"

#include <algorithm>

namespace {

// Must follow the order of TdvCanvasState with each group contiguous, because StateGroup finds a
// group by comparing the state's number with the group bounds.
constexpr TdvCanvasState kGroups[] = {
    dvStateScreenMatrix,
    dvStateProjectionMatrix, // projection
    dvStateLightOn,
    dvStateLightOff, // lighting
    dvStateZTestOn,
    dvStateZTestOff, // depth test
    dvStateZWriteOn,
    dvStateZWriteOff, // depth write
    dvStateCullCounterClockwise,
    dvStateCullClockwise,
    dvStateCullNone, // culling
    dvStateBlendAdditive,
    dvStateBlendNormal, // blending
    dvStateFilterNearest,
    dvStateFilterLinear, // texture filter
    dvStateTextureOff,
    dvStateTextureReplace,
    dvStateTextureModulate, // texture
    dvStateWireframe,
    dvStateSolid, // fill
    dvStateFlat,
    dvStateGouraud, // shading
};
// Where each group starts in kGroups, and its end.
constexpr int kGroupStarts[] = {0, 2, 4, 6, 8, 11, 13, 15, 18, 20, 22};

// Sets only the translation row, so it relies on a new TdvMatrix being the identity. Vectors are
// rows here: in a product the left matrix acts first.
TdvMatrix Translation(float x, float y, float z) {
  TdvMatrix m;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

TdvMatrix Scaling(float x, float y, float z) {
  TdvMatrix m;
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

TdvVector Position(const TdvMatrix &m) { return {m.m[3][0], m.m[3][1], m.m[3][2], 1}; }
TdvVector Axis(const TdvMatrix &m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2], 0}; }

} // namespace

TAMSEL_PUBLISH(TdvCanvas, b) {}

TdvCanvas::TdvCanvas(plat::Window *window, int width, int height, bool transparency,
                     TdvQuality quality)
    : m_window(window), m_transparency(transparency), m_quality(quality) {
  m_width = ClampSide(width);
  m_height = ClampSide(height);
  Init();
  CreateFrameBuffer();
}

TdvCanvas::TdvCanvas(TdvBitmap *bitmap)
    : m_bitmap(bitmap), m_transparency(true), m_quality(dvLowQuality) {
  // A null bitmap gives a 1 x 1 canvas.
  m_width = ClampSide(bitmap ? bitmap->Width() : 1);
  m_height = ClampSide(bitmap ? bitmap->Height() : 1);
  Init();
}

void TdvCanvas::Init() {
  m_material = MakeOwned<TdvMaterial>();
  m_material->OnChange = TNotifyEvent::Bind<&TdvCanvas::MaterialChanged>(this);
  m_font = MakeOwned<TdvFont>();
}

// Runs before the destructor because DestroyBitmap is virtual and the device's part of the object
// must still exist to release its textures.
void TdvCanvas::BeforeDestruction() {
  // Walks backwards since DestroyBitmap shrinks the list. With 3 entries, if the release at index
  // 2 also removes another, the size is 1: index 1 is skipped and index 0 is still handled. An
  // entry whose bitmap has died has nothing to pass on and is just erased.
  for (size_t i = m_textures.size(); i-- > 0;) {
    if (i >= m_textures.size())
      continue; // a release took more than its own entry
    TdvBitmap *bitmap = m_textures[i].bitmap.Get();
    if (bitmap)
      DestroyBitmap(bitmap);
    else
      m_textures.erase(m_textures.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Bitmaps whose texture could not be made (or was dropped) still list this canvas.
  for (const auto &ref : m_entered)
    if (TdvBitmap *bitmap = ref.Get())
      bitmap->RemoveCanvas(this);
  m_entered.clear();
  FreeBuffer();
  // Unhooked so that a later change of the material cannot call back into a canvas being torn
  // down.
  m_material->OnChange = nullptr;
  Super::BeforeDestruction();
}

// --- size and frame buffer
// ------------------------------------------------------------------------

TdvBitmap *TdvCanvas::Bitmap() const { return m_bitmap.Get(); }

int TdvCanvas::ClampSide(int side) const {
  // The inner max keeps the upper bound at 1 or more, as std::clamp is undefined when the bounds
  // cross. A side of 0 becomes 1, and 20000 becomes 16384 or the device's smaller limit.
  return std::clamp(side, 1, std::max(1, std::min(MaxTargetSize(), kMaxSide)));
}

void TdvCanvas::SetQuality(TdvQuality value) {
  if (value <= dvSuperHighQuality)
    m_quality = value;
}

void TdvCanvas::CreateFrameBuffer() {
  m_frame = plat::PixelBuffer();
  // A canvas that renders into a bitmap is recognised by the id, so the bitmap need not be alive
  // for the test.
  if (!m_transparency || m_bitmap.Id() != 0)
    return;
  // A frame copy that cannot be had leaves none; the scene then shows nothing.
  if (!plat::gfx::allocate_pixels(m_frame, m_width, m_height))
    m_frame = plat::PixelBuffer();
}

void TdvCanvas::FreeBuffer() { m_frame = plat::PixelBuffer(); }

void TdvCanvas::ResizeBuffer(int width, int height) {
  // Clamped before the comparison, so asking again for an oversized side does not rebuild the
  // buffer.
  width = ClampSide(width);
  height = ClampSide(height);
  if (width == m_width && height == m_height)
    return;
  m_width = width;
  m_height = height;
  if (m_transparency) {
    // The old buffer goes first, so the two are not held in memory together.
    FreeBuffer();
    CreateFrameBuffer();
  }
}

// --- frame
// ----------------------------------------------------------------------------------------

void TdvCanvas::ResetScene() {
  // With every flag off, the first SetState of each state in the frame reaches ApplyState,
  // whatever the last frame left on.
  m_states.fill(false);
  m_view = dvIdentityMatrix;
  SetMatrix(dvIdentityMatrix);
  m_lights.clear();
  m_material->SetColorsNoChange(0, 0);
  m_material->SetBitmapNoChange({});
}

void TdvCanvas::SetMaterial(const TdvMaterial *material) {
  if (material)
    m_material->Assign(material);
}

void TdvCanvas::SetMaterialOpacity(const TdvMaterial *material, float opacity) {
  if (!material)
    return;
  TNotifyOnce once(*m_material);
  m_material->Assign(material);
  // The alpha is scaled from the source's colour, so repeated calls do not compound the opacity.
  m_material->SetDiffuseColor(dvOpacity(material->DiffuseColor(), opacity));
}

void TdvCanvas::MaterialChanged(TObject *) {}

// --- matrices, camera, lights
// ---------------------------------------------------------------------

TdvMatrix TdvCanvas::GetProjectionMatrix() const {
  return dvMatrixPerspectiveFovRH(dvPi / 4, static_cast<float>(m_width) / m_height, 1, 1000);
}

TdvMatrix TdvCanvas::GetScreenMatrix() const {
  const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
  const TdvMatrix ortho = dvMatrixOrthoOffCenterRH(0, w, 0, h, 1, 1000);
  const TdvMatrix perspective = dvMatrixPerspectiveFovRH(dvPi / 6, w / h, 1, 1000);
  const TdvMatrix m1 = dvMatrixMultiply(Translation(0, 0, -2), perspective);
  // The plane Z = 0 ends up 2 units from the eye, so the perspective divide halves X and Y; the
  // factor 2 in the scaling cancels that. k then makes the X scale equal to the orthographic 2 /
  // w. For w = 800, x = 0 lands at -1 and x = 800 at +1. The negative Y scale puts y = 0 at the
  // top.
  const float k = ortho.m[0][0] / m1.m[0][0];
  const TdvMatrix m2 = dvMatrixMultiply(Scaling(2 * k, -2 * k, -2 * k), m1);
  return dvMatrixMultiply(Translation(-w / 2, -h / 2, 0), m2);
}

void TdvCanvas::SetCamera(TObject *camera) {
  auto *object = dynamic_cast<IdvCanvasObject *>(camera);
  m_camera = object ? camera : nullptr;
  if (!object)
    return;
  const TdvMatrix absolute = object->GetAbsoluteMatrix();
  const TdvVector eye = Position(absolute);
  TdvVector dir = Axis(absolute, 1);
  // The direction runs from the eye to the target's position. A target that is not a canvas object
  // leaves the camera's Y axis in use.
  if (auto *target = dynamic_cast<IdvCanvasObject *>(object->CameraTarget()))
    dir = dvVectorSubtract(Position(target->GetAbsoluteMatrix()), eye);
  m_view = dvMatrixLookAtDirRH(eye, dir, Axis(absolute, 2));
  // Inverted once here, so that Pick can take view-space points back to the world without
  // inverting on each call.
  m_inverse_view = m_view;
  dvInvertMatrix(m_inverse_view);
}

void TdvCanvas::AddLight(TObject *light) {
  if (light)
    m_lights.emplace_back(light);
}

// Skips lights destroyed since they were added, so the result can be shorter than the stored list.
std::vector<TObject *> TdvCanvas::Lights() const {
  std::vector<TObject *> lights;
  for (const auto &ref : m_lights)
    if (TObject *light = ref.Get())
      lights.push_back(light);
  return lights;
}

// --- states
// ---------------------------------------------------------------------------------------

std::span<const TdvCanvasState> TdvCanvas::StateGroup(TdvCanvasState state) {
  for (int g = 0; g + 1 < static_cast<int>(std::size(kGroupStarts)); ++g)
    if (state < kGroupStarts[g + 1])
      return {kGroups + kGroupStarts[g], kGroups + kGroupStarts[g + 1]};
  return {};
}

void TdvCanvas::SetState(TdvCanvasState state) {
  // The range test must come first, since the state indexes the flag array.
  if (state >= dvCanvasStateCount || m_states[state])
    return;
  for (TdvCanvasState other : StateGroup(state))
    m_states[other] = false;
  m_states[state] = true;
  ApplyState(state);
}

bool TdvCanvas::StateOn(TdvCanvasState state) const {
  return state < dvCanvasStateCount && m_states[state];
}

// --- picking
// --------------------------------------------------------------------------------------

void TdvCanvas::Pick(bool screen_mode, float x, float y, TdvVector &ray_pos,
                     TdvVector &ray_dir) const {
  const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
  if (screen_mode) {
    TdvMatrix inverse = GetScreenMatrix();
    dvInvertMatrix(inverse);
    const TdvVector eye = dvVectorTransform({0, 0, 0, 1}, inverse);
    // The clip point (0, 0, 0, 1) maps back to the near plane, 1 unit from the eye, while Z = 0
    // lies at 2 units. Its Z is therefore half the eye's and is doubled. At a height of 600 it is
    // about -560, and the eye is near -1120.
    ray_pos = {w / 2, h / 2, 2 * eye.Z, 1};
    ray_dir = dvVectorNormalize(dvVectorSubtract({x, y, 0, 1}, ray_pos));
    return;
  }
  const TdvMatrix projection = GetProjectionMatrix();
  TdvVector origin{0, 0, 0, 1};
  // This point lies behind the eye, mirrored through it, as the view looks along negative Z.
  // Subtracting it from the origin turns the ray forward: at x = 3w / 4 its X is negative and the
  // ray's X positive. Without a camera the ray stays in view space.
  TdvVector far{(1 - 2 * x / w) / projection.m[0][0], -(1 - 2 * y / h) / projection.m[1][1], 1, 1};
  if (Camera()) {
    origin = dvVectorTransform(origin, m_inverse_view);
    far = dvVectorTransform(far, m_inverse_view);
  }
  ray_pos = origin;
  ray_dir = dvVectorNormalize(dvVectorSubtract(origin, far));
}

// --- textures
// -------------------------------------------------------------------------------------

void TdvCanvas::AddBitmapHandle(TdvBitmap *bitmap, TdvTextureHandle handle) {
  if (!bitmap)
    return;
  const TObjectId id = bitmap->Id();
  // A bitmap already listed keeps its first handle; to replace it, the entry must be removed
  // beforehand.
  if (std::none_of(m_textures.begin(), m_textures.end(),
                   [id](const TextureEntry &e) { return e.bitmap.Id() == id; }))
    m_textures.push_back({TWeakRef<TdvBitmap>(bitmap), handle});
}

void TdvCanvas::RemoveBitmapHandle(const TdvBitmap *bitmap) {
  if (!bitmap)
    return;
  const TObjectId id = bitmap->Id();
  // Only forgets the entry; the texture behind the handle is not released here.
  std::erase_if(m_textures, [id](const TextureEntry &e) { return e.bitmap.Id() == id; });
}

TdvTextureHandle TdvCanvas::GetBitmapHandle(const TdvBitmap *bitmap) const {
  if (!bitmap)
    return 0;
  const TObjectId id = bitmap->Id();
  for (const TextureEntry &e : m_textures)
    if (e.bitmap.Id() == id)
      return e.handle;
  return 0;
}

std::vector<TdvTextureHandle> TdvCanvas::BitmapHandles() const {
  std::vector<TdvTextureHandle> handles;
  for (const TextureEntry &e : m_textures)
    handles.push_back(e.handle);
  return handles;
}

void TdvCanvas::UpdateBitmap(TdvBitmap *bitmap) {
  if (!bitmap)
    return;
  if (bitmap->IsEmpty()) {
    bitmap->SetNeedUpdate(false);
    return;
  }
  if (bitmap->HasCanvas(this))
    return;
  bitmap->AddCanvas(this);
  // Drops an earlier entry for the same bitmap, left when it was released and enters again, along
  // with dead ones. This keeps the list free of duplicates and stops it growing.
  std::erase_if(m_entered, [id = bitmap->Id()](const TWeakRef<TdvBitmap> &ref) {
    return ref.Id() == id || !ref.Get();
  });
  m_entered.emplace_back(bitmap);
}

// --- drawing
// --------------------------------------------------------------------------------------

void TdvCanvas::FillRect(const TkpRect &rect, float depth, float opacity) {
  const TkpPolygon polygon = {{rect.Left, rect.Top},
                              {rect.Right, rect.Top},
                              {rect.Right, rect.Bottom},
                              {rect.Left, rect.Bottom},
                              {rect.Left, rect.Top}};
  // The box is centred on the rectangle with Z = 0 in its middle. A rectangle from (10, 20) to
  // (110, 60) with depth 5 gives centre (60, 40, 0) and size (100, 40, 5).
  FillPolygon({(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2, 0},
              {rect.Right - rect.Left, rect.Bottom - rect.Top, depth}, rect, polygon, opacity, true,
              true, true);
}

bool TdvCanvas::AssignTo(TPersistent *dest) const {
  auto *picture = dynamic_cast<TkpBitmap *>(dest);
  if (!picture)
    return Super::AssignTo(dest);
  picture->SetSize(m_width, m_height);
  // CopyToBits writes the canvas's full size, so it runs only if the picture really took that size
  // and has memory; otherwise it would write out of bounds.
  if (picture->Width() == m_width && picture->Height() == m_height && picture->Bits())
    CopyToBits(picture->Bits());
  picture->BitmapChanged();
  return true;
}

namespace {
TdvCanvasFactory &CanvasFactory() {
  static TdvCanvasFactory factory = nullptr;
  return factory;
}
} // namespace

TdvCanvasFactory dvDefaultCanvasClass() { return CanvasFactory(); }

void dvSetDefaultCanvasClass(TdvCanvasFactory factory) { CanvasFactory() = factory; }

TOwned<TdvCanvas> dvNewDefaultCanvas(plat::Window *window, int width, int height, bool transparency,
                                     TdvQuality quality) {
  const TdvCanvasFactory factory = CanvasFactory();
  return factory ? factory(window, width, height, transparency, quality) : nullptr;
}
