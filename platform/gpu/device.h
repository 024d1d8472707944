#pragma once
// The GPU device: the small drawing device the 3D canvas is written on. It keeps the semantics
// of the system's 3D API: render states by name, world/view/projection transforms, per-vertex
// fixed-function lighting, one texture stage, stencil, state blocks, indexed draws streamed
// through dynamic buffers, and devices that can be lost and reset. Back ends: OpenGL through
// EGL (gl_driver.h) and a recording one for tests (recording_device.h).
//
// Conventions, whatever the back end: pixel centres lie on whole pixel coordinates (a vertex at
// screen position (0, 0) hits the centre of the top-left pixel); projected depth runs 0..1;
// faces are culled by their winding as they appear on the target; textures are sampled with
// v = 0 at their top row; read-backs, uploads and texture writes run top row first. Pixels are
// 32-bit words 0xAARRGGBB (bytes B, G, R, A).
//
// Every call checks its input once, here, and fails cleanly: false, a null handle or nullptr,
// and nothing drawn or changed. No call throws. A device belongs to the thread that made it.

#include "platform/geometry.h"
#include "platform/gpu/device_state.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace plat {
class Window;
}

namespace plat::gpu {

struct DeviceParams {
  DeviceKind kind = DeviceKind::Extended;
  // Frames are shown on this window by present(); null for an offscreen device. The window must
  // outlive the device.
  Window *window = nullptr;
  int width = 1, height = 1; // the back buffer
  int samples = 0;           // 0 for none, else one of Capabilities::sample_counts
};

struct Capabilities {
  // Multisampling of BGRA8 targets, as the driver lists it (ascending; counts below 2 left out).
  std::vector<int> sample_counts;
  int max_texture_size = 0; // largest side of a texture
  int max_target_size = 0;  // largest side of a target
  std::string version;      // "4.5 (Core Profile) Mesa 22.3.6"
  std::string renderer;     // "llvmpipe (LLVM 15.0.6, 256 bits)"
  // The extensions the back end relies on, for the record.
  std::vector<std::string> extensions;

  bool supports_samples(int samples) const;
};

// Whether a driver with these capabilities can make a device for Params (kind, size, samples).
bool params_fit(const DeviceParams &params, const Capabilities &caps);

enum class BufferKind : uint8_t { Vertex, Index };
// How present() shows frames: not at all (offscreen), on the window's GPU surface, or on the
// window from read-back pixels (a window system without a surface for the window's visual).
enum class Presentation : uint8_t { Offscreen, WindowSurface, WindowPixels };
enum class BlockEvent : uint8_t { Begin, End, Apply, Release };

class Device {
public:
  virtual ~Device();
  Device(const Device &) = delete;
  Device &operator=(const Device &) = delete;

  DeviceKind kind() const { return m_kind; }
  const Capabilities &capabilities() const { return m_caps; }
  Presentation presentation() const { return m_presentation; }

  // --- the device -------------------------------------------------------------------------
  // Lost: nothing can be drawn now (calls that draw fail). NeedsReset: reset() brings it back.
  DeviceStatus status();
  // A new back buffer size and multisampling (the device's reset). Every state returns to its
  // default and the texture, buffers and target are unbound (the back buffer becomes current);
  // an extended device keeps its objects. False for a size or sample count the device does not
  // take, while lost, while a state block is being recorded, and for a plain device while any
  // texture, buffer, extra target or state block is alive.
  bool reset(int width, int height, int samples);

  // --- targets: BGRA8 colour with 24-bit depth and 8-bit stencil ---------------------------
  // The target frames are drawn into and present() shows; current after creation and reset.
  TargetId back_buffer() const { return TargetId{1}; }
  // An offscreen target of any size up to max_target_size; samples 0 or a supported count.
  TargetId create_target(int width, int height, int samples);
  // The back buffer cannot be released; a released current target makes the back buffer current.
  void release_target(TargetId target);
  // Draws and clears go to the whole of the current target (the viewport is the whole target).
  bool set_target(TargetId target);
  TargetId target() const { return m_target; }
  IntSize target_size(TargetId target) const;
  int target_samples(TargetId target) const; // 0 for none or an unknown target

