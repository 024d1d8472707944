#pragma once
// TdvBitmap: Width x Height 32-bit pixels, premultiplied ARGB as the 2D toolkit's bitmaps keep
// them (bytes B, G, R, A), rows top-down without gaps, which canvases upload as textures. It
// remembers the canvases that made a texture of it and tells each before its pixels go, and
// loads and saves through the default image filter (dv_filter.h). Streamed as the picture "PNG".
//
// Sizes are checked before anything is allocated: a negative side counts as 0, and a size
// beyond what pictures may have (BitmapSizeAllowed) or memory that cannot be had makes the
// bitmap empty (0 x 0, no pixels).

#include "rtl/streams.h"
#include "rtl/value_object.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_types.h"

#include <cstdint>
#include <vector>

class TdvCanvas;

class TdvBitmap : public TValueObject {
  TAMSEL_CLASS(TdvBitmap, TValueObject)
public:
  // Width x Height pixels, all 0.
  explicit TdvBitmap(int width = 0, int height = 0);
  // An empty bitmap loaded from the stream's position through the default filter.
  static TOwned<TdvBitmap> CreateFromStream(TStream &stream);
  void BeforeDestruction() override;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool IsEmpty() const { return m_bits.empty(); }
  // Recreate when either side differs.
  void SetSize(int width, int height);
  // Every registered canvas drops its texture, then new pixels of the current size, cleared;
  // NeedUpdate. No notification.
  void Recreate();
  // Every pixel becomes the colour, premultiplied; NeedUpdate. No notification; nothing for an
  // empty bitmap.
  void Clear(TdvColor color);

  // The pixels, null when empty.
  uint32_t *Bits() { return m_bits.empty() ? nullptr : m_bits.data(); }
  const uint32_t *Bits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
  // Gives the pixel buffer; false when empty. With Modify, the following Unmap marks the
  // texture for upload and notifies.
  bool Map(uint32_t *&bits, bool modify);
  void Unmap();

  // Set whenever the pixels change, so that canvases upload the texture again.
  bool NeedUpdate() const { return m_need_update; }
  void SetNeedUpdate(bool value) { m_need_update = value; }

  // --- canvases that keep a texture of this bitmap (held weakly) ---
  void AddCanvas(TdvCanvas *canvas);
  void RemoveCanvas(TdvCanvas *canvas);
  bool HasCanvas(const TdvCanvas *canvas) const;
  // Entries of the list, those of freed canvases included.
  int CanvasCount() const { return static_cast<int>(m_canvases.size()); }

  // --- files and streams, through a fresh default filter; OnChange fires on success only ---
  bool LoadFromFile(WideStringView file_name, float rotate = 0);
  bool LoadFromStream(TStream &stream);
  // Always PNG, which keeps every picture exactly, alpha included; "PNG" blocks holding JPEG
  // data still read.
  void SaveToStream(TStream &stream);

  // From a canvas (its current frame), a TdvBitmap or a 2D TkpBitmap: their size and pixels,
  // NeedUpdate, one notification. False for other sources.
  bool Assign(const TPersistent *source) override;
  // "PNG", written when the bitmap has pixels.
  void DefineProperties(TFiler &filer) override;

protected:
  // Into a 2D TkpBitmap: its size and pixels; it notifies its own owner.
  bool AssignTo(TPersistent *dest) const override;

private:
  void CopyPixels(const uint32_t *source, int width, int height);

  std::vector<uint32_t> m_bits;
  std::vector<TWeakRef<TdvCanvas>> m_canvases;
  int m_width = 0;
  int m_height = 0;
  int m_quiet = 0; // Unmap marks the upload but leaves the notification to a loader
  bool m_need_update = true;
  bool m_modified = false;
};
