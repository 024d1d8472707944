/*
 * Plays the frames of a picture on a timer and paints the current one through the canvas. SetSrc
 * loads a handle, asks the canvas for the count and kind of frames, fills the delay table and
 * starts play. A timer tick sets the interval from the delay at the index, has the canvas select
 * that frame, notifies, and then moves the index on, so between ticks the index names the next
 * frame and not the one on screen. Handle, frame count and delay table belong together: loading
 * replaces them with the timer stopped.
 */
#include "widgets/kp_gif.h"

#include "forms/form.h"
#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "util/window_texts.h"
#include "util/xtimer.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_object_refs.h"
#include "widgets/kp_background_paint.h"

#include <algorithm>
#include <string>

namespace {

// The timer's interval until the first tick, which replaces it by a delay from the table.
constexpr uint32_t kFirstInterval = 100;
// A frame without a delay, and every page of a paged picture, shows this long.
constexpr int32_t kDefaultDelay = 100;

} // namespace

// --- TkeGifBase --------------------------------------------------------------------------------

TkeGifBase::TkeGifBase(TComponent *owner)
    : TkpControlAdv(owner), m_timer(MakeOwned<TXTimer>(nullptr)),
      m_owner_form(dynamic_cast<TCustomForm *>(owner)) {
  m_timer->SetEnabled(false);
  m_timer->SetInterval(kFirstInterval);
  m_timer->OnTimer = TNotifyEvent::Bind<&TkeGifBase::Tick>(this);
}

TkeGifBase::~TkeGifBase() = default;

void TkeGifBase::BeforeDestruction() {
  m_timer->SetEnabled(false);
  TkpControlAdv::BeforeDestruction();
}

void TkeGifBase::SetLoopCount(int32_t value) { m_loop_count = std::max<int32_t>(0, value); }

bool TkeGifBase::Play() const { return m_timer->Enabled(); }

// An index still inside the frames is kept, so a stop and a start resume the picture, while the
// pass count begins anew. Asking for the present state changes nothing, not even the pass count.
// Stopping here raises no OnFinish; Tick does that when it finds play ended.
void TkeGifBase::SetPlay(bool value) {
  if (value == Play() || (value && !CanAnimate()))
    return;
  if (value) {
    if (m_frame_index < 0 || m_frame_index >= m_frame_count)
      m_frame_index = 0;
    m_loops = 0;
  }
  m_timer->SetEnabled(value);
}

// With 0 or 1 frames the table stays empty and FrameDelay answers 0. New entries are 0, so
// LoadFrameDelays has to follow to give them their times.
void TkeGifBase::SetFrameCount(int32_t value) {
  if (value == m_frame_count)
    return;
  m_delays.clear();
  m_frame_count = std::max<int32_t>(0, value);
  if (m_frame_count > 1)
    m_delays.assign(static_cast<size_t>(m_frame_count), 0);
}

int32_t TkeGifBase::FrameDelay(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < m_delays.size()
             ? m_delays[static_cast<size_t>(index)]
             : 0;
}

void TkeGifBase::ClearFrames() {
  m_timer->SetEnabled(false);
  m_is_time = false;
  SetFrameCount(0);
}

void TkeGifBase::LoadFrameDelays() {
  if (!m_is_time && CanAnimate())
    std::fill(m_delays.begin(), m_delays.end(), kDefaultDelay);
}

