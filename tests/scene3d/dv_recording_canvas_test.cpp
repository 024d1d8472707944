// The canvas on the recording GPU device: what its states, textures, frames and drawing send to
// the device, and the texture lists of bitmaps around canvases that die.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_canvas_object.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_position.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace gpu = plat::gpu;

namespace {

// Runs a 3D canvas on a recording GPU driver and checks the typed records that reach the device:
// state blocks, textures, locks, draws, lights and clears. The driver is a fixture member, so it
// is new for each test and outlives the canvases that a test body holds. Building a canvas already
// leaves records, so tests clear the recording before the step they count. A fault set on the
// driver stays until it is set to false, and one that concerns device creation has to be set
// before the canvas is built. End results are read from the device state, the frame copy or the
// bitmaps.
class RecordingCanvas : public testing::Test {
protected:
  gpu::RecordingDriver driver;
  gpu::Recording &recording() { return driver.recording(); }
  // Counts the records of one type since the last clear, so a count taken after several steps
  // covers all of them.
  template <class T> uint64_t Count() { return recording().count<T>(); }
};

// --- states
// -----------------------------------------------------------------------------------------

TEST_F(RecordingCanvas, EveryStateIsOneBlockAppliedOnlyWhenItChanges) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 48);
  ASSERT_NE(canvas.Device(), nullptr);
  // These blocks are recorded while the canvas is built, two for each canvas state. They are
  // cleared next so that the later count holds only what SetState sends.
  EXPECT_EQ(recording().all<gpu::StateBlockRecord>().size(), 2u * dvCanvasStateCount);
  recording().clear();
  canvas.SetState(dvStateLightOn);
  canvas.SetState(dvStateLightOn);
  canvas.SetState(dvStateLightOff);
  // Three calls leave two records, because the second dvStateLightOn finds the state already on
  // and sends nothing.
  EXPECT_EQ(Count<gpu::StateBlockRecord>(), 2u);
  EXPECT_EQ(canvas.Device()->state().get(gpu::RenderState::Lighting), 0u);
  canvas.SetState(dvStateCullNone);
  EXPECT_EQ(canvas.Device()->state().get(gpu::RenderState::CullMode),
            static_cast<uint32_t>(gpu::Cull::None));
  canvas.SetState(dvStateTextureReplace);
  EXPECT_EQ(canvas.Device()->state().get(gpu::StageState::ColorOp),
            static_cast<uint32_t>(gpu::TextureOp::SelectArg1));
  canvas.SetState(dvStateScreenMatrix);
  const TdvMatrix screen = canvas.GetScreenMatrix();
  // One entry of the translation row is enough to tell that the screen matrix was loaded as the
  // projection.
  EXPECT_EQ(canvas.Device()->state().get(gpu::TransformKind::Projection).m[3][0], screen.m[3][0]);
}

TEST_F(RecordingCanvas, AFrameBeginsWithTheCameraViewAndTheFrameIsCopiedForTransparency) {
  // The last argument turns transparency on, and with it the canvas keeps the frame copy that
  // FrameBits returns.
  TLocal<TdvRecordingCanvas> canvas(driver, 4, 3, true);
  canvas.ResetScene();
  ASSERT_TRUE(canvas.BeginScene());
  EXPECT_TRUE(canvas.StateOn(dvStateProjectionMatrix));
  canvas.Clear(0xFF336699);
  canvas.EndScene();
  // The copy is read after EndScene, when the frame is complete. It holds 4 x 3 = 12 pixels.
  ASSERT_NE(canvas.FrameBits(), nullptr);
  EXPECT_EQ(std::vector<uint32_t>(canvas.FrameBits(), canvas.FrameBits() + 12),
            std::vector<uint32_t>(12, 0xFF336699u));
  // A bitmap can take its size and pixels straight from a canvas; index 11 is the last of the 12
  // pixels.
  TdvBitmap copy;
  ASSERT_TRUE(copy.Assign(&canvas));
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(copy.Bits()[11], 0xFF336699u);
}

