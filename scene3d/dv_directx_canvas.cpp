/*
 * Draws the 3D scene through a gpu::Device, with one vertex buffer, one index buffer, a recorded
 * state block for each canvas state and a texture for each bitmap drawn. A frame starts in
 * BeginScene, which revives a device that needs a reset and sets render states and lights.
 * MaterialChanged and the drawing methods follow, and EndScene presents the frame and copies it
 * back where a copy is kept. Lines, meshes, polygons and text all end in Draw, which appends to
 * the two shared buffers. With no device, nothing is drawn.
 */
#include "scene3d/dv_directx_canvas.h"

#include "platform/gpu/gl_driver.h"
#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas_object.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_glyph_atlas.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gpu = plat::gpu;

namespace {

// Draw copies TdvColorVertex arrays byte for byte into memory the device reads as gpu::Vertex, so
// the two must keep the same layout. The assertion checks the size only; a change in the order of
// the fields would pass it.
static_assert(sizeof(TdvColorVertex) == sizeof(gpu::Vertex));
static_assert(sizeof(TdvMatrix) == sizeof(gpu::Matrix));

gpu::Matrix ToDevice(const TdvMatrix &m) {
  gpu::Matrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out.m[r][c] = m.m[r][c];
  return out;
}

// A polygon point with both coordinates at 65535 or above is no point but the break between two
// contours. FillPolygon also starts its minimum and maximum search from this value.
constexpr float kBreak = 65535;
bool IsBreak(const TkpPoint &p) { return p.X >= kBreak && p.Y >= kBreak; }

} // namespace

TAMSEL_PUBLISH(TdvDirectXCanvas, b) {}

TdvDirectXCanvas::TdvDirectXCanvas(gpu::Driver &driver, int width, int height, bool transparency,
                                   TdvQuality quality, gpu::DeviceKind kind)
    : TdvDirectXCanvas(&driver, nullptr, width, height, transparency, quality, kind) {}

// With a null driver the canvas is still built, but m_device stays null: BeginScene then returns
// false and the drawing methods return early.
TdvDirectXCanvas::TdvDirectXCanvas(gpu::Driver *driver, plat::Window *window, int width, int height,
                                   bool transparency, TdvQuality quality, gpu::DeviceKind kind)
    : TdvCanvas(window, width, height, transparency, quality), m_driver(driver),
      m_atlases(std::make_unique<TdvGlyphAtlasCache>()) {
  if (!driver)
    return;
  // While the base constructor runs, a virtual call cannot reach this class's MaxTargetSize and
  // m_driver is not yet set. The size is therefore applied a second time here, before the device
  // is created from Width() and Height().
  TdvCanvas::ResizeBuffer(Width(), Height()); // now within the driver's largest target
  m_device = driver->create_device({kind, window, Width(), Height(), Samples()});
  if (!m_device && kind == gpu::DeviceKind::Extended) // the plain device may still be had
    m_device =
        driver->create_device({gpu::DeviceKind::Plain, window, Width(), Height(), Samples()});
  if (m_device)
    CreateDeviceObjects();
}

// A canvas that draws into a bitmap has no window: it renders to a target of its own, without
// multisampling, and EndScene copies that target into the bitmap. The target must be set on the
// device before any frame, and it lives until FreeBuffer.
TdvDirectXCanvas::TdvDirectXCanvas(gpu::Driver &driver, TdvBitmap *bitmap)
    : TdvCanvas(bitmap), m_driver(&driver), m_atlases(std::make_unique<TdvGlyphAtlasCache>()) {
  m_device = driver.create_device({gpu::DeviceKind::Plain, nullptr, Width(), Height(), 0});
  if (!m_device)
    return;
  m_bitmap_target = m_device->create_target(Width(), Height(), 0);
  m_device->set_target(m_bitmap_target);
  CreateDeviceObjects();
}

TdvDirectXCanvas::~TdvDirectXCanvas() = default;

// The atlases go first: their bitmaps release their textures while the device lives.
void TdvDirectXCanvas::BeforeDestruction() {
  m_atlases.reset();
  Super::BeforeDestruction();
}

// A driver that reports 0 or less counts as one that gives no limit, and kMaxSide is used, as it
// is without a driver.
int TdvDirectXCanvas::MaxTargetSize() const {
  if (!m_driver)
    return kMaxSide;
  const int max = m_driver->capabilities().max_target_size;
  return max > 0 ? max : kMaxSide;
}

// Picks the highest sample count that the quality asks for and the driver has. With
// dvSuperHighQuality on a driver that supports 2 samples but not 4, the first test fails and the
// second gives 2; dvLowQuality and bitmap canvases get 0.
int TdvDirectXCanvas::Samples() const {
  if (Bitmap() || !m_driver)
    return 0;
  const gpu::Capabilities &caps = m_driver->capabilities();
  if (Quality() == dvSuperHighQuality && caps.supports_samples(4))
    return 4;
  if (Quality() != dvLowQuality && caps.supports_samples(2))
    return 2;
  return 0;
}

// Needs a live device. The offsets go back to 0 because new buffers hold nothing yet, and the
// state blocks are recorded anew because they belong to the device as it was before a reset.
void TdvDirectXCanvas::CreateDeviceObjects() {
  m_vertex_buffer = m_device->create_vertex_buffer(kVertexBufferBytes);
  m_index_buffer = m_device->create_index_buffer(kIndexBufferBytes);
  m_vertex_offset = m_index_offset = 0;
  for (int s = 0; s < dvCanvasStateCount; ++s)
    RecordState(static_cast<TdvCanvasState>(s));
}

// With textures set, the bitmap handles are cleared as well as released, so the next UpdateBitmap
// finds none and creates and fills a texture again. FreeBuffer passes false because it has already
// released them itself.
void TdvDirectXCanvas::ReleaseDeviceObjects(bool textures) {
  if (textures) {
    for (TdvTextureHandle handle : BitmapHandles())
      m_device->release_texture({static_cast<uint32_t>(handle)});
    ClearBitmapHandles();
  }
  for (gpu::StateBlockId &block : m_blocks) {
    m_device->release_state_block(block);
    // The id is emptied after the release because RecordState releases whatever m_blocks holds
    // before it records, and would otherwise release the same block twice.
    block = {};
  }
  m_device->release_buffer(m_vertex_buffer);
  m_device->release_buffer(m_index_buffer);
  m_vertex_buffer = m_index_buffer = {};
  m_vertex_offset = m_index_offset = 0;
}

// --- size, quality, teardown
// ------------------------------------------------------------------------

void TdvDirectXCanvas::SetQuality(TdvQuality value) {
  TdvCanvas::SetQuality(value);
  // The size is the same, but Samples() depends on the quality, and only a reset of the device
  // brings in a new sample count.
  ResizeBuffer(Width(), Height());
}

