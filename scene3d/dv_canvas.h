#pragma once
// TdvCanvas: the drawing surface of the 3D engine, independent of the device. It holds what a
// frame needs (size and target, the current material and font, the camera with its view
// matrices, the world matrix, the frame's lights, 22 grouped render states, the textures made
// from bitmaps) and computes the projections and the pick rays; a device canvas draws through
// the virtual operations. For a transparent scene it keeps a copy of each frame in a buffer of
// premultiplied BGRA words (FrameBits), which the scene shows as the window's picture.
//
// Sizes are at least 1 x 1 and at most MaxTargetSize() on a side, so no projection or pick
// divides by zero.
//
// Per frame (driven by the scene): ResetScene; Lighting and AmbientColor; SetCamera; SetMatrix
// and AddLight for the roots; BeginScene; states; Clear; drawing; EndScene.

#include "platform/pixels.h"
#include "rtl/component.h"
#include "rtl/enum_info.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_types.h"
#include "vector/graphics/kp_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace plat {
class Window;
}
class TdvBitmap;
class TdvMeshData;

TAMSEL_ENUM_OF(TdvQuality, uint8_t, dvLowQuality, dvHighQuality, dvSuperHighQuality);

// A state is on until another state of its group is set.
TAMSEL_ENUM_OF(TdvCanvasState, uint8_t, dvStateScreenMatrix, dvStateProjectionMatrix,
               dvStateLightOn, dvStateLightOff, dvStateZTestOn, dvStateZTestOff, dvStateZWriteOn,
               dvStateZWriteOff, dvStateCullCounterClockwise, dvStateCullClockwise, dvStateCullNone,
               dvStateBlendAdditive, dvStateBlendNormal, dvStateFilterNearest, dvStateFilterLinear,
               dvStateTextureOff, dvStateTextureReplace, dvStateTextureModulate, dvStateWireframe,
               dvStateSolid, dvStateFlat, dvStateGouraud);
inline constexpr int dvCanvasStateCount = 22;

class TdvCanvas;
// Makes the canvas a scene draws on its window through (the engine's default canvas class).
using TdvCanvasFactory = TOwned<TdvCanvas> (*)(plat::Window *window, int width, int height,
                                               bool transparency, TdvQuality quality);
// Null until the device canvas installs itself at the 3D start-up (RegisterScene3DClasses).
TdvCanvasFactory dvDefaultCanvasClass();
void dvSetDefaultCanvasClass(TdvCanvasFactory factory);
// A canvas of the default class; null when none is installed.
TOwned<TdvCanvas> dvNewDefaultCanvas(plat::Window *window, int width, int height, bool transparency,
                                     TdvQuality quality);

// A device's handle of a texture; 0 is none.
using TdvTextureHandle = uint64_t;

class TdvCanvas : public TPersistent {
  TAMSEL_CLASS(TdvCanvas, TPersistent)
public:
  // The largest side of any canvas, before a device says less.
  static constexpr int kMaxSide = 16384;

  // Drops every texture (DestroyBitmap, last registered first), leaves the canvas list of every
  // bitmap it entered, and frees the frame buffer (FreeBuffer).
  void BeforeDestruction() override;

  // --- size, target, frame buffer ---
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  plat::Window *Window() const { return m_window; }
  // The render target of a bitmap canvas, held weakly.
  TdvBitmap *Bitmap() const;
  bool Transparency() const { return m_transparency; }
  TdvQuality Quality() const { return m_quality; }
  virtual void SetQuality(TdvQuality value);
  // The scene that made the canvas (held weakly).
  TComponent *Scene() const { return m_scene.Get(); }
  void SetScene(TComponent *scene) { m_scene = scene; }
  // The copy of the frame for a transparent canvas: Width x Height words, rows top-down; null
  // when the canvas is not transparent or the memory could not be had.
  uint32_t *FrameBits() { return m_frame.empty() ? nullptr : m_frame.pixels.data(); }
  // Releases the frame buffer.
  virtual void FreeBuffer();
  // A new size (each side clamped to 1 .. MaxTargetSize()); nothing when it is the current one.
  // A transparent canvas gets a new frame buffer, or none when the memory cannot be had.
  virtual void ResizeBuffer(int width, int height);