TEST_F(RecordingCanvas, WithoutADeviceNothingFails) {
  // The fault comes first because the canvas makes its device in the constructor.
  driver.set_fault(gpu::Fault::NoDevice);
  TLocal<TdvRecordingCanvas> canvas(driver, 0, 0);
  EXPECT_EQ(canvas.Device(), nullptr);
  // A requested width of 0 is raised to 1, even when there is no device.
  EXPECT_EQ(canvas.Width(), 1);
  EXPECT_FALSE(canvas.BeginScene());
  TdvBitmap bitmap(2, 2);
  canvas.UpdateBitmap(&bitmap);
  canvas.FillCube({0, 0, 0}, {1, 1, 1}, 1);
  // A zero and a negative size have to be harmless here as well.
  canvas.ResizeBuffer(0, -5);
  canvas.EndScene();
  // Nothing was cleared in this test, so a total of 0 covers the constructor and all the calls
  // above.
  EXPECT_EQ(recording().total(), 0u);
}

// The quality sets the number of samples asked for, and the driver's list limits it. Super high
// asks for 4 and gets 4, then 2, then 0 as the list shrinks; high takes 2 although 4 is on offer;
// low takes none.
TEST_F(RecordingCanvas, MultisamplingFallsBackToWhatTheDriverOffers) {
  struct Case {
    std::vector<int> offered;
    TdvQuality quality;
    int samples;
  };
  for (const Case &c : {Case{{2, 4}, dvSuperHighQuality, 4}, Case{{2}, dvSuperHighQuality, 2},
                        Case{{}, dvSuperHighQuality, 0}, Case{{2, 4}, dvHighQuality, 2},
                        Case{{2, 4}, dvLowQuality, 0}}) {
    driver.set_sample_counts(c.offered);
    // The driver is shared by the rounds, so the creation record of the round before has to go or
    // the size check would see two.
    recording().clear();
    TLocal<TdvRecordingCanvas> canvas(driver, 8, 8, true, c.quality);
    const auto created = recording().all<gpu::CreateDeviceRecord>();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->samples, c.samples) << c.quality;
  }
}

// When the extended device can't be made, the canvas falls back to a plain one by itself, and that
// device is good enough to begin a frame.
TEST_F(RecordingCanvas, WithoutTheExtendedDeviceThePlainOneIsMade) {
  driver.set_fault(gpu::Fault::ExtendedDevice);
  TLocal<TdvRecordingCanvas> canvas(driver, 8, 8);
  ASSERT_NE(canvas.Device(), nullptr);
  EXPECT_EQ(canvas.Device()->kind(), gpu::DeviceKind::Plain);
  EXPECT_TRUE(canvas.BeginScene());
}

TEST_F(RecordingCanvas, ALostDeviceSkipsFramesUntilAResetRestoresThem) {
  TLocal<TdvRecordingCanvas> canvas(driver, 8, 8);
  // While the device is lost, BeginScene returns false and the caller skips the frame; it is not
  // an error that ends the canvas.
  driver.set_fault(gpu::Fault::Lost);
  EXPECT_FALSE(canvas.BeginScene());
  driver.set_fault(gpu::Fault::Lost, false);
  // The lost fault is taken away first, so that only the need for a reset is left. BeginScene then
  // resets the device and goes on with the frame in the same call.
  driver.set_fault(gpu::Fault::NeedsReset);
  recording().clear();
  EXPECT_TRUE(canvas.BeginScene()); // reset inside
  EXPECT_EQ(Count<gpu::ResetRecord>(), 1u);
}

