#pragma once
// TkpBitmap: the toolkit's picture, Width x Height premultiplied ARGB words (bytes B, G, R, A in
// memory), rows top-down without gaps; pixel (X, Y) is word Y x Width + X. Colours handed to its
// operations are straight ARGB and are premultiplied on the way in.
//
// It carries an optional link to a named bitmap resource, a drawing surface made on first use
// (DefaultCanvasClass), change notifications, and loading and saving through the default image
// filter (DefaultFilterClass). In component streams its picture is the binary property "PNG".
//
// Sizes are checked before anything is allocated: a negative side counts as 0, and a size the
// raster layer refuses (a side above 65535 or more pixels than a decoder accepts) or memory that
// cannot be had leaves the bitmap empty (0 x 0). Width x Height words exist whenever the bitmap
// is not empty.

#include "platform/gfx/raster.h"
#include "rtl/component.h"
#include "rtl/streams.h"
#include "rtl/value_object.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class TkpCanvas;

class TkpBitmap : public TValueObject {
  TAMSEL_CLASS(TkpBitmap, TValueObject)
public:
  explicit TkpBitmap(int width = 0, int height = 0);
  ~TkpBitmap() override;
  // Tells the holder of a cached image of the pixels (OnReleaseImage) that they go away.
  void BeforeDestruction() override;
  // A new bitmap loaded from the stream's position (empty when the data is no picture).
  static TkpBitmap *CreateFromStream(TStream &stream);
  // A bitmap of Bitmap's size; when Mask has the same size, Bitmap's pixels with each alpha
  // byte taken from the mask's red byte (colour bytes not re-premultiplied), else cleared.
  static TkpBitmap *CreateFromBitmapAndMask(const TkpBitmap *bitmap, const TkpBitmap *mask);

  // --- size ---
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void SetWidth(int value);
  void SetHeight(int value);
  // Nothing when the size is the current one; else reallocates (cleared) and notifies.
  void SetSize(int width, int height) { Resize(width, height, true); }
  bool IsEmpty() const { return m_pixels.empty(); }
  // Fires OnChange.
  void BitmapChanged() { Changed(); }
  // Takes the picture's size and pixels (premultiplied, stride = width), without notifying: the
  // memory is kept when the size stays, else replaced as on a reallocation.
  void TakePixels(plat::PixelBuffer &&pixels);

  // --- pixels ---
  // The words, null for an empty bitmap.
  // The mutable accessors count as writes (PixelsVersion).
  uint32_t *Bits() {
    ++m_pixels_version;
    return m_pixels.empty() ? nullptr : m_pixels.data();
  }
  const uint32_t *Bits() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  plat::PixelsView View() const { return {Bits(), m_width, m_height, m_width}; }
  plat::gfx::MutablePixels MutableView() { return {Bits(), m_width, m_height, m_width}; }
  // A number that changes whenever the pixels may have changed: every write and every mutable
  // access (Bits, MutableView, GetRowBits, Canvas). Copies made from the pixels keep it to know
  // when they are stale.
  uint32_t PixelsVersion() const { return m_pixels_version; }
  // Every pixel has alpha 255 (false when empty). The answer is kept until the pixels change, so
  // a picture drawn again unchanged is not scanned again.
  bool IsOpaque() const;
  // Tells IsOpaque the answer for the pixels as they are now, from whoever just wrote them and
  // knows it (a frame composed of opaque pictures), so it is not scanned; any later write
  // forgets it.
  void KnowOpaque(bool opaque) const;
  // The first word of a row; null outside 0 .. Height - 1.
  uint32_t *GetRowBits(int row);
  // The stored word at (X, Y); 0 outside the bitmap.
  uint32_t Pixels(int x, int y) const;

  // Every pixel becomes the premultiplied colour; notifies.
  virtual void Clear(TkpColor color = 0);
  // Fills whole pixels: Left and Top truncated, Right and Bottom rounded (halves to even),
  // clamped to the bitmap. Does not notify.
  virtual void ClearRect(const TkpRect &rect, TkpColor color = 0);
  // Swaps whole rows, first with last (top and bottom exchanged); notifies.
  void FlipHorizontal();
  // Reverses the pixels within every row (left and right exchanged); notifies.
  void FlipVertical();
  // Every alpha a becomes 255 - a, the colour kept; notifies.
  void InvertAlpha();
  // Every pixel with coverage keeps it and takes Color; notifies.
  void FillColor(TkpColor color);
  // Each pixel's alpha byte, in pixel order.
  std::vector<uint8_t> GetAlphaMask() const;
  // Cuts a mask (laid out with this bitmap's width) out of the alpha; notifies.
  void ExcludeAlphaMask(std::span<const uint8_t> mask, int offset_x, int offset_y);