// Everything that came from the device is released while it still exists, and the device itself
// goes last. Afterwards m_device is null, so later calls to the drawing methods do nothing.
void TdvDirectXCanvas::FreeBuffer() {
  if (m_device) {
    for (TdvTextureHandle handle : BitmapHandles())
      m_device->release_texture({static_cast<uint32_t>(handle)});
    ClearBitmapHandles();
    ReleaseDeviceObjects(false);
    m_device->release_target(m_bitmap_target);
    m_bitmap_target = {};
    m_device.reset();
  }
  TdvCanvas::FreeBuffer();
}

// Runs also when the size stays: a new quality and a device that needs a reset rely on it.
void TdvDirectXCanvas::ResizeBuffer(int width, int height) {
  // The base goes first because it settles Width() and Height(), which the reset below uses in
  // place of the requested size. A bitmap canvas stops after that and keeps the device and target
  // its constructor made.
  TdvCanvas::ResizeBuffer(width, height);
  if (!m_device || Bitmap())
    return;
  // An extended device keeps its textures, buffers and state blocks through a reset. Only the two
  // blocks with a size-dependent matrix in them are recorded again, and only when the reset
  // succeeded.
  if (m_device->kind() == gpu::DeviceKind::Extended) {
    if (m_device->reset(Width(), Height(), Samples())) {
      RecordState(dvStateProjectionMatrix); // the projections follow the size
      RecordState(dvStateScreenMatrix);
    }
    return;
  }
  // A plain device resets only with nothing alive: every texture goes, uploaded again when drawn.
  ReleaseDeviceObjects(true);
  m_device->reset(Width(), Height(), Samples());
  CreateDeviceObjects();
}

// --- states
// ---------------------------------------------------------------------------------------

void TdvDirectXCanvas::RecordState(TdvCanvasState state) {
  // Builds the block that ApplyState later plays back: the settings made between begin_state_block
  // and end_state_block become its contents. A matrix is stored as it is at this moment, so a
  // block whose matrix has changed must be recorded again.
  if (!m_device || state >= dvCanvasStateCount)
    return;
  gpu::Device &d = *m_device;
  d.release_state_block(m_blocks[state]);
  // Emptied before recording begins, so that a failed begin_state_block leaves an empty id and not
  // one that has just been released.
  m_blocks[state] = {};
  if (!d.begin_state_block())
    return;
  using gpu::RenderState;
  // Sets colour and alpha alike, so that a texture mode treats the transparency of a texel in the
  // same way as its colour.
  auto stage = [&](gpu::TextureOp op, gpu::TextureArg arg1, gpu::TextureArg arg2) {
    d.set_stage_state(gpu::StageState::ColorOp, op);
    d.set_stage_state(gpu::StageState::AlphaOp, op);
    d.set_stage_state(gpu::StageState::ColorArg1, arg1);
    d.set_stage_state(gpu::StageState::AlphaArg1, arg1);
    d.set_stage_state(gpu::StageState::ColorArg2, arg2);
    d.set_stage_state(gpu::StageState::AlphaArg2, arg2);
  };
  switch (state) {
  case dvStateScreenMatrix:
  case dvStateProjectionMatrix:
    d.set_transform(
        gpu::TransformKind::Projection,
        ToDevice(state == dvStateScreenMatrix ? GetScreenMatrix() : GetProjectionMatrix()));
    // Playing back either matrix block also puts the world matrix on the device back to identity.
    // A matrix given to SetMatrix before the switch therefore has to be set again to take effect.
    d.set_transform(gpu::TransformKind::World, gpu::Matrix::identity());
    d.set_transform(gpu::TransformKind::View, gpu::Matrix::identity());
    break;
  case dvStateLightOn:
  case dvStateLightOff:
    d.set_render_state(RenderState::Lighting, state == dvStateLightOn ? 1u : 0u);
    break;
  case dvStateZTestOn:
    d.set_render_state(RenderState::ZEnable, 1u);
    // LessEqual lets something drawn later at exactly the same depth appear over what is there
    // already.
    d.set_render_state(RenderState::ZFunc, gpu::Compare::LessEqual);
    break;
  case dvStateZTestOff:
    d.set_render_state(RenderState::ZEnable, 0u);
    break;
  case dvStateZWriteOn:
  case dvStateZWriteOff:
    d.set_render_state(RenderState::ZWriteEnable, state == dvStateZWriteOn ? 1u : 0u);
    break;
  case dvStateCullCounterClockwise:
    d.set_render_state(RenderState::CullMode, gpu::Cull::CounterClockwise);
    break;
  case dvStateCullClockwise:
    d.set_render_state(RenderState::CullMode, gpu::Cull::Clockwise);
    break;
  case dvStateCullNone:
    d.set_render_state(RenderState::CullMode, gpu::Cull::None);
    break;
  case dvStateBlendAdditive:
  case dvStateBlendNormal:
    d.set_render_state(RenderState::SrcBlend, gpu::Blend::SrcAlpha);
    // For a source value of 200 at alpha 0.5 over 100, additive blending gives 100 + 100 = 200,
    // and normal blending gives 100 + 50 = 150.
    d.set_render_state(RenderState::DestBlend,
                       state == dvStateBlendAdditive ? gpu::Blend::One : gpu::Blend::InvSrcAlpha);
    break;
  case dvStateFilterNearest:
  case dvStateFilterLinear: {
    const gpu::Filter filter =
        state == dvStateFilterNearest ? gpu::Filter::Point : gpu::Filter::Linear;
    d.set_sampler_state(gpu::SamplerState::MagFilter, filter);
    d.set_sampler_state(gpu::SamplerState::MinFilter, filter);
    d.set_sampler_state(gpu::SamplerState::MipFilter, gpu::Filter::Linear);
    break;
  }
  // The diffuse colour is the second argument in all three texture modes: off selects it, replace
  // selects the texel instead, and modulate multiplies the two, so a texel of 0.5 with a diffuse
  // of 0.5 gives 0.25.
  case dvStateTextureOff:
    stage(gpu::TextureOp::SelectArg2, gpu::TextureArg::Diffuse, gpu::TextureArg::Diffuse);
    break;
  case dvStateTextureReplace:
    stage(gpu::TextureOp::SelectArg1, gpu::TextureArg::Texture, gpu::TextureArg::Diffuse);
    break;
  case dvStateTextureModulate:
    stage(gpu::TextureOp::Modulate, gpu::TextureArg::Texture, gpu::TextureArg::Diffuse);
    break;
  case dvStateWireframe:
  case dvStateSolid:
    d.set_render_state(RenderState::FillMode,
                       state == dvStateWireframe ? gpu::Fill::Wireframe : gpu::Fill::Solid);
    break;
  case dvStateFlat:
  case dvStateGouraud:
    d.set_render_state(RenderState::ShadeMode,
                       state == dvStateFlat ? gpu::Shade::Flat : gpu::Shade::Gouraud);
    break;
  }
  m_blocks[state] = d.end_state_block();
}