TEST_F(RecordingCanvas, AFailedIndexLockDrawsNothing) {
  TLocal<TdvRecordingCanvas> canvas(driver, 8, 8);
  ASSERT_TRUE(canvas.BeginScene());
  // Set after BeginScene, so the frame itself is open and only the lock inside FillCube fails.
  driver.set_fault(gpu::Fault::IndexLock);
  recording().clear();
  canvas.FillCube({0, 0, 0}, {1, 1, 1}, 1);
  EXPECT_EQ(Count<gpu::DrawRecord>(), 0u);
  driver.set_fault(gpu::Fault::IndexLock, false);
  canvas.FillCube({0, 0, 0}, {1, 1, 1}, 1);
  // The recording is not cleared between the two cubes, so a count of 1 shows both that the failed
  // one left no draw and that the canvas recovered.
  EXPECT_EQ(Count<gpu::DrawRecord>(), 1u);
}

// --- textures and the bitmaps' canvas lists
// ---------------------------------------------------------

TEST_F(RecordingCanvas, TexturesAreUploadedOncePerChange) {
  TLocal<TdvRecordingCanvas> canvas(driver, 8, 8);
  TdvBitmap bitmap(2, 1);
  // This colour is not premultiplied, as its red 0xFF is above its alpha 0x80. The expected pixels
  // are therefore read back from the bitmap, which holds them in the form that is uploaded.
  bitmap.Clear(0x80FF0000);
  canvas.UpdateBitmap(&bitmap);
  canvas.UpdateBitmap(&bitmap);
  const auto writes = recording().all<gpu::WriteTextureRecord>();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]->pixels, std::vector<uint32_t>(2, bitmap.Bits()[0])); // premultiplied
  ASSERT_EQ(recording().all<gpu::CreateTextureRecord>().size(), 1u);
  EXPECT_EQ(recording().all<gpu::CreateTextureRecord>()[0]->alpha, gpu::Alpha::Premultiplied);
  // Changing the pixels makes the next UpdateBitmap upload again, while the repeated call above
  // found nothing new to send.
  bitmap.Clear(0xFF00FF00);
  canvas.UpdateBitmap(&bitmap);
  EXPECT_EQ(Count<gpu::WriteTextureRecord>(), 2u);
  bitmap.SetSize(3, 3); // the texture goes with the old pixels
  EXPECT_EQ(Count<gpu::ReleaseTextureRecord>(), 1u);
  // The canvas's own handle goes together with the texture, so nothing in the canvas still refers
  // to the released one.
  EXPECT_EQ(canvas.BitmapHandleCount(), 0);
}

// A canvas whose texture could not be made (the driver fails, or the bitmap is wider than any
// texture) still entered the bitmap's list; dying, it leaves it, and the bitmap never calls it
// again (ASan reports a use after free otherwise).
TEST_F(RecordingCanvas, ACanvasWithoutATextureLeavesTheBitmapsListWhenItDies) {
  TdvBitmap failed(4, 4), wide(20000, 1);
  // Made with new so that the test can free it while both bitmaps are still alive.
  auto *canvas = new TdvRecordingCanvas(driver, 8, 8);
  driver.set_fault(gpu::Fault::TextureCreate);
  canvas->UpdateBitmap(&failed);
  driver.set_fault(gpu::Fault::TextureCreate, false);
  // The driver's fault is off again here; this texture fails because of the bitmap's width alone.
  canvas->UpdateBitmap(&wide);
  // The two sides differ on purpose: the canvas holds no handle for either bitmap, yet each bitmap
  // lists the canvas. Cleanup that went by the handles alone would miss these entries.
  EXPECT_EQ(canvas->BitmapHandleCount(), 0);
  EXPECT_EQ(failed.CanvasCount(), 1);
  EXPECT_EQ(wide.CanvasCount(), 1);
  canvas->Free();
  EXPECT_EQ(failed.CanvasCount(), 0);
  EXPECT_EQ(wide.CanvasCount(), 0);
  // Both calls make a bitmap deal with the canvases in its list, so an entry left behind would be
  // used here.
  failed.SetSize(5, 5);
  wide.Recreate();
}

