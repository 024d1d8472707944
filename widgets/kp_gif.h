#pragma once
// The GIF widgets. TkeGifBase plays frames on a TXTimer: a delay table of milliseconds per
// frame, a frame index, a loop limit counted when the index wraps, and the texts "ConOnChange="
// and "ConOnFinish=" for the window of the form that owns the widget. TkeGif shows an animated
// GIF, or a paged picture such as a multi-page TIFF (100 ms a page), through the canvas's GIF
// operations, which decode and keep the frames; the widget keeps only the canvas's handle.
//
// Timing: a frame's delay is shown for the tick that selected it. A delay of 0 plays 100 ms,
// values under 10 ms play 10 ms. Bad input: a missing, truncated or undecodable file gives no
// picture (a handle of size 0, nothing drawn, no play); frame counts and delay values are those
// the canvas's decoder accepts.
//
// The notification texts carry the widget's live-object reference ("plobj" and its id, see
// kp_object_refs.h), never an address: a receiver finds the widget with VariantToObject, and
// nil once it is freed. They go only to the owner form's own window.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_enums.h"
#include "vector/graphics/kp_types.h"
#include "widgets/kp_control_base.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TCustomForm;
class TkpBitmap;
class TkpBounds;
class TkpCanvas;
class TXTimer;

class TkeGifBase : public TkpControlAdv {
  TAMSEL_CLASS(TkeGifBase, TkpControlAdv)
public:
  explicit TkeGifBase(TComponent *owner);
  ~TkeGifBase() override;
  // Stops the frame timer before the tree's teardown.
  void BeforeDestruction() override;

  bool CanAnimate() const { return GetCanAnimate(); }
  int32_t FrameCount() const { return m_frame_count; }
  // The index of the next frame to show.
  int32_t FrameIndex() const { return m_frame_index; }
  // Published read-only: a value read from a stream changes nothing.
  void SetReadOnlyState(bool) {}
  void SetReadOnlyCount(int32_t) {}
  // Passes to play; 0 is endless, negative values become 0.
  int32_t LoopCount() const { return m_loop_count; }
  void SetLoopCount(int32_t value);
  // Passes completed since play started.
  int32_t Loops() const { return m_loops; }
  // Whether the frame timer runs. Starting needs CanAnimate; it puts an index outside the
  // frames back to 0 and the pass counter to 0.
  bool Play() const;
  void SetPlay(bool value);
  // The delay of Index in milliseconds as the table holds it; 0 outside the table.
  int32_t FrameDelay(int32_t index) const;
  TXTimer *FrameTimer() const { return m_timer.get(); }
  // One frame step (the timer's tick).
  void Tick(TObject *sender = nullptr);

  TNotifyEvent OnFinish;
  TNotifyEvent OnFrameChanged;

protected:
  virtual void NextFrame();
  virtual bool GetCanAnimate() const { return m_frame_count > 1; }
  virtual void LoadFrameDelays();
  // A changed count frees the delay table and makes one of Value entries above 1.
  void SetFrameCount(int32_t value);
  std::vector<int32_t> &Delays() { return m_delays; }
  // Stops play and forgets the frames: no picture.
  void ClearFrames();
  bool m_is_time = false; // the frames are a time dimension (delays), not pages

private:
  // "Name=" and the widget's reference to the owner form's window, when Handler is set.
  void NotifyOwnerForm(TkpHandler handler, std::string_view name);

  TOwned<TXTimer> m_timer;
  std::vector<int32_t> m_delays;
  int32_t m_frame_count = 0;
  int32_t m_frame_index = 0;
  int32_t m_loop_count = 0;
  int32_t m_loops = 0;
  TWeakRef<TCustomForm> m_owner_form;
};

// Sends Name followed by Object's live-object reference to the window of Form, when the form
// has one; a failure is reported against Object. The frame widgets tell their owner form of
// steps and ends this way.
void SendReferenceToForm(TCustomForm *form, TkpVisualObject *object, std::string_view name);

class TkeGif : public TkeGifBase {
  TAMSEL_CLASS(TkeGif, TkeGifBase)
public:
  explicit TkeGif(TComponent *owner);
  ~TkeGif() override;
  // Frees the picture through the canvas.
  void BeforeDestruction() override;

  TkpBounds *StretchMargins() const { return m_stretch_margins.get(); }
  void SetStretchMargins(const TkpBounds *value);
  TkpStretchMarginMode StretchMarginMode() const { return m_stretch_margin_mode; }
  void SetStretchMarginMode(TkpStretchMarginMode value);
  // The picture, stored resolved against RootPath. Loading stops play, resets LoopCount to 0
  // (a stream that reads LoopCount after Src keeps the streamed value) and plays at once with
  // AutoPlay; OnBitmapChanged follows whether or not a picture loaded.
  const WideString &Src() const { return m_src; }
  void SetSrc(const WideString &value);
  TkpColorize *Colorize() const { return m_colorize.get(); }
  void SetColorize(const TkpColorize *value);
  // True: play as soon as a picture of several frames loads. False does not stop play.
  bool AutoPlay() const { return m_auto_play; }
  void SetAutoPlay(bool value);
  // Without AutoSize and margins: 1 stretched over the inner rectangle, 2 tiled over it, any
  // other value the frame at its own size at the widget's origin.
  int32_t WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(int32_t value) { StoreReshape(m_wrap_mode, value); }
  TNotifyEvent OnBitmapChanged;

  int32_t Handle() const { return m_handle; }
  bool HasPicture() const { return m_handle != 0; }
  float PictureWidth();
  float PictureHeight();

  void Realign() override;

protected:
  void PaintControl() override;
  void NextFrame() override;
  void LoadFrameDelays() override;

private:
  // The scene's canvas, else a small one of the widget's own: handles are the same for every
  // canvas, so a picture loads before the widget is placed in a scene.
  TkpCanvas *GifCanvas();
  void FreePicture();
  void MarginsChanged(TObject *) { ContentChanged(); }
  void ColorizeChanged(TObject *) { ContentChanged(); }

  TOwned<TkpBounds> m_stretch_margins;
  TkpStretchMarginMode m_stretch_margin_mode = xsmStretch;
  WideString m_src;
  TOwned<TkpColorize> m_colorize;
  bool m_auto_play = true;
  int32_t m_wrap_mode = 0;
  int32_t m_handle = 0;
  TGUID m_dimension{};
  bool m_realigning = false;
  TOwned<TkpBitmap> m_scratch;
};