void TkeGifBase::Tick(TObject *) {
  // Handlers that run inside NextFrame may free the widget; the weak reference tells before a
  // member is touched again.
  const TWeakRef<TkeGifBase> self(this);
  if (m_frame_index >= 0 && static_cast<size_t>(m_frame_index) < m_delays.size()) {
    // Read before NextFrame moves the index, so the delay belongs to the frame this tick brings
    // up: with delays 50 and 200, the tick that selects frame 1 sets 200 for the wait after it.
    int32_t delay = m_delays[static_cast<size_t>(m_frame_index)];
    if (delay <= 0)
      delay = kDefaultDelay; // no delay stored: the usual pace, not the timer's floor
    if (static_cast<uint32_t>(delay) != m_timer->Interval())
      m_timer->SetInterval(static_cast<uint32_t>(delay));
  } else {
    m_timer->SetEnabled(false); // no table for this frame: play ends
  }
  NextFrame();
  if (!self.Get())
    return;
  // NextFrame counted the pass when the index wrapped. From frame 0, with LoopCount 2 and three
  // frames, the third tick completes one pass and the sixth completes two, which stops play.
  if (m_loop_count != 0 && m_loops == m_loop_count)
    SetPlay(false);
  // Reaching the lines below means play ended during this tick, through the loop limit, the
  // missing table or a handler that stopped it.
  if (Play())
    return;
  if (OnFinish && !FireHandler(OnFinish, [] { return true; }))
    return;
  NotifyOwnerForm(TkpHandler::OnFinish_, "ConOnFinish=");
}

void TkeGifBase::NextFrame() {
  const TWeakRef<TkeGifBase> self(this);
  // The handlers run before the index moves, so FrameIndex read inside them is the frame just
  // selected.
  if (OnFrameChanged && !FireHandler(OnFrameChanged, [] { return true; }))
    return;
  NotifyOwnerForm(TkpHandler::OnChange_, "ConOnChange=");
  if (!self.Get())
    return;
  // With three frames, index 2 goes to 3 and wraps to 0. Passes are counted just while a limit is
  // set. If a handler has cleared the frames, the count is 0 and the index falls back to 0 as
  // well.
  if (++m_frame_index >= m_frame_count) {
    m_frame_index = 0;
    if (m_loop_count != 0 && m_loops < m_loop_count)
      ++m_loops;
  }
  UpdateEffects();
  Repaint();
}

void TkeGifBase::NotifyOwnerForm(TkpHandler handler, std::string_view name) {
  // The owner form is held weakly and is null when the constructor's owner was no form;
  // SendReferenceToForm returns on null.
  if (HandlerName(handler).empty())
    return;
  SendReferenceToForm(m_owner_form.Get(), this, name);
}

void SendReferenceToForm(TCustomForm *form, TkpVisualObject *object, std::string_view name) {
  if (!form || !form->Window())
    return;
  Guarded(
      [&] {
        SendTextToWindow(form->Window()->handle(),
                         std::string(name) + ObjectToVariant(object).ToString());
      },
      object);
}

namespace {
void SetNothing(TkeGifBase &, bool) {}
void SetNoCount(TkeGifBase &, int32_t) {}
} // namespace

TAMSEL_PUBLISH(TkeGifBase, b) {
  // Read by scripts; the setters do nothing, so a stream that names them changes nothing.
  b.Bool("CanAnimate", &Self::CanAnimate, &SetNothing).Stored(false);
  b.Integer("FrameCount", &Self::FrameCount, &SetNoCount).Stored(false);
  b.Integer("FrameIndex", &Self::FrameIndex, &SetNoCount).Stored(false);
  b.Event("OnFinish", &Self::OnFinish);
}

// --- TkeGif ------------------------------------------------------------------------------------

TkeGif::TkeGif(TComponent *owner)
    : TkeGifBase(owner), m_stretch_margins(MakeOwned<TkpBounds>()),
      m_colorize(MakeOwned<TkpColorize>()) {
  // Agrees with the Default(true) published for AutoSize below; a change here has to be made there
  // too.
  SetAutoSize(true);
  m_stretch_margins->OnChange = TNotifyEvent::Bind<&TkeGif::MarginsChanged>(this);
  m_colorize->OnChange = TNotifyEvent::Bind<&TkeGif::ColorizeChanged>(this);
}

TkeGif::~TkeGif() = default;