TEST_F(RecordingCanvas, APlainResetDropsTexturesAndTheBitmapsForgetTheDeadCanvas) {
  TdvBitmap bitmap(4, 4);
  // The arguments after the size are transparency off, low quality and the plain device kind,
  // which the test needs for its reset rule.
  auto *canvas = new TdvRecordingCanvas(driver, 8, 8, false, dvLowQuality, gpu::DeviceKind::Plain);
  canvas->UpdateBitmap(&bitmap);
  ASSERT_EQ(canvas->BitmapHandleCount(), 1);
  canvas->ResizeBuffer(16, 16); // a plain device resets only with nothing alive
  EXPECT_EQ(canvas->BitmapHandleCount(), 0);
  EXPECT_EQ(recording().all<gpu::ResetRecord>().size(), 1u);
  // The reset drops the texture but not the list entry, so the canvas must still take itself out
  // of the list when it dies.
  EXPECT_EQ(bitmap.CanvasCount(), 1);
  canvas->Free();
  EXPECT_EQ(bitmap.CanvasCount(), 0);
  bitmap.Recreate();
}

// A material is copied into the canvas with its tiling and modes but without its texture. Setting
// the texture on the canvas's own material then brings the texture and its stage states to the
// device without a further SetMaterial.
TEST_F(RecordingCanvas, AMaterialSetsItsTextureTilingAndModes) {
  TLocal<TdvRecordingCanvas> canvas(driver, 8, 8);
  TdvBitmap texture(4, 4);
  TdvMaterial material;
  material.SetBitmapTileX(2);
  material.SetBitmapMode(dvTexReplace);
  material.SetShadeMode(dvFlat);
  material.SetTexture(&texture); // not copied: callers give the canvas's own material a texture
  canvas.SetMaterialOpacity(&material, 0.5f);
  EXPECT_FALSE(canvas.Device()->state().texture);
  canvas.Material()->SetTexture(&texture);
  const gpu::DeviceState &state = canvas.Device()->state();
  EXPECT_EQ(state.texture, canvas.TextureOf(&texture));
  EXPECT_TRUE(state.texture);
  EXPECT_EQ(state.get(gpu::StageState::TextureTransformFlags),
            static_cast<uint32_t>(gpu::TextureTransform::Count2));
  // A tile count of 2 becomes a scale of 2 in the texture matrix.
  EXPECT_EQ(state.get(gpu::TransformKind::Texture).m[0][0], 2);
  EXPECT_EQ(state.get(gpu::StageState::ColorOp), static_cast<uint32_t>(gpu::TextureOp::SelectArg1));
  EXPECT_EQ(state.get(gpu::RenderState::ShadeMode), static_cast<uint32_t>(gpu::Shade::Flat));
  // The test sets no diffuse colour, so 0xFF707070 is the one a new material has, here with the
  // opacity of 0.5 applied.
  EXPECT_EQ(state.material.diffuse, gpu::color_from_argb(dvOpacity(0xFF707070, 0.5f)));

  // The material still says dvTexReplace, but without a texture the operation has to change from
  // SelectArg1 to SelectArg2.
  canvas.Material()->SetTexture(nullptr);
  EXPECT_FALSE(canvas.Device()->state().texture);
  EXPECT_EQ(canvas.Device()->state().get(gpu::StageState::ColorOp),
            static_cast<uint32_t>(gpu::TextureOp::SelectArg2));
}

// --- drawing
// ----------------------------------------------------------------------------------------

