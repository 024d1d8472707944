// The device's own rules, whatever the back end, on the recording back end: checked input, state
// blocks, kinds and resets, named faults, and the trace later canvas tests read.

#include "platform/gpu/recording_device.h"
#include "tests/platform/gpu_fixtures.h"

#include <functional>

namespace {

using namespace gpu_test;
using plat::IntRect;

// A null second field gives a device the trace calls offscreen. The result is null when the driver
// refuses, so the tests of creation faults compare it and the others use it directly.
std::unique_ptr<Device> Make(RecordingDriver &driver, DeviceKind kind = DeviceKind::Extended,
                             int width = 4, int height = 3) {
  return driver.create_device({kind, nullptr, width, height, 0});
}

// Compares the whole trace as text, so the order of calls, the wording and the handle numbers are
// all pinned. State block, texture and buffers draw from one counter, which is why they are 2, 3,
// 4 and 5.
TEST(GpuRecording, TraceOfASmallFrameReadsClearly) {
  RecordingDriver driver;
  auto d = Make(driver);
  ASSERT_NE(d, nullptr);
  d->set_render_state(RenderState::CullMode, Cull::None);
  d->set_render_state(RenderState::Ambient, 0xFF202020u);
  Matrix world;
  world.m[3][0] = 1.5f;
  d->set_transform(TransformKind::World, world);
  ASSERT_TRUE(d->begin_state_block());
  // Set while a block is being recorded, this shows in the trace between BEGIN and END. Applying
  // the block adds one APPLY line and does not list the state again.
  d->set_sampler_state(SamplerState::MagFilter, Filter::Linear);
  const StateBlockId block = d->end_state_block();
  d->apply_state_block(block);
  const TextureId texture = d->create_texture(2, 1, Alpha::Premultiplied);
  const uint32_t texels[] = {0xFF102030u, 0x80808080u};
  // The pitch is in bytes: 2 texels of 4 bytes make 8.
  d->write_texture(texture, IntRect::FromSize(0, 0, 2, 1), texels, 8);
  d->set_texture(texture);
  d->clear(ClearFlags::Color | ClearFlags::Depth, 0xFF000000u, 1, 0);
  // Room for 4 vertices and 8 indices. A vertex takes 36 bytes and an index 2, hence buffers of
  // 144 and 16 bytes, and the triangle below locks 3 * 36 = 108 and 3 * 2 = 6.
  Stream s(*d, 4, 8);
  const Vertex v[] = {V(0, 0, 0.5f, 0xFFFF0000u, 0, 0), V(4, 0, 0.5f, 0xFF00FF00u, 1, 0),
                      V(0, 3, 0.5f, 0xFF0000FFu, 0, 1)};
  const uint16_t i[] = {0, 1, 2};
  ASSERT_TRUE(s.draw(Primitive::TriangleList, v, i));
  d->present();
  EXPECT_EQ(driver.recording().text(),
            "device EXTENDED 4x3 samples 0 offscreen\n"
            "render_state CULLMODE NONE\n"
            "render_state AMBIENT FF202020\n"
            "transform WORLD [1 0 0 0; 0 1 0 0; 0 0 1 0; 1.5 0 0 1]\n"
            "state_block BEGIN\n"
            "sampler_state MAGFILTER LINEAR\n"
            "state_block END 2\n"
            "state_block APPLY 2\n"
            "create_texture 3 2x1 PREMULTIPLIED\n"
            "write_texture 3 [0 0 2 1]\n"
            "texture 3\n"
            "clear COLOR|DEPTH FF000000 depth 1 stencil 0\n"
            "create_buffer 4 VERTEX 144\n"
            "create_buffer 5 INDEX 16\n"
            "lock 4 offset 0 bytes 108 APPEND\n"
            "lock 5 offset 0 bytes 6 APPEND\n"
            "streams 4 0\n"
            "streams 4 5\n"
            "draw TRIANGLELIST base 0 min 0 vertices 3 start 0 primitives 1\n"
            "  v (0 0 0.5) n (0 0 -1) FFFF0000 uv (0 0)\n"
            "  v (4 0 0.5) n (0 0 -1) FF00FF00 uv (1 0)\n"
            "  v (0 3 0.5) n (0 0 -1) FF0000FF uv (0 1)\n"
            "  i 0 1 2\n"
            "present\n");
  // The trace names the rectangle of a texture write but not its pixels, so those are read from
  // the record itself.
  const auto writes = driver.recording().all<WriteTextureRecord>();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]->pixels, std::vector<uint32_t>(std::begin(texels), std::end(texels)));
}