// The handle is a plain number that the destructor does not release, so it has to be given back
// here.
void TkeGif::BeforeDestruction() {
  FrameTimer()->SetEnabled(false);
  FreePicture(); // while the scene's canvas is still at hand
  TkeGifBase::BeforeDestruction();
}

TkpCanvas *TkeGif::GifCanvas() {
  if (TkpCanvas *canvas = Canvas())
    return canvas;
  if (!m_scratch)
    m_scratch = MakeOwned<TkpBitmap>(1, 1);
  return m_scratch->IsEmpty() ? nullptr : m_scratch->Canvas();
}

void TkeGif::FreePicture() {
  if (m_handle == 0)
    return;
  // The member is cleared before the canvas call, so a failure in GifFree cannot leave a handle
  // that would be freed a second time.
  const int32_t handle = m_handle;
  m_handle = 0;
  Guarded(
      [&] {
        if (TkpCanvas *canvas = GifCanvas())
          canvas->GifFree(handle);
      },
      this);
}

float TkeGif::PictureWidth() {
  TkpCanvas *canvas = m_handle ? GifCanvas() : nullptr;
  return canvas ? canvas->GifWidth(m_handle) : 0.0f;
}

float TkeGif::PictureHeight() {
  TkpCanvas *canvas = m_handle ? GifCanvas() : nullptr;
  return canvas ? canvas->GifHeight(m_handle) : 0.0f;
}

void TkeGif::SetStretchMargins(const TkpBounds *value) { m_stretch_margins->Assign(value); }

void TkeGif::SetStretchMarginMode(TkpStretchMarginMode value) {
  if (StoreReshape(m_stretch_margin_mode, value))
    ContentChanged();
}

void TkeGif::SetColorize(const TkpColorize *value) { m_colorize->Assign(value); }

void TkeGif::SetAutoPlay(bool value) {
  if (!StoreChanged(m_auto_play, value))
    return;
  if (value && CanAnimate())
    SetPlay(true);
}

void TkeGif::SetSrc(const WideString &value) {
  const WideString trimmed = Trim(WideStringView(value));
  if (trimmed == m_src)
    return;
  const TWeakRef<TkeGif> self(this);
  m_src = ResolvePath(trimmed);
  // The timer stops before the old picture goes, so no tick can ask for frames of a released
  // handle.
  FrameTimer()->SetEnabled(false);
  FreePicture();
  Guarded(
      [&] {
        TkpCanvas *canvas = GifCanvas();
        if (canvas && !m_src.empty() && FileExistsWide(m_src))
          m_handle = canvas->GifCreate(WideToUtf8(m_src));
      },
      this);
  if (AutoSize())
    Realign();
  Guarded(
      [&] {
        TkpCanvas *canvas = m_handle ? GifCanvas() : nullptr;
        int32_t count = 0;
        // Supplies the dimension that NextFrame passes on, the time flag and the count.
        // SetFrameCount must come before LoadFrameDelays, which fills a table of the size it
        // finds.
        if (canvas && canvas->GifSetFrameDimensionInfo(m_handle, m_dimension, m_is_time, count)) {
          SetFrameCount(count);
          LoadFrameDelays();
          SetLoopCount(0);
        } else {
          ClearFrames();
        }
      },
      this);
  if (m_auto_play && CanAnimate())
    SetPlay(true);
  Repaint();
  FireHandler(OnBitmapChanged, [] { return true; });
}

void TkeGif::LoadFrameDelays() {
  if (!m_handle) {
    ClearFrames();
    return;
  }
  if (!m_is_time) {
    TkeGifBase::LoadFrameDelays();
    return;
  }
  // The canvas gets the table itself, already sized by SetFrameCount; a single frame has no table
  // and is skipped.
  std::vector<int32_t> &delays = Delays();
  if (TkpCanvas *canvas = GifCanvas(); canvas && !delays.empty())
    canvas->GifSetDefaultDelays(m_handle, delays.data(), static_cast<int32_t>(delays.size()));
}

