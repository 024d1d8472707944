/*
 * Checks arguments, handles and stored state, then passes the work to the on_ hooks of a back end.
 * Resources live in maps keyed by ids, and a creation is entered there only after its hook has
 * accepted it. The state setters share one path: validate, mark the entry in a block being
 * recorded, tell an observing back end, store the value, and flag the dirty groups it affects.
 * draw_indexed brings this together: it tests the bound buffers, ranges, transforms and vertex
 * data before on_draw sees the call. The device keeps its own bytes of each buffer, which lock
 * hands out and drawing reads.
 */
#include "platform/gpu/device.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace plat::gpu {
namespace {

// A single NaN or infinity in any of these makes check_draw refuse the whole draw.
bool VertexFinite(const Vertex &v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.nx) &&
         std::isfinite(v.ny) && std::isfinite(v.nz) && std::isfinite(v.u) && std::isfinite(v.v);
}

} // namespace

// The dirty group each render state belongs to; 0 for the states that change nothing drawn.
uint32_t Device::dirty_group(RenderState state) {
  // set_render_state ORs the result into m_dirty, so a 0 still stores the value but flags nothing.
  switch (state) {
  case RenderState::Lighting:
  case RenderState::Ambient:
  case RenderState::NormalizeNormals:
  case RenderState::ColorVertex:
  case RenderState::DiffuseMaterialSource:
  case RenderState::AmbientMaterialSource:
  case RenderState::SpecularMaterialSource:
  case RenderState::EmissiveMaterialSource:
    return DirtyLighting;
  case RenderState::ZEnable:
  case RenderState::ZFunc:
  case RenderState::ZWriteEnable:
    return DirtyDepth;
  case RenderState::StencilEnable:
  case RenderState::StencilFunc:
  case RenderState::StencilRef:
  case RenderState::StencilMask:
  case RenderState::StencilWriteMask:
  case RenderState::StencilPass:
  case RenderState::StencilFail:
  case RenderState::StencilZFail:
    return DirtyStencil;
  case RenderState::AlphaBlendEnable:
  case RenderState::SrcBlend:
  case RenderState::DestBlend:
  case RenderState::SeparateAlphaBlendEnable:
  case RenderState::SrcBlendAlpha:
  case RenderState::DestBlendAlpha:
    return DirtyBlend;
  case RenderState::CullMode:
  case RenderState::FillMode:
    return DirtyRaster;
  case RenderState::ColorWriteEnable:
    return DirtyColorMask;
  case RenderState::ShadeMode:
  case RenderState::AlphaTestEnable:
  case RenderState::AlphaFunc:
  case RenderState::AlphaRef:
    return DirtyFragment;
  default:
    return 0;
  }
}

bool Capabilities::supports_samples(int samples) const {
  // Zero samples is accepted even when the list does not name it.
  return samples == 0 ||
         std::find(sample_counts.begin(), sample_counts.end(), samples) != sample_counts.end();
}

bool params_fit(const DeviceParams &params, const Capabilities &caps) {
  // The kind is compared with both enumerators because a cast integer could hold some other value.
  return params.width >= 1 && params.height >= 1 && params.width <= caps.max_target_size &&
         params.height <= caps.max_target_size && caps.supports_samples(params.samples) &&
         (params.kind == DeviceKind::Extended || params.kind == DeviceKind::Plain);
}

Device::Device(DeviceKind kind, Capabilities caps, IntSize back_buffer, int samples)
    : m_kind(kind), m_caps(std::move(caps)), m_target(TargetId{1}) {
  // Id 1 is the back buffer. reset rewrites this same entry, so a handle to it stays usable after
  // a change of size.
  m_targets[1] = {back_buffer, samples};
}

Device::~Device() = default;

