/*
 * Plays a picture as an animation, either by stepping through equal cells of one bitmap or by
 * turning the whole widget. The timer drives it: Tick checks CanAnimate, NextFrame picks the strip
 * or the angle step, and EndPass decides at each pass end whether play goes on or Finish runs. The
 * timer's enabled flag is the play state itself, so no separate field can disagree with it. Src
 * and Style go through Reload, which rebuilds the bitmap with play stopped, and PaintControl cuts
 * the current cell out of that bitmap. Event handlers may free the widget, so steps that fire one
 * check before touching members again.
 */
#include "widgets/kp_png_animate.h"

#include "forms/form.h"
#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "util/xtimer.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "vector/graphics/kp_wide_string_list.h"
#include "widgets/kp_gif.h"

#include <algorithm>
#include <cmath>

namespace {

// Must equal the initial m_interval in the header: SetInterval returns early on an unchanged
// value, so a different number here would leave the timer and the property apart.
constexpr int32_t kFirstInterval = 50;
constexpr int32_t kShortestInterval = 10;

// round(Angle) mod 360, keeping the sign of Angle; fine for angles far beyond a turn.
float TurnRemainder(float angle) { return std::fmod(std::round(angle), 360.0f); }

} // namespace

TkePngAnimate::TkePngAnimate(TComponent *owner)
    : TkpControlAdv(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)),
      m_colorize(MakeOwned<TkpColorize>()), m_timer(MakeOwned<TXTimer>(nullptr)),
      m_owner_form(dynamic_cast<TCustomForm *>(owner)) {
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkePngAnimate::BitmapChanged>(this);
  m_colorize->OnChange = TNotifyEvent::Bind<&TkePngAnimate::ColorizeChanged>(this);
  m_timer->SetEnabled(false);
  m_timer->SetInterval(kFirstInterval);
  m_timer->OnTimer = TNotifyEvent::Bind<&TkePngAnimate::Tick>(this);
}

TkePngAnimate::~TkePngAnimate() = default;

// The flag goes up before the base teardown, so that a late bitmap change reaches neither the
// OnBitmapChanged handler nor Repaint.
void TkePngAnimate::BeforeDestruction() {
  m_destroying = true;
  m_timer->SetEnabled(false);
  TkpControlAdv::BeforeDestruction();
}

bool TkePngAnimate::StripUsable() const {
  return IsBitmapUsable(m_bitmap.get()) && m_bitmap->Width() > 0 && m_bitmap->Height() > 0;
}

// A strip needs at least two cells to move, a turning picture only itself. Src must hold text as
// well, so a bitmap assigned directly to a widget without Src is drawn but stays still.
bool TkePngAnimate::GetCanAnimate() const {
  return !Trim(WideStringView(m_src)).empty() && StripUsable() &&
         (m_style == xpsSingleRotate || m_frame_count > 1);
}

void TkePngAnimate::BitmapChanged(TObject *) {
  if (m_destroying)
    return;
  // FireHandler gives false when the handler freed the widget; Repaint would then run on a dead
  // object.
  if (!FireHandler(OnBitmapChanged, [] { return true; }))
    return;
  Repaint();
}

// The cell size matters to the widget's own size only under AutoSize, so otherwise a repaint is
// enough.
void TkePngAnimate::Relayout() {
  if (AutoSize())
    Realign();
  Repaint();
}

// --- setters -----------------------------------------------------------------------------------

void TkePngAnimate::SetDirection(TkpDirection value) {
  if (value == m_direction)
    return;
  m_direction = m_style == xpsFilesList ? xdHorz : value;
  Relayout();
}

void TkePngAnimate::SetFrameCount(int32_t value) {
  // The other styles set the count themselves: Reload takes it from the file list, and the turning
  // style uses 1.
  if (m_style != xpsSerial || value == m_frame_count)
    return;
  m_frame_count = std::max<int32_t>(1, value);
  // Keeps the index inside the new strip: going from 8 cells to 3 with index 6 leaves index 2.
  m_frame_index = std::clamp(m_frame_index, 0, m_frame_count - 1);
  Relayout();
}