  // --- frame ---
  // Called by the scene at the start of every frame: all state flags off, ViewMatrix the
  // identity, SetMatrix(identity), no lights, the material's colours 0 and bitmap name empty.
  void ResetScene();
  // True when the frame may be drawn; false here.
  virtual bool BeginScene() { return false; }
  virtual void EndScene() {}
  bool Lighting() const { return m_lighting; }
  void SetLighting(bool value) { m_lighting = value; }
  TdvColor AmbientColor() const { return m_ambient_color; }
  void SetAmbientColor(TdvColor value) { m_ambient_color = value; }

  // --- material and font (owned) ---
  TdvMaterial *Material() const { return m_material.get(); }
  TdvFont *Font() const { return m_font.get(); }
  // Copies Material into the canvas's own, which notifies MaterialChanged.
  void SetMaterial(const TdvMaterial *material);
  // As SetMaterial with Material's Diffuse alpha scaled by Opacity (dvOpacity); Material itself
  // is left as it is.
  void SetMaterialOpacity(const TdvMaterial *material, float opacity);
  // The canvas's material changed; the device applies it.
  virtual void MaterialChanged(TObject *sender);

  // --- matrices, camera, lights ---
  const TdvMatrix &ViewMatrix() const { return m_view; }
  const TdvMatrix &InverseViewMatrix() const { return m_inverse_view; }
  const TdvMatrix &WorldMatrix() const { return m_world; }
  virtual void SetMatrix(const TdvMatrix &matrix) { m_world = matrix; }
  // A 45 degree perspective, near plane 1, far plane 1000, for the canvas's aspect.
  virtual TdvMatrix GetProjectionMatrix() const;
  // The projection of screen-pixel objects: one unit is one pixel on the plane Z = 0, the origin
  // the top-left corner, Y growing downwards, with perspective for turns and Z offsets.
  virtual TdvMatrix GetScreenMatrix() const;
  // Camera: an object implementing IdvCanvasObject (held weakly). The view looks from the
  // camera's position at its target, or along its Y axis without one, its Z axis up. Anything
  // else is remembered as no camera and leaves the matrices as they are.
  virtual void SetCamera(TObject *camera);
  TObject *Camera() const { return m_camera.Get(); }
  // A light of this frame (held weakly).
  virtual void AddLight(TObject *light);
  // The frame's lights that still live, in the order added.
  std::vector<TObject *> Lights() const;

  // --- states ---
  // Sends the state to the device only when it is not on already; the other states of its group
  // go off.
  virtual void SetState(TdvCanvasState state);
  bool StateOn(TdvCanvasState state) const;
  // The other states of the state's group.
  static std::span<const TdvCanvasState> StateGroup(TdvCanvasState state);

  // --- picking ---
  // The ray through the window pixel (X, Y): in screen mode from the eye above the window's
  // centre (pixel units), else from the eye into the 3D scene (through the camera when one is
  // set).
  void Pick(bool screen_mode, float x, float y, TdvVector &ray_pos, TdvVector &ray_dir) const;

  // --- textures: the bitmaps that have a texture on this canvas ---
  void AddBitmapHandle(TdvBitmap *bitmap, TdvTextureHandle handle);
  void RemoveBitmapHandle(const TdvBitmap *bitmap);
  TdvTextureHandle GetBitmapHandle(const TdvBitmap *bitmap) const;
  int BitmapHandleCount() const { return static_cast<int>(m_textures.size()); }
  // Every handle on the list, in the order added.
  std::vector<TdvTextureHandle> BitmapHandles() const;
  // Empties the list without telling the bitmaps (a device reset that dropped every texture);
  // their canvas lists keep this canvas, which leaves them when it dies.
  void ClearBitmapHandles() { m_textures.clear(); }
  // Base: nothing for null; a bitmap without pixels gets NeedUpdate cleared; otherwise the
  // canvas enters the bitmap's canvas list (once). The device adds the upload.
  virtual void UpdateBitmap(TdvBitmap *bitmap);
  // Must release the bitmap's texture and take the canvas out of the bitmap's canvas list.
  virtual void DestroyBitmap(TdvBitmap *bitmap) = 0;

