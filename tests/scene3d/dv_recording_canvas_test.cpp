// The canvas on the recording GPU device: what its states, textures, frames and drawing send to
// the device, and the texture lists of bitmaps around canvases that die.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_mesh_data.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace gpu = plat::gpu;

namespace {

class RecordingCanvas : public testing::Test {
protected:
  gpu::RecordingDriver driver;
  gpu::Recording &recording() { return driver.recording(); }
  template <class T> uint64_t Count() { return recording().count<T>(); }
};

// --- states
// -----------------------------------------------------------------------------------------

TEST_F(RecordingCanvas, EveryStateIsOneBlockAppliedOnlyWhenItChanges) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 48);
  ASSERT_NE(canvas.Device(), nullptr);
  EXPECT_EQ(recording().all<gpu::StateBlockRecord>().size(), 2u * dvCanvasStateCount);
  recording().clear();
  canvas.SetState(dvStateLightOn);
  canvas.SetState(dvStateLightOn);
  canvas.SetState(dvStateLightOff);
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
  EXPECT_EQ(canvas.Device()->state().get(gpu::TransformKind::Projection).m[3][0], screen.m[3][0]);
}

TEST_F(RecordingCanvas, AFrameBeginsWithTheCameraViewAndTheFrameIsCopiedForTransparency) {
  TLocal<TdvRecordingCanvas> canvas(driver, 4, 3, true);
  canvas.ResetScene();
  ASSERT_TRUE(canvas.BeginScene());
  EXPECT_TRUE(canvas.StateOn(dvStateProjectionMatrix));
  canvas.Clear(0xFF336699);
  canvas.EndScene();
  ASSERT_NE(canvas.FrameBits(), nullptr);
  EXPECT_EQ(std::vector<uint32_t>(canvas.FrameBits(), canvas.FrameBits() + 12),
            std::vector<uint32_t>(12, 0xFF336699u));
  TdvBitmap copy;
  ASSERT_TRUE(copy.Assign(&canvas));
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(copy.Bits()[11], 0xFF336699u);
}

TEST_F(RecordingCanvas, WithoutADeviceNothingFails) {
  driver.set_fault(gpu::Fault::NoDevice);
  TLocal<TdvRecordingCanvas> canvas(driver, 0, 0);
  EXPECT_EQ(canvas.Device(), nullptr);
  EXPECT_EQ(canvas.Width(), 1);
  EXPECT_FALSE(canvas.BeginScene());
  TdvBitmap bitmap(2, 2);
  canvas.UpdateBitmap(&bitmap);
  canvas.FillCube({0, 0, 0}, {1, 1, 1}, 1);
  canvas.ResizeBuffer(0, -5);
  canvas.EndScene();
  EXPECT_EQ(recording().total(), 0u);
}

// --- textures and the bitmaps' canvas lists
// ---------------------------------------------------------

TEST_F(RecordingCanvas, TexturesAreUploadedOncePerChange) {
  TLocal<TdvRecordingCanvas> canvas(driver, 8, 8);
  TdvBitmap bitmap(2, 1);
  bitmap.Clear(0x80FF0000);
  canvas.UpdateBitmap(&bitmap);
  canvas.UpdateBitmap(&bitmap);
  const auto writes = recording().all<gpu::WriteTextureRecord>();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]->pixels, std::vector<uint32_t>(2, bitmap.Bits()[0])); // premultiplied
  ASSERT_EQ(recording().all<gpu::CreateTextureRecord>().size(), 1u);
  EXPECT_EQ(recording().all<gpu::CreateTextureRecord>()[0]->alpha, gpu::Alpha::Premultiplied);
  bitmap.Clear(0xFF00FF00);
  canvas.UpdateBitmap(&bitmap);
  EXPECT_EQ(Count<gpu::WriteTextureRecord>(), 2u);
  bitmap.SetSize(3, 3); // the texture goes with the old pixels
  EXPECT_EQ(Count<gpu::ReleaseTextureRecord>(), 1u);
  EXPECT_EQ(canvas.BitmapHandleCount(), 0);
}

// A canvas whose texture could not be made (the driver fails, or the bitmap is wider than any
// texture) still entered the bitmap's list; dying, it leaves it, and the bitmap never calls it
// again (ASan reports a use after free otherwise).
TEST_F(RecordingCanvas, ACanvasWithoutATextureLeavesTheBitmapsListWhenItDies) {
  TdvBitmap failed(4, 4), wide(20000, 1);
  auto *canvas = new TdvRecordingCanvas(driver, 8, 8);
  driver.set_fault(gpu::Fault::TextureCreate);
  canvas->UpdateBitmap(&failed);
  driver.set_fault(gpu::Fault::TextureCreate, false);
  canvas->UpdateBitmap(&wide);
  EXPECT_EQ(canvas->BitmapHandleCount(), 0);
  EXPECT_EQ(failed.CanvasCount(), 1);
  EXPECT_EQ(wide.CanvasCount(), 1);
  canvas->Free();
  EXPECT_EQ(failed.CanvasCount(), 0);
  EXPECT_EQ(wide.CanvasCount(), 0);
  failed.SetSize(5, 5);
  wide.Recreate();
}

