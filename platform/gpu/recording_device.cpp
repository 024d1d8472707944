/*
 * A driver that draws nothing: its devices write the calls they receive into a recording and can
 * be told to fail at chosen points. The driver and its devices hold one shared block with the
 * capabilities, the fault switches and the recording, so a switch set on the driver takes effect
 * on devices that already exist, and calls from several devices land in one sequence. The Device
 * base class calls the on_ hooks, which test their fault first, if they have one, and then add a
 * record. Pixels are reduced to one remembered clear colour per target.
 */
#include "platform/gpu/recording_device.h"

#include <cstring>
#include <iterator>
#include <unordered_map>

namespace plat::gpu {

// Owned jointly by the driver and its devices, so a device can go on recording after the driver is
// gone.
struct RecordingDriver::Shared {
  Capabilities caps;
  std::array<bool, static_cast<size_t>(Fault::Count)> faults{};
  Recording recording;

  // Does not check the range; f must be below Fault::Count.
  bool has(Fault f) const { return faults[static_cast<size_t>(f)]; }
};

namespace {

class RecordingDevice final : public Device {
public:
  RecordingDevice(const DeviceParams &params, std::shared_ptr<RecordingDriver::Shared> shared)
      : Device(params.kind, shared->caps, {params.width, params.height}, params.samples),
        m_shared(std::move(shared)) {
    // The back buffer is not announced through on_create_target, so its entry is made here. Until
    // a colour clear it reads back as 0, transparent black.
    m_clear_colors[back_buffer().value] = 0;
    if (params.window)
      set_presentation(Presentation::WindowPixels);
    // The builders passed to add capture by reference, so they are valid only while the
    // surrounding call runs.
    rec().add<CreateDeviceRecord>([&] {
      return CreateDeviceRecord{
          params.kind, {params.width, params.height}, params.samples, params.window != nullptr};
    });
  }

private:
  Recording &rec() { return m_shared->recording; }
  bool has(Fault f) const { return m_shared->has(f); }