  // --- copying ---
  // From another bitmap: its resource link when its ResourceBitmap resolves, else its size and
  // pixels; notifies once. AssignNoChange does the same without notifying.
  bool Assign(const TPersistent *source) override;
  bool AssignNoChange(const TPersistent *source);
  // Turns the picture by Angle degrees (clockwise) about its centre into a bitmap just large
  // enough for it (whole multiples of 90 move pixels exactly); nothing for 0. Notifies.
  void Rotate(float angle);
  // A new Width x Height bitmap with this picture fitted into it (see the canvas's
  // DrawThumbnail); the caller owns it. Null for a size the bitmap refuses.
  TkpBitmap *CreateThumbnail(int width, int height) const;

  // --- files and streams (through a fresh DefaultFilterClass instance) ---
  // Loads an existing file, turned by Rotate degrees; notifies on success.
  bool LoadFromFile(WideStringView file_name, float rotate = 0);
  bool LoadFromFileNoChange(WideStringView file_name, float rotate = 0);
  bool LoadThumbnailFromFile(WideStringView file_name, float fit_width, float fit_height,
                             bool use_embedded);
  bool LoadThumbnailFromFile2(WideStringView file_name, float fit_width, float fit_height,
                              bool use_embedded, int &source_width, int &source_height);
  // The format follows the file's extension; Params as "quality=90".
  void SaveToFile(WideStringView file_name, const std::string &params = {});
  // Reads a picture from the stream's position to its end; notifies on success.
  bool LoadFromStream(TStream &stream);
  // Writes the picture as PNG at the stream's position.
  void SaveToStream(TStream &stream);
  // "PNG": the picture, written when the bitmap is not empty.
  void DefineProperties(TFiler &filer) override;

  // --- resource link ---
  // A named bitmap resource (an object of the scene layer), held weakly.
  TComponent *Resource() const { return m_resource.Get(); }
  void SetResource(TComponent *value);
  const std::string &ResourceName() const { return m_resource_name; }
  void SetResourceName(const std::string &value);
  // The linked resource's bitmap (IkpLiveObject::ResourceBitmap); without a link, that of the
  // newest live resource named ResourceName, which is then linked; null when neither resolves.
  TkpBitmap *ResourceBitmap() const;

  // --- drawing surface ---
  // The canvas over these pixels, made on first use through DefaultCanvasClass and kept until
  // the pixels are reallocated; null when no canvas class is installed.
  TkpCanvas *Canvas();
  // The canvas's cached image of these pixels; the bitmap only forgets it.
  void *Handle() const { return m_handle; }
  void SetHandle(void *value) { m_handle = value; }
  // Set by every operation that writes pixels; cleared by the canvas when it rebinds.
  bool NeedUpdate() const { return m_need_update; }
  void SetNeedUpdate(bool value) {
    m_need_update = value;
    m_pixels_version += value;
  }

  // For image objects to hear about finished loads; the bitmap never fires it.
  TDelegate<void(TObject *Sender, int32_t Value)> OnLoadNotify;
  // Fired before the pixel memory is replaced.
  TNotifyEvent OnBeforeReallocate;
  // Set by the canvas when it caches an image of the pixels; fired before they go away.
  TNotifyEvent OnReleaseImage;

private:
  // Allocates Width x Height cleared pixels; a bitmap with pixels notifies when Notify is set.
  void Reallocate(bool notify);
  void Resize(int width, int height, bool notify);
  // Before the pixel memory goes: the notifications, the cached image and the canvas.
  void ForgetPixels();
  void ReleaseCanvas();
  void CopyFrom(const TkpBitmap &source, bool notify);
  // After an operation wrote pixels.
  void PixelsChanged() {
    MarkWritten();
    Changed();
  }
  void MarkWritten() {
    m_need_update = true;
    ++m_pixels_version;
  }
  bool LoadThrough(WideStringView file_name, float rotate, bool notify);

  std::vector<uint32_t> m_pixels;
  void *m_handle = nullptr;
  int m_height = 0;
  int m_width = 0;
  bool m_need_update = true;
  uint32_t m_pixels_version = 0;
  // IsOpaque's last answer, for the pixels at Opaque_data in version Opaque_version.
  mutable const uint32_t *m_opaque_data = nullptr;
  mutable uint32_t m_opaque_version = 0;
  mutable bool m_opaque = false;
  mutable TWeakRef<TComponent> m_resource;
  std::string m_resource_name;
  TkpCanvas *m_canvas = nullptr;
  void (*m_canvas_free)(TkpCanvas *) = nullptr;
};

// A side or area beyond what pictures may have (the decoders' limits); such a size makes the
// bitmap empty.
bool BitmapSizeAllowed(int64_t width, int64_t height);