TEST(GpuRecording, CountOnlyKeepsCountsAndNoRecords) {
  RecordingDriver driver;
  driver.recording().set_count_only(true);
  auto d = Make(driver);
  Stream s(*d);
  for (int n = 0; n < 10; ++n)
    ASSERT_TRUE(s.rect(0, 0, 1, 1, 0, 0xFFFFFFFFu));
  EXPECT_TRUE(driver.recording().records().empty());
  // Ten rectangles make ten draws. A draw locks the vertex buffer and the index buffer once
  // apiece, which gives the 20 locks.
  EXPECT_EQ(driver.recording().count<DrawRecord>(), 10u);
  EXPECT_EQ(driver.recording().count<LockRecord>(), 20u);
  EXPECT_EQ(driver.recording().text(), "");
}

// --- faults --------------------------------------------------------------------------------

struct FaultCase {
  Fault fault;
  // Gets the driver with the fault already set and makes its own device, because some faults act
  // on creation itself.
  std::function<void(RecordingDriver &)> check;
};
class GpuFault : public testing::TestWithParam<FaultCase> {};
TEST_P(GpuFault, BehavesAsNamed) {
  RecordingDriver driver;
  driver.set_fault(GetParam().fault);
  EXPECT_TRUE(driver.fault(GetParam().fault));
  GetParam().check(driver);
}

// A device with one drawable quad ready in its buffers, made before a fault is set.
struct Ready {
  // The stream is built on the device, so the device must be declared first. Members are destroyed
  // in reverse order, so the stream also goes before the device it was given.
  explicit Ready(RecordingDriver &driver) : device(Make(driver)), stream(*device) {}
  std::unique_ptr<Device> device;
  Stream stream;
};

