#pragma once
// TdvDirectXCanvas: the device canvas of the 3D engine, on any GPU driver (platform/gpu). The
// canvas states become state blocks with the device settings of each, bitmaps become
// premultiplied textures, drawing becomes indexed draws streamed through one pair of dynamic
// buffers, and text is drawn from one glyph atlas per font (dv_glyph_atlas.h). On the recording
// driver (platform/gpu/recording_device.h) the driver's recording shows what reached the device,
// and the faults set on the driver (no device, texture creation, locks, read-back, lost devices)
// reach the canvas as they would from a real driver.
//
// Lights are read through IdvCanvasLight (their kind, position and direction); any other
// IdvCanvasObject shines as a directional light along its Y axis.

#include "platform/gpu/device.h"
#include "scene3d/dv_canvas.h"

#include "scene3d/dv_canvas_object.h"
#include "scene3d/dv_types.h"

#include <array>
#include <memory>
#include <span>

class TdvGlyphAtlasCache;

class TdvDirectXCanvas : public TdvCanvas {
  TAMSEL_CLASS(TdvDirectXCanvas, TdvCanvas)
public:
  // A canvas with a back buffer of its own (offscreen); the driver must outlive it.
  TdvDirectXCanvas(plat::gpu::Driver &driver, int width, int height, bool transparency = false,
                   TdvQuality quality = dvLowQuality,
                   plat::gpu::DeviceKind kind = plat::gpu::DeviceKind::Extended);
  // A canvas showing its frames on Window (which must outlive it); without a driver it has no
  // device and draws nothing.
  TdvDirectXCanvas(plat::gpu::Driver *driver, plat::Window *window, int width, int height,
                   bool transparency, TdvQuality quality,
                   plat::gpu::DeviceKind kind = plat::gpu::DeviceKind::Extended);
  // A canvas rendering into Bitmap (its size, read back into its pixels at EndScene).
  TdvDirectXCanvas(plat::gpu::Driver &driver, TdvBitmap *bitmap);
  ~TdvDirectXCanvas() override;
  void BeforeDestruction() override;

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
  void FillText(WideStringView text, float x, float y, float opacity) override;
  TdvPoint TextSize(WideStringView text) override;
  // The glyph atlases of the fonts used so far (dv_glyph_atlas.h).
  TdvGlyphAtlasCache &GlyphAtlases() { return *m_atlases; }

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
  void DisableLightsFrom(int index);

  void DrawStencilFace(std::span<const TdvColorVertex> fan, std::span<const uint16_t> fan_indices,
                       std::span<const TdvColorVertex> cover,
                       std::span<const uint16_t> cover_indices);

  plat::gpu::Driver *m_driver;
  std::unique_ptr<TdvGlyphAtlasCache> m_atlases;
  std::unique_ptr<plat::gpu::Device> m_device;
  std::array<plat::gpu::StateBlockId, dvCanvasStateCount> m_blocks{};
  plat::gpu::BufferId m_vertex_buffer, m_index_buffer;
  plat::gpu::TargetId m_bitmap_target;
  uint32_t m_vertex_offset = 0, m_index_offset = 0;
};

// The driver device canvases are made on by dvNewDirectXCanvas: the OpenGL one, opened on first
// use (none when it cannot be had, and the canvases draw nothing), unless one is set (not owned;
// null goes back to the OpenGL one). UI thread only.
plat::gpu::Driver *dvCanvasDriver();
void dvSetCanvasDriver(plat::gpu::Driver *driver);
// A TdvDirectXCanvas on that driver: the default canvas class.
TOwned<TdvCanvas> dvNewDirectXCanvas(plat::Window *window, int width, int height, bool transparency,
                                     TdvQuality quality);