void TkeGif::NextFrame() {
  if (!m_handle) {
    ClearFrames();
    return;
  }
  Guarded(
      [&] {
        if (TkpCanvas *canvas = GifCanvas())
          canvas->GifSelectActiveFrame(m_handle, m_dimension,
                                       static_cast<uint32_t>(std::max(0, FrameIndex())));
      },
      this);
  // Must follow the selection: the base method moves the index, and selecting afterwards would
  // show the following frame.
  TkeGifBase::NextFrame();
}

void TkeGif::Realign() {
  TkeGifBase::Realign();
  if (m_realigning)
    return;
  // Setting the width or height can lead back into Realign; the flag stops the recursion. The
  // returns inside the lambda leave just the lambda, so the flag is still cleared.
  m_realigning = true;
  Guarded(
      [&] {
        if (!AutoSize() || !m_handle)
          return;
        const float w = PictureWidth(), h = PictureHeight();
        if (w > 0 && h > 0) {
          SetWidth(w);
          SetHeight(h);
        }
      },
      this);
  m_realigning = false;
}

void TkeGif::PaintControl() {
  TkeGifBase::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas || !m_handle)
    return;
  const float gw = canvas->GifWidth(m_handle), gh = canvas->GifHeight(m_handle);
  const TkpRect source{0, 0, gw, gh};
  const TkpColorizeParams params = m_colorize->Params();
  const TkpColorAdjust adjust = ToColorAdjust(params);
  const float opacity = GetAbsoluteOpacity();
  TkpRect r;
  GetInnerRect(r);
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipWithCorners(r, Corner()->xRadius(), Corner()->yRadius(),
                                         Corner()->Corners(), Corner()->CornerType());
        const TkpRect margins = m_stretch_margins->Rect();
        const bool nine =
            margins.Left != 0 || margins.Top != 0 || margins.Right != 0 || margins.Bottom != 0;
        // The first match wins: AutoSize goes before margins, and margins before WrapMode. With
        // WrapMode 2 and a left margin of 4 the frame is drawn with its margins and not tiled.
        if (AutoSize())
          canvas->GifDrawBitmapEx(m_handle, source, r, opacity, adjust, true);
        else if (nine)
          DrawGifStretchMargins(canvas, margins, m_handle, r, opacity, params,
                                m_stretch_margin_mode);
        else if (m_wrap_mode == 1)
          canvas->GifDrawBitmapEx(m_handle, source, r, opacity, adjust, true);
        else if (m_wrap_mode == 2)
          canvas->GifDrawTileBitmap(m_handle, source, r, opacity, adjust, true);
        else // the frame at its own size at the origin
          canvas->GifDrawBitmapEx(m_handle, source, {0, 0, gw, gh}, opacity, adjust, true);
      },
      this);
  canvas->RestoreCanvas(state);
}

TAMSEL_PUBLISH(TkeGif, b) {
  b.Object("StretchMargins", &Self::StretchMargins, &Self::SetStretchMargins);
  b.Enum("StretchMarginMode", &Self::StretchMarginMode, &Self::SetStretchMarginMode)
      .Default(xsmStretch);
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true);
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.Object("Colorize", &Self::Colorize, &Self::SetColorize).Stored([](const Self &o) {
    return o.Colorize()->Enabled();
  });
  b.Bool("AutoPlay", &Self::AutoPlay, &Self::SetAutoPlay).Default(true);
  b.Integer("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(0);
  b.Integer("LoopCount", &Self::LoopCount, &Self::SetLoopCount).Default(0);
  // Setting this to true does nothing while there are no frames to animate, so it takes effect
  // only after Src.
  b.Bool("Play", &Self::Play, &Self::SetPlay).Default(false);
  b.Event("OnFrameChanged", static_cast<TNotifyEvent Self::*>(&Self::OnFrameChanged));
  b.Event("OnBitmapChanged", &Self::OnBitmapChanged);
}