TEST_F(RecordingCanvas, ShapesReachTheDeviceAsIndexedDraws) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  TdvMaterial material;
  material.SetDiffuseColor(0xFF808080);
  canvas.SetMaterial(&material);
  ASSERT_TRUE(canvas.BeginScene());
  // Cleared after BeginScene, so draws[0] is the cube, draws[1] the line and draws[2] the mesh.
  recording().clear();
  canvas.FillCube({0, 0, 0}, {2, 2, 2}, 0.5f);
  canvas.DrawLine({0, 0, 0}, {1, 1, 1}, 1);
  TdvMeshData mesh;
  mesh.SetPoints(u"0 0 0  1 0 0  0 1 0");
  mesh.SetTriangleIndices(u"0 1 2");
  canvas.FillMesh({10, 0, 0}, {2, 2, 2}, 1, mesh);
  const auto draws = recording().all<gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 3u);
  // Six faces with four vertices each give 24, since corners are not shared between faces; two
  // triangles a face give 12.
  EXPECT_EQ(draws[0]->vertices.size(), 24u);
  EXPECT_EQ(draws[0]->primitive_count, 12u);
  // The opacity goes into the alpha alone: 255 x 0.5 = 127.5 is cut to 0x7F, and the colour
  // channels stay 0x80.
  EXPECT_EQ(draws[0]->vertices[0].color, 0x7F808080u);
  for (const gpu::Vertex &v : draws[0]->vertices) // normals point out of the box
    EXPECT_GT(v.nx * v.x + v.ny * v.y + v.nz * v.z, 0);
  EXPECT_EQ(draws[1]->primitive, gpu::Primitive::LineList);
  // Mesh points are scaled and then moved to the centre: x = 1 becomes 10 + 1 x 2 = 12.
  EXPECT_EQ(draws[2]->vertices[1].x, 12);
  EXPECT_EQ(draws[2]->base_vertex, 24 + 2); // appended behind the earlier draws
}

TEST_F(RecordingCanvas, AFullVertexBufferWrapsWithADiscardingLock) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  ASSERT_TRUE(canvas.BeginScene());
  // One batch of 40000 vertices fits the buffer, but a second behind it would end at 80000 and
  // does not.
  std::vector<TdvColorVertex> vertices(40000, TdvColorVertex{0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0});
  std::vector<uint16_t> indices = {0, 1, 2};
  recording().clear();
  canvas.FillTriangles(vertices, indices, 1);
  canvas.FillTriangles(vertices, indices, 1);
  const auto locks = recording().all<gpu::LockRecord>();
  // Each FillTriangles locks twice, for vertices and for indices, so locks[0] and locks[2] are the
  // vertex locks of the two calls. The second starts again at offset 0 and discards, because it
  // can't be appended.
  ASSERT_EQ(locks.size(), 4u);
  EXPECT_EQ(locks[0]->mode, gpu::LockMode::Append);
  EXPECT_EQ(locks[2]->mode, gpu::LockMode::Discard);
  EXPECT_EQ(locks[2]->offset, 0u);
  std::vector<TdvColorVertex> too_many(70000);
  canvas.FillTriangles(too_many, indices, 1); // beyond the buffer: nothing is drawn
  // Still the two draws from above; the oversized batch is refused as a whole and not cut to fit.
  EXPECT_EQ(Count<gpu::DrawRecord>(), 2u);
}

TEST_F(RecordingCanvas, PolygonsFillFacesAndSides) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  ASSERT_TRUE(canvas.BeginScene());
  recording().clear();
  canvas.FillRect({0, 0, 10, 20}, 4, 1);
  EXPECT_EQ(Count<gpu::DrawRecord>(), 5u); // front and back (fan and cover each), sides
  recording().clear();
  // All x values are 1, so the outline has no width, and even with all three parts asked for no
  // draw is sent.
  canvas.FillPolygon({0, 0, 0}, {1, 1, 1}, {}, {{1, 1}, {1, 5}, {1, 1}}, 1, true, true, true);
  EXPECT_EQ(Count<gpu::DrawRecord>(), 0u); // no width: nothing to fill
}