  // --- drawing, by the device ---
  virtual void Clear(TdvColor color) = 0; // colour and depth
  virtual void ClearFromBits(const uint32_t *bits) = 0;
  // Copies the current frame, Width x Height words, into Bits.
  virtual void CopyToBits(uint32_t *bits) const = 0;
  virtual void DrawLine(const TdvPoint &p1, const TdvPoint &p2, float opacity) = 0;
  virtual void ReservedDraw(const TdvPoint &p1, const TdvPoint &p2, float opacity) = 0;
  virtual void DrawCube(const TdvPoint &center, const TdvPoint &size, float opacity) = 0;
  virtual void FillCube(const TdvPoint &center, const TdvPoint &size, float opacity) = 0;
  virtual void FillMesh(const TdvPoint &center, const TdvPoint &size, float opacity,
                        const TdvMeshData &mesh) = 0;
  // Ready vertices (their own colours) and indices, copied unchanged; Opacity is not used.
  virtual void FillTriangles(std::span<const TdvColorVertex> vertices,
                             std::span<const uint16_t> indices, float opacity) = 0;
  // A 2D polygon (figures ended by break points) extruded into the box Size around Center.
  virtual void FillPolygon(const TdvPoint &center, const TdvPoint &size, const TkpRect &rect,
                           const TkpPolygon &polygon, float opacity, bool front, bool back,
                           bool sides) = 0;
  virtual void FillText(WideStringView text, float x, float y, float opacity) = 0;
  // Width and height in pixels (Z 0).
  virtual TdvPoint TextSize(WideStringView text) = 0;
  // A 2D rectangle drawn as a box Depth deep: front, back and sides.
  void FillRect(const TkpRect &rect, float depth, float opacity);

protected:
  // A canvas on a window (not owned); with Transparency it keeps a frame buffer.
  TdvCanvas(plat::Window *window, int width, int height, bool transparency, TdvQuality quality);
  // A canvas rendering into Bitmap (held weakly): transparent, low quality, the bitmap's size,
  // no frame buffer.
  explicit TdvCanvas(TdvBitmap *bitmap);

  // Records the device settings of a state (the device canvas makes its state blocks here).
  virtual void RecordState(TdvCanvasState state) = 0;
  // Applies a state's device settings.
  virtual void ApplyState(TdvCanvasState state) = 0;
  // The largest side of a target the device takes.
  virtual int MaxTargetSize() const { return kMaxSide; }

  // Copy of a frame onto a 2D TkpBitmap (its size, then CopyToBits).
  bool AssignTo(TPersistent *dest) const override;

private:
  struct TextureEntry {
    TWeakRef<TdvBitmap> bitmap;
    TdvTextureHandle handle;
  };
  void Init();
  void CreateFrameBuffer();
  int ClampSide(int side) const;

  plat::Window *m_window = nullptr;
  TWeakRef<TdvBitmap> m_bitmap;
  TWeakRef<TComponent> m_scene;
  int m_width = 1, m_height = 1;
  bool m_transparency = false;
  TdvQuality m_quality = dvLowQuality;
  bool m_lighting = false;
  TdvColor m_ambient_color = 0;
  TOwned<TdvMaterial> m_material;
  TOwned<TdvFont> m_font;
  plat::PixelBuffer m_frame;
  std::vector<TextureEntry> m_textures;
  std::vector<TWeakRef<TdvBitmap>> m_entered; // bitmaps whose canvas list holds this canvas
  std::array<bool, dvCanvasStateCount> m_states{};
  TWeakRef<TObject> m_camera;
  TdvMatrix m_view, m_inverse_view, m_world;
  std::vector<TWeakRef<TObject>> m_lights;
};