INSTANTIATE_TEST_SUITE_P(
    Named, GpuFault,
    testing::Values(
        FaultCase{Fault::NoDevice,
                  [](RecordingDriver &driver) {
                    EXPECT_EQ(Make(driver, DeviceKind::Extended), nullptr);
                    EXPECT_EQ(Make(driver, DeviceKind::Plain), nullptr);
                  }},
        FaultCase{Fault::ExtendedDevice,
                  [](RecordingDriver &driver) {
                    // Unlike NoDevice, this fault stops one kind alone, so a caller can fall back
                    // to a plain device.
                    EXPECT_EQ(Make(driver, DeviceKind::Extended), nullptr);
                    auto plain = Make(driver, DeviceKind::Plain);
                    ASSERT_NE(plain, nullptr);
                    EXPECT_EQ(plain->kind(), DeviceKind::Plain);
                  }},
        FaultCase{Fault::Lost,
                  [](RecordingDriver &driver) {
                    Ready r(driver);
                    Device &d = *r.device;
                    EXPECT_EQ(d.status(), DeviceStatus::Lost);
                    EXPECT_FALSE(r.stream.rect(0, 0, 1, 1, 0, 0xFFFFFFFFu));
                    EXPECT_FALSE(d.clear(ClearFlags::Color, 0, 1, 0));
                    EXPECT_FALSE(d.present());
                    // A reset does not cure a lost device. It stays lost until the fault is taken
                    // away, after which the same device and stream draw again.
                    EXPECT_FALSE(d.reset(4, 3, 0));
                    driver.set_fault(Fault::Lost, false);
                    EXPECT_EQ(d.status(), DeviceStatus::Ok);
                    EXPECT_TRUE(r.stream.rect(0, 0, 1, 1, 0, 0xFFFFFFFFu));
                  }},
        FaultCase{Fault::NeedsReset,
                  [](RecordingDriver &driver) {
                    Ready r(driver);
                    Device &d = *r.device;
                    EXPECT_EQ(d.status(), DeviceStatus::NeedsReset);
                    EXPECT_FALSE(r.stream.rect(0, 0, 1, 1, 0, 0xFFFFFFFFu));
                    // Here the reset is the cure: the status goes back to Ok without set_fault
                    // being called. The stream still draws afterwards, since a device of the
                    // extended kind keeps its objects through a reset.
                    EXPECT_TRUE(d.reset(4, 3, 0));
                    EXPECT_EQ(d.status(), DeviceStatus::Ok);
                    EXPECT_TRUE(r.stream.rect(0, 0, 1, 1, 0, 0xFFFFFFFFu));
                  }},
        FaultCase{Fault::VertexLock,
                  [](RecordingDriver &driver) {
                    auto d = Make(driver);
                    // The buffer holds two vertices of 36 bytes and the lock asks for one, so the
                    // range is valid and the fault is the sole reason for the null. The index lock
                    // shows that the two faults are separate.
                    EXPECT_EQ(d->lock(d->create_vertex_buffer(72), 0, 36, LockMode::Append),
                              nullptr);
                    EXPECT_NE(d->lock(d->create_index_buffer(12), 0, 6, LockMode::Append), nullptr);
                  }},
        FaultCase{Fault::IndexLock,
                  [](RecordingDriver &driver) {
                    auto d = Make(driver);
                    EXPECT_NE(d->lock(d->create_vertex_buffer(72), 0, 36, LockMode::Append),
                              nullptr);
                    EXPECT_EQ(d->lock(d->create_index_buffer(12), 0, 6, LockMode::Append), nullptr);
                  }},
        FaultCase{Fault::TextureCreate,
                  [](RecordingDriver &driver) {
                    EXPECT_FALSE(Make(driver)->create_texture(2, 2, Alpha::Straight));
                  }},
        FaultCase{Fault::TextureLock,
                  [](RecordingDriver &driver) {
                    auto d = Make(driver);
                    const TextureId texture = d->create_texture(1, 1, Alpha::Straight);
                    ASSERT_TRUE(texture);
                    const uint32_t texel = 0;
                    EXPECT_FALSE(
                        d->write_texture(texture, IntRect::FromSize(0, 0, 1, 1), &texel, 4));
                  }},
        FaultCase{Fault::ReadBack,
                  [](RecordingDriver &driver) {
                    auto d = Make(driver);
                    std::vector<uint32_t> pixels(12);
                    EXPECT_FALSE(d->read_back(d->back_buffer(), pixels.data(), 16, 3));
                  }},
        FaultCase{Fault::Draw, [](RecordingDriver &driver) {
                    Ready r(driver);
                    EXPECT_FALSE(r.stream.rect(0, 0, 1, 1, 0, 0xFFFFFFFFu));
                    // A refused draw leaves no draw record, so counting records counts draws that
                    // went through.
                    EXPECT_EQ(driver.recording().count<DrawRecord>(), 0u);
                    driver.set_fault(Fault::Draw, false);
                    EXPECT_TRUE(r.stream.rect(0, 0, 1, 1, 0, 0xFFFFFFFFu));
                  }}));

TEST(GpuRecording, SampleCountsAreSetByName) {
  RecordingDriver driver;
  // The last field passed to create_device is the sample count: 2 is on the list and passes, 4 is
  // not, and with an empty list 2 is refused as well.
  driver.set_sample_counts({2});
  EXPECT_NE(driver.create_device({DeviceKind::Extended, nullptr, 4, 4, 2}), nullptr);
  EXPECT_EQ(driver.create_device({DeviceKind::Extended, nullptr, 4, 4, 4}), nullptr);
  driver.set_sample_counts({});
  EXPECT_EQ(driver.create_device({DeviceKind::Extended, nullptr, 4, 4, 2}), nullptr);
}

TEST(GpuRecording, ReadBackGivesTheLastClearColour) {
  RecordingDriver driver;
  auto d = Make(driver, DeviceKind::Extended, 2, 2);
  d->clear(ClearFlags::Color, 0x80102030u, 1, 0);
  // Rows are 3 values apart while the target is 2 wide. The third value of both rows must keep its
  // 7, which shows that read_back leaves the padding alone.
  std::vector<uint32_t> pixels(3 * 2, 7);
  ASSERT_TRUE(d->read_back(d->back_buffer(), pixels.data(), 12, 2));
  EXPECT_EQ(pixels,
            (std::vector<uint32_t>{0x80102030u, 0x80102030u, 7, 0x80102030u, 0x80102030u, 7}));
}

