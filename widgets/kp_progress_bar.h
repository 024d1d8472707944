#pragma once
// TkeProgressBar shows Percent (0 .. 100) as a filled part (Fore) and the rest (Back). Each part
// is a TkpBarLayer: drawn from background settings, a picture (whole or in nine pieces) or an
// animated GIF child, either clipped (the picture keeps the whole bar's size and only the
// layer's part shows) or squeezed into the part. An optional thumb button marks the split, a
// hover picture fades in over the bar, and changes can be animated. An editable bar (ReadOnly
// off) takes its value from clicks and drags on the bar, the thumb or a GIF layer, and moves by
// exactly 1 per wheel step. TkeTrackBar is an editable bar with a thumb.
//
// Bad input: values are clamped to 0 .. 100 and NaN is 0; a bar no longer than its indents
// gives 0 for any point; a missing picture leaves a 1 x 1 bitmap, which counts as no picture.
//
// Lifetime: the thumb, the layers' GIFs, the hover picture and the change animation are
// children of the bar that it made; they are not streamed as components, and the bar's parts
// let go of them when freed first.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_easing.h"
#include "vector/graphics/kp_enums.h"
#include "vector/graphics/kp_types.h"
#include "widgets/kp_control_base.h"

#include <cstdint>

class TkeButton;
class TkeGif;
class TkeProgressBar;
class TkpBitmap;
class TkpBounds;
class TkpFloatAnimation;
class TkpHotImage;
class TkpPosition;

TAMSEL_ENUM(TkpFillStyle, xfsDraw, xfsGraphic, xfsGif);

class TkpBarLayer : public TPersistent {
  TAMSEL_CLASS(TkpBarLayer, TPersistent)
public:
  explicit TkpBarLayer(TkeProgressBar &bar);
  ~TkpBarLayer() override;

  // Raises OnChange.
  virtual void Changed();
  // From another layer: its settings, Src and Style (the GIF or picture loads again).
  bool Assign(const TPersistent *source) override;
  TNotifyEvent OnChange;

  TkpFillStyle Style() const { return m_style; }
  void SetStyle(TkpFillStyle value);
  XBackGround *Draw() const { return m_draw.get(); }
  void SetDraw(const XBackGround *value);
  TkeGif *GifImage() const;
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBounds *StretchMargins() const { return m_stretch_margins.get(); }
  void SetStretchMargins(const TkpBounds *value);
  TkpStretchMarginMode StretchMarginMode() const { return m_stretch_margin_mode; }
  void SetStretchMarginMode(TkpStretchMarginMode value);
  // A picture or GIF file, taken as it is (not resolved against RootPath).
  const WideString &Src() const { return m_src; }
  void SetSrc(const WideString &value);
  bool Clipped() const { return m_clipped; }
  void SetClipped(bool value);

  // The size of the layer's picture: a usable bitmap in xfsGraphic, a loaded GIF in xfsGif.
  bool PictureSize(float &width, float &height) const;
  // The GIF's margins follow the layer's.
  void CopyMarginsToGif();

private:
  void LoadBitmap();
  void ReduceBitmap();
  void PartChanged(TObject *) { Changed(); }
  void GifMarginsChanged(TObject *);

  TkpFillStyle m_style = xfsDraw;
  TOwned<XBackGround> m_draw;
  TOwned<TkpBitmap> m_bitmap;
  bool m_bitmap_stored = false;
  TOwned<TkpBounds> m_stretch_margins;
  TkpStretchMarginMode m_stretch_margin_mode = xsmStretch;
  WideString m_src;
  bool m_clipped = false;
  TWeakRef<TkeGif> m_gif;
};

class TkeProgressBar : public TkpControlAdv {
  TAMSEL_CLASS(TkeProgressBar, TkpControlAdv)
public:
  explicit TkeProgressBar(TComponent *owner);
  ~TkeProgressBar() override;

