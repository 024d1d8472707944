#pragma once
// TkpImage: a bitmap drawn inside the object's rectangle at its own size (clipped), fitted
// (shrunk keeping its proportions, centred), stretched, tiled from the top-left corner, or, with
// non-zero BitmapMargins, as a nine-slice picture whose corners keep their size. A bitmap that
// links a bitmap resource draws the resource's picture. The launcher's item icons are fitted
// image shapes, so Paint is on the road of every frame.
//
// Bad input draws nothing or draws safely: an empty picture, an object without area or beyond
// a sensible size draws nothing; margins wider than the picture or the object are cut down in
// proportion; tiles are drawn only where the canvas shows the object.
//
// A fitted or stretched picture drawn without turning keeps a copy scaled to the surface pixels
// it covers, so a frame that changes nothing copies pixels instead of resampling the picture.
// The copy is made again when the picture, the drawn size or the quality changes, is at most
// kMaxScaledPixels large, and goes with the image.

#include "rtl/enum_info.h"
#include "rtl/event.h"
#include "vector/core/kp_visual_object.h"

#include <memory>

class TkpBitmap;
class TkpBounds;

TAMSEL_ENUM(TkpImageWrap, plImageOriginal, plImageFit, plImageStretch, plImageTile);

class TkpImage : public TkpVisualObject {
  TAMSEL_CLASS(TkpImage, TkpVisualObject)
public:
  explicit TkpImage(TComponent *owner);
  ~TkpImage() override;

  void Paint() override;
  // A plain image whose opaque picture is drawn 1:1 at whole pixels over the whole of Area.
  bool PaintsOpaquely(const TkpRect &area) override;
  // The bitmap as an object reference.
  Variant GetData() const override;
  // An object reference to a persistent object is copied into the bitmap; anything else is
  // taken as a file name to load (a file that does not load leaves the bitmap as it was).
  void SetData(const Variant &value) override;

  // The setter copies into the own bitmap and repaints.
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  // Nine-slice margins, (0, 0, 0, 0) for none.
  TkpBounds *BitmapMargins() const { return m_bitmap_margins.get(); }
  void SetBitmapMargins(const TkpBounds *value);
  TkpImageWrap WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpImageWrap value) { StoreRepaint(m_wrap_mode, value); }
  // Scaled pictures (fitted, stretched) are drawn with nearest-neighbour sampling.
  bool DisableInterpolation() const { return m_disable_interpolation; }
  void SetDisableInterpolation(bool value) { m_disable_interpolation = value; }

  // Fired when the bitmap reports a finished load (its OnLoadNotify); the image then repaints.
  TNotifyEvent OnBitmapLoaded;

protected:
  virtual void DoBitmapChanged();

private:
  void BitmapNotify(TObject *) { DoBitmapChanged(); }
  void BitmapLoaded(TObject *, int32_t);
  void BeforeReallocate(TObject *) {}
  void MarginsNotify(TObject *) { Repaint(); }
  void PaintNineSlice(TkpCanvas &canvas, TkpBitmap &bitmap, float opacity);
  void PaintTiles(TkpCanvas &canvas, TkpBitmap &bitmap, float opacity);
  // The whole picture into Dst through the scaled copy; false when the canvas's transform or the
  // size rules it out (the caller then draws the picture itself).
  bool PaintScaled(TkpCanvas &canvas, const TkpBitmap &bitmap, const TkpRect &dst, float opacity);

  struct ScaledCopy;
  std::unique_ptr<ScaledCopy> m_scaled;

  TOwned<TkpBitmap> m_bitmap;
  TOwned<TkpBounds> m_bitmap_margins;
  TkpImageWrap m_wrap_mode = plImageFit;
  bool m_disable_interpolation = false;
};
