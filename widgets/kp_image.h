#pragma once
// The picture widgets. TkeImage draws a picture loaded from Src (or streamed with the form),
// placed by a wrap mode and alignments, optionally nine-sliced, colourised, masked and
// cross-faded when Src changes. TkeNumbImage draws a number from a strip of digit cells.
// TkePopOverImage is the callout rectangle under the widget library's name.
//
// Bad input: a missing, corrupt or oversized picture leaves a 1 x 1 transparent bitmap, which
// draws nothing and does not auto-size the widget. Src names are compared exactly (names are
// case-sensitive here, so another letter case may be another file).

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/controls/kp_callout.h"
#include "vector/graphics/kp_enums.h"
#include "widgets/kp_control_base.h"

#include <cstdint>
#include <string>

class TkpBitmap;
class TkpBounds;

class TkeImage : public TkpControlAdv {
  TAMSEL_CLASS(TkeImage, TkpControlAdv)
public:
  explicit TkeImage(TComponent *owner);
  ~TkeImage() override;

  // A name ending in the marker "<reload>" loads again even when it names the current file.
  const WideString &Src() const { return m_src; }
  virtual void SetSrc(const WideString &value);
  // Loads Value with a cross-fade when the widget can show one.
  virtual void ChangeSrc(const WideString &value);
  // The rectangle the picture is drawn in; also stored as ImageRect*.
  virtual void GetImageRect(TkpRect &r);

  TkpBounds *StretchMargins() const { return m_stretch_margins.get(); }
  void SetStretchMargins(const TkpBounds *value);
  TkpStretchMarginMode StretchMarginMode() const { return m_stretch_margin_mode; }
  void SetStretchMarginMode(TkpStretchMarginMode value);
  TkpImageWrapMode WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpImageWrapMode value) { StoreReshape(m_wrap_mode, value); }
  TkpImageHAlign hAlign() const { return m_h_align; }
  void SethAlign(TkpImageHAlign value) { StoreReshape(m_h_align, value); }
  TkpImageVAlign vAlign() const { return m_v_align; }
  void SetvAlign(TkpImageVAlign value) { StoreReshape(m_v_align, value); }
  TkpColorize *Colorize() const { return m_colorize.get(); }
  void SetColorize(const TkpColorize *value) { m_colorize->Assign(value); }
  TkpMask *Mask() const { return m_mask.get(); }
  void SetMask(const TkpMask *value) { m_mask->Assign(value); }
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  bool EnabledAnimateChange() const { return m_enabled_animate_change; }
  void SetEnabledAnimateChange(bool value) { m_enabled_animate_change = value; }
  // Opened on click, as the text widget opens its link.
  const WideString &Link() const { return m_link; }
  void SetLink(const WideString &value) { m_link = value; }
  const WideString &LinkParam() const { return m_link_param; }
  void SetLinkParam(const WideString &value) { m_link_param = value; }
  bool ThumbnailMode() const { return m_thumbnail_mode; }
  void SetThumbnailMode(bool value) { m_thumbnail_mode = value; }
  bool DispalyWholeImageArea() const { return m_display_whole_image_area; }
  void SetDispalyWholeImageArea(bool value) { StoreReshape(m_display_whole_image_area, value); }
  int32_t ImageRectLeft() const { return m_image_rect[0]; }
  int32_t ImageRectTop() const { return m_image_rect[1]; }
  int32_t ImageRectWidth() const { return m_image_rect[2]; }
  int32_t ImageRectHeight() const { return m_image_rect[3]; }
  int32_t SrcWidth() const { return m_src_width; }
  int32_t SrcHeight() const { return m_src_height; }
  TNotifyEvent OnBitmapLoaded; // streamed; no load raises it

  void GetPaintRect(TkpRect &r) override;
  void Realign() override;
  void Click() override;