// --- checked input -------------------------------------------------------------------------------

struct BadState {
  RenderState state;
  uint32_t value;
};
class GpuBadState : public testing::TestWithParam<BadState> {};
TEST_P(GpuBadState, IsRefusedAndRecordsNothing) {
  RecordingDriver driver;
  auto d = Make(driver);
  // Making a device writes a record of its own, so the recording is emptied for the total below to
  // be 0.
  driver.recording().clear();
  const uint32_t before = d->state().get(GetParam().state);
  EXPECT_FALSE(d->set_render_state(GetParam().state, GetParam().value));
  EXPECT_EQ(d->state().get(GetParam().state), before);
  EXPECT_EQ(driver.recording().total(), 0u);
}
// Many of the values lie just past the end of the range: 2 for a switch, 256 for an 8-bit
// reference, 16 for a mask of four channel bits. ZFunc is tried on both sides, with 0 and 9.
INSTANTIATE_TEST_SUITE_P(
    Values, GpuBadState,
    testing::Values(BadState{RenderState::Lighting, 2}, BadState{RenderState::ZFunc, 0},
                    BadState{RenderState::ZFunc, 9}, BadState{RenderState::CullMode, 4},
                    BadState{RenderState::SrcBlend, 11}, BadState{RenderState::AlphaRef, 256},
                    BadState{RenderState::StencilPass, 9},
                    BadState{RenderState::ColorWriteEnable, 16},
                    BadState{RenderState::DiffuseMaterialSource, 3},
                    BadState{RenderState::Count, 0}));

TEST(GpuDevice, RefusesBadStageSamplerLightAndMaterial) {
  RecordingDriver driver;
  auto d = Make(driver);
  EXPECT_FALSE(d->set_stage_state(StageState::ColorOp, 5u));
  EXPECT_FALSE(d->set_stage_state(StageState::ColorArg1, 3u));
  EXPECT_FALSE(d->set_stage_state(StageState::TextureTransformFlags, 3u));
  EXPECT_FALSE(d->set_sampler_state(SamplerState::MagFilter, Filter::None));
  EXPECT_FALSE(d->set_sampler_state(SamplerState::AddressU, 4u));
  Light light;
  EXPECT_FALSE(d->set_light(-1, light));
  // Lights are numbered from 0 to kMaxLights - 1, so kMaxLights is the first index past the end.
  EXPECT_FALSE(d->set_light(kMaxLights, light));
  EXPECT_FALSE(d->enable_light(kMaxLights, true));
  light.direction = {0, 0, 0}; // a directional light needs a direction
  EXPECT_FALSE(d->set_light(0, light));
  // The field spoiled before is mended first, so that the light has one bad value at a time and a
  // refusal can be put down to it.
  light.direction = {0, 0, 1};
  light.range = -1;
  EXPECT_FALSE(d->set_light(0, light));
  light.range = 1;
  light.diffuse.r = std::nanf("");
  EXPECT_FALSE(d->set_light(0, light));
  Material material;
  material.ambient.g = INFINITY;
  EXPECT_FALSE(d->set_material(material));
  EXPECT_FALSE(d->set_texture(TextureId{12345}));
  EXPECT_EQ(d->state().get(StageState::ColorOp), static_cast<uint32_t>(TextureOp::Modulate));
}