  // Clears the whole current target, whatever the colour, depth and stencil write states say.
  bool clear(ClearFlags flags, uint32_t argb, float depth, uint32_t stencil);
  // Copies a target's pixels (resolved when multisampled) into Dest, top row first, Pitch bytes
  // apart. False when Pitch is below width x 4 or Rows below the target's height.
  bool read_back(TargetId target, void *dest, int pitch, int rows);
  // Replaces the current target's colour with a picture of its size (top row first, Pitch bytes
  // apart); depth and stencil stay. False when Pitch or Rows are too small.
  bool write_target(const void *pixels, int pitch, int rows);
  // Shows the back buffer on the device's window (stretched to it); nothing for an offscreen
  // device. Never waits for the display's refresh.
  bool present();
  // Waits until everything drawn so far is done.
  void finish();

  // --- state -------------------------------------------------------------------------------
  // Setters store a value the state accepts (device_state.h) and return false otherwise; while a
  // state block is recorded they go into the block and leave the device as it was.
  bool set_render_state(RenderState state, uint32_t value);
  template <class E>
  requires std::is_enum_v<E>
  bool set_render_state(RenderState state, E value) {
    return set_render_state(state, static_cast<uint32_t>(value));
  }
  bool set_transform(TransformKind kind, const Matrix &matrix);
  bool set_stage_state(StageState state, uint32_t value);
  template <class E>
  requires std::is_enum_v<E>
  bool set_stage_state(StageState state, E value) {
    return set_stage_state(state, static_cast<uint32_t>(value));
  }
  bool set_sampler_state(SamplerState state, uint32_t value);
  template <class E>
  requires std::is_enum_v<E>
  bool set_sampler_state(SamplerState state, E value) {
    return set_sampler_state(state, static_cast<uint32_t>(value));
  }
  // Lights 0..7, in world space; each is switched on and off on its own.
  bool set_light(int index, const Light &light);
  bool enable_light(int index, bool on);
  bool set_material(const Material &material);
  // The texture of stage 0; a null id for none. Stage operations that take the texture while
  // there is none take opaque white.
  bool set_texture(TextureId texture);
  const DeviceState &state() const { return m_state; }

  // --- state blocks --------------------------------------------------------------------------
  // Between begin and end, state setters are recorded into a new block instead of changing the
  // device; applying the block later sets what was recorded, in one go.
  bool begin_state_block();
  StateBlockId end_state_block(); // null when no block was being recorded
  bool apply_state_block(StateBlockId block);
  void release_state_block(StateBlockId block);

  // --- textures: BGRA8, one level --------------------------------------------------------------
  // Sides from 1 to max_texture_size; the contents start undefined.
  TextureId create_texture(int width, int height, Alpha alpha);
  // Writes Area (inside the texture) from Pixels, top row first, Pitch bytes apart.
  bool write_texture(TextureId texture, const IntRect &area, const void *pixels, int pitch);
  // A texture still set on stage 0 leaves the stage empty.
  void release_texture(TextureId texture);
  IntSize texture_size(TextureId texture) const;

  // --- dynamic buffers -------------------------------------------------------------------------
  // Vertex buffers hold Vertex records, index buffers 16-bit indices; up to kMaxBufferBytes.
  // A new buffer holds zeros; a discarding lock keeps what the buffer held.
  static constexpr uint32_t kMaxBufferBytes = 1u << 28;
  BufferId create_vertex_buffer(uint32_t bytes);
  BufferId create_index_buffer(uint32_t bytes);
  // Memory for writing Bytes at Offset until unlock(); nullptr when the range lies outside the
  // buffer, the buffer is locked already, or the lock fails.
  void *lock(BufferId buffer, uint32_t offset, uint32_t bytes, LockMode mode);
  bool unlock(BufferId buffer);
  void release_buffer(BufferId buffer);
  uint32_t buffer_size(BufferId buffer) const;
  bool set_vertex_buffer(BufferId buffer);
  bool set_index_buffer(BufferId buffer);
  BufferId vertex_buffer() const { return m_vertex_buffer; }
  BufferId index_buffer() const { return m_index_buffer; }

