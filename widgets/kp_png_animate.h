#pragma once
// TkePngAnimate: a frame animation from ordinary pictures, played on a TXTimer. The frames are
// a strip of FrameCount equal cells side by side (xdHorz) or stacked (xdVert) in one picture
// (xpsSerial), a "|"-separated list of picture files joined into a horizontal strip
// (xpsFilesList), or one picture the whole widget turns by RotateAngleStep degrees a tick
// between StartAngle and StartAngle + EndAngle (xpsSingleRotate).
//
// A pass ends when the index runs off either end of the strip (or the angle reaches a limit of
// its range). LoopCount N plays N passes (0: endless). With InverseOnFinish every pass end
// turns the direction and shows the end frame once more as it reverses.
//
// When play stops at the loop limit the text "ConOnFinish=" and the widget's live-object
// reference go to the owner form's window (when the script handler OnFinish_ is named).
//
// Bad input: a missing file leaves a 1 x 1 picture, which never plays; a strip whose cells
// would be empty draws nothing and does not size the widget; angles that are not finite are
// refused.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_enums.h"
#include "widgets/kp_control_base.h"

#include <cstdint>

class TCustomForm;
class TkpBitmap;
class TkpColorize;
class TXTimer;

TAMSEL_ENUM(TkpPngAniStyle, xpsSerial, xpsFilesList, xpsSingleRotate);

class TkePngAnimate : public TkpControlAdv {
  TAMSEL_CLASS(TkePngAnimate, TkpControlAdv)
public:
  explicit TkePngAnimate(TComponent *owner);
  ~TkePngAnimate() override;
  // Stops the frame timer before the tree's teardown.
  void BeforeDestruction() override;

  TkpDirection Direction() const { return m_direction; }
  // A file list keeps its strip horizontal.
  void SetDirection(TkpDirection value);
  int32_t FrameCount() const { return m_frame_count; }
  // Only for a strip (xpsSerial); at least 1.
  void SetFrameCount(int32_t value);
  int32_t FrameIndex() const { return m_frame_index; }
  void SetFrameIndex(int32_t value);
  float CurRotateAngle() const { return m_cur_rotate_angle; }
  void SetCurRotateAngle(float value);
  int32_t RotateAngleStep() const { return m_rotate_angle_step; }
  void SetRotateAngleStep(int32_t value) { m_rotate_angle_step = value; }
  // Passes to play; 0 is endless, negative values become 0.
  int32_t LoopCount() const { return m_loop_count; }
  void SetLoopCount(int32_t value);
  // Passes ended since play started.
  int32_t Passes() const { return m_passes; }
  bool Play() const;
  void SetPlay(bool value);
  // Milliseconds a tick; below 10 becomes 10.
  int32_t Interval() const { return m_interval; }
  void SetInterval(int32_t value);
  const WideString &Src() const { return m_src; }
  void SetSrc(const WideString &value);
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  TkpColorize *Colorize() const { return m_colorize.get(); }
  void SetColorize(const TkpColorize *value);
  TkpPngAniStyle Style() const { return m_style; }
  void SetStyle(TkpPngAniStyle value);
  bool HideOnFinish() const { return m_hide_on_finish; }
  void SetHideOnFinish(bool value) { m_hide_on_finish = value; }
  bool Inverse() const { return m_inverse; }
  void SetInverse(bool value) { m_inverse = value; }
  bool InverseOnFinish() const { return m_inverse_on_finish; }
  void SetInverseOnFinish(bool value) { m_inverse_on_finish = value; }
  bool DesignPreview() const { return m_design_preview; }
  void SetDesignPreview(bool value) { m_design_preview = value; }
  float StartAngle() const { return m_start_angle; }
  void SetStartAngle(float value);
  float EndAngle() const { return m_end_angle; }
  void SetEndAngle(float value);
  bool CanAnimate() const { return GetCanAnimate(); }
  TXTimer *FrameTimer() const { return m_timer.get(); }
  // One step (the timer's tick).
  void Tick(TObject *sender = nullptr);

  TNotifyEvent OnFrameChanged;
  TNotifyEvent OnBitmapChanged;
  TNotifyEvent OnFinish;

  void Realign() override;

protected:
  void PaintControl() override;
  virtual void NextFrame();
  virtual bool GetCanAnimate() const;

private:
  void Reload();
  void Relayout();
  // Counts a pass; false when that reached the loop limit and play stopped.
  bool EndPass();
  void Finish();
  void NextStripFrame();
  void NextAngle();
  void BitmapChanged(TObject *);
  void ColorizeChanged(TObject *) { ContentChanged(); }
  // The bitmap holds a picture whose cells have pixels.
  bool StripUsable() const;

  TkpDirection m_direction = xdHorz;
  int32_t m_frame_count = 1;
  int32_t m_frame_index = 0;
  float m_cur_rotate_angle = 0;
  int32_t m_rotate_angle_step = 1;
  int32_t m_loop_count = 0;
  int32_t m_passes = 0;
  int32_t m_interval = 50;
  WideString m_src;
  bool m_bitmap_stored = false;
  TOwned<TkpBitmap> m_bitmap;
  TOwned<TkpColorize> m_colorize;
  TkpPngAniStyle m_style = xpsSerial;
  bool m_hide_on_finish = false;
  bool m_inverse = false;
  bool m_inverse_on_finish = false;
  bool m_design_preview = false;
  float m_start_angle = 0;
  float m_end_angle = 360;
  bool m_realigning = false;
  bool m_destroying = false;
  TOwned<TXTimer> m_timer;
  TWeakRef<TCustomForm> m_owner_form;
};