void TkePngAnimate::SetFrameIndex(int32_t value) {
  if (value == m_frame_index)
    return;
  m_frame_index = std::clamp(value, 0, std::max(1, m_frame_count) - 1);
  Relayout();
}

void TkePngAnimate::SetCurRotateAngle(float value) {
  // NaN would fail every limit comparison in NextAngle, and the pass would never end.
  if (std::isfinite(value))
    m_cur_rotate_angle = value;
}

void TkePngAnimate::SetLoopCount(int32_t value) { m_loop_count = std::max<int32_t>(0, value); }

void TkePngAnimate::SetInterval(int32_t value) {
  // Raised before the comparison and before the unsigned cast below, so a negative value cannot
  // turn into a huge interval.
  value = std::max(kShortestInterval, value);
  if (value == m_interval)
    return;
  m_interval = value;
  m_timer->SetInterval(static_cast<uint32_t>(value)); // keeps the timer running or not
}

void TkePngAnimate::SetStartAngle(float value) {
  if (std::isfinite(value))
    m_start_angle = value;
}

void TkePngAnimate::SetEndAngle(float value) {
  if (std::isfinite(value))
    m_end_angle = value;
}

void TkePngAnimate::SetColorize(const TkpColorize *value) { m_colorize->Assign(value); }

void TkePngAnimate::SetBitmap(const TkpBitmap *value) {
  Guarded([&] { m_bitmap->Assign(value); }, this);
  // A new picture starts at its first cell. FrameCount and Src stay as they were, since neither is
  // derived from an assigned bitmap.
  m_frame_index = 0;
  Relayout();
}

void TkePngAnimate::SetSrc(const WideString &value) {
  const WideString trimmed = Trim(WideStringView(value));
  if (trimmed == m_src)
    return;
  m_src = trimmed;
  // The root path is tried only when the text as it stands names no file, and it is joined without
  // adding a separator. A "|" list is tested here as one name; its parts are resolved one by one
  // in Reload.
  if (!m_src.empty() && !FileExistsWide(m_src) && !RootPath().empty()) {
    const WideString joined = RootPath() + m_src;
    if (FileExistsWide(joined))
      m_src = joined;
  }
  Reload();
  m_frame_index = 0;
  Relayout();
}

void TkePngAnimate::SetStyle(TkpPngAniStyle value) {
  if (value == m_style)
    return;
  // Set before Reload, which chooses between joining a list and loading one file by the new style.
  m_style = value;
  Reload();
  m_frame_index = 0;
  Relayout();
}

void TkePngAnimate::Reload() {
  // Play stops while the bitmap is replaced and resumes at the end. That restarts the count of
  // passes, and with HideOnFinish the stop hides the widget and the restart shows it again.
  const bool playing = Play();
  SetPlay(false);
  Guarded(
      [&] {
        // Clears the old picture first, so an empty Src or a missing file ends with the 1 x 1
        // placeholder instead of the previous frames.
        m_bitmap->SetSize(1, 1);
        if (m_src.empty())
          return;
        if (m_style == xpsFilesList) {
          TLocal<TkpWideStringList> files;
          size_t from = 0;
          for (;;) {
            const size_t bar = m_src.find(u'|', from);
            const WideString part =
                m_src.substr(from, bar == WideString::npos ? WideString::npos : bar - from);
            const bool last = bar == WideString::npos;
            // Only an empty last part is dropped: "a.png|b.png|" gives two names, while
            // "a.png||b.png" gives three, the empty one keeping its place in the count.
            if (!(last && Trim(WideStringView(part)).empty()))
              files.Add(ResolvePath(part));
            if (last)
              break;
            from = bar + 1;
          }
          // The canvas joins the pictures; any canvas will do, the widget's may not exist yet.
          TLocal<TkpBitmap> scratch(1, 1);
          if (TkpCanvas *canvas = scratch.Canvas()) {
            TkpBitmap *strip = m_bitmap.get();
            canvas->LoadListPicFromStrings(strip, &files, false);
          }
          // Written to the fields directly, because SetFrameCount refuses every style but
          // xpsSerial.
          m_direction = xdHorz;
          m_frame_count = std::max(1, files.GetCount());
        } else {
          // The other styles use the first name of a list: "a.png|b.png" loads a.png, and text
          // without a bar is taken whole.
          const WideString file = m_src.substr(0, m_src.find(u'|'));
          if (FileExistsWide(file))
            m_bitmap->LoadFromFile(file);
        }
      },
      this);
  m_frame_index = std::clamp(m_frame_index, 0, m_frame_count - 1);
  SetPlay(playing);
}