  DeviceStatus on_status() override {
    // Lost outranks NeedsReset when both are switched on.
    return has(Fault::Lost)         ? DeviceStatus::Lost
           : has(Fault::NeedsReset) ? DeviceStatus::NeedsReset
                                    : DeviceStatus::Ok;
  }
  bool on_reset(IntSize size, int samples) override {
    // A reset ends the NeedsReset condition by itself, so the next status is Ok unless Lost is on.
    // Lost stays until set_fault switches it off.
    m_shared->faults[static_cast<size_t>(Fault::NeedsReset)] = false;
    rec().add<ResetRecord>([&] { return ResetRecord{size, samples}; });
    return true;
  }
  bool on_create_target(TargetId target, IntSize size, int samples) override {
    m_clear_colors[target.value] = 0;
    rec().add<CreateTargetRecord>([&] { return CreateTargetRecord{target, size, samples}; });
    return true;
  }
  void on_release_target(TargetId target) override {
    m_clear_colors.erase(target.value);
    rec().add<ReleaseTargetRecord>([&] { return ReleaseTargetRecord{target}; });
  }
  void on_set_target(TargetId target) override {
    rec().add<SetTargetRecord>([&] { return SetTargetRecord{target}; });
  }
  bool on_clear(ClearFlags flags, uint32_t argb, float depth, uint32_t stencil) override {
    // Clearing just depth or stencil keeps the remembered colour.
    if (HasFlag(flags, ClearFlags::Color))
      m_clear_colors[target().value] = argb;
    rec().add<ClearRecord>([&] { return ClearRecord{flags, argb, depth, stencil}; });
    return true;
  }
  bool on_read_back(TargetId target, uint8_t *dest, int pitch) override {
    // Tested before anything is written, so a failed read-back leaves dest untouched and adds no
    // record.
    if (has(Fault::ReadBack))
      return false;
    const IntSize size = target_size(target);
    // Fills the whole picture with the last clear colour; draws and written pixels do not show in
    // it.
    const uint32_t color = m_clear_colors[target.value];
    for (int y = 0; y < size.height; ++y) {
      // Rows start pitch bytes apart, and bytes beyond width * 4 are left as they were. The casts
      // widen before multiplying, so a large picture cannot overflow int.
      uint8_t *row = dest + static_cast<size_t>(y) * static_cast<size_t>(pitch);
      for (int x = 0; x < size.width; ++x)
        std::memcpy(row + static_cast<size_t>(x) * 4, &color, 4);
    }
    rec().add<ReadBackRecord>([&] { return ReadBackRecord{target}; });
    return true;
  }
  // Notes that the current target was written, but neither keeps the pixels nor changes the
  // remembered colour.
  bool on_write_target(const uint8_t *, int) override {
    rec().add<WriteTargetRecord>([&] { return WriteTargetRecord{target()}; });
    return true;
  }
  bool on_present() override {
    rec().add<PresentRecord>([] { return PresentRecord{}; });
    return true;
  }
  bool on_create_texture(TextureId texture, IntSize size, Alpha alpha) override {
    if (has(Fault::TextureCreate))
      return false;
    rec().add<CreateTextureRecord>([&] { return CreateTextureRecord{texture, size, alpha}; });
    return true;
  }
  bool on_write_texture(TextureId texture, const IntRect &area, const uint8_t *pixels,
                        int pitch) override {
    if (has(Fault::TextureLock))
      return false;
    rec().add<WriteTextureRecord>([&] {
      // Packs the rows without gaps. For an area of 3 by 2 pixels with a pitch of 16, source bytes
      // 0 and 16 start the rows that go to elements 0 and 3. The source pointer is the area's
      // first pixel, not the texture's.
      WriteTextureRecord r{texture, area, {}};
      r.pixels.resize(static_cast<size_t>(area.width()) * static_cast<size_t>(area.height()));
      for (int y = 0; y < area.height(); ++y)
        std::memcpy(r.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(area.width()),
                    pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                    static_cast<size_t>(area.width()) * 4);
      return r;
    });
    return true;
  }
  void on_release_texture(TextureId texture) override {
    rec().add<ReleaseTextureRecord>([&] { return ReleaseTextureRecord{texture}; });
  }
  bool on_create_buffer(BufferId buffer, BufferKind kind, const uint8_t *,
                        uint32_t bytes) override {
    rec().add<CreateBufferRecord>([&] { return CreateBufferRecord{buffer, kind, bytes}; });
    return true;
  }
  bool on_lock(BufferId buffer, BufferKind kind, uint32_t offset, uint32_t bytes,
               LockMode mode) override {
    // Vertex and index buffers have separate switches, so either kind of lock can fail alone.
    if (has(kind == BufferKind::Vertex ? Fault::VertexLock : Fault::IndexLock))
      return false;
    rec().add<LockRecord>([&] { return LockRecord{buffer, offset, bytes, mode}; });
    return true;
  }
  // Adds no record. The geometry enters the recording with the draw that uses it.
  bool on_unlock(BufferId, BufferKind, const uint8_t *, uint32_t, uint32_t, LockMode) override {
    return true;
  }
  void on_release_buffer(BufferId buffer) override {
    rec().add<ReleaseBufferRecord>([&] { return ReleaseBufferRecord{buffer}; });
  }
  bool on_draw(const DrawCall &c) override {
    if (has(Fault::Draw))
      return false;
    // Takes the vertices and indices from the call itself, so a draw can be examined without
    // following the buffer locks before it.
    rec().add<DrawRecord>([&] {
      return DrawRecord{c.primitive,
                        c.base_vertex,
                        c.min_index,
                        c.vertex_count,
                        c.start_index,
                        c.primitive_count,
                        {c.vertices.begin(), c.vertices.end()},
                        {c.indices.begin(), c.indices.end()}};
    });
    return true;
  }

