#pragma once
// Picture buttons. TkeButtonBase shows one of four state pictures (up, hot, down, disabled),
// each from its own file or cut from one strip, brightens or darkens it on hover and press,
// cross-fades from up to hot, carries a caption (TextControl) and opens Link on click. TkeButton
// is its registered form. TkeCheckButton toggles between two pictures on a left press.
//
// A missing or broken picture gives a 1 x 1 picture, which is not usable: that state keeps
// showing the previous picture.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "widgets/kp_control_base.h"

#include <cstdint>
#include <initializer_list>

class TkeText;
class TkpBitmap;

class TkeButtonBase : public TkpControlAdv {
  TAMSEL_CLASS(TkeButtonBase, TkpControlAdv)
public:
  explicit TkeButtonBase(TComponent *owner);
  ~TkeButtonBase() override;

  // The picture shown now; the hover fade writes its frames here.
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBitmap *BitmapUp() const { return m_up.get(); }
  TkpBitmap *BitmapHot() const { return m_hot.get(); }
  TkpBitmap *BitmapDown() const { return m_down.get(); }
  TkpBitmap *BitmapDisabled() const { return m_disabled.get(); }
  // Streams fill the state pictures in place; a setter given another picture does nothing.
  void SetStatePicture(const TkpBitmap *) {}

  // Write-only alias of SrcUp; reads as empty.
  WideString Src() const { return {}; }
  void SetSrc(const WideString &value) { SetSrcUp(value); }
  const WideString &SrcUp() const { return m_src_up; }
  void SetSrcUp(const WideString &value);
  const WideString &SrcHot() const { return m_src_hot; }
  void SetSrcHot(const WideString &value) { SetStateSrc(m_src_hot, *m_hot, value); }
  const WideString &SrcDown() const { return m_src_down; }
  void SetSrcDown(const WideString &value) { SetStateSrc(m_src_down, *m_down, value); }
  const WideString &SrcDisabled() const { return m_src_disabled; }
  void SetSrcDisabled(const WideString &value) { SetStateSrc(m_src_disabled, *m_disabled, value); }
  // Strips: SrcComb3 up, hot, down; SrcComb32 up, down, hot; SrcComb4 up, hot, down, disabled.
  const WideString &SrcComb3() const { return m_src_comb3; }
  void SetSrcComb3(const WideString &value);
  const WideString &SrcComb32() const { return m_src_comb32; }
  void SetSrcComb32(const WideString &value);
  const WideString &SrcComb4() const { return m_src_comb4; }
  void SetSrcComb4(const WideString &value);

  TkpColorize *Colorize() const { return m_colorize.get(); }
  void SetColorize(const TkpColorize *value) { m_colorize->Assign(value); }
  // -100 .. 100.
  int32_t MouseHotBrightness() const { return m_hot_brightness; }
  void SetMouseHotBrightness(int32_t value) { StoreBrightness(m_hot_brightness, value); }
  int32_t MouseDownBrightness() const { return m_down_brightness; }
  void SetMouseDownBrightness(int32_t value) { StoreBrightness(m_down_brightness, value); }

  TkeText *TextControl() const;
  WideString Text() const;
  void SetText(const WideString &value);
  bool TextAntiAlias() const;
  void SetTextAntiAlias(bool value);
  const WideString &Link() const { return m_link; }
  void SetLink(const WideString &value) { m_link = value; }
  const WideString &LinkParam() const { return m_link_param; }
  void SetLinkParam(const WideString &value) { m_link_param = value; }
  bool EnabledFadeIn() const { return m_enabled_fade_in; }
  void SetEnabledFadeIn(bool value) { m_enabled_fade_in = value; }
  TNotifyEvent OnBitmapChange;

  // The hover fade between the up and hot pictures.
  TkpBitmapAnimationEx *HoverFade() const;
  // Shows the picture of the current state (enabled, hovered, pressed); an unusable picture
  // leaves the shown one.
  void UpdateState();