void TdvDirectXCanvas::ApplyState(TdvCanvasState state) {
  if (!m_device || state >= dvCanvasStateCount)
    return;
  m_device->apply_state_block(m_blocks[state]);
  // The blocks were recorded with an identity view, but the camera can move without a new
  // recording. The current view matrix is therefore set after the block; set before it, the block
  // would overwrite it.
  if (state == dvStateScreenMatrix)
    m_device->set_transform(gpu::TransformKind::View, gpu::Matrix::identity());
  else if (state == dvStateProjectionMatrix)
    m_device->set_transform(gpu::TransformKind::View, ToDevice(ViewMatrix()));
}

void TdvDirectXCanvas::SetMatrix(const TdvMatrix &matrix) {
  // The base gets the matrix even without a device, since FillText reads the world's translation
  // back from the canvas and not from the device.
  TdvCanvas::SetMatrix(matrix);
  if (m_device)
    m_device->set_transform(gpu::TransformKind::World, ToDevice(matrix));
}

// --- frames
// ---------------------------------------------------------------------------------------

// A light of an earlier frame must not shine in this one.
void TdvDirectXCanvas::DisableLightsFrom(int index) {
  // Index is the number of lights set for this frame: with two lights, slots 0 and 1 stay on and
  // the rest up to kMaxLights are switched off if they were on.
  for (int i = index; i < gpu::kMaxLights; ++i)
    if (m_device->state().light_enabled(i))
      m_device->enable_light(i, false);
}