  // --- drawing -------------------------------------------------------------------------------
  // Draws Primitives lines or triangles from the current index buffer, starting at StartIndex;
  // index i names vertex BaseVertex + i of the vertex buffer and must lie in MinIndex ..
  // MinIndex + VertexCount - 1. Nothing is drawn (false) when an index lies outside that range,
  // the ranges leave the buffers, a buffer is locked, a state block is being recorded, the device
  // is not Ok, a transform or one of the vertices holds a NaN or an infinity, or the back end
  // could not draw.
  bool draw_indexed(Primitive primitive, int base_vertex, uint32_t min_index, uint32_t vertex_count,
                    uint32_t start_index, uint32_t primitive_count);

protected:
  Device(DeviceKind kind, Capabilities caps, IntSize back_buffer, int samples);

  // What changed since the back end last looked (take_dirty).
  enum Dirty : uint32_t {
    DirtyTransforms = 1u << 0, // world, view, projection, texture transform
    DirtyLights = 1u << 1,     // lights, their switches, the view that moves them
    DirtyLighting = 1u << 2,   // lighting switch, ambient, material and its sources, normalizing
    DirtyDepth = 1u << 3,
    DirtyStencil = 1u << 4,
    DirtyBlend = 1u << 5,  // blend states, and texture and stage (premultiplied textures)
    DirtyRaster = 1u << 6, // culling, fill mode
    DirtyColorMask = 1u << 7,
    DirtyFragment = 1u << 8, // alpha test, shading, stage operations, the texture's kind
    DirtySampler = 1u << 9,
    DirtyTexture = 1u << 10,
    DirtyStreams = 1u << 11,
    DirtyTarget = 1u << 12, // the current target or its size
    DirtyAll = (1u << 13) - 1,
  };
  uint32_t take_dirty() {
    const uint32_t d = m_dirty;
    m_dirty = 0;
    return d;
  }
  void mark_dirty(uint32_t bits) { m_dirty |= bits; }
  void set_presentation(Presentation presentation) { m_presentation = presentation; }

  struct DrawCall {
    Primitive primitive;
    int base_vertex;
    uint32_t min_index, vertex_count, start_index, primitive_count, index_count;
    BufferId vertex_buffer, index_buffer;
    std::span<const Vertex> vertices;  // vertices BaseVertex + MinIndex onwards, VertexCount
    std::span<const uint16_t> indices; // the IndexCount indices drawn
  };
  struct TextureInfo {
    IntSize size;
    Alpha alpha;
  };
  const TextureInfo *texture_info(TextureId texture) const;

  // Back-end hooks, called after the checks above passed. A hook that returns false leaves the
  // device as it was.
  virtual DeviceStatus on_status() = 0;
  virtual bool on_reset(IntSize size, int samples) = 0;
  virtual bool on_create_target(TargetId target, IntSize size, int samples) = 0;
  virtual void on_release_target(TargetId target) = 0;
  virtual void on_set_target(TargetId target) = 0;
  virtual bool on_clear(ClearFlags flags, uint32_t argb, float depth, uint32_t stencil) = 0;
  virtual bool on_read_back(TargetId target, uint8_t *dest, int pitch) = 0;
  virtual bool on_write_target(const uint8_t *pixels, int pitch) = 0;
  virtual bool on_present() = 0;
  virtual void on_finish() {}
  virtual bool on_create_texture(TextureId texture, IntSize size, Alpha alpha) = 0;
  virtual bool on_write_texture(TextureId texture, const IntRect &area, const uint8_t *pixels,
                                int pitch) = 0;
  virtual void on_release_texture(TextureId texture) = 0;
  // Data is the buffer's whole contents: zeros at creation, and what the caller wrote at unlock.
  // The back end keeps its copy equal to them, so a draw uses what was checked.
  virtual bool on_create_buffer(BufferId buffer, BufferKind kind, const uint8_t *data,
                                uint32_t bytes) = 0;
  // A back end may refuse a lock.
  virtual bool on_lock(BufferId, BufferKind, uint32_t /*offset*/, uint32_t /*bytes*/, LockMode) {
    return true;
  }
  virtual bool on_unlock(BufferId buffer, BufferKind kind, const uint8_t *data, uint32_t offset,
                         uint32_t bytes, LockMode mode) = 0;
  virtual void on_release_buffer(BufferId buffer) = 0;
  // False when the back end could not draw (its context lost, its state not applied).
  virtual bool on_draw(const DrawCall &call) = 0;