// --- play --------------------------------------------------------------------------------------

bool TkePngAnimate::Play() const { return m_timer->Enabled(); }

// Starts or stops the timer and prepares the first frame. A start may come before there is a
// picture, since Tick waits for CanAnimate. HideOnFinish acts on every stop made here, not only on
// the one at the loop limit.
void TkePngAnimate::SetPlay(bool value) {
  if (value == Play())
    return;
  if (!value) {
    if (m_hide_on_finish)
      SetVisible(false);
    m_passes = 0;
    m_timer->SetEnabled(false);
    return;
  }
  if (m_style == xpsSingleRotate) {
    m_frame_index = 0;
    m_frame_count = 1;
    m_cur_rotate_angle = RotateAngle();
    // A full turn needs a start within 0 to 360, so 725 becomes 5 and -30 becomes 330. A partial
    // range takes the widget's angle as it is.
    if (m_start_angle == 0 && m_end_angle == 360) {
      if (m_cur_rotate_angle > 360)
        m_cur_rotate_angle = TurnRemainder(m_cur_rotate_angle);
      else if (m_cur_rotate_angle < 0)
        m_cur_rotate_angle = TurnRemainder(m_cur_rotate_angle) + 360;
    }
  } else {
    m_frame_index = std::clamp(m_frame_index, 0, m_frame_count - 1);
    // Play never starts on the last frame of its direction.
    if (m_inverse) {
      // With 4 cells, reverse play from index 0 starts at 3 and forward play from 3 starts at 0;
      // from other cells it continues where it stands.
      if (m_frame_index < 1)
        m_frame_index = m_frame_count - 1;
    } else if (m_frame_index >= m_frame_count - 1) {
      m_frame_index = 0;
    }
  }
  if (!Visible())
    SetVisible(true);
  m_passes = 0;
  m_timer->SetEnabled(true);
}

void TkePngAnimate::Tick(TObject *) {
  Guarded(
      [&] {
        if (CanAnimate())
          NextFrame();
      },
      this);
}

bool TkePngAnimate::EndPass() {
  // With LoopCount 3 the first two pass ends go on and the third stops. LoopCount 0 skips the
  // increment, so the counter stays 0 in endless play. The >= also catches a limit lowered below
  // the passes already counted.
  if (m_loop_count != 0 && ++m_passes >= m_loop_count) {
    SetPlay(false);
    return false;
  }
  // Turns the direction only between passes; the turn after the last pass is made in Finish, so
  // each pass end turns it once.
  if (m_inverse_on_finish)
    m_inverse = !m_inverse;
  return true;
}

void TkePngAnimate::NextFrame() {
  if (m_style == xpsSingleRotate)
    NextAngle();
  else
    NextStripFrame();
}