protected:
  void PaintControl() override;
  // The content's own size: the bitmap's here.
  virtual void ContentSize(float &width, float &height) const;
  // Places a picture of the given size in the local rectangle by the wrap mode and alignments.
  // Stores the result in ImageRect*.
  void PlaceContent(float width, float height, bool tile_as_default, TkpRect &r);
  // Draws Picture by the wrap mode into the widget (clip, mask, opacity, colourise).
  void DrawPicture(TkpBitmap *picture, bool tile_allowed);
  // Loads Src into the bitmap (or a 1 x 1 picture), then the change notification.
  void LoadPicture();
  // Store a new Src (the text before the marker) and load it.
  void TakeSrc(const WideString &value);
  bool Loading() const { return HasState(csLoading); }
  bool DesignTime() const;
  void ShapeChanged();

  bool m_realigning = false;

private:
  void BitmapChanged(TObject *) { ShapeChanged(); }
  void MarginsChanged(TObject *) { ContentChanged(); }
  void ColorizeChanged(TObject *) { AppearanceChanged(); }
  void MaskChanged(TObject *) { ContentChanged(); }

  WideString m_src;
  TOwned<TkpBounds> m_stretch_margins;
  TkpStretchMarginMode m_stretch_margin_mode = xsmStretch;
  TkpImageWrapMode m_wrap_mode = pliDefault;
  TkpImageHAlign m_h_align = plImageLeft;
  TkpImageVAlign m_v_align = plImageTop;
  TOwned<TkpColorize> m_colorize;
  TOwned<TkpMask> m_mask;
  bool m_bitmap_stored = false;
  TOwned<TkpBitmap> m_bitmap;
  TOwned<TkpBitmap> m_mask_target; // the masked composition, kept between paints
  // The own bitmap colourised, kept until the bitmap's pixels or the colour settings change.
  TkpBitmap *Colorized(const TkpColorizeParams &params);
  TOwned<TkpBitmap> m_colorized;
  uint32_t m_colorized_version = 0;
  TkpColorizeParams m_colorized_params;
  bool m_enabled_animate_change = false;
  WideString m_link, m_link_param;
  bool m_thumbnail_mode = false;
  bool m_display_whole_image_area = false;
  int32_t m_image_rect[4] = {};
  int32_t m_src_width = 0, m_src_height = 0;
};

// A number drawn from a strip of FrameCount digit cells (0 first). Values shorter than Digits
// gets leading zeros; a character that is no digit leaves its cell empty.
class TkeNumbImage : public TkeImage {
  TAMSEL_CLASS(TkeNumbImage, TkeImage)
public:
  explicit TkeNumbImage(TComponent *owner);
  ~TkeNumbImage() override;

  int32_t FrameCount() const { return m_frame_count; }
  void SetFrameCount(int32_t value); // 0 or less becomes 1
  const std::string &Values() const { return m_values; }
  void SetValues(const std::string &value);
  int32_t Digits() const { return m_digits; }
  void SetDigits(int32_t value); // below 0 becomes 0
  int32_t Separation() const { return m_separation; }
  void SetSeparation(int32_t value);
  // The text shown: the zero prefix and Values.
  std::string DisplayText() const { return m_zero_prefix + m_values; }

  void ChangeSrc(const WideString &value) override;
  void GetImageRect(TkpRect &r) override;

protected:
  void PaintControl() override;
  void ContentSize(float &width, float &height) const override;

private:
  void CellSize(int &width, int &height) const;
  void NumberChanged();

  int32_t m_frame_count = 1;
  std::string m_values = "0";
  int32_t m_digits = 0;
  int32_t m_separation = 0;
  std::string m_zero_prefix;
};

// The callout rectangle under the widget library's name; nothing of its own.
class TkePopOverImage : public TkpCalloutRectangle {
  TAMSEL_CLASS(TkePopOverImage, TkpCalloutRectangle)
public:
  using TkpCalloutRectangle::TkpCalloutRectangle;
};