TEST(GpuDevice, LocksStayInsideTheirBuffers) {
  RecordingDriver driver;
  auto d = Make(driver);
  EXPECT_FALSE(d->create_vertex_buffer(0));
  EXPECT_FALSE(d->create_vertex_buffer(Device::kMaxBufferBytes + 1));
  const BufferId vb = d->create_vertex_buffer(72);
  EXPECT_EQ(d->lock(vb, 0, 0, LockMode::Append), nullptr);
  // 40 + 36 = 76 runs 4 bytes past the end; 36 + 36 = 72 further down ends exactly on it and is
  // allowed.
  EXPECT_EQ(d->lock(vb, 40, 36, LockMode::Append), nullptr);
  // In 32 bits 0xFFFFFFF0 + 0x20 comes to 0x10, which would pass a plain check of the sum against
  // 72.
  EXPECT_EQ(d->lock(vb, 0xFFFFFFF0u, 0x20, LockMode::Append), nullptr); // wraps around
  EXPECT_NE(d->lock(vb, 36, 36, LockMode::Append), nullptr);
  EXPECT_EQ(d->lock(vb, 0, 36, LockMode::Append), nullptr); // locked already
  const BufferId ib = d->create_index_buffer(6);
  // Three 16-bit indices of 0 fill the buffer, just enough for one triangle and inside the two
  // vertices that the draws below name.
  std::memset(d->lock(ib, 0, 6, LockMode::Discard), 0, 6);
  ASSERT_TRUE(d->unlock(ib));
  d->set_vertex_buffer(vb);
  d->set_index_buffer(ib);
  EXPECT_FALSE(d->draw_indexed(Primitive::TriangleList, 0, 0, 2, 0, 1)); // vertices locked
  EXPECT_TRUE(d->unlock(vb));
  EXPECT_FALSE(d->unlock(vb));
  EXPECT_TRUE(d->draw_indexed(Primitive::TriangleList, 0, 0, 2, 0, 1));
  EXPECT_FALSE(d->set_vertex_buffer(ib)); // an index buffer
  d->release_buffer(vb);
  // Releasing the bound buffer also unbinds it, so the next draw has no vertices and is refused.
  EXPECT_FALSE(d->vertex_buffer());
  EXPECT_FALSE(d->draw_indexed(Primitive::TriangleList, 0, 0, 2, 0, 1));
}

// --- state blocks --------------------------------------------------------------------------------

TEST(GpuDevice, StateBlocksRecordWithoutChangingTheDevice) {
  RecordingDriver driver;
  auto d = Make(driver);
  Stream s(*d);
  const TextureId texture = d->create_texture(1, 1, Alpha::Straight);
  Matrix projection;
  projection.m[0][0] = 3;
  ASSERT_TRUE(d->begin_state_block());
  // Blocks do not nest. The refused call leaves the first recording open, and the calls below
  // still go into it.
  EXPECT_FALSE(d->begin_state_block());
  d->set_render_state(RenderState::Lighting, 0u);
  d->set_render_state(RenderState::Lighting, 1u); // the last value counts
  d->set_render_state(RenderState::ZEnable, 0u);
  d->set_transform(TransformKind::Projection, projection);
  d->set_stage_state(StageState::ColorOp, TextureOp::SelectArg2);
  d->set_texture(texture);
  d->enable_light(3, true);
  EXPECT_FALSE(s.rect(0, 0, 1, 1, 0, 0)); // no drawing while recording
  EXPECT_FALSE(d->reset(4, 3, 0));
  const StateBlockId block = d->end_state_block();
  ASSERT_TRUE(block);
  EXPECT_FALSE(d->end_state_block());
  const DeviceState defaults = DeviceState::Defaults();
  EXPECT_EQ(d->state().render, defaults.render);
  EXPECT_EQ(d->state().get(TransformKind::Projection), Matrix::identity());
  EXPECT_FALSE(d->state().texture);

  d->set_render_state(RenderState::Lighting, 0u);
  d->set_render_state(RenderState::CullMode, Cull::None); // not in the block: stays
  // With the trace emptied, the text below proves that applying a block writes a single line, not
  // one for each state it sets.
  driver.recording().clear();
  ASSERT_TRUE(d->apply_state_block(block));
  EXPECT_EQ(d->state().get(RenderState::Lighting), 1u);
  EXPECT_EQ(d->state().get(RenderState::ZEnable), 0u);
  EXPECT_EQ(d->state().get(RenderState::CullMode), static_cast<uint32_t>(Cull::None));
  EXPECT_EQ(d->state().get(TransformKind::Projection), projection);
  EXPECT_EQ(d->state().get(StageState::ColorOp), static_cast<uint32_t>(TextureOp::SelectArg2));
  EXPECT_EQ(d->state().texture, texture);
  EXPECT_TRUE(d->state().light_enabled(3));
  EXPECT_EQ(driver.recording().text(), "state_block APPLY " + std::to_string(block.value) + "\n");

  // The block still names the released texture. Applying it succeeds and leaves the texture unset
  // instead of binding a dead handle.
  d->release_texture(texture); // a released texture is not brought back
  d->set_texture({});
  ASSERT_TRUE(d->apply_state_block(block));
  EXPECT_FALSE(d->state().texture);
  d->release_state_block(block);
  EXPECT_FALSE(d->apply_state_block(block));
}