// A false result means the frame cannot be drawn now: there is no device, it is lost, or a reset
// did not bring it back. The render states are set in full for each frame because materials and
// stencil drawing change several of them in between.
bool TdvDirectXCanvas::BeginScene() {
  if (!m_device)
    return false;
  gpu::DeviceStatus status = m_device->status();
  if (status == gpu::DeviceStatus::Lost)
    return false;
  if (status == gpu::DeviceStatus::NeedsReset) {
    ResizeBuffer(Width(), Height());
    if (m_device->status() != gpu::DeviceStatus::Ok)
      return false;
  }
  gpu::Device &d = *m_device;
  using gpu::RenderState;
  d.set_render_state(RenderState::StencilEnable, 0u);
  d.set_render_state(RenderState::AlphaBlendEnable, 1u);
  // The test passes pixels with an alpha of at least 1 out of 255. A fully transparent pixel thus
  // writes neither colour nor depth and cannot hide what is drawn behind it later.
  d.set_render_state(RenderState::AlphaTestEnable, 1u);
  d.set_render_state(RenderState::AlphaFunc, gpu::Compare::GreaterEqual);
  d.set_render_state(RenderState::AlphaRef, 1u);
  d.set_render_state(RenderState::SpecularEnable, 0u);
  d.set_render_state(RenderState::ColorVertex, 1u);
  // Under lighting, the colours come from the material that MaterialChanged sets; the colour
  // stored in the vertices counts where lighting is off.
  d.set_render_state(RenderState::DiffuseMaterialSource, gpu::MaterialSource::Material);
  d.set_render_state(RenderState::AmbientMaterialSource, gpu::MaterialSource::Material);
  d.set_render_state(RenderState::SpecularMaterialSource, gpu::MaterialSource::Material);
  d.set_render_state(RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  d.set_render_state(RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  // Alpha needs factors of its own when the frame's alpha is used later. A pixel of alpha 0.5 over
  // an empty frame gives 0.5 x 1 + 0 = 0.5; with the colour factors it would be 0.5 x 0.5 = 0.25.
  if (Transparency()) {
    d.set_render_state(RenderState::SeparateAlphaBlendEnable, 1u);
    d.set_render_state(RenderState::SrcBlendAlpha, gpu::Blend::One);
    d.set_render_state(RenderState::DestBlendAlpha, gpu::Blend::InvSrcAlpha);
  }
  d.set_render_state(RenderState::Clipping, 1u);
  d.set_render_state(RenderState::ClipPlaneEnable, 0u);
  d.set_render_state(RenderState::FogEnable, 0u);
  d.set_render_state(RenderState::ShadeMode, gpu::Shade::Flat);
  d.set_render_state(RenderState::FillMode, gpu::Fill::Solid);
  d.set_render_state(RenderState::CullMode, gpu::Cull::CounterClockwise);
  d.set_render_state(RenderState::NormalizeNormals, 1u);
  d.set_render_state(RenderState::Lighting, Lighting() ? 1u : 0u);
  if (Lighting()) {
    d.set_render_state(RenderState::Ambient, AmbientColor());
    int index = 0;
    for (TObject *object : Lights()) {
      if (index >= gpu::kMaxLights)
        break;
      // The kind starts as Directional, and the branch for other placed objects leaves it so. An
      // object that is both a light and a placed object is read as a light, because that cast is
      // tried first.
      TdvCanvasLightValues values;
      if (auto *own = dynamic_cast<IdvCanvasLight *>(object)) {
        values = own->CanvasLightValues();
      } else if (auto *placed = dynamic_cast<IdvCanvasObject *>(object)) {
        // Any other placed object shines along its Y axis.
        const TdvMatrix m = placed->GetAbsoluteMatrix();
        values.position = {m.m[3][0], m.m[3][1], m.m[3][2]};
        values.direction = {m.m[1][0], m.m[1][1], m.m[1][2]};
      } else {
        // An object that is neither, or a null entry, uses up no light slot.
        continue;
      }
      gpu::Light l;
      l.diffuse = gpu::color_from_argb(0xFFFFFFFF);
      l.specular = gpu::color_from_argb(0xFFFFFFFF);
      l.ambient = gpu::color_from_argb(0xFF696969);
      l.range = 100;
      l.position = {values.position.X, values.position.Y, values.position.Z};
      l.direction = {values.direction.X, values.direction.Y, values.direction.Z};
      switch (values.kind) {
      case TdvCanvasLightKind::Directional:
        l.type = gpu::LightType::Directional;
        break;
      case TdvCanvasLightKind::Point:
        l.type = gpu::LightType::Point;
        l.attenuation1 = 0.2f;
        break;
      case TdvCanvasLightKind::Spot:
        l.type = gpu::LightType::Spot;
        l.theta = 0.5f;
        l.phi = 1.0f;
        l.falloff = 1.0f;
        l.attenuation0 = 1.0f;
        break;
      }
      // The index moves on only when the device accepts the light, so the slots in use stay
      // contiguous and DisableLightsFrom can clear the rest.
      if (d.set_light(index, l))
        d.enable_light(index++, true);
    }
    DisableLightsFrom(index);
  } else {
    DisableLightsFrom(0);
  }
  // Each frame starts in the 3D projection; whatever draws in window pixels switches to
  // dvStateScreenMatrix itself.
  SetState(dvStateProjectionMatrix);
  return true;
}

// Presents first, then fetches the pixels for canvases that keep a copy: into the bitmap for a
// bitmap canvas, into FrameBits for one with a frame copy. For other canvases no pixels are read
// back.
void TdvDirectXCanvas::EndScene() {
  if (!m_device)
    return;
  m_device->present();
  if (TdvBitmap *bitmap = Bitmap()) {
    // The bitmap may have been resized since: the part both share is copied.
    const int w = std::min(Width(), bitmap->Width()), h = std::min(Height(), bitmap->Height());
    uint32_t *bits;
    if (w <= 0 || h <= 0 || !bitmap->Map(bits, false))
      return;
    // The read-back delivers the whole target, so it needs a buffer of the canvas's size even when
    // the bitmap is smaller. With a canvas 100 wide and a bitmap 80 wide, each row copies 80
    // pixels, stepping 100 in the source and 80 in the destination.
    std::vector<uint32_t> frame(static_cast<size_t>(Width()) * Height());
    if (m_device->read_back(m_bitmap_target, frame.data(), Width() * 4, Height())) {
      for (int row = 0; row < h; ++row)
        std::memcpy(bits + static_cast<size_t>(row) * bitmap->Width(),
                    frame.data() + static_cast<size_t>(row) * Width(), static_cast<size_t>(w) * 4);
      // Marks the bitmap as changed, so that UpdateBitmap uploads the new picture where the bitmap
      // is used as a texture.
      bitmap->SetNeedUpdate(true);
    }
    bitmap->Unmap();
  } else if (uint32_t *frame = FrameBits()) {
    m_device->read_back(m_device->back_buffer(), frame, Width() * 4, Height());
  }
}

// The frame as it is now; an opaque canvas reads its back buffer back on the spot.
void TdvDirectXCanvas::CopyToBits(uint32_t *bits) const {
  if (!m_device || !bits)
    return;
  // The caller's memory must hold Width() x Height() pixels of four bytes, with no padding between
  // rows.
  m_device->read_back(Bitmap() ? m_bitmap_target : m_device->back_buffer(), bits, Width() * 4,
                      Height());
}

// A transparent canvas writes premultiplied colour, as the frame copy holds it.
void TdvDirectXCanvas::Clear(TdvColor color) {
  if (!m_device)
    return;
  if (Transparency()) {
    const uint32_t a = color >> 24;
    // Multiplies by alpha and rounds to the nearest value: 0x80FF0000 has a = 128, and (255 x 128
    // + 127) / 255 = 128, so the target is cleared to 0x80800000.
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    color = (a << 24) | (scale((color >> 16) & 0xFF) << 16) | (scale((color >> 8) & 0xFF) << 8) |
            scale(color & 0xFF);
  }
  // Depth 1 is the far end, so with the LessEqual test the first thing drawn at any pixel passes.
  m_device->clear(gpu::ClearFlags::Color | gpu::ClearFlags::Depth | gpu::ClearFlags::Stencil, color,
                  1, 0);
}

// With a frame copy (a transparent or bitmap canvas) the pixels become the frame over a cleared
// depth; without one nothing happens.
void TdvDirectXCanvas::ClearFromBits(const uint32_t *bits) {
  if (!m_device || !bits || (!Bitmap() && !FrameBits()))
    return;
  // Colour needs no clearing, because the write that follows covers the whole target.
  m_device->clear(gpu::ClearFlags::Depth, 0, 1, 0);
  m_device->write_target(bits, Width() * 4, Height());
}

// --- material and textures
// ------------------------------------------------------------------------

void TdvDirectXCanvas::MaterialChanged(TObject *) {
  // Brings the device in line with Material(): colours first, then texture, texture transform and
  // mode, then shading, filling and lighting. The argument is not used; the material is read from
  // the canvas.
  if (!m_device)
    return;
  const TdvMaterial &material = *Material();
  gpu::Material m;
  m.diffuse = m.ambient = gpu::color_from_argb(material.DiffuseColor());
  m.specular = gpu::color_from_argb(0xFFFFFFFF);
  m.emissive = gpu::color_from_argb(0xFF000000);
  m_device->set_material(m);

  TdvBitmap *bitmap = material.Texture();
  // Must come before TextureOf, since this call creates the texture on first use and uploads
  // changed pixels. A null bitmap is allowed and ends in the branch without texture.
  UpdateBitmap(bitmap);
  const gpu::TextureId texture = bitmap ? TextureOf(bitmap) : gpu::TextureId{};
  if (texture) {
    const TdvBitmapRect &rect = *material.BitmapRect();
    if (material.BitmapTileX() == 1 && material.BitmapTileY() == 1 && rect.Empty()) {
      m_device->set_stage_state(gpu::StageState::TextureTransformFlags,
                                gpu::TextureTransform::Disable);
    } else {
      gpu::Matrix t;
      // A rectangle takes precedence over tiling. For a bitmap 256 wide and a rectangle from 64 to
      // 192, the scale is 128 / 256 = 0.5 and the offset 64 / 256 = 0.25, so u from 0 to 1 reads
      // 0.25 to 0.75. The offset stands in row 2 because a two-component coordinate is extended
      // with a 1 in third place.
      if (rect.Empty()) {
        t.m[0][0] = material.BitmapTileX();
        t.m[1][1] = material.BitmapTileY();
      } else {
        const float w = static_cast<float>(bitmap->Width()),
                    h = static_cast<float>(bitmap->Height());
        t.m[0][0] = (rect.Right() - rect.Left()) / w;
        t.m[1][1] = (rect.Bottom() - rect.Top()) / h;
        t.m[2][0] = rect.Left() / w;
        t.m[2][1] = rect.Top() / h;
      }
      m_device->set_transform(gpu::TransformKind::Texture, t);
      m_device->set_stage_state(gpu::StageState::TextureTransformFlags,
                                gpu::TextureTransform::Count2);
    }
    SetState(material.BitmapMode() == dvTexReplace ? dvStateTextureReplace
                                                   : dvStateTextureModulate);
    m_device->set_texture(texture);
  } else {
    // Switched off explicitly, or the transform of the previous material would stay in force.
    m_device->set_stage_state(gpu::StageState::TextureTransformFlags,
                              gpu::TextureTransform::Disable);
    SetState(dvStateTextureOff);
    m_device->set_texture({});
  }
  SetState(material.ShadeMode() == dvFlat ? dvStateFlat : dvStateGouraud);
  SetState(material.FillMode() == dvWireframe ? dvStateWireframe : dvStateSolid);
  // Replaces the lighting that BeginScene set for the frame, so an unlit material stays unlit in a
  // scene with lights.
  SetState(material.Lighting() ? dvStateLightOn : dvStateLightOff);
}

// Creates the texture on first use and uploads only when the bitmap is marked as changed. An empty
// bitmap gets no texture.
void TdvDirectXCanvas::UpdateBitmap(TdvBitmap *bitmap) {
  TdvCanvas::UpdateBitmap(bitmap);
  if (!bitmap || bitmap->IsEmpty() || !m_device)
    return;
  gpu::TextureId texture = TextureOf(bitmap);
  if (!texture) {
    texture =
        m_device->create_texture(bitmap->Width(), bitmap->Height(), gpu::Alpha::Premultiplied);
    if (!texture)
      return; // the bitmap's list keeps this canvas all the same
    AddBitmapHandle(bitmap, texture.value);
    // A new texture has no picture yet, so the upload is forced even if the bitmap had been marked
    // as up to date.
    bitmap->SetNeedUpdate(true);
  }
  // The mark is cleared only after a successful write; a failed one is tried again the next time
  // the bitmap is used.
  if (bitmap->NeedUpdate() &&
      m_device->write_texture(texture,
                              plat::IntRect::FromSize(0, 0, bitmap->Width(), bitmap->Height()),
                              bitmap->Bits(), bitmap->Width() * 4))
    bitmap->SetNeedUpdate(false);
}

void TdvDirectXCanvas::DestroyBitmap(TdvBitmap *bitmap) {
  if (!bitmap)
    return;
  bitmap->RemoveCanvas(this);
  // The handle has to be read before RemoveBitmapHandle forgets it, or the texture could no longer
  // be released.
  const gpu::TextureId texture = TextureOf(bitmap);
  RemoveBitmapHandle(bitmap);
  if (texture && m_device)
    m_device->release_texture(texture);
}

// --- drawing
// --------------------------------------------------------------------------------------

TdvColor TdvDirectXCanvas::VertexColor(float opacity) const {
  // Only alpha changes: 0xFF336699 at an opacity of 0.5 gives an alpha of Trunc(127.5) = 127, so
  // 0x7F336699.
  return dvOpacity(Material()->DiffuseColor(), opacity);
}

// Copies the geometry behind that of earlier draws in the two shared buffers and draws it from
// there. The indices count from the first vertex of this call, not of the buffer.
void TdvDirectXCanvas::Draw(gpu::Primitive primitive, std::span<const TdvColorVertex> vertices,
                            std::span<const uint16_t> indices) {
  // Indices that do not complete a primitive are left out: 7 indices of a triangle list make 2
  // triangles, and only 6 are copied.
  const size_t per = primitive == gpu::Primitive::LineList ? 2 : 3;
  const size_t primitives = indices.size() / per;
  if (!m_device || !m_vertex_buffer || !m_index_buffer || vertices.empty() || primitives == 0)
    return;
  const uint64_t vertex_bytes = vertices.size() * sizeof(TdvColorVertex);
  const uint64_t index_bytes = primitives * per * sizeof(uint16_t);
  if (vertex_bytes > kVertexBufferBytes || index_bytes > kIndexBufferBytes)
    return; // geometry that cannot fit the buffers at all is not drawn
  gpu::Device &d = *m_device;
  // Data that fit are appended, leaving the ranges of earlier draws alone; data that do not fit
  // start again at 0 and discard the old contents. The sum is taken in 64 bits so that it cannot
  // wrap round.
  auto lock = [&](gpu::BufferId buffer, uint32_t &offset, uint32_t bytes, uint32_t size) {
    const bool wrap = uint64_t{offset} + bytes > size;
    if (wrap)
      offset = 0;
    return d.lock(buffer, offset, bytes, wrap ? gpu::LockMode::Discard : gpu::LockMode::Append);
  };
  void *vertex_memory = lock(m_vertex_buffer, m_vertex_offset, static_cast<uint32_t>(vertex_bytes),
                             kVertexBufferBytes);
  if (!vertex_memory)
    return;
  std::memcpy(vertex_memory, vertices.data(), vertex_bytes);
  d.unlock(m_vertex_buffer);
  void *index_memory =
      lock(m_index_buffer, m_index_offset, static_cast<uint32_t>(index_bytes), kIndexBufferBytes);
  if (!index_memory)
    return; // stale indices would draw other geometry: nothing is drawn
  std::memcpy(index_memory, indices.data(), index_bytes);
  d.unlock(m_index_buffer);
  d.set_vertex_buffer(m_vertex_buffer);
  d.set_index_buffer(m_index_buffer);
  // The base vertex is the byte offset divided by the vertex size, which comes out even because
  // the offset grows by whole vertices. The start index is divided by 2 because an index takes two
  // bytes.
  d.draw_indexed(primitive, static_cast<int>(m_vertex_offset / sizeof(TdvColorVertex)), 0,
                 static_cast<uint32_t>(vertices.size()), m_index_offset / 2,
                 static_cast<uint32_t>(primitives));
  // The offsets move on only after the draw, so the range of an abandoned draw is used again by
  // the next one.
  m_vertex_offset += static_cast<uint32_t>(vertex_bytes);
  m_index_offset += static_cast<uint32_t>(index_bytes);
}

void TdvDirectXCanvas::DrawLine(const TdvPoint &p1, const TdvPoint &p2, float opacity) {
  const TdvColor color = VertexColor(opacity);
  // Lines carry zero normals; the texture coordinates run from (0, 0) at the first end to (1, 1)
  // at the second.
  const TdvColorVertex vertices[] = {{p1.X, p1.Y, p1.Z, 0, 0, 0, color, 0, 0},
                                     {p2.X, p2.Y, p2.Z, 0, 0, 0, color, 1, 1}};
  const uint16_t indices[] = {0, 1};
  Draw(gpu::Primitive::LineList, vertices, indices);
}

void TdvDirectXCanvas::DrawCube(const TdvPoint &center, const TdvPoint &size, float opacity) {
  const float x0 = center.X - size.X / 2, y0 = center.Y - size.Y / 2, z0 = center.Z - size.Z / 2;
  const float x1 = center.X + size.X / 2, y1 = center.Y + size.Y / 2, z1 = center.Z + size.Z / 2;
  const TdvPoint c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                         {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  // Corners 0 to 3 go round the side at z0 and 4 to 7 round the side at z1 in the same order. The
  // pairs are the four edges of each side, then the four that join corner i to corner i + 4.
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto &e : kEdges)
    DrawLine(c[e[0]], c[e[1]], opacity);
}

void TdvDirectXCanvas::FillCube(const TdvPoint &center, const TdvPoint &size, float opacity) {
  const float x0 = center.X - size.X / 2, y0 = center.Y - size.Y / 2, z0 = center.Z - size.Z / 2;
  const float x1 = center.X + size.X / 2, y1 = center.Y + size.Y / 2, z1 = center.Z + size.Z / 2;
  // Each face has its own four corners, 24 vertices in all, because a corner shared by three faces
  // would need three normals and three texture positions.
  const TdvPoint faces[6][4] = {{{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}},
                                {{x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}},
                                {{x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}},
                                {{x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}, {x1, y1, z0}},
                                {{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}},
                                {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}};
  static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const TdvColor color = VertexColor(opacity);
  std::vector<TdvColorVertex> vertices;
  std::vector<uint16_t> indices;
  for (int f = 0; f < 6; ++f) {
    const TdvPoint *q = faces[f];
    auto vec = [](const TdvPoint &p) { return TdvVector{p.X, p.Y, p.Z, 1}; };
    // The cross product has the length of the face's area, for example 4 for a face of 2 x 2. It
    // is left unscaled because BeginScene turns on NormalizeNormals.
    TdvVector n = dvVectorCrossProduct(dvVectorSubtract(vec(q[1]), vec(q[0])),
                                       dvVectorSubtract(vec(q[3]), vec(q[0])));
    // Out of the box: away from its centre.
    const TdvVector out{(q[0].X + q[2].X) / 2 - center.X, (q[0].Y + q[2].Y) / 2 - center.Y,
                        (q[0].Z + q[2].Z) / 2 - center.Z, 0};
    if (dvVectorDotProduct(n, out) < 0)
      n = dvVectorScale(n, -1);
    const uint16_t base = static_cast<uint16_t>(4 * f);
    for (int i = 0; i < 4; ++i)
      vertices.push_back({q[i].X, q[i].Y, q[i].Z, n.X, n.Y, n.Z, color, kUV[i][0], kUV[i][1]});
    // Splits the four corners into the triangles 0, 1, 3 and 3, 1, 2, both wound the same way so
    // that culling treats the face as one.
    for (int i : {0, 1, 3, 3, 1, 2})
      indices.push_back(static_cast<uint16_t>(base + i));
  }
  Draw(gpu::Primitive::TriangleList, vertices, indices);
}

// Scales the mesh by Size, moves it to Center and gives all vertices one colour. The normals are
// passed on as the mesh has them, without regard to Size.
void TdvDirectXCanvas::FillMesh(const TdvPoint &center, const TdvPoint &size, float opacity,
                                const TdvMeshData &mesh) {
  if (mesh.Vertices().empty() || mesh.Indices().empty())
    return;
  const TdvColor color = VertexColor(opacity);
  const bool screen = StateOn(dvStateScreenMatrix);
  std::vector<TdvColorVertex> vertices;
  vertices.reserve(mesh.Vertices().size());
  // The device refuses a whole draw that names a vertex beyond the array: only the triangles
  // that do are dropped.
  const size_t count = mesh.Vertices().size();
  std::vector<uint16_t> indices;
  indices.reserve(mesh.Indices().size());
  for (size_t t = 0; t + 3 <= mesh.Indices().size(); t += 3) {
    const uint16_t *tri = mesh.Indices().data() + t;
    if (tri[0] < count && tri[1] < count && tri[2] < count)
      indices.insert(indices.end(), tri, tri + 3);
  }
  if (indices.empty())
    return;
  for (const TdvMeshVertex &v : mesh.Vertices()) {
    float x = v.X * size.X + center.X, y = v.Y * size.Y + center.Y;
    if (screen) {
      // In window pixels a corner goes to the edge of a pixel, half a unit before its centre: 10.7
      // becomes 10 and then 9.5. This keeps a texture lined up with the pixels.
      x = std::trunc(x) - 0.5f;
      y = std::trunc(y) - 0.5f;
    }
    vertices.push_back({x, y, v.Z * size.Z + center.Z, v.NX, v.NY, v.NZ, color, v.TU, v.TV});
  }
  Draw(gpu::Primitive::TriangleList, vertices, indices);
}

// The vertices bring their own colours, so neither the material's colour nor the opacity argument
// is applied here.
void TdvDirectXCanvas::FillTriangles(std::span<const TdvColorVertex> vertices,
                                     std::span<const uint16_t> indices, float) {
  Draw(gpu::Primitive::TriangleList, vertices, indices);
}

// Maps the polygon's bounding box onto the box of Size around Center, then draws the front face,
// the back face and the walls between them as asked. The polygon may have several contours,
// separated by break points.
void TdvDirectXCanvas::FillPolygon(const TdvPoint &center, const TdvPoint &size,
                                   const TkpRect &rect, const TkpPolygon &polygon, float opacity,
                                   bool front, bool back, bool sides) {
  if (polygon.empty())
    return;
  float min_x = kBreak, min_y = kBreak, max_x = -kBreak, max_y = -kBreak;
  for (const TkpPoint &p : polygon)
    if (!IsBreak(p)) {
      min_x = std::min(min_x, p.X);
      min_y = std::min(min_y, p.Y);
      max_x = std::max(max_x, p.X);
      max_y = std::max(max_y, p.Y);
    }
  // A rectangle with an area can only enlarge the bounding box, which keeps a margin around the
  // polygon. For x from 10 to 20 in a rectangle from 0 to 40, the point 10 lands at 10 / 40 = 0.25
  // of the width, not at 0.
  if (rect.Right > rect.Left && rect.Bottom > rect.Top) {
    min_x = std::min(min_x, rect.Left);
    min_y = std::min(min_y, rect.Top);
    max_x = std::max(max_x, rect.Right);
    max_y = std::max(max_y, rect.Bottom);
  }
  const float extent_x = std::fabs(max_x - min_x), extent_y = std::fabs(max_y - min_y);
  if (!(extent_x > 0) || !(extent_y > 0))
    return; // no extent on an axis: nothing to fill
  const size_t n = polygon.size();
  // At the limit of 32767 points the walls have 65534 vertices, so the highest index, 65533, still
  // fits in 16 bits.
  if (n > 65535 / 2)
    return; // the sides need two vertices a point
  const TdvColor color = VertexColor(opacity);
  const bool screen = StateOn(dvStateScreenMatrix);
  // A point of the unit box (xn, yn, zn) placed in the box of Size around Center.
  auto at = [&](float xn, float yn, float zn) {
    // In the scene Y points up while the polygon's Y points down, so yn = 0 is the top of the box,
    // at Center.Y + Size.Y / 2.
    TdvPoint p{center.X - size.X / 2 + xn * size.X, center.Y + size.Y / 2 - yn * size.Y,
               center.Z - size.Z / 2 + zn * size.Z};
    if (screen) { // whole pixels; the 2D Y axis is the screen's
      p.X = std::nearbyint(xn * size.X) + center.X - size.X / 2 + 0.5f;
      p.Y = std::nearbyint(yn * size.Y) + center.Y - size.Y / 2 + 0.5f;
    }
    return p;
  };
  auto place = [&](const TkpPoint &p, float zn) {
    return at((p.X - min_x) / extent_x, (p.Y - min_y) / extent_y, zn);
  };
  auto face = [&](bool is_front) {
    const float zn = is_front ? 1.f : 0.f, nz = is_front ? 1.f : -1.f;
    std::vector<TdvColorVertex> fan;
    std::vector<uint16_t> fan_indices;
    // Break points get a vertex too, so that a point's number in the polygon is also its index in
    // the fan. The loop below makes no triangle that uses one.
    for (const TkpPoint &p : polygon) {
      const TdvPoint q = place(p, zn);
      fan.push_back({q.X, q.Y, q.Z, 0, 0, nz, color, 0, 0});
    }
    size_t start = 0;
    // Each contour becomes a fan around its first point. With points 0 to 3, a break at 4 and
    // points 5 to 8, the fans start at 0 and at 5. The fan covers the area up to the line from
    // last to first point, so a face needs no repeated closing point.
    for (size_t i = 0; i + 1 < n; ++i) {
      if (IsBreak(polygon[i])) {
        start = i + 1;
        continue;
      }
      if (IsBreak(polygon[i + 1]))
        continue;
      for (size_t k : {start, i + 1, i})
        fan_indices.push_back(static_cast<uint16_t>(k));
    }
    // The cover: bottom left, bottom right, top right, top left.
    const float corner[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const float cover_nz = screen ? 1.f : nz;
    std::vector<TdvColorVertex> cover;
    for (const auto &c : corner) {
      const TdvPoint q = at(c[0], c[1], zn);
      cover.push_back({q.X, q.Y, q.Z, 0, 0, cover_nz, color, c[0], c[1]});
    }
    // The two orders are wound in opposite directions, since the back face is seen from the other
    // side and would otherwise be culled as the front face's reverse.
    static constexpr uint16_t kFront[] = {0, 3, 1, 1, 3, 2}, kBack[] = {0, 1, 3, 1, 2, 3};
    DrawStencilFace(fan, fan_indices, cover, is_front ? kFront : kBack);
  };
  if (front)
    face(true);
  if (back)
    face(false);
  if (!sides)
    return;
  // Holds the length of the outline up to each point, which becomes the U coordinate on the walls:
  // points (0, 0), (3, 4) and (3, 9) get 0, 5 and 10, so U is 0, 0.5 and 1. After a break the
  // length runs on from the last point before it.
  std::vector<float> along(n, 0);
  float total = 0;
  for (size_t i = 1; i < n; ++i) {
    if (IsBreak(polygon[i]))
      continue;
    const size_t prev = IsBreak(polygon[i - 1]) ? (i >= 2 ? i - 2 : i) : i - 1;
    total += std::hypot(polygon[i].X - polygon[prev].X, polygon[i].Y - polygon[prev].Y);
    along[i] = total;
  }
  // With no length there are no walls, and the division by total below would fail.
  if (!(total > 0))
    return;
  TLocal<TdvMeshData> walls;
  // Vertex i is the front end of point i and vertex i + n its back end. Entries of break points
  // stay at their defaults and are not indexed.
  walls.Vertices().assign(2 * n, TdvMeshVertex{});
  for (size_t i = 0; i < n; ++i) {
    if (IsBreak(polygon[i]))
      continue;
    const TdvPoint f = place(polygon[i], 1), b = place(polygon[i], 0);
    walls.Vertices()[i] = {f.X, f.Y, f.Z, 0, 0, 0, along[i] / total, 0};
    walls.Vertices()[i + n] = {b.X, b.Y, b.Z, 0, 0, 0, along[i] / total, 1};
  }
  // Walls stand only between neighbouring points. A contour gets a wall from its last point to its
  // first only if it repeats the first point at its end.
  for (size_t i = 0; i + 1 < n; ++i) {
    if (IsBreak(polygon[i]) || IsBreak(polygon[i + 1]))
      continue;
    for (size_t k : {i, i + n, i + n + 1, i + n + 1, i + 1, i})
      walls.Indices().push_back(static_cast<uint16_t>(k));
  }
  // The wall vertices were stored with zero normals, so this has to run after the last index is
  // added and before the vertices are copied.
  walls.CalcNormals();
  std::vector<TdvColorVertex> vertices;
  for (const TdvMeshVertex &v : walls.Vertices())
    vertices.push_back({v.X, v.Y, v.Z, v.NX, v.NY, v.NZ, color, v.TU, v.TV});
  Draw(gpu::Primitive::TriangleList, vertices,
       std::span<const uint16_t>(walls.Indices().data(), walls.Indices().size()));
}

// Even-odd filling: the fan inverts the stencil where it covers an odd number of times, then the
// cover quad is drawn where the stencil is set, so holes stay open. The fan is drawn without
// texture and alpha test: a transparent texel under it would otherwise flip no stencil bit.
void TdvDirectXCanvas::DrawStencilFace(std::span<const TdvColorVertex> fan,
                                       std::span<const uint16_t> fan_indices,
                                       std::span<const TdvColorVertex> cover,
                                       std::span<const uint16_t> cover_indices) {
  if (!m_device || fan_indices.empty())
    return;
  gpu::Device &d = *m_device;
  using gpu::RenderState;
  // Has to be a copy: the calls below change the device's state, and the old values are needed
  // twice further down.
  const gpu::DeviceState saved = d.state();
  d.set_render_state(RenderState::StencilEnable, 1u);
  // Stencil bits left by the previous face would count towards this one's odd or even coverage.
  d.clear(gpu::ClearFlags::Stencil, 0, 1, 0);
  d.set_render_state(RenderState::StencilFunc, gpu::Compare::Always);
  // Where the fan covers a pixel once, all its stencil bits are set; a second cover turns them
  // back to 0. A hole's contour over the outer one therefore ends at 0 and stays open.
  d.set_render_state(RenderState::StencilPass, gpu::StencilOp::Invert);
  d.set_render_state(RenderState::StencilFail, gpu::StencilOp::Keep);
  d.set_render_state(RenderState::StencilZFail, gpu::StencilOp::Keep);
  d.set_render_state(RenderState::StencilMask, 0xFFFFFFFFu);
  d.set_render_state(RenderState::StencilWriteMask, 0xFFFFFFFFu);
  d.set_render_state(RenderState::ColorWriteEnable, 0u);
  d.set_render_state(RenderState::ZWriteEnable, 0u);
  d.set_render_state(RenderState::AlphaTestEnable, 0u);
  // Set on the device directly and put back from the saved values before the cover is drawn, so
  // the cover again has the material's texture mode.
  d.set_stage_state(gpu::StageState::ColorOp, gpu::TextureOp::SelectArg2);
  d.set_stage_state(gpu::StageState::AlphaOp, gpu::TextureOp::SelectArg2);
  d.set_stage_state(gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  d.set_stage_state(gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
  Draw(gpu::Primitive::TriangleList, fan, fan_indices);
  d.set_render_state(RenderState::ColorWriteEnable, gpu::color_write::All);
  d.set_render_state(RenderState::AlphaTestEnable, saved.get(RenderState::AlphaTestEnable));
  for (gpu::StageState st : {gpu::StageState::ColorOp, gpu::StageState::AlphaOp,
                             gpu::StageState::ColorArg2, gpu::StageState::AlphaArg2})
    d.set_stage_state(st, saved.get(st));
  d.set_render_state(RenderState::StencilFunc, gpu::Compare::NotEqual);
  d.set_render_state(RenderState::StencilRef, 0u);
  d.set_render_state(RenderState::StencilPass, gpu::StencilOp::Keep);
  // The cover writes depth whatever the caller had set, since the fan wrote none; the caller's
  // setting returns at the end.
  d.set_render_state(RenderState::ZWriteEnable, 1u);
  Draw(gpu::Primitive::TriangleList, cover, cover_indices);
  d.set_render_state(RenderState::StencilEnable, 0u);
  d.set_render_state(RenderState::ZWriteEnable, saved.get(RenderState::ZWriteEnable));
}

// --- text
// ------------------------------------------------------------------------------------------

void TdvDirectXCanvas::FillText(WideStringView text, float x, float y, float opacity) {
  // Draws the text as one textured quad per visible glyph, moving x along as the pen. Texture,
  // modulate mode and texture transform are left set for the glyphs on return.
  if (text.empty() || !m_device)
    return;
  if (StateOn(dvStateScreenMatrix)) { // whole pixels after the world's translation
    // Rounds the final position, not the local one: with a translation of 10.3 and x = 5, 15.3
    // becomes 15 and x becomes 4.7, which the world matrix moves to exactly 15.
    const float m41 = WorldMatrix().m[3][0], m42 = WorldMatrix().m[3][1];
    x = std::nearbyint(m41 + x) - m41;
    y = std::nearbyint(m42 + y) - m42;
  }
  TdvInternalFont *atlas = m_atlases->Fetch(*Font(), text);
  if (!atlas)
    return;
  // The atlas bitmap goes the same way as a material's texture, so glyphs added to it since the
  // last draw are uploaded here if it is marked as changed.
  UpdateBitmap(atlas->bitmap.get());
  const gpu::TextureId texture = TextureOf(atlas->bitmap.get());
  if (!texture)
    return;
  SetState(dvStateTextureModulate);
  m_device->set_texture(texture);
  m_device->set_stage_state(gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
  const bool screen = StateOn(dvStateScreenMatrix);
  const TdvColor color = VertexColor(opacity);
  std::vector<TdvColorVertex> vertices;
  std::vector<uint16_t> indices;
  auto flush = [&] {
    Draw(gpu::Primitive::TriangleList, vertices, indices);
    vertices.clear();
    indices.clear();
  };
  for (char32_t code : TdvGlyphAtlasCache::CodePoints(text)) {
    // Control characters, line breaks among them, neither draw nor move the pen; the text stays on
    // one line.
    if (code < 32)
      continue;
    const auto found = atlas->glyphs.find(code);
    if (found == atlas->glyphs.end() || !found->second.present)
      continue; // beyond the font
    const TdvGlyph &g = found->second;
    const float cw = static_cast<float>(g.width), ch = static_cast<float>(g.height);
    // A space only moves the pen and needs no quad.
    if (code == 32) {
      x += static_cast<float>(g.left_bearing + g.width + g.right_bearing);
      continue;
    }
    x += static_cast<float>(g.left_bearing);
    const uint16_t base = static_cast<uint16_t>(vertices.size());
    if (screen) {
      // Pixel centres lie on whole coordinates: the cell's edge goes half a pixel before the pen,
      // so texel k lands on pixel x + k.
      const float l = x - 0.5f, t = y - 0.5f;
      vertices.push_back({l, t, 0, 0, 0, 0, color, g.u1, g.v1});
      vertices.push_back({l + cw, t, 0, 0, 0, 0, color, g.u2, g.v1});
      vertices.push_back({l + cw, t + ch, 0, 0, 0, 0, color, g.u2, g.v2});
      vertices.push_back({l, t + ch, 0, 0, 0, 0, color, g.u1, g.v2});
    } else {
      // In the scene the text stands in the plane y = 0 with its top towards +Z, so the upper
      // texture edge goes with the larger z. A glyph 50 pixels high is 50 x 0.02 = 1 unit high.
      constexpr float k = 0.02f; // scene units a pixel
      vertices.push_back({k * x, 0, k * (y + ch), 0, 0, 0, color, g.u1, g.v1});
      vertices.push_back({k * (x + cw), 0, k * (y + ch), 0, 0, 0, color, g.u2, g.v1});
      vertices.push_back({k * (x + cw), 0, k * y, 0, 0, 0, color, g.u2, g.v2});
      vertices.push_back({k * x, 0, k * y, 0, 0, 0, color, g.u1, g.v2});
    }
    for (int i : {0, 1, 3, 3, 1, 2})
      indices.push_back(static_cast<uint16_t>(base + i));
    x += cw + static_cast<float>(g.right_bearing);
    // Indices have 16 bits, so the batch is drawn before they could overflow: at 65532 vertices,
    // which is 16383 glyphs, four more would make 65536.
    if (vertices.size() + 4 > 65535)
      flush();
  }
  if (!indices.empty())
    flush();
}

// Adds up the same glyph advances as FillText and skips the same characters, so the two must
// change together. The result is in font pixels, one line high, without the 0.02 scale of text in
// the scene. Without a device or an atlas it is zero.
TdvPoint TdvDirectXCanvas::TextSize(WideStringView text) {
  if (text.empty() || !m_device)
    return {};
  const TdvInternalFont *atlas = m_atlases->Fetch(*Font(), text);
  if (!atlas)
    return {};
  float width = 0;
  for (char32_t code : TdvGlyphAtlasCache::CodePoints(text)) {
    if (code < 32)
      continue;
    const auto found = atlas->glyphs.find(code);
    if (found != atlas->glyphs.end() && found->second.present)
      width += static_cast<float>(found->second.left_bearing + found->second.width +
                                  found->second.right_bearing);
  }
  return {width, static_cast<float>(atlas->line_height), 0};
}

// --- the default canvas
// ---------------------------------------------------------------------------

namespace {
// The driver in set is only borrowed, while gl is owned. The opened flag records the attempt and
// not its success, so a driver that could not be opened is not tried again on each call.
struct CanvasDriver {
  gpu::Driver *set = nullptr;
  bool opened = false;
  std::unique_ptr<gpu::Driver> gl;
};
CanvasDriver &TheDriver() {
  static CanvasDriver driver;
  return driver;
}
} // namespace

// A driver given through dvSetCanvasDriver wins, and the OpenGL one is then not even opened. The
// result is null when no driver can be had.
gpu::Driver *dvCanvasDriver() {
  CanvasDriver &d = TheDriver();
  if (d.set)
    return d.set;
  if (!d.opened) {
    d.opened = true;
    d.gl = gpu::open_gl_driver();
  }
  return d.gl.get();
}

// Null returns to the OpenGL driver. Canvases keep the pointer they were built with, so the change
// affects only new ones, and a driver set here must outlive the canvases made with it.
void dvSetCanvasDriver(gpu::Driver *driver) { TheDriver().set = driver; }

// Makes the canvas even when dvCanvasDriver gives null; callers then learn from BeginScene that
// nothing can be drawn.
TOwned<TdvCanvas> dvNewDirectXCanvas(plat::Window *window, int width, int height, bool transparency,
                                     TdvQuality quality) {
  return MakeOwned<TdvDirectXCanvas>(dvCanvasDriver(), window, width, height, transparency,
                                     quality);
}