TEST_F(RecordingCanvas, TheStencilFanDrawsWithoutTextureAlphaTestOrColour) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  ASSERT_TRUE(canvas.BeginScene());
  // Set before the clear so that the drawing starts from Modulate; the fan has to leave that state
  // and the cover has to return to it.
  canvas.SetState(dvStateTextureModulate);
  recording().clear();
  // A square with a square hole: two figures, each closed and ended by a break point.
  const TkpPolygon ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {65535, 65535},
                           {3, 3}, {7, 3},  {7, 7},   {3, 7},  {3, 3}, {65535, 65535}};
  // Only the first of the three flags is on, which leaves one face: a fan into the stencil and
  // then a cover.
  canvas.FillPolygon({0, 0, 0}, {1, 1, 1}, {}, ring, 1, true, false, false);
  // The device's state at each draw, replayed from the records.
  std::vector<gpu::DeviceState> at_draw;
  // The replay starts from a default state and sees only what FillPolygon sends. The Modulate
  // expected at the cover must therefore have been sent again after the fan, not merely left over
  // from before.
  gpu::DeviceState state;
  for (const gpu::Record &r : recording().records()) {
    if (auto *rs = std::get_if<gpu::RenderStateRecord>(&r))
      state.render[static_cast<size_t>(rs->state)] = rs->value;
    else if (auto *ss = std::get_if<gpu::StageStateRecord>(&r))
      state.stage[static_cast<size_t>(ss->state)] = ss->value;
    else if (std::holds_alternative<gpu::DrawRecord>(r))
      at_draw.push_back(state);
  }
  ASSERT_EQ(at_draw.size(), 2u);
  const gpu::DeviceState &fan = at_draw[0], &cover = at_draw[1];
  EXPECT_EQ(fan.get(gpu::RenderState::StencilEnable), 1u);
  // Inverting cuts the hole: a pixel at (5, 5) lies in both squares and is flipped twice, back to
  // its start, while one at (1, 2) is flipped once and stays marked for the cover.
  EXPECT_EQ(fan.get(gpu::RenderState::StencilPass), static_cast<uint32_t>(gpu::StencilOp::Invert));
  // The fan may only mark the stencil; its triangles also run over the hole and must not show.
  EXPECT_EQ(fan.get(gpu::RenderState::ColorWriteEnable), 0u);
  EXPECT_EQ(fan.get(gpu::RenderState::AlphaTestEnable), 0u);
  EXPECT_EQ(fan.get(gpu::StageState::ColorOp), static_cast<uint32_t>(gpu::TextureOp::SelectArg2));
  EXPECT_EQ(cover.get(gpu::RenderState::StencilFunc),
            static_cast<uint32_t>(gpu::Compare::NotEqual));
  EXPECT_EQ(cover.get(gpu::RenderState::ColorWriteEnable), gpu::color_write::All);
  EXPECT_EQ(cover.get(gpu::RenderState::AlphaTestEnable), 1u);
  EXPECT_EQ(cover.get(gpu::StageState::ColorOp), static_cast<uint32_t>(gpu::TextureOp::Modulate));
  // The stencil test is off again afterwards, or the draws that follow would be masked by this
  // polygon.
  EXPECT_EQ(canvas.Device()->state().get(gpu::RenderState::StencilEnable), 0u);
  // The fan: four triangles for each closed figure of five points, from the figure's own start;
  // the cover: one quad.
  const auto draws = recording().all<gpu::DrawRecord>();
  EXPECT_EQ(draws[0]->primitive_count, 4u + 4u);
  EXPECT_EQ(draws[1]->primitive_count, 2u);
}