  // Every child but the caption and the hover fade, which the button makes itself.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  // Shows the picture of the state read.
  void Loaded() override;
  float GetAbsoluteOpacity() override;
  void Click() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void EnabledChange() override;
  void Realign() override;

protected:
  void PaintControl() override;

private:
  void StoreBrightness(int32_t &field, int32_t value);
  void SetStateSrc(WideString &field, TkpBitmap &picture, const WideString &value);
  void SetComb(WideString &field, const WideString &value,
               std::initializer_list<TkpBitmap *> cells);
  // Shows Picture when it is usable.
  void Show(const TkpBitmap *picture);
  // Halts a running fade where it stands and runs it from up to hot (or back with Inverse).
  void RunFade(bool inverse);
  void ShownChanged(TObject *);
  void StateChanged(TObject *) { UpdateState(); }
  void ColorizeChanged(TObject *) { ContentChanged(); }
  void FadeFinished(TObject *) { UpdateState(); }

  TOwned<TkpBitmap> m_bitmap, m_up, m_hot, m_down, m_disabled;
  bool m_bitmap_stored = false;
  WideString m_src_up, m_src_hot, m_src_down, m_src_disabled;
  WideString m_src_comb3, m_src_comb32, m_src_comb4;
  TOwned<TkpColorize> m_colorize;
  int32_t m_hot_brightness = 10;
  int32_t m_down_brightness = -10;
  WideString m_link, m_link_param;
  bool m_enabled_fade_in = true;
  bool m_released_outside = false; // skips the next leave look once
  bool m_realigning = false;
  TWeakRef<TkeText> m_text;
  TWeakRef<TkpBitmapAnimationEx> m_fade;
};

class TkeButton : public TkeButtonBase {
  TAMSEL_CLASS(TkeButton, TkeButtonBase)
public:
  using TkeButtonBase::TkeButtonBase;
};

class TkeCheckButton : public TkpControlAdv {
  TAMSEL_CLASS(TkeCheckButton, TkpControlAdv)
public:
  explicit TkeCheckButton(TComponent *owner);
  ~TkeCheckButton() override;

  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBitmap *BitmapChecked() const { return m_checked_picture.get(); }
  TkpBitmap *BitmapUnChecked() const { return m_unchecked_picture.get(); }
  void SetStatePicture(const TkpBitmap *) {}
  const WideString &SrcChecked() const { return m_src_checked; }
  void SetSrcChecked(const WideString &value);
  const WideString &SrcUnChecked() const { return m_src_unchecked; }
  void SetSrcUnChecked(const WideString &value);
  // A strip of two cells: unchecked, checked.
  const WideString &SrcComb() const { return m_src_comb; }
  void SetSrcComb(const WideString &value);
  TkpColorize *Colorize() const { return m_colorize.get(); }
  void SetColorize(const TkpColorize *value) { m_colorize->Assign(value); }
  int32_t MouseHotBrightness() const { return m_hot_brightness; }
  void SetMouseHotBrightness(int32_t value);
  int32_t MouseDownBrightness() const { return m_down_brightness; }
  void SetMouseDownBrightness(int32_t value);
  bool Checked() const { return m_checked; }
  void SetChecked(bool value);
  // Checked without the picture update or a notification (the page indicator's new buttons).
  void SetCheckedQuietly(bool value) { m_checked = value; }
  TNotifyEvent OnBitmapChange;
  TNotifyEvent OnChange;

  // Shows the picture of Checked (nothing while it is missing).
  void UpdatePicture();

  // Shows the picture of the state read.
  void Loaded() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Realign() override;

protected:
  void PaintControl() override;

private:
  void NotifyChange();
  void ShownChanged(TObject *);
  void StateChanged(TObject *) { UpdatePicture(); }
  void ColorizeChanged(TObject *) { ContentChanged(); }

  TOwned<TkpBitmap> m_bitmap, m_checked_picture, m_unchecked_picture;
  bool m_bitmap_stored = false;
  WideString m_src_checked, m_src_unchecked, m_src_comb;
  TOwned<TkpColorize> m_colorize;
  int32_t m_hot_brightness = 10;
  int32_t m_down_brightness = -10;
  bool m_checked = false;
  bool m_realigning = false;
};