TEST_F(RecordingCanvas, APlainResetDropsTexturesAndTheBitmapsForgetTheDeadCanvas) {
  TdvBitmap bitmap(4, 4);
  auto *canvas = new TdvRecordingCanvas(driver, 8, 8, false, dvLowQuality, gpu::DeviceKind::Plain);
  canvas->UpdateBitmap(&bitmap);
  ASSERT_EQ(canvas->BitmapHandleCount(), 1);
  canvas->ResizeBuffer(16, 16); // a plain device resets only with nothing alive
  EXPECT_EQ(canvas->BitmapHandleCount(), 0);
  EXPECT_EQ(recording().all<gpu::ResetRecord>().size(), 1u);
  EXPECT_EQ(bitmap.CanvasCount(), 1);
  canvas->Free();
  EXPECT_EQ(bitmap.CanvasCount(), 0);
  bitmap.Recreate();
}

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
  EXPECT_EQ(state.get(gpu::TransformKind::Texture).m[0][0], 2);
  EXPECT_EQ(state.get(gpu::StageState::ColorOp), static_cast<uint32_t>(gpu::TextureOp::SelectArg1));
  EXPECT_EQ(state.get(gpu::RenderState::ShadeMode), static_cast<uint32_t>(gpu::Shade::Flat));
  EXPECT_EQ(state.material.diffuse, gpu::color_from_argb(dvOpacity(0xFF707070, 0.5f)));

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
  recording().clear();
  canvas.FillCube({0, 0, 0}, {2, 2, 2}, 0.5f);
  canvas.DrawLine({0, 0, 0}, {1, 1, 1}, 1);
  TdvMeshData mesh;
  mesh.SetPoints(u"0 0 0  1 0 0  0 1 0");
  mesh.SetTriangleIndices(u"0 1 2");
  canvas.FillMesh({10, 0, 0}, {2, 2, 2}, 1, mesh);
  const auto draws = recording().all<gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0]->vertices.size(), 24u);
  EXPECT_EQ(draws[0]->primitive_count, 12u);
  EXPECT_EQ(draws[0]->vertices[0].color, 0x7F808080u);
  for (const gpu::Vertex &v : draws[0]->vertices) // normals point out of the box
    EXPECT_GT(v.nx * v.x + v.ny * v.y + v.nz * v.z, 0);
  EXPECT_EQ(draws[1]->primitive, gpu::Primitive::LineList);
  EXPECT_EQ(draws[2]->vertices[1].x, 12);
  EXPECT_EQ(draws[2]->base_vertex, 24 + 2); // appended behind the earlier draws
}

TEST_F(RecordingCanvas, AFullVertexBufferWrapsWithADiscardingLock) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  ASSERT_TRUE(canvas.BeginScene());
  std::vector<TdvColorVertex> vertices(40000, TdvColorVertex{0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0});
  std::vector<uint16_t> indices = {0, 1, 2};
  recording().clear();
  canvas.FillTriangles(vertices, indices, 1);
  canvas.FillTriangles(vertices, indices, 1);
  const auto locks = recording().all<gpu::LockRecord>();
  ASSERT_EQ(locks.size(), 4u);
  EXPECT_EQ(locks[0]->mode, gpu::LockMode::Append);
  EXPECT_EQ(locks[2]->mode, gpu::LockMode::Discard);
  EXPECT_EQ(locks[2]->offset, 0u);
  std::vector<TdvColorVertex> too_many(70000);
  canvas.FillTriangles(too_many, indices, 1); // beyond the buffer: nothing is drawn
  EXPECT_EQ(Count<gpu::DrawRecord>(), 2u);
}

TEST_F(RecordingCanvas, PolygonsFillFacesAndSides) {
  TLocal<TdvRecordingCanvas> canvas(driver, 64, 64);
  ASSERT_TRUE(canvas.BeginScene());
  recording().clear();
  canvas.FillRect({0, 0, 10, 20}, 4, 1);
  EXPECT_EQ(Count<gpu::DrawRecord>(), 3u); // front, back, sides
  recording().clear();
  canvas.FillPolygon({0, 0, 0}, {1, 1, 1}, {}, {{1, 1}, {1, 5}, {1, 1}}, 1, true, true, true);
  EXPECT_EQ(Count<gpu::DrawRecord>(), 0u); // no width: nothing to fill
}

} // namespace
