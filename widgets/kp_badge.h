#pragma once
// TkeBadge: a small counter badge, a picture stretched in nine pieces around a short caption
// (a child TkeText), which can hide itself while the caption reads "0". TkpHotImage: the
// progress bar's hover picture, a hidden child image faded in while the pointer is over the bar.
//
// Size rules: a one-character caption keeps the picture's width; a longer one widens the badge
// to the caption plus the left and right margins, never below the picture. A missing picture
// leaves a 1 x 1 bitmap, which is not drawn but still counts in these rules (a one-character
// badge is then 1 pixel wide).

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_enums.h"
#include "widgets/kp_control_base.h"

class TkeImage;
class TkeText;
class TkpBitmap;
class TkpBounds;
class TkpPosition;

class TkeBadge : public TkpControlAdv {
  TAMSEL_CLASS(TkeBadge, TkpControlAdv)
public:
  explicit TkeBadge(TComponent *owner);
  ~TkeBadge() override;

  // The caption: a child the badge makes, not streamed as a component of its own.
  TkeText *TextControl() const;
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  // Copies Value; a usable picture sets the left and right margins to half its width (halves to
  // even) less one, any other clears them.
  void SetBitmap(const TkpBitmap *value);
  WideString Text() const;
  void SetText(const WideString &value);
  const WideString &Src() const { return m_src; }
  void SetSrc(const WideString &value);
  TkpBounds *StretchMargins() const { return m_stretch_margins.get(); }
  void SetStretchMargins(const TkpBounds *value);
  TkpStretchMarginMode StretchMarginMode() const { return m_stretch_margin_mode; }
  void SetStretchMarginMode(TkpStretchMarginMode value);
  TkpPosition *TextOffset() const { return m_text_offset.get(); }
  void SetTextOffset(const TkpPosition *value);
  bool HideOnZero() const { return m_hide_on_zero; }
  void SetHideOnZero(bool value);
  TNotifyEvent OnChange;

  // The caption shown reads exactly "0" while HideOnZero is on: nothing is drawn.
  bool HiddenAsZero() const;

  Variant GetData() const override;
  void SetData(const Variant &value) override;
  // Every child but the caption, which the badge makes itself.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Loaded() override;
  void Realign() override;

protected:
  void PaintControl() override;

private:
  void Relayout(TObject * = nullptr);
  void ShowCaptionUnlessZero();

  bool m_bitmap_stored = false;
  TOwned<TkpBitmap> m_bitmap;
  WideString m_src;
  TOwned<TkpBounds> m_stretch_margins;
  TkpStretchMarginMode m_stretch_margin_mode = xsmStretch;
  TOwned<TkpPosition> m_text_offset;
  bool m_hide_on_zero = false;
  bool m_realigning = false;
  TWeakRef<TkeText> m_text;
};

// The hover picture of a bar: Img is a child image of the bar, stretched over it, hidden and
// clear until ShowHot fades it in. Img is the bar's, which frees it with its other children;
// the hot image lets go of it when freed first.
class TkpHotImage : public TPersistent {
  TAMSEL_CLASS(TkpHotImage, TPersistent)
public:
  explicit TkpHotImage(TkpControlAdv &bar);
  ~TkpHotImage() override;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value) { m_opacity = value; }
  float Duration() const { return m_duration; }
  void SetDuration(float value) { m_duration = value; }
  const WideString &Src() const { return m_src; }
  void SetSrc(const WideString &value);
  TkeImage *Img() const;
  // From another hot image: Enabled, Opacity, Duration and Src.
  bool Assign(const TPersistent *source) override;
  // Called when Src or Enabled changes; the bar leaves it unassigned.
  TNotifyEvent OnChange;

  // Fades Img in to Opacity (to the front of the bar's children); without a usable picture Img
  // is hidden instead.
  void ShowHot();
  // Fades Img out; without a usable picture it is hidden at once.
  void HideHot();

private:
  bool m_enabled = false;
  float m_opacity = 1;
  float m_duration = 0.2f;
  WideString m_src;
  TWeakRef<TkeImage> m_img;
};
