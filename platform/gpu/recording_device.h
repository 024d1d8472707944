#pragma once
// The recording back end of the GPU device, for tests of what draws on it: every call that
// reaches a device (after the device's own checks) becomes a structured record; text is made
// only when asked for. Capabilities and faults are set by name on the driver and hold for all
// its devices, live. A read-back gives the target's last clear colour in every pixel.

#include "platform/gpu/device.h"

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace plat::gpu {

enum class Fault : uint8_t {
  NoDevice,       // no device can be made
  ExtendedDevice, // extended devices cannot be made; plain ones can
  Lost,           // devices are lost: nothing is drawn, reset fails
  NeedsReset,     // devices need a reset; a reset clears this fault
  VertexLock,     // vertex buffers cannot be locked
  IndexLock,      // index buffers cannot be locked
  TextureCreate,  // textures cannot be made
  TextureLock,    // textures cannot be written
  ReadBack,       // targets cannot be read back
  Draw,           // the back end draws nothing, as a driver whose context went away
  Count
};
const char *fault_name(Fault fault);

struct CreateDeviceRecord {
  DeviceKind kind;
  IntSize size;
  int samples;
  bool window;
};
struct ResetRecord {
  IntSize size;
  int samples;
};
struct RenderStateRecord {
  RenderState state;
  uint32_t value;
};
struct TransformRecord {
  TransformKind kind;
  Matrix matrix;
};
struct StageStateRecord {
  StageState state;
  uint32_t value;
};
struct SamplerStateRecord {
  SamplerState state;
  uint32_t value;
};
struct LightRecord {
  int index;
  Light light;
};
struct LightEnableRecord {
  int index;
  bool on;
};
struct MaterialRecord {
  Material material;
};
struct SetTextureRecord {
  TextureId texture;
};
struct StreamsRecord {
  BufferId vertices, indices;
};
struct StateBlockRecord {
  BlockEvent event;
  StateBlockId block; // null for Begin
};
struct CreateTextureRecord {
  TextureId texture;
  IntSize size;
  Alpha alpha;
};
struct WriteTextureRecord {
  TextureId texture;
  IntRect area;
  std::vector<uint32_t> pixels; // the area's pixels, rows packed
};
struct ReleaseTextureRecord {
  TextureId texture;
};
struct CreateBufferRecord {
  BufferId buffer;
  BufferKind kind;
  uint32_t bytes;
};
struct LockRecord {
  BufferId buffer;
  uint32_t offset, bytes;
  LockMode mode;
};
struct ReleaseBufferRecord {
  BufferId buffer;
};
struct CreateTargetRecord {
  TargetId target;
  IntSize size;
  int samples;
};
struct SetTargetRecord {
  TargetId target;
};
struct ReleaseTargetRecord {
  TargetId target;
};
struct ClearRecord {
  ClearFlags flags;
  uint32_t color;
  float depth;
  uint32_t stencil;
};
struct DrawRecord {
  Primitive primitive;
  int base_vertex;
  uint32_t min_index, vertex_count, start_index, primitive_count;
  std::vector<Vertex> vertices; // vertex_count vertices from base_vertex + min_index
  std::vector<uint16_t> indices;
};
struct ReadBackRecord {
  TargetId target;
};
struct WriteTargetRecord {
  TargetId target;
};
struct PresentRecord {};

using Record = std::variant<
    CreateDeviceRecord, ResetRecord, RenderStateRecord, TransformRecord, StageStateRecord,
    SamplerStateRecord, LightRecord, LightEnableRecord, MaterialRecord, SetTextureRecord,
    StreamsRecord, StateBlockRecord, CreateTextureRecord, WriteTextureRecord, ReleaseTextureRecord,
    CreateBufferRecord, LockRecord, ReleaseBufferRecord, CreateTargetRecord, SetTargetRecord,
    ReleaseTargetRecord, ClearRecord, DrawRecord, ReadBackRecord, WriteTargetRecord, PresentRecord>;

// A record as one line of text ("render_state CULLMODE CCW"); a draw adds a line per vertex and
// one for its indices.
std::string record_text(const Record &record);

class Recording {
public:
  const std::vector<Record> &records() const { return m_records; }
  // Records of one kind, in order.
  template <class T> std::vector<const T *> all() const {
    std::vector<const T *> out;
    for (const Record &r : m_records)
      if (const T *t = std::get_if<T>(&r))
        out.push_back(t);
    return out;
  }
  // How many records of a kind were made, kept also in count-only mode.
  template <class T> uint64_t count() const {
    return m_counts[variant_index<T>(std::make_index_sequence<std::variant_size_v<Record>>())];
  }
  uint64_t total() const;
  std::string text() const;
  void clear();

  // Count-only: records are counted, not kept (for benchmarks).
  bool count_only() const { return m_count_only; }
  void set_count_only(bool on) { m_count_only = on; }
  // Adds the record Make() gives, or only counts it.
  template <class T, class F> void add(F &&make) {
    ++m_counts[variant_index<T>(std::make_index_sequence<std::variant_size_v<Record>>())];
    if (!m_count_only)
      m_records.emplace_back(make());
  }

private:
  template <class T, size_t... I> static constexpr size_t variant_index(std::index_sequence<I...>) {
    size_t index = 0;
    (void)((std::is_same_v<T, std::variant_alternative_t<I, Record>> ? (index = I, true) : false) ||
           ...);
    return index;
  }

  std::vector<Record> m_records;
  std::array<uint64_t, std::variant_size_v<Record>> m_counts{};
  bool m_count_only = false;
};

class RecordingDriver final : public Driver {
public:
  // Sample counts 2 and 4, sides up to 16384.
  RecordingDriver();
  ~RecordingDriver() override;

  const Capabilities &capabilities() const override;
  std::unique_ptr<Device> create_device(const DeviceParams &params) override;

  void set_sample_counts(std::vector<int> counts);
  void set_fault(Fault fault, bool on = true);
  bool fault(Fault fault) const;
  // Every device of this driver records here, in call order.
  Recording &recording();
  const Recording &recording() const;

  struct Shared;

private:
  std::shared_ptr<Shared> m_shared;
};

} // namespace plat::gpu
