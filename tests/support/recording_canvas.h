#pragma once
// A 3D canvas on a GPU device, small enough for tests: the canvas states become state blocks with
// the device settings of each, bitmaps become premultiplied textures, and drawing becomes indexed
// draws streamed through one pair of dynamic buffers. On the recording driver
// (platform/gpu/recording_device.h) the driver's recording then shows what reached the device,
// and the faults set on the driver (no device, texture creation, locks, read-back, lost devices)
// reach the canvas as they would from a real driver. Tests of the object tree draw through it
// until the device canvas exists.
//
// Text draws nothing and measures (0, 0, 0); polygons fill their front and back faces as fans and
// their sides as quads, without the stencil passes that open holes.

#include "platform/gpu/device.h"
#include "scene3d/dv_canvas.h"

#include <array>
#include <memory>
#include <span>

class TdvRecordingCanvas : public TdvCanvas {
  TAMSEL_CLASS(TdvRecordingCanvas, TdvCanvas)
public:
  // A canvas with a back buffer of its own (offscreen); the driver must outlive it.
  TdvRecordingCanvas(plat::gpu::Driver &driver, int width, int height, bool transparency = false,
                     TdvQuality quality = dvLowQuality,
                     plat::gpu::DeviceKind kind = plat::gpu::DeviceKind::Extended);
  // A canvas rendering into Bitmap (its size, read back into its pixels at EndScene).
  TdvRecordingCanvas(plat::gpu::Driver &driver, TdvBitmap *bitmap);

  // Null when the driver made none.
  plat::gpu::Device *Device() const { return m_device.get(); }
  plat::gpu::TextureId TextureOf(const TdvBitmap *bitmap) const {
    return {static_cast<uint32_t>(GetBitmapHandle(bitmap))};
  }

  void SetQuality(TdvQuality value) override;
  void FreeBuffer() override;
  void ResizeBuffer(int width, int height) override;
  bool BeginScene() override;
  void EndScene() override;
  void MaterialChanged(TObject *sender) override;
  void SetMatrix(const TdvMatrix &matrix) override;
  void UpdateBitmap(TdvBitmap *bitmap) override;
  void DestroyBitmap(TdvBitmap *bitmap) override;

  void Clear(TdvColor color) override;
  void ClearFromBits(const uint32_t *bits) override;
  void CopyToBits(uint32_t *bits) const override;
  void DrawLine(const TdvPoint &p1, const TdvPoint &p2, float opacity) override;
  void ReservedDraw(const TdvPoint &, const TdvPoint &, float) override {}
  void DrawCube(const TdvPoint &center, const TdvPoint &size, float opacity) override;
  void FillCube(const TdvPoint &center, const TdvPoint &size, float opacity) override;
  void FillMesh(const TdvPoint &center, const TdvPoint &size, float opacity,
                const TdvMeshData &mesh) override;
  void FillTriangles(std::span<const TdvColorVertex> vertices, std::span<const uint16_t> indices,
                     float opacity) override;
  void FillPolygon(const TdvPoint &center, const TdvPoint &size, const TkpRect &rect,
                   const TkpPolygon &polygon, float opacity, bool front, bool back,
                   bool sides) override;
  void FillText(WideStringView, float, float, float) override {}
  TdvPoint TextSize(WideStringView) override { return {}; }

  // The buffers' sizes: 65,535 vertices and 131,070 indices.
  static constexpr uint32_t kVertexBufferBytes = 65535 * 36;
  static constexpr uint32_t kIndexBufferBytes = 131070 * 2;

protected:
  void RecordState(TdvCanvasState state) override;
  void ApplyState(TdvCanvasState state) override;
  int MaxTargetSize() const override;

private:
  void CreateDeviceObjects();
  void ReleaseDeviceObjects(bool textures);
  int Samples() const;
  // Streams the vertices and indices through the buffers and draws them.
  void Draw(plat::gpu::Primitive primitive, std::span<const TdvColorVertex> vertices,
            std::span<const uint16_t> indices);
  TdvColor VertexColor(float opacity) const;
  bool ReadFrame(uint32_t *bits) const;

  plat::gpu::Driver &m_driver;
  std::unique_ptr<plat::gpu::Device> m_device;
  std::array<plat::gpu::StateBlockId, dvCanvasStateCount> m_blocks{};
  plat::gpu::BufferId m_vertex_buffer, m_index_buffer;
  plat::gpu::TargetId m_bitmap_target;
  uint32_t m_vertex_offset = 0, m_index_offset = 0;
};