// Indices are checked a triangle at a time. With four points, index 9 removes the triangle 1 9 2
// and the valid ones on both sides close up, so nine indices become six.
TEST_F(RecordingCanvas, AMeshDropsOnlyTheTrianglesNamingAMissingVertex) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  ASSERT_TRUE(canvas.BeginScene());
  TdvMeshData mesh;
  mesh.SetPoints(u"0 0 0  1 0 0  0 1 0  1 1 0");
  mesh.SetTriangleIndices(u"0 1 2  1 9 2  1 3 2");
  recording().clear();
  canvas.FillMesh({0, 0, 0}, {1, 1, 1}, 1, mesh);
  const auto draws = recording().all<gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  recording().clear();
  mesh.SetTriangleIndices(u"0 1 7");
  canvas.FillMesh({0, 0, 0}, {1, 1, 1}, 1, mesh);
  // When no triangle is left, the draw is skipped altogether instead of being sent empty.
  EXPECT_EQ(Count<gpu::DrawRecord>(), 0u);
}

// A light of the object tree, with the kind it reports.
class TStubLight : public TObject, public IdvCanvasLight {
public:
  // The test fills this directly, so it decides the kind, position and direction that the canvas
  // is told.
  TdvCanvasLightValues values;
  TdvCanvasLightValues CanvasLightValues() override { return values; }
};

TEST_F(RecordingCanvas, LightsShineAsTheirKindAndOnlyInTheirFrame) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  TLocal<TStubLight> point, spot;
  point.values = {TdvCanvasLightKind::Point, {1, 2, 3}, {0, 1, 0}};
  spot.values = {TdvCanvasLightKind::Spot, {0, 0, 5}, {0, 0, -1}};
  canvas.SetLighting(true);
  canvas.AddLight(&point);
  canvas.AddLight(&spot);
  ASSERT_TRUE(canvas.BeginScene());
  canvas.EndScene();
  const auto lights = recording().all<gpu::LightRecord>();
  // Lights are added before BeginScene, and the records follow that order: the point light is 0,
  // the spot light is 1.
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0]->light.type, gpu::LightType::Point);
  // The test gives no attenuation, and no cone for the spot light below, so these two numbers are
  // defaults.
  EXPECT_EQ(lights[0]->light.attenuation1, 0.2f);
  EXPECT_EQ(lights[0]->light.position.z, 3);
  EXPECT_EQ(lights[1]->light.type, gpu::LightType::Spot);
  EXPECT_EQ(lights[1]->light.phi, 1.0f);
  EXPECT_TRUE(canvas.Device()->state().light_enabled(1));
  // The next frame has one light: the second goes off.
  canvas.ResetScene();
  canvas.SetLighting(true);
  canvas.AddLight(&point);
  ASSERT_TRUE(canvas.BeginScene());
  EXPECT_TRUE(canvas.Device()->state().light_enabled(0));
  // A light stays on in the device until it is switched off, so a frame with fewer lights has to
  // turn off those left from the frame before.
  EXPECT_FALSE(canvas.Device()->state().light_enabled(1));
  canvas.ResetScene();
  // No light is added and lighting is off, so light 0 goes out as well.
  canvas.SetLighting(false);
  ASSERT_TRUE(canvas.BeginScene());
  EXPECT_FALSE(canvas.Device()->state().light_enabled(0));
}

// The same path with a real light object in place of the stub: its type, its position and its cone
// settings have to arrive in the device's light. It has no parent, so its own X of 4 is also its
// place in the scene.
TEST_F(RecordingCanvas, ALightObjectShinesAsItsKindFromItsPlace) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  TLocal<TdvLight> light(nullptr);
  light.SetLightType(dvLightSpot);
  light.Position()->SetX(4);
  canvas.SetLighting(true);
  canvas.AddLight(&light);
  recording().clear();
  ASSERT_TRUE(canvas.BeginScene());
  const auto lights = recording().all<gpu::LightRecord>();
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0]->light.type, gpu::LightType::Spot);
  EXPECT_EQ(lights[0]->light.position.x, 4);
  EXPECT_EQ(lights[0]->light.theta, light.Settings().Theta);
}