bool Device::sizes_ok(int width, int height, int limit) const {
  return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

bool Device::samples_ok(int samples) const { return m_caps.supports_samples(samples); }

DeviceStatus Device::status() { return on_status(); }

void Device::reset_state() {
  // Resources and recorded blocks are kept; only bindings and state values go back to their start.
  // All dirty bits are set because nothing sent to the back end earlier can be assumed to match.
  m_state = DeviceState::Defaults();
  m_transforms_finite = true;
  m_vertex_buffer = {};
  m_index_buffer = {};
  m_target = back_buffer();
  m_dirty = DirtyAll;
}

bool Device::reset(int width, int height, int samples) {
  // All the refusals come before any member changes, so a reset that returns false leaves sizes,
  // locks and state as they were.
  if (m_recording || !sizes_ok(width, height, m_caps.max_target_size) || !samples_ok(samples))
    return false;
  if (on_status() == DeviceStatus::Lost)
    return false;
  // A Plain device must have released everything it created first; the target count is compared
  // with 1 because the back buffer is always in the map. The other kind keeps its resources across
  // the reset.
  if (m_kind == DeviceKind::Plain &&
      (!m_textures.empty() || !m_buffers.empty() || !m_blocks.empty() || m_targets.size() > 1))
    return false;
  if (!on_reset({width, height}, samples))
    return false;
  m_targets[1] = {{width, height}, samples};
  // Locks do not survive a reset: a later unlock returns false, and the buffer can be locked
  // again.
  for (auto &[id, buffer] : m_buffers)
    buffer.locked = false;
  reset_state();
  // reset_state only assigns m_target, so the back end has to be told of the binding here.
  on_set_target(m_target);
  return true;
}

// --- targets -------------------------------------------------------------------------------

TargetId Device::create_target(int width, int height, int samples) {
  if (!sizes_ok(width, height, m_caps.max_target_size) || !samples_ok(samples))
    return {};
  // The id is drawn before the hook runs so that the back end can file its object under it. If the
  // hook fails, the id is simply not used and the map stays unchanged.
  const TargetId id{next_id()};
  if (!on_create_target(id, {width, height}, samples))
    return {};
  m_targets[id.value] = {{width, height}, samples};
  return id;
}

void Device::release_target(TargetId target) {
  if (target == back_buffer() || !m_targets.contains(target.value))
    return;
  // The back buffer is bound first, so the back end does not release a target that is still
  // current.
  if (m_target == target)
    set_target(back_buffer());
  on_release_target(target);
  m_targets.erase(target.value);
}

bool Device::set_target(TargetId target) {
  if (!m_targets.contains(target.value))
    return false;
  m_target = target;
  on_set_target(target);
  m_dirty |= DirtyTarget;
  return true;
}

IntSize Device::target_size(TargetId target) const {
  const auto it = m_targets.find(target.value);
  return it == m_targets.end() ? IntSize{} : it->second.size;
}

int Device::target_samples(TargetId target) const {
  const auto it = m_targets.find(target.value);
  return it == m_targets.end() ? 0 : it->second.samples;
}

bool Device::clear(ClearFlags flags, uint32_t argb, float depth, uint32_t stencil) {
  // Only the three lowest bits are accepted, so 7 is the largest value. Depth must be finite
  // before the clamp, because std::clamp would pass a NaN through.
  if (flags == ClearFlags::None || static_cast<uint32_t>(flags) > 7 || !std::isfinite(depth))
    return false;
  if (on_status() != DeviceStatus::Ok)
    return false;
  return on_clear(flags, argb, std::clamp(depth, 0.0f, 1.0f), stencil);
}

bool Device::read_back(TargetId target, void *dest, int pitch, int rows) {
  const auto it = m_targets.find(target.value);
  if (it == m_targets.end() || !dest)
    return false;
  const IntSize size = it->second.size;
  // Pitch is in bytes at 4 per pixel. Dividing it avoids overflow in width * 4 and also refuses
  // negative pitches; for a width of 100, 400 is the smallest that passes.
  if (pitch / 4 < size.width || rows < size.height)
    return false;
  if (on_status() != DeviceStatus::Ok)
    return false;
  return on_read_back(target, static_cast<uint8_t *>(dest), pitch);
}

bool Device::write_target(const void *pixels, int pitch, int rows) {
  const IntSize size = target_size(m_target);
  if (!pixels || pitch / 4 < size.width || rows < size.height)
    return false;
  if (on_status() != DeviceStatus::Ok)
    return false;
  // Flagged before the hook runs, so the state is sent again even when the upload fails.
  m_dirty |= DirtyAll; // the upload borrows the pipeline
  return on_write_target(static_cast<const uint8_t *>(pixels), pitch);
}

bool Device::present() {
  if (on_status() != DeviceStatus::Ok)
    return false;
  return on_present();
}

void Device::finish() { on_finish(); }

// --- state ---------------------------------------------------------------------------------

bool Device::set_render_state(RenderState state, uint32_t value) {
  // Validation has to come first, as the state is then used as a shift count and an array index.
  if (!is_valid_render_state(state, value))
    return false;
  const auto i = static_cast<size_t>(state);
  // The bit marks this entry as part of the block; apply_state_block replays marked entries and
  // ignores the rest of the block's values.
  if (m_recording)
    m_recording->render |= uint64_t{1} << i;
  // An observing back end hears of every valid call, including one that sets the value already
  // stored.
  if (observed())
    on_render_state(state, value);
  uint32_t &slot = write_state().render[i];
  if (slot != value) {
    slot = value;
    // Recording flags nothing. When the block is applied, this same setter runs with recording off
    // and flags what really changes.
    if (!m_recording)
      m_dirty |= dirty_group(state);
  }
  return true;
}

bool Device::set_transform(TransformKind kind, const Matrix &matrix) {
  const auto i = static_cast<size_t>(kind);
  // The conversion to size_t turns a negative kind into a huge number, so one comparison covers
  // both ends.
  if (i >= static_cast<size_t>(kTransformCount))
    return false;
  if (m_recording)
    m_recording->transforms |= 1u << i;
  if (observed())
    on_transform(kind, matrix);
  write_state().transforms[i] = matrix;
  if (!m_recording) {
    // Finiteness is worked out here, once per change, so that draw_indexed only reads a flag. The
    // texture transform is left out because it matters only while texture transforms are switched
    // on, which the draw tests itself.
    m_transforms_finite = m_state.get(TransformKind::World).finite() &&
                          m_state.get(TransformKind::View).finite() &&
                          m_state.get(TransformKind::Projection).finite();
    // Matrices are not compared with the old value, so each call flags the transforms; a new view
    // flags the lights as well.
    m_dirty |= kind == TransformKind::View ? DirtyTransforms | DirtyLights : DirtyTransforms;
  }
  return true;
}

bool Device::set_stage_state(StageState state, uint32_t value) {
  if (!is_valid_stage_state(state, value))
    return false;
  const auto i = static_cast<size_t>(state);
  if (m_recording)
    m_recording->stage |= 1u << i;
  if (observed())
    on_stage_state(state, value);
  uint32_t &slot = write_state().stage[i];
  if (slot != value) {
    slot = value;
    if (!m_recording)
      m_dirty |= DirtyFragment | DirtyBlend | DirtyTransforms;
  }
  return true;
}

bool Device::set_sampler_state(SamplerState state, uint32_t value) {
  if (!is_valid_sampler_state(state, value))
    return false;
  const auto i = static_cast<size_t>(state);
  if (m_recording)
    m_recording->sampler |= 1u << i;
  if (observed())
    on_sampler_state(state, value);
  uint32_t &slot = write_state().sampler[i];
  if (slot != value) {
    slot = value;
    if (!m_recording)
      m_dirty |= DirtySampler;
  }
  return true;
}

bool Device::set_light(int index, const Light &light) {
  // The range test also keeps the shift by index below within bounds.
  if (index < 0 || index >= kMaxLights || !is_valid_light(light))
    return false;
  if (m_recording)
    m_recording->lights |= 1u << index;
  if (observed())
    on_light(index, light);
  write_state().lights[static_cast<size_t>(index)] = light;
  if (!m_recording)
    m_dirty |= DirtyLights;
  return true;
}

bool Device::enable_light(int index, bool on) {
  if (index < 0 || index >= kMaxLights)
    return false;
  // Switching a light is recorded apart from its parameters, so a block can turn a light on or off
  // without replacing its values.
  if (m_recording)
    m_recording->light_enables |= 1u << index;
  if (observed())
    on_light_enable(index, on);
  uint32_t &bits = write_state().enabled_lights;
  // With lights 0 and 2 on (binary 101), enabling light 1 gives 111; disabling light 0 instead
  // gives 100.
  bits = on ? (bits | 1u << index) : (bits & ~(1u << index));
  if (!m_recording)
    m_dirty |= DirtyLights;
  return true;
}

bool Device::set_material(const Material &material) {
  if (!is_valid_material(material))
    return false;
  if (m_recording)
    m_recording->material = true;
  if (observed())
    on_material(material);
  write_state().material = material;
  if (!m_recording)
    m_dirty |= DirtyLighting;
  return true;
}

bool Device::set_texture(TextureId texture) {
  // An empty id is allowed and unbinds the texture; any other id must name a live one.
  if (texture && !m_textures.contains(texture.value))
    return false;
  if (m_recording)
    m_recording->texture = true;
  if (observed())
    on_texture(texture);
  TextureId &slot = write_state().texture;
  if (slot != texture) {
    slot = texture;
    if (!m_recording)
      m_dirty |= DirtyTexture | DirtyFragment | DirtyBlend;
  }
  return true;
}

// --- state blocks --------------------------------------------------------------------------

bool Device::begin_state_block() {
  if (m_recording)
    return false;
  m_recording = std::make_unique<StateBlock>();
  // The block starts as a full copy of the current state with no entries marked, so values never
  // set during recording are carried along but not replayed.
  m_recording->values = m_state;
  on_state_block(BlockEvent::Begin, {});
  return true;
}

StateBlockId Device::end_state_block() {
  if (!m_recording)
    return {};
  const StateBlockId id{next_id()};
  // Moving the pointer out leaves m_recording null, and that is what ends the recording; the End
  // event is sent after this.
  m_blocks[id.value] = std::move(m_recording);
  on_state_block(BlockEvent::End, id);
  return id;
}

bool Device::apply_state_block(StateBlockId block) {
  const auto it = m_blocks.find(block.value);
  // Refused during a recording, since the setters used below would mark their entries in the block
  // being recorded.
  if (it == m_blocks.end() || m_recording)
    return false;
  const StateBlock &b = *it->second;
  // The replay goes through the public setters, so validation, comparison with the current value
  // and dirty flags work as for direct calls. m_applying is raised just for its length and lowered
  // before the Apply event.
  m_applying = true;
  for (int i = 0; i < kRenderStateCount; ++i)
    if (b.render >> i & 1)
      set_render_state(static_cast<RenderState>(i), b.values.render[static_cast<size_t>(i)]);
  for (int i = 0; i < kTransformCount; ++i)
    if (b.transforms >> i & 1)
      set_transform(static_cast<TransformKind>(i), b.values.transforms[static_cast<size_t>(i)]);
  for (int i = 0; i < kStageStateCount; ++i)
    if (b.stage >> i & 1)
      set_stage_state(static_cast<StageState>(i), b.values.stage[static_cast<size_t>(i)]);
  for (int i = 0; i < kSamplerStateCount; ++i)
    if (b.sampler >> i & 1)
      set_sampler_state(static_cast<SamplerState>(i), b.values.sampler[static_cast<size_t>(i)]);
  for (int i = 0; i < kMaxLights; ++i) {
    if (b.lights >> i & 1)
      set_light(i, b.values.lights[static_cast<size_t>(i)]);
    if (b.light_enables >> i & 1)
      enable_light(i, b.values.light_enabled(i));
  }
  if (b.material)
    set_material(b.values.material);
  // A texture is the one entry whose validity can lapse after recording, so this is the one result
  // tested.
  if (b.texture && !set_texture(b.values.texture))
    set_texture({}); // the recorded texture was released since
  m_applying = false;
  on_state_block(BlockEvent::Apply, block);
  return true;
}

void Device::release_state_block(StateBlockId block) {
  // erase returns the number removed, so an unknown or already released id sends no event.
  if (m_blocks.erase(block.value))
    on_state_block(BlockEvent::Release, block);
}

// --- textures ------------------------------------------------------------------------------

TextureId Device::create_texture(int width, int height, Alpha alpha) {
  // Textures have their own size limit, separate from the one for targets.
  if (!sizes_ok(width, height, m_caps.max_texture_size) ||
      (alpha != Alpha::Straight && alpha != Alpha::Premultiplied))
    return {};
  const TextureId id{next_id()};
  if (!on_create_texture(id, {width, height}, alpha))
    return {};
  m_textures[id.value] = {{width, height}, alpha};
  return id;
}

bool Device::write_texture(TextureId texture, const IntRect &area, const void *pixels, int pitch) {
  const TextureInfo *info = texture_info(texture);
  if (!info || !pixels || area.empty())
    return false;
  // The area must lie wholly inside the texture; it is not clipped, as that would also mean
  // shifting the caller's pixel pointer.
  if (!IntRect::FromSize(0, 0, info->size.width, info->size.height).contains(area))
    return false;
  if (pitch / 4 < area.width())
    return false;
  return on_write_texture(texture, area, static_cast<const uint8_t *>(pixels), pitch);
}

void Device::release_texture(TextureId texture) {
  if (!m_textures.contains(texture.value))
    return;
  // The binding is cleared straight in m_state, not through set_texture, so a recording in
  // progress does not take it up. Blocks may still hold the id, which apply_state_block handles.
  if (m_state.texture == texture) {
    m_state.texture = {};
    m_dirty |= DirtyTexture | DirtyFragment | DirtyBlend;
  }
  on_release_texture(texture);
  m_textures.erase(texture.value);
}

IntSize Device::texture_size(TextureId texture) const {
  const TextureInfo *info = texture_info(texture);
  return info ? info->size : IntSize{};
}

// The pointer leads into the map, so it must not be kept past the texture's release.
const Device::TextureInfo *Device::texture_info(TextureId texture) const {
  const auto it = m_textures.find(texture.value);
  return it == m_textures.end() ? nullptr : &it->second;
}

// --- buffers -------------------------------------------------------------------------------

BufferId Device::create_buffer(BufferKind kind, uint32_t bytes) {
  if (bytes == 0 || bytes > kMaxBufferBytes)
    return {};
  // The nothrow form turns lack of memory into an empty id, and the trailing parentheses zero the
  // bytes, so a buffer drawn before it is written holds defined values.
  std::unique_ptr<std::byte[]> data(new (std::nothrow) std::byte[bytes]());
  if (!data)
    return {};
  const BufferId id{next_id()};
  if (!on_create_buffer(id, kind, reinterpret_cast<const uint8_t *>(data.get()), bytes))
    return {};
  BufferInfo &info = m_buffers[id.value];
  info.kind = kind;
  info.size = bytes;
  // Moving the unique_ptr does not move the bytes, so the address given to on_create_buffer stays
  // the same.
  info.data = std::move(data);
  return id;
}

BufferId Device::create_vertex_buffer(uint32_t bytes) {
  return create_buffer(BufferKind::Vertex, bytes);
}

BufferId Device::create_index_buffer(uint32_t bytes) {
  return create_buffer(BufferKind::Index, bytes);
}

void *Device::lock(BufferId buffer, uint32_t offset, uint32_t bytes, LockMode mode) {
  const auto it = m_buffers.find(buffer.value);
  if (it == m_buffers.end())
    return nullptr;
  BufferInfo &info = it->second;
  // One lock at a time for each buffer. The sum is taken in 64 bits, since offset 4294967295 plus
  // 2 would wrap to 1 in 32 bits and pass.
  if (info.locked || bytes == 0 || uint64_t{offset} + bytes > info.size)
    return nullptr;
  if (mode != LockMode::Append && mode != LockMode::Discard)
    return nullptr;
  if (!on_lock(buffer, info.kind, offset, bytes, mode))
    return nullptr;
  // The range and mode are stored so that unlock can tell the back end exactly which bytes may
  // have changed.
  info.locked = true;
  info.lock_offset = offset;
  info.lock_bytes = bytes;
  info.lock_mode = mode;
  // The caller writes into the device's own copy, the same bytes draw_indexed later checks and
  // passes on.
  return info.data.get() + offset;
}

bool Device::unlock(BufferId buffer) {
  const auto it = m_buffers.find(buffer.value);
  if (it == m_buffers.end() || !it->second.locked)
    return false;
  BufferInfo &info = it->second;
  // Cleared before the hook runs, so a failed upload does not leave the buffer locked. The hook
  // gets the start of the buffer, with the locked offset beside it.
  info.locked = false;
  return on_unlock(buffer, info.kind, reinterpret_cast<const uint8_t *>(info.data.get()),
                   info.lock_offset, info.lock_bytes, info.lock_mode);
}

void Device::release_buffer(BufferId buffer) {
  if (!m_buffers.contains(buffer.value))
    return;
  // Bindings to the buffer are dropped before it is erased, so no later draw looks up a released
  // id.
  if (m_vertex_buffer == buffer || m_index_buffer == buffer) {
    if (m_vertex_buffer == buffer)
      m_vertex_buffer = {};
    if (m_index_buffer == buffer)
      m_index_buffer = {};
    m_dirty |= DirtyStreams;
  }
  on_release_buffer(buffer);
  m_buffers.erase(buffer.value);
}

uint32_t Device::buffer_size(BufferId buffer) const {
  const auto it = m_buffers.find(buffer.value);
  return it == m_buffers.end() ? 0 : it->second.size;
}

bool Device::set_vertex_buffer(BufferId buffer) {
  if (buffer) {
    const auto it = m_buffers.find(buffer.value);
    // Checking the kind keeps an index buffer from being read as vertices; set_index_buffer does
    // the reverse.
    if (it == m_buffers.end() || it->second.kind != BufferKind::Vertex)
      return false;
  }
  // The hook gets the pair as it will be after the call, even when nothing changes; only a real
  // change flags the streams.
  on_streams(buffer, m_index_buffer);
  if (m_vertex_buffer != buffer) {
    m_vertex_buffer = buffer;
    m_dirty |= DirtyStreams;
  }
  return true;
}

bool Device::set_index_buffer(BufferId buffer) {
  if (buffer) {
    const auto it = m_buffers.find(buffer.value);
    if (it == m_buffers.end() || it->second.kind != BufferKind::Index)
      return false;
  }
  on_streams(m_vertex_buffer, buffer);
  if (m_index_buffer != buffer) {
    m_index_buffer = buffer;
    m_dirty |= DirtyStreams;
  }
  return true;
}

// --- drawing -------------------------------------------------------------------------------

bool Device::draw_indexed(Primitive primitive, int base_vertex, uint32_t min_index,
                          uint32_t vertex_count, uint32_t start_index, uint32_t primitive_count) {
  if (m_recording || primitive_count == 0 || vertex_count == 0)
    return false;
  if (primitive != Primitive::LineList && primitive != Primitive::TriangleList)
    return false;
  const auto vb = m_buffers.find(m_vertex_buffer.value);
  const auto ib = m_buffers.find(m_index_buffer.value);
  // An unbound buffer fails the lookup, and a locked one is refused because its contents may be
  // half written.
  if (vb == m_buffers.end() || ib == m_buffers.end() || vb->second.locked || ib->second.locked)
    return false;
  const uint64_t index_count =
      uint64_t{primitive_count} * (primitive == Primitive::LineList ? 2u : 3u);
  // Indices are 16 bits wide: 10 triangles from start index 6 need 36 indices, so the buffer must
  // hold at least 72 bytes. The 64-bit count keeps a huge primitive_count from wrapping.
  if (uint64_t{start_index} + index_count > ib->second.size / sizeof(uint16_t))
    return false;
  // A negative base_vertex is allowed while the sum is not below zero: base -4 with min_index 4
  // starts at vertex 0.
  const int64_t first = int64_t{base_vertex} + min_index;
  if (first < 0 || (uint64_t(first) + vertex_count) * sizeof(Vertex) > vb->second.size)
    return false;
  if (!m_transforms_finite)
    return false;
  // A texture transform that is not finite blocks the draw only while the flags put it to use.
  if (m_state.get(StageState::TextureTransformFlags) != 0 &&
      !m_state.get(TransformKind::Texture).finite())
    return false;
  if (on_status() != DeviceStatus::Ok)
    return false;

  DrawCall call{primitive,
                base_vertex,
                min_index,
                vertex_count,
                start_index,
                primitive_count,
                static_cast<uint32_t>(index_count),
                m_vertex_buffer,
                m_index_buffer,
                {},
                {}};
  // The span begins at the first vertex of the named range, so index i of the call is found at
  // vertices[i - min_index].
  call.vertices = {reinterpret_cast<const Vertex *>(vb->second.data.get()) + first, vertex_count};
  call.indices = {reinterpret_cast<const uint16_t *>(ib->second.data.get()) + start_index,
                  static_cast<size_t>(index_count)};
  // Left until last because it reads every index and vertex of the call, and because the spans it
  // walks rely on the range tests above.
  if (!check_draw(call))
    return false;
  return on_draw(call);
}

bool Device::check_draw(const DrawCall &call) const {
  // Indices beyond the vertices the caller named never reach the back end.
  const uint64_t end = uint64_t{call.min_index} + call.vertex_count;
  // With min_index 4 and 6 vertices, indices 4 to 9 pass. The end is a 64-bit sum, so a large
  // min_index cannot wrap it to a small number.
  for (uint16_t index : call.indices)
    if (index < call.min_index || index >= end)
      return false;
  // All vertices in the named range are tested, including those no index refers to, so one bad
  // unused vertex also refuses the draw.
  return std::all_of(call.vertices.begin(), call.vertices.end(), VertexFinite);
}

} // namespace plat::gpu