void TkePngAnimate::NextStripFrame() {
  const TWeakRef<TkePngAnimate> self(this);
  // The handler runs before the index moves and so still sees the frame on screen. It may free the
  // widget, hence the weak reference.
  if (!FireHandler(OnFrameChanged, [] { return true; }) || !self.Get())
    return;
  m_frame_index += m_inverse ? -1 : 1;
  const bool past_end = m_frame_index >= m_frame_count, before_start = m_frame_index < 0;
  if (past_end || before_start) {
    // With 4 cells, forward play reaches 4 and is put back to 3. If EndPass goes on, the next pass
    // starts at 0, or again at 3 when the direction has just turned; if play stops, the last cell
    // stays.
    m_frame_index = past_end ? m_frame_count - 1 : 0;
    if (EndPass())
      m_frame_index = m_inverse ? m_frame_count - 1 : 0;
  }
  UpdateEffects();
  Repaint();
  // Play is off here after the loop limit, or when the OnFrameChanged handler stopped it.
  if (!Play())
    Finish();
}

void TkePngAnimate::NextAngle() {
  const TWeakRef<TkePngAnimate> self(this);
  if (!FireHandler(OnFrameChanged, [] { return true; }) || !self.Get())
    return;
  m_frame_index = 0;
  m_frame_count = 1;
  const float step = static_cast<float>(m_rotate_angle_step);
  m_cur_rotate_angle += m_inverse ? -step : step;
  if (m_start_angle != 0 || m_end_angle != 360) {
    // A partial range rests at its limits; the next pass, if any, turns back from there.
    const float limit = m_start_angle + m_end_angle;
    // EndAngle is a sweep added to StartAngle: 30 and 90 give the limits 30 and 120.
    if (m_cur_rotate_angle >= limit) {
      m_cur_rotate_angle = limit;
      EndPass();
    } else if (m_cur_rotate_angle <= m_start_angle) {
      m_cur_rotate_angle = m_start_angle;
      EndPass();
    }
  } else if (m_cur_rotate_angle >= 360) {
    // Carries the overshoot into the next turn: 357 with step 7 gives 364, then 4. If the
    // direction has just turned, the angle is mirrored to 356 and runs down from there.
    m_cur_rotate_angle = TurnRemainder(m_cur_rotate_angle);
    if (EndPass() && m_inverse)
      m_cur_rotate_angle = 360 - m_cur_rotate_angle;
  } else if (m_cur_rotate_angle <= 0) {
    // The same downwards: 3 with step 7 gives -4, then 356, or 4 when the direction has just
    // turned forward.
    m_cur_rotate_angle = TurnRemainder(m_cur_rotate_angle) + 360;
    if (EndPass() && !m_inverse)
      m_cur_rotate_angle = 360 - m_cur_rotate_angle;
  }
  SetRotateAngle(m_cur_rotate_angle);
  if (!Play())
    Finish();
}

void TkePngAnimate::Finish() {
  if (!FireHandler(OnFinish, [] { return true; }))
    return; // the handler freed the widget
  if (!HandlerName(TkpHandler::OnFinish_).empty())
    SendReferenceToForm(m_owner_form.Get(), this, "ConOnFinish=");
  // SetPlay has already hidden the widget at the loop limit; repeating it here keeps it hidden
  // even if a handler showed it.
  if (m_hide_on_finish)
    SetVisible(false);
  if (m_inverse_on_finish)
    m_inverse = !m_inverse;
}

// --- layout and drawing ------------------------------------------------------------------------

void TkePngAnimate::Realign() {
  TkpControlAdv::Realign();
  // Setting the width and height below can lead back here; the flag ends that nested call.
  if (m_realigning)
    return;
  m_realigning = true;
  Guarded(
      [&] {
        if (!AutoSize() || !StripUsable())
          return;
        const int count = std::max(1, m_frame_count);
        // Whole-pixel division, as in PaintControl: a 402 x 100 strip of 4 horizontal cells gives
        // 100 x 100 and leaves 2 columns unused.
        int w = m_bitmap->Width(), h = m_bitmap->Height();
        if (m_direction == xdVert)
          h /= count;
        else
          w /= count;
        if (w > 0 && h > 0) { // cells without pixels leave the size alone
          SetWidth(static_cast<float>(w));
          SetHeight(static_cast<float>(h));
        }
      },
      this);
  m_realigning = false;
}