  // The state hooks from here on return nothing and have no fault switch. Their records stand
  // between the draws in call order, which shows the state a draw was made with.
  void on_render_state(RenderState state, uint32_t value) override {
    rec().add<RenderStateRecord>([&] { return RenderStateRecord{state, value}; });
  }
  void on_transform(TransformKind kind, const Matrix &matrix) override {
    rec().add<TransformRecord>([&] { return TransformRecord{kind, matrix}; });
  }
  void on_stage_state(StageState state, uint32_t value) override {
    rec().add<StageStateRecord>([&] { return StageStateRecord{state, value}; });
  }
  void on_sampler_state(SamplerState state, uint32_t value) override {
    rec().add<SamplerStateRecord>([&] { return SamplerStateRecord{state, value}; });
  }
  void on_light(int index, const Light &light) override {
    rec().add<LightRecord>([&] { return LightRecord{index, light}; });
  }
  void on_light_enable(int index, bool on) override {
    rec().add<LightEnableRecord>([&] { return LightEnableRecord{index, on}; });
  }
  void on_material(const Material &material) override {
    rec().add<MaterialRecord>([&] { return MaterialRecord{material}; });
  }
  void on_texture(TextureId texture) override {
    rec().add<SetTextureRecord>([&] { return SetTextureRecord{texture}; });
  }
  void on_streams(BufferId vertices, BufferId indices) override {
    rec().add<StreamsRecord>([&] { return StreamsRecord{vertices, indices}; });
  }
  void on_state_block(BlockEvent event, StateBlockId block) override {
    rec().add<StateBlockRecord>([&] { return StateBlockRecord{event, block}; });
  }

  std::shared_ptr<RecordingDriver::Shared> m_shared;
  // Keyed by the handle's number. Handles are never reused, so an entry erased on release cannot
  // be mistaken for a later target's.
  std::unordered_map<uint32_t, uint32_t> m_clear_colors; // per target
};

} // namespace

const char *fault_name(Fault fault) {
  // Must follow the order of Fault. The length comes from the list itself, so a fault without a
  // name at the end gives "?".
  static constexpr const char *kNames[] = {
      "no device",  "extended device", "lost",         "needs reset", "vertex lock",
      "index lock", "texture create",  "texture lock", "read-back",   "draw"};
  const auto i = static_cast<size_t>(fault);
  return i < std::size(kNames) ? kNames[i] : "?";
}

// Adds up the counters, not the stored records.
uint64_t Recording::total() const {
  uint64_t sum = 0;
  for (uint64_t c : m_counts)
    sum += c;
  return sum;
}

// A newline follows each record, the last one too; an empty recording gives an empty string.
std::string Recording::text() const {
  std::string out;
  for (const Record &r : m_records) {
    out += record_text(r);
    out += '\n';
  }
  return out;
}

// Records and counters are emptied together, so that text and total start again from the same
// point.
void Recording::clear() {
  m_records.clear();
  m_counts.fill(0);
}

RecordingDriver::RecordingDriver() : m_shared(std::make_shared<Shared>()) {
  m_shared->caps.sample_counts = {2, 4};
  m_shared->caps.max_texture_size = 16384;
  m_shared->caps.max_target_size = 16384;
  m_shared->caps.version = "recording";
  m_shared->caps.renderer = "recording";
}

RecordingDriver::~RecordingDriver() = default;

const Capabilities &RecordingDriver::capabilities() const { return m_shared->caps; }

// NoDevice refuses both kinds, while ExtendedDevice still lets a plain device through, so a
// caller's fallback can be exercised. A refusal leaves no record, since the creation record is
// added by the device's constructor.
std::unique_ptr<Device> RecordingDriver::create_device(const DeviceParams &params) {
  const Capabilities &caps = m_shared->caps;
  if (m_shared->has(Fault::NoDevice) ||
      (params.kind == DeviceKind::Extended && m_shared->has(Fault::ExtendedDevice)))
    return nullptr;
  if (!params_fit(params, caps))
    return nullptr;
  return std::make_unique<RecordingDevice>(params, m_shared);
}

// Later create_device calls are checked against the new counts.
void RecordingDriver::set_sample_counts(std::vector<int> counts) {
  m_shared->caps.sample_counts = std::move(counts);
}

// A switch stays on until it is turned off here, except NeedsReset, which a reset also clears.
// Values from Count upwards are ignored.
void RecordingDriver::set_fault(Fault fault, bool on) {
  if (fault < Fault::Count)
    m_shared->faults[static_cast<size_t>(fault)] = on;
}

bool RecordingDriver::fault(Fault fault) const {
  // The range test must come first, as has indexes the array directly.
  return fault < Fault::Count && m_shared->has(fault);
}

// A reference into the shared block: it shows later calls as they are recorded, and is valid while
// the driver or one of its devices lives.
Recording &RecordingDriver::recording() { return m_shared->recording; }
const Recording &RecordingDriver::recording() const { return m_shared->recording; }

} // namespace plat::gpu