// With transparency, the clear colour has its channels multiplied by its alpha: red 0xFF at alpha
// 0x80 becomes 0x80. An opaque colour comes through unchanged, and so does any colour on a canvas
// without transparency.
TEST_F(RecordingCanvas, ATransparentClearIsPremultiplied) {
  struct Case {
    bool transparency;
    uint32_t color, cleared;
  };
  for (const Case &c : {Case{true, 0x80FF0000, 0x80800000}, Case{true, 0xFF123456, 0xFF123456},
                        Case{false, 0x80FF0000, 0x80FF0000}}) {
    TLocal<TdvRecordingCanvas> canvas(driver, 4, 4, c.transparency);
    recording().clear();
    canvas.Clear(c.color);
    const auto clears = recording().all<gpu::ClearRecord>();
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0]->color, c.cleared) << std::hex << c.color;
  }
}

// ClearFromBits sends one clear and one write of the pixels when the canvas keeps a frame copy,
// and neither when it does not. A canvas made on a bitmap counts as having one.
TEST_F(RecordingCanvas, PixelsAreShownOnlyWhereAFrameCopyExists) {
  const std::vector<uint32_t> bits(16, 0xFF00FF00);
  struct Case {
    bool transparency;
    uint64_t writes;
  };
  for (const Case &c : {Case{true, 1}, Case{false, 0}}) {
    TLocal<TdvRecordingCanvas> canvas(driver, 4, 4, c.transparency);
    recording().clear();
    canvas.ClearFromBits(bits.data());
    EXPECT_EQ(Count<gpu::WriteTargetRecord>(), c.writes);
    EXPECT_EQ(Count<gpu::ClearRecord>(), c.writes);
  }
  TLocal<TdvBitmap> bitmap(4, 4);
  TLocal<TdvRecordingCanvas> canvas(driver, &bitmap);
  recording().clear();
  canvas.ClearFromBits(bits.data());
  EXPECT_EQ(Count<gpu::WriteTargetRecord>(), 1u);
}

TEST_F(RecordingCanvas, ABitmapCanvasCopiesThePartItSharesWithAResizedBitmap) {
  TLocal<TdvBitmap> bitmap(8, 8);
  TLocal<TdvRecordingCanvas> canvas(driver, &bitmap);
  // The canvas keeps its 8 x 8 frame while the bitmap becomes 4 x 12, so they share 4 columns and
  // 8 rows.
  bitmap.SetSize(4, 12);
  // The zeros make rows 8 to 11 recognisable as untouched. Rows are 4 pixels apart now, so a copy
  // that stepped by the canvas's width of 8 would put pixels in the wrong place.
  bitmap.Clear(0);
  ASSERT_TRUE(canvas.BeginScene());
  canvas.Clear(0xFF112233);
  canvas.EndScene();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(bitmap.Bits()[y * 4 + x], y < 8 ? 0xFF112233u : 0u) << x << "," << y;
  // An opaque canvas reads its frame back on the spot.
  TLocal<TdvRecordingCanvas> opaque(driver, 2, 2);
  opaque.Clear(0xFF445566);
  std::vector<uint32_t> copy(4, 0);
  opaque.CopyToBits(copy.data());
  EXPECT_EQ(copy, std::vector<uint32_t>(4, 0xFF445566));
}

TEST_F(RecordingCanvas, TheDefaultCanvasIsTheDeviceCanvasOnTheSetDriver) {
  // The classes are registered before the default canvas is asked for.
  RegisterScene3DClasses();
  dvSetCanvasDriver(&driver);
  TOwned<TdvCanvas> canvas = dvNewDefaultCanvas(nullptr, 16, 8, false, dvLowQuality);
  // Taken back before the first assertion, because a failing ASSERT leaves the test and the global
  // setting would then point to a driver that is gone.
  dvSetCanvasDriver(nullptr);
  auto *device_canvas = dynamic_cast<TdvDirectXCanvas *>(canvas.get());
  ASSERT_NE(device_canvas, nullptr);
  EXPECT_NE(device_canvas->Device(), nullptr);
  EXPECT_EQ(canvas->Width(), 16);
}

} // namespace