void TkePngAnimate::PaintControl() {
  TkpControlAdv::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas || !StripUsable())
    return;
  const float bw = static_cast<float>(m_bitmap->Width());
  const float bh = static_cast<float>(m_bitmap->Height());
  const int count = std::max(1, m_frame_count);
  const float index = static_cast<float>(std::clamp(m_frame_index, 0, count - 1));
  TkpRect source{0, 0, bw, bh};
  if (m_style != xpsSingleRotate && m_direction == xdVert) {
    // A picture 200 high with 4 cells gives cells of 50, so index 2 shows rows 100 to 150.
    const float h = static_cast<float>(m_bitmap->Height() / count);
    source = {0, h * index, bw, h * index + h};
  } else if (m_style != xpsSingleRotate) {
    const float w = static_cast<float>(m_bitmap->Width() / count);
    source = {w * index, 0, w * index + w, bh};
  }
  if (source.Right <= source.Left || source.Bottom <= source.Top)
    return;
  TkpColorAdjust adjust{};
  if (m_colorize->Enabled())
    adjust = m_colorize->Adjust();
  TkpRect r;
  GetPaintRect(r);
  // The corner clip below must not outlast this widget's drawing, so the saved state is restored
  // after the guarded block.
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipWithCorners(r, Corner()->xRadius(), Corner()->yRadius(),
                                         Corner()->Corners(), Corner()->CornerType());
        // The target is the whole widget, so without AutoSize the cell is stretched to fit.
        canvas->DrawBitmapEx(m_bitmap.get(), source, {0, 0, Width(), Height()},
                             GetAbsoluteOpacity(), adjust);
      },
      this);
  canvas->RestoreCanvas(state);
}

TAMSEL_PUBLISH(TkePngAnimate, b) {
  b.Enum("Direction", &Self::Direction, &Self::SetDirection).Default(xdHorz);
  b.Integer("FrameCount", &Self::FrameCount, &Self::SetFrameCount).Default(1);
  // The index and the current angle change while playing, so they are published but not saved.
  b.Integer("FrameIndex", &Self::FrameIndex, &Self::SetFrameIndex).Stored(false);
  b.Float("CurRotateAngle", &Self::CurRotateAngle, &Self::SetCurRotateAngle).Stored(false);
  b.Integer("RotateAngleStep", &Self::RotateAngleStep, &Self::SetRotateAngleStep).Default(1);
  b.Integer("LoopCount", &Self::LoopCount, &Self::SetLoopCount).Default(0);
  b.Bool("Play", &Self::Play, &Self::SetPlay).Default(false);
  b.Event("OnFrameChanged", &Self::OnFrameChanged);
  b.Integer("Interval", &Self::Interval, &Self::SetInterval).Default(50);
  b.Event("OnBitmapChanged", &Self::OnBitmapChanged);
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false);
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  b.Object("Colorize", &Self::Colorize, &Self::SetColorize).Stored([](const Self &o) {
    return o.Colorize()->Enabled();
  });
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(xpsSerial);
  b.Bool("HideOnFinish", &Self::HideOnFinish, &Self::SetHideOnFinish).Default(false);
  b.Event("OnFinish", &Self::OnFinish);
  b.Bool("Inverse", &Self::Inverse, &Self::SetInverse).Default(false);
  b.Bool("InverseOnFinish", &Self::InverseOnFinish, &Self::SetInverseOnFinish).Default(false);
  b.Bool("DesignPreview", &Self::DesignPreview, &Self::SetDesignPreview).Stored(false);
  b.Float("StartAngle", &Self::StartAngle, &Self::SetStartAngle).Default(0.0f);
  b.Float("EndAngle", &Self::EndAngle, &Self::SetEndAngle).Default(360.0f);
}