  // The shown value, which the change animation drives; no change notification.
  float PercentAni() const { return m_percent; }
  void SetPercentAni(float value);
  float Percent() const { return m_percent; }
  // Animated with EnabledAnimateChange (not while loading or in design time); OnChange follows.
  void SetPercent(float value);
  TkpDirection Direction() const { return m_direction; }
  void SetDirection(TkpDirection value) { StoreContent(m_direction, value); }
  TkpBarLayer *Fore() const { return m_fore.get(); }
  void SetFore(const TkpBarLayer *value);
  TkpBarLayer *Back() const { return m_back.get(); }
  void SetBack(const TkpBarLayer *value);
  TkeButton *Thumb() const;
  int32_t IndentStart() const { return m_indent_start; }
  void SetIndentStart(int32_t value) { StoreContent(m_indent_start, value); }
  int32_t IndentEnd() const { return m_indent_end; }
  void SetIndentEnd(int32_t value) { StoreContent(m_indent_end, value); }
  const WideString &ThumbSrc() const { return m_thumb_src; }
  void SetThumbSrc(const WideString &value);
  TkpPosition *ThumbOffset() const { return m_thumb_offset.get(); }
  void SetThumbOffset(const TkpPosition *value);
  bool ThumbEnabled() const { return m_thumb_enabled; }
  void SetThumbEnabled(bool value) { StoreContent(m_thumb_enabled, value); }
  bool ReadOnly() const { return m_read_only; }
  void SetReadOnly(bool value) { m_read_only = value; }
  TkpHotImage *HotImage() const { return m_hot_image.get(); }
  void SetHotImage(const TkpHotImage *value);
  bool EnabledAnimateChange() const { return m_enabled_animate_change; }
  void SetEnabledAnimateChange(bool value) { m_enabled_animate_change = value; }
  // Seconds; raised to 0.1 (and kept so) when an animation starts.
  float AnimateDuration() const { return m_animate_duration; }
  void SetAnimateDuration(float value) { m_animate_duration = value; }
  TkpAnimationType AnimationOccasion() const { return m_animation_occasion; }
  void SetAnimationOccasion(TkpAnimationType value);
  TkpInterpolationType AniDynamicEffect() const { return m_ani_dynamic_effect; }
  void SetAniDynamicEffect(TkpInterpolationType value);
  bool ForeInBack() const { return m_fore_in_back; }
  void SetForeInBack(bool value) { StoreContent(m_fore_in_back, value); }
  TNotifyEvent OnChange;

  TkpFloatAnimation *ChangeAnimation() const;
  // The value a point (local coordinates) stands for: 0 .. 100, rounded halves to even.
  float PercentAt(float x, float y);
  // The filled rectangle and the rest for the current value, from the inner rectangle.
  void CalcBarRects(TkpRect &filled, TkpRect &rest);

  // Every child but the parts the bar makes itself.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void DoAniFinished(TObject *sender) override;
  void ContentChanged() override;
  void Realign() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  void MouseEnter() override;
  void MouseLeave() override;

protected:
  void PaintControl() override;

private:
  template <class T, class V> void StoreContent(T &field, V value) {
    if (StoreChanged(field, value))
      ContentChanged();
  }
  // OnChange, then the "OnChange_" routine.
  void Changed();
  // The value of a point on an editable bar, shown at once and announced.
  void TakePoint(float x, float y);
  void AnimateTo(float value);
  void PaintFore(TkpCanvas *canvas, const TkpRect &inner, const TkpRect &filled, float opacity);
  void PaintBack(TkpCanvas *canvas, const TkpRect &inner, const TkpRect &rest, float opacity);
  void PaintPicture(TkpCanvas *canvas, const TkpBarLayer &layer, const TkpRect &target,
                    float opacity);
  void PlaceGif(TkpBarLayer &layer, const TkpRect &bounds);
  void LayerChanged(TObject *) { ContentChanged(); }
  void ThumbPictureChanged(TObject *) { ContentChanged(); }
  void ThumbEnter(TObject *) { MouseEnter(); }
  void ThumbLeave(TObject *) { MouseLeave(); }
  void ThumbDown(TObject *, TMouseButton button, TShiftState, float x, float y);
  void ThumbMove(TObject *, TShiftState, float x, float y, float, float);
  void ThumbUp(TObject *, TMouseButton, TShiftState, float x, float y);
  void GifDown(TObject *sender, TMouseButton button, TShiftState, float x, float y);
  void GifMove(TObject *sender, TShiftState, float x, float y, float, float);
  void GifUp(TObject *sender, TMouseButton, TShiftState, float x, float y);
  bool *GifDragFlag(TObject *sender);

  float m_percent = 0;
  TkpDirection m_direction = xdHorz;
  TOwned<TkpBarLayer> m_back, m_fore;
  TWeakRef<TkeButton> m_thumb;
  int32_t m_indent_start = 0, m_indent_end = 0;
  WideString m_thumb_src;
  TOwned<TkpPosition> m_thumb_offset;
  bool m_thumb_enabled = false;
  bool m_read_only = true;
  TOwned<TkpHotImage> m_hot_image;
  bool m_enabled_animate_change = false;
  float m_animate_duration = 0.2f;
  TkpAnimationType m_animation_occasion = plAnimationIn;
  TkpInterpolationType m_ani_dynamic_effect = plInterpolationLinear;
  bool m_fore_in_back = false;
  TWeakRef<TkpFloatAnimation> m_animation;
  bool m_released_outside = false;
  bool m_thumb_drag = false, m_fore_gif_drag = false, m_back_gif_drag = false;
  bool m_realigning = false;
};

// An editable bar with a thumb.
class TkeTrackBar : public TkeProgressBar {
  TAMSEL_CLASS(TkeTrackBar, TkeProgressBar)
public:
  explicit TkeTrackBar(TComponent *owner);
};