// --- kinds and resets -------------------------------------------------------------------------

struct AliveCase {
  const char *what;
  std::function<void(Device &)> make;
};
class GpuPlainReset : public testing::TestWithParam<AliveCase> {};
// The same object is made on both kinds of device. A plain one refuses to reset until its objects
// are released; an extended one resets with them alive.
TEST_P(GpuPlainReset, FailsWhileObjectsLive) {
  RecordingDriver driver;
  auto plain = Make(driver, DeviceKind::Plain);
  auto extended = Make(driver, DeviceKind::Extended);
  // The handle is dropped inside the call, but that releases nothing: the object still counts as
  // alive and blocks the plain reset.
  GetParam().make(*plain);
  GetParam().make(*extended);
  EXPECT_FALSE(plain->reset(8, 8, 0)) << GetParam().what;
  EXPECT_TRUE(extended->reset(8, 8, 0)) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(
    Objects, GpuPlainReset,
    testing::Values(AliveCase{"texture",
                              [](Device &d) { d.create_texture(1, 1, Alpha::Straight); }},
                    AliveCase{"vertex buffer", [](Device &d) { d.create_vertex_buffer(36); }},
                    AliveCase{"index buffer", [](Device &d) { d.create_index_buffer(2); }},
                    AliveCase{"target", [](Device &d) { d.create_target(2, 2, 0); }},
                    AliveCase{"state block", [](Device &d) {
                                // Even a block that recorded nothing counts as a live object.
                                d.begin_state_block();
                                d.end_state_block();
                              }}));

TEST(GpuDevice, ResetBringsBackTheDefaultsAndTheBackBuffer) {
  RecordingDriver driver;
  auto d = Make(driver, DeviceKind::Plain);
  const TargetId t = d->create_target(5, 5, 0);
  d->set_target(t);
  d->set_render_state(RenderState::Lighting, 0u);
  d->set_texture({});
  EXPECT_FALSE(d->reset(8, 6, 2)); // a target lives
  d->release_target(t);
  EXPECT_EQ(d->target(), d->back_buffer());
  // Refused resets leave the device fit for another try, as the next line shows with a count of 2.
  EXPECT_FALSE(d->reset(8, 6, 3)); // no such sample count
  ASSERT_TRUE(d->reset(8, 6, 2));
  EXPECT_EQ(d->target_size(d->back_buffer()), (plat::IntSize{8, 6}));
  EXPECT_EQ(d->target_samples(d->back_buffer()), 2);
  EXPECT_EQ(d->state().render, DeviceState::Defaults().render);
}

TEST(GpuDevice, HandlesAreNeverReused) {
  RecordingDriver driver;
  auto d = Make(driver);
  const TextureId first = d->create_texture(1, 1, Alpha::Straight);
  d->release_texture(first);
  const TextureId second = d->create_texture(1, 1, Alpha::Straight);
  // The second texture matches the first in size and format, so a reused handle would let the
  // stale one reach it. With fresh numbers the old handle gives an empty size and its writes are
  // refused.
  EXPECT_NE(first, second);
  EXPECT_EQ(d->texture_size(first), plat::IntSize{});
  const uint32_t texel = 0;
  EXPECT_FALSE(d->write_texture(first, IntRect::FromSize(0, 0, 1, 1), &texel, 4));
  EXPECT_FALSE(d->write_texture(second, IntRect::FromSize(0, 0, 2, 1), &texel, 8)); // outside
  EXPECT_FALSE(d->write_texture(second, IntRect::FromSize(0, 0, 1, 1), &texel, 2)); // pitch
  EXPECT_FALSE(d->write_texture(second, IntRect::FromSize(0, 0, 1, 1), nullptr, 4));
}

} // namespace