  // Observers of the calls that change state, for back ends that log them; the GL back end reads
  // the dirty groups instead. Calls made while a block is recorded are observed (between its
  // Begin and End); those made by applying a block are not: on_state_block reports the apply.
  virtual void on_render_state(RenderState, uint32_t) {}
  virtual void on_transform(TransformKind, const Matrix &) {}
  virtual void on_stage_state(StageState, uint32_t) {}
  virtual void on_sampler_state(SamplerState, uint32_t) {}
  virtual void on_light(int, const Light &) {}
  virtual void on_light_enable(int, bool) {}
  virtual void on_material(const Material &) {}
  virtual void on_texture(TextureId) {}
  virtual void on_streams(BufferId /*vertices*/, BufferId /*indices*/) {}
  virtual void on_state_block(BlockEvent, StateBlockId) {}

private:
  struct TargetInfo {
    IntSize size;
    int samples = 0;
  };
  struct BufferInfo {
    BufferKind kind;
    uint32_t size = 0;
    std::unique_ptr<std::byte[]> data; // the contents, zeros at first; draws are checked on them
    bool locked = false;
    uint32_t lock_offset = 0, lock_bytes = 0;
    LockMode lock_mode = LockMode::Append;
  };
  // What a state block sets: one mask bit per state.
  struct StateBlock {
    DeviceState values;
    uint64_t render = 0;
    uint32_t transforms = 0, stage = 0, sampler = 0, lights = 0, light_enables = 0;
    bool material = false, texture = false;
  };

  static uint32_t dirty_group(RenderState state);
  bool sizes_ok(int width, int height, int limit) const;
  bool samples_ok(int samples) const;
  BufferId create_buffer(BufferKind kind, uint32_t bytes);
  // The state a setter writes into: the device's, or the block being recorded.
  DeviceState &write_state() { return m_recording ? m_recording->values : m_state; }
  bool observed() const { return !m_applying; }
  bool check_draw(const DrawCall &call) const;
  void reset_state();
  uint32_t next_id() { return ++m_last_id; }

  DeviceKind m_kind;
  Capabilities m_caps;
  Presentation m_presentation = Presentation::Offscreen;
  DeviceState m_state = DeviceState::Defaults();
  uint32_t m_dirty = DirtyAll;
  bool m_transforms_finite = true;
  TargetId m_target;
  BufferId m_vertex_buffer, m_index_buffer;
  uint32_t m_last_id = 1; // 1 is the back buffer
  std::unordered_map<uint32_t, TargetInfo> m_targets;
  std::unordered_map<uint32_t, TextureInfo> m_textures;
  std::unordered_map<uint32_t, BufferInfo> m_buffers;
  std::unordered_map<uint32_t, std::unique_ptr<StateBlock>> m_blocks;
  std::unique_ptr<StateBlock> m_recording;
  bool m_applying = false;
};

// The process-wide object devices are made on (one per back end).
class Driver {
public:
  virtual ~Driver() = default;
  // What its devices can do, known before any device exists.
  virtual const Capabilities &capabilities() const = 0;
  // A new device, or null when none can be made: a size outside 1..max_target_size or a sample
  // count the driver does not list, no display, no context of the needed version, a failing
  // driver.
  virtual std::unique_ptr<Device> create_device(const DeviceParams &params) = 0;
};

} // namespace plat::gpu
