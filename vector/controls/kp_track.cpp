/*
 * Turns mouse, keyboard and data input into a bounded value and places style parts to show it. A
 * thumb converts pointer moves to its track's coordinates, and the track maps them onto its range,
 * stores the value, fires its events and realigns the thumb. The scroll bar keeps its own range
 * and value, copies them to a horizontal and a vertical track, and listens to the tracks for
 * changes. The angle knob works alone, deriving its value from the pointer's direction around its
 * centre. Handlers may destroy the control that fires them, so weak references or FireHandler's
 * result are checked before members are used again.
 */
#include "vector/controls/kp_track.h"

#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "vector/controls/kp_buttons.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

namespace {

// These match the Windows virtual key codes.
constexpr uint16_t kEndKey = 35;
constexpr uint16_t kHomeKey = 36;
constexpr uint16_t kLeftKey = 37;
constexpr uint16_t kUpKey = 38;
constexpr uint16_t kRightKey = 39;
constexpr uint16_t kDownKey = 40;

// A finite value within +-kTrackLimit; Fallback for one that is not a number.
float Finite(float value, float fallback) {
  // The test has to come first, because std::clamp hands a NaN back unchanged. Infinities need no
  // test: they are cut to the limit.
  if (std::isnan(value))
    return fallback;
  return std::clamp(value, -kTrackLimit, kTrackLimit);
}

// Value at the nearest multiple of Frequency (halves to even); Value itself when Frequency is 0
// or the multiple cannot be represented.
float Snap(float value, float frequency) {
  if (frequency == 0)
    return value;
  // With Frequency 5, a value of 7.5 gives 1.5, rounds to 2 and yields 10; 12.5 gives 2.5, also
  // rounds to 2 and yields 10 as well. The division is done in double to keep the multiple exact
  // for longer.
  const double snapped = frequency * std::nearbyint(static_cast<double>(value) / frequency);
  return std::isfinite(snapped) ? Finite(static_cast<float>(snapped), value) : value;
}

// A non-negative share of a range that is no wider than the range.
float CutViewport(float value, float min, float max) {
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not allow.
  // A NaN counts as 0.
  return std::clamp(Finite(value, 0), 0.0f, std::max(0.0f, max - min));
}

} // namespace

// --- thumb ---------------------------------------------------------------------------------------

TkpThumb::TkpThumb(TComponent *owner) : TkpControl(owner) {
  // The thumb takes no focus itself; MouseDown passes it to the track when the track accepts it.
  SetCanFocused(false);
  SetAutoCapture(true);
}

// Held weakly, since the style's thumb and the track need not end at the same time.
void TkpThumb::SetTrack(TkpCustomTrack *track) { m_track = TWeakRef<TkpCustomTrack>(track); }

void TkpThumb::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpThumb> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft || !GetAbsoluteEnabled())
    return;
  m_is_pressed = true;
  // Kept in the thumb's own coordinates. It marks where the thumb was gripped, and ThumbDragged
  // subtracts it when the track has a viewport.
  m_press_point = {x, y};
  StateTriggers("IsPressed");
  if (TkpCustomTrack *track = Track()) {
    track->ThumbPressed();
    if (track->CanFocused())
      track->SetFocus();
  }
}

void TkpThumb::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpThumb> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  TkpCustomTrack *track = self.Get() ? Track() : nullptr;
  if (!track || !m_is_pressed || !GetAbsoluteEnabled() || !track->GetAbsoluteEnabled() ||
      !VisualParent())
    return;
  // The thumb moves during the drag, so its local coordinates shift under the pointer. The track's
  // coordinates stay put and give a steady position.
  const TkpPoint p = track->AbsoluteToLocal(LocalToAbsolute({x, y}));
  const bool horizontal = track->Orientation() == plHorizontal;
  track->ThumbDragged(horizontal ? p.X : p.Y, horizontal ? m_press_point.X : m_press_point.Y);
}

void TkpThumb::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpThumb> self(this);
  TkpControl::MouseUp(button, shift, x, y);
  if (!self.Get() || !m_is_pressed)
    return;
  if (TkpCustomTrack *track = Track()) {
    // The release can run OnTracking and OnChange handlers, so the thumb is checked before its own
    // state is changed. During those handlers IsPressed is still true.
    track->ThumbReleased();
    if (!self.Get())
      return;
  }
  m_is_pressed = false;
  StateTriggers("IsPressed");
}

TAMSEL_PUBLISH(TkpThumb, b) {
  b.Bool("IsPressed", &Self::IsPressed).Stored(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
}

// --- track ---------------------------------------------------------------------------------------

TkpCustomTrack::TkpCustomTrack(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(100, 15);
}

// Snapping comes before cutting, so the ends of the range win over Frequency. With Min 0, Max 100,
// ViewportSize 20 and Frequency 30, a value of 95 snaps to 90 and is cut to 80, which is no
// multiple of 30. The test against Min comes last, so Min wins when the range leaves no room.
void TkpCustomTrack::SetValue(float value) {
  float v = Snap(Finite(value, m_min), m_frequency);
  // Cut before comparing, so a value beyond the range that leaves Value where it is changes
  // nothing and fires nothing.
  if (v > m_max - m_viewport_size)
    v = m_max - m_viewport_size;
  if (v < m_min)
    v = m_min;
  if (v == m_value)
    return;
  m_value = v;
  const TWeakRef<TkpCustomTrack> self(this);
  if (m_thumb_held && !FireHandler(OnTracking, [] { return true; }))
    return;
  if (m_tracking) {
    UpdateBoundControls();
    if (!self.Get())
      return;
  }
  // OnChange is held back just for a drag with Tracking off; ThumbReleased then announces the
  // result. Realign follows the handlers, so the thumb is placed from the value they leave behind.
  if ((!m_thumb_held || m_tracking) && !FireHandler(OnChange, TkpHandler::OnChange_))
    return;
  Realign();
}

void TkpCustomTrack::SetMin(float value) { StoreRealign(m_min, Finite(value, m_min)); }

void TkpCustomTrack::SetMax(float value) {
  if (!StoreChanged(m_max, Finite(value, m_max)))
    return;
  // A maximum below the minimum is moved just above it to keep the range positive: Min 10 with a
  // new Max of 4 gives 10.001.
  if (m_max < m_min)
    m_max = m_min + 0.001f;
  m_viewport_size = CutViewport(m_viewport_size, m_min, m_max);
  // Assigned directly instead of through SetValue, so shrinking the range moves the value without
  // firing OnTracking or OnChange.
  if (m_value > m_max - m_viewport_size)
    m_value = std::max(m_min, m_max - m_viewport_size);
  Realign();
}

void TkpCustomTrack::SetViewportSize(float value) {
  if (!StoreChanged(m_viewport_size, CutViewport(value, m_min, m_max)))
    return;
  const TWeakRef<TkpCustomTrack> self(this);
  // Value may go no higher than Max less the viewport. With Min 0, Max 100 and Value 95, a
  // viewport of 20 pulls Value to 80. This goes through SetValue and can fire handlers, hence the
  // check before Realign.
  if (m_value > m_max - m_viewport_size)
    SetValue(m_max - m_viewport_size);
  if (self.Get())
    Realign();
}

void TkpCustomTrack::SetFrequency(float value) {
  // A new step snaps the present value at once. Frequency 0 switches snapping off and leaves the
  // value alone.
  if (StoreChanged(m_frequency, Finite(value, 0)) && m_frequency != 0)
    SetValue(m_value);
}

// Fires no event and does not realign; the caller has to do that. Max is raised to at least Min
// first, because both clamps below rely on that order. Value is cut to Max without regard to the
// viewport and is not snapped; a following SetViewportSize makes room for the viewport.
void TkpCustomTrack::SetRangeQuietly(float min, float max, float value) {
  m_min = Finite(min, m_min);
  m_max = std::max(Finite(max, m_max), m_min);
  m_viewport_size = CutViewport(m_viewport_size, m_min, m_max);
  m_value = std::clamp(Finite(value, m_min), m_min, m_max);
}

bool TkpCustomTrack::IsTracking() const { return m_thumb_held; }

Variant TkpCustomTrack::GetData() const { return Variant(static_cast<double>(m_value)); }

void TkpCustomTrack::SetData(const Variant &value) {
  if (VarIsEvent(value))
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else if (value.IsNumeric())
    SetValue(static_cast<float>(value.ToDouble()));
  else
    SetValue(m_min);
}

float TkpCustomTrack::TrackLength() const {
  return m_orientation == plHorizontal ? Width() : Height();
}

void TkpCustomTrack::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCustomTrack> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  const float length = TrackLength();
  // An empty range or a track without length is left alone, as the position below divides by the
  // length.
  if (!self.Get() || button != mbLeft || !(m_max > m_min) || !(length > 0))
    return;
  const float along = m_orientation == plHorizontal ? x : y;
  const float at = m_min + along / length * (m_max - m_min);
  // Without a viewport the value jumps to the click; with one it moves a page towards it. On a
  // track 200 long with range 0 to 100, a click at 50 means 25. With ViewportSize 20 and Value 60,
  // that click lies before the value and gives 40.
  if (m_viewport_size == 0)
    SetValue(at);
  else
    SetValue(at > m_value ? m_value + m_viewport_size : m_value - m_viewport_size);
}

void TkpCustomTrack::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpCustomTrack> self(this);
  TkpControl::KeyDown(key, key_char, shift);
  if (!self.Get())
    return;
  const float step = m_frequency != 0 ? m_frequency : 1;
  switch (key) {
  case kEndKey:
    // SetValue cuts this to Max less the viewport, so End shows the last full page.
    SetValue(m_max);
    break;
  case kHomeKey:
    SetValue(m_min);
    break;
  case kLeftKey:
  case kUpKey:
    SetValue(m_value - step);
    break;
  case kRightKey:
  case kDownKey:
    SetValue(m_value + step);
    break;
  default:
    return;
  }
  // The key is passed by reference; clearing it tells the caller that it was used. Other keys
  // return above with their code intact.
  key = 0;
  if (self.Get() && !m_tracking)
    FireHandler(OnChange, TkpHandler::OnChange_);
}

// The thumb is tied to this track at each lookup, so one from a newly applied style works without
// further setup.
TkpThumb *TkpCustomTrack::FindThumb() {
  auto *thumb = dynamic_cast<TkpThumb *>(FindResource("thumb"));
  if (thumb)
    thumb->SetTrack(this);
  return thumb;
}

void TkpCustomTrack::Realign() {
  TkpControl::Realign();
  // Moving or sizing the thumb may lead back here. The flag ends such a nested call after the base
  // step.
  if (m_realigning)
    return;
  TkpThumb *thumb = FindThumb();
  if (!thumb)
    return;
  m_realigning = true;
  const bool horizontal = m_orientation == plHorizontal;
  const float length = horizontal ? Width() : Height();
  const float thickness = horizontal ? Height() : Width();
  TkpRect r = GetLocalRect();
  // With an empty range there is nothing to divide by, and the thumb gets the whole track.
  if (m_max > m_min) {
    const float range = m_max - m_min;
    float start = static_cast<float>(Round((m_value - m_min) / range * length));
    float size = m_viewport_size / range * length;
    // The thumb is never shorter along the track than the track is thick, and a widened one is
    // centred on its value. On a track 200 by 20 with range 0 to 100 and no viewport, Value 50
    // gives start 100, moved to 90, and end 110.
    if (size < thickness) {
      start -= static_cast<float>(Trunc(thickness / 2));
      size = thickness;
    }
    float end = start + size;
    // Both corrections shift the thumb and keep its size. On the same track, Value 100 first spans
    // 190 to 210 and becomes 180 to 200, while Value 0 spans -10 to 10 and becomes 0 to 20.
    if (end > length) {
      start -= end - length;
      end = length;
    }
    if (start < 0) {
      end -= start;
      start = 0;
    }
    (horizontal ? r.Left : r.Top) = start;
    (horizontal ? r.Right : r.Bottom) = end;
  }
  TkpRect inset{};
  if (TkpVisualObject *parent = thumb->VisualParent())
    inset = parent->Margins()->Rect();
  const TkpRect padding = thumb->Padding()->Rect();
  r.Top += inset.Top + padding.Top;
  r.Bottom -= inset.Bottom + padding.Bottom;
  // The horizontal insets apply only if some width remains after them, so they cannot turn the
  // thumb's width negative.
  if (r.Right - r.Left > inset.Left + inset.Right + padding.Left + padding.Right) {
    r.Left += inset.Left + padding.Left;
    r.Right -= inset.Right + padding.Right;
  }
  thumb->Position()->SetPoint({r.Left, r.Top});
  // A size that rounds to 0 is not passed on, and the thumb keeps its former one in that
  // direction.
  if (const auto w = static_cast<float>(Round(r.Right - r.Left)); w != 0)
    thumb->SetWidth(w);
  if (const auto h = static_cast<float>(Round(r.Bottom - r.Top)); h != 0)
    thumb->SetHeight(h);
  m_realigning = false;
}

void TkpCustomTrack::ApplyStyle() {
  const TWeakRef<TkpCustomTrack> self(this);
  TkpControl::ApplyStyle();
  if (self.Get())
    Realign();
}

void TkpCustomTrack::ThumbDragged(float along, float grip_along) {
  const float length = TrackLength();
  if (!(m_max > m_min) || !(length > 0))
    return;
  // With a viewport the value follows the thumb's leading edge, so the grip offset is taken off;
  // without one it follows the pointer itself. On a length of 200 with range 0 to 100, a pointer
  // at 90 gripping at 10 gives 40 with a viewport and 45 without.
  const float fraction = m_viewport_size != 0 ? (along - grip_along) / length : along / length;
  SetValue(m_min + fraction * (m_max - m_min));
}

void TkpCustomTrack::ThumbReleased() {
  const bool was_held = m_thumb_held;
  if (!was_held || m_tracking) {
    m_thumb_held = false;
    return;
  }
  // Tracking off: the drag fired no OnChange; the final value is announced once, in the order a
  // tracked change uses.
  const TWeakRef<TkpCustomTrack> self(this);
  if (!FireHandler(OnTracking, [] { return true; }))
    return;
  UpdateBoundControls();
  if (!self.Get() || !FireHandler(OnChange, TkpHandler::OnChange_))
    return;
  // Cleared after the handlers, so IsTracking() is still true inside them, and a SetValue made
  // there fires OnTracking but no second OnChange.
  m_thumb_held = false;
}

TAMSEL_PUBLISH(TkpCustomTrack, b) {
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Float("Min", &Self::Min, &Self::SetMin).Default(0.0f);
  b.Float("Max", &Self::Max, &Self::SetMax).Default(100.0f);
  b.Float("Frequency", &Self::Frequency, &Self::SetFrequency).Default(0.0f);
  b.Enum("Orientation", &Self::Orientation, &Self::SetOrientation).Default(plHorizontal);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.0f);
  b.Bool("Tracking", &Self::Tracking, &Self::SetTracking).Default(true);
  b.Event("OnChange", &Self::OnChange);
}

// ViewportSize is published here and not in the shared base, so TkpTrackBar below does not list
// it.
TAMSEL_PUBLISH(TkpTrack, b) {
  b.Float("ViewportSize", &Self::ViewportSize, &Self::SetViewportSize).Default(0.0f);
}
TAMSEL_PUBLISH(TkpHudTrack, b) {}

// Focus lets the arrow, Home and End keys reach KeyDown, and a press on the thumb then focuses the
// bar.
TkpTrackBar::TkpTrackBar(TComponent *owner) : TkpCustomTrack(owner) { SetCanFocused(true); }

TAMSEL_PUBLISH(TkpTrackBar, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("DisableFocusEffect", &Self::DisableFocusEffect, &Self::SetDisableFocusEffect)
      .Default(false);
}
TAMSEL_PUBLISH(TkpHudTrackBar, b) {}

// --- scroll bar ----------------------------------------------------------------------------------

TkpScrollBar::TkpScrollBar(TComponent *owner) : TkpControl(owner) { SetSizeWithoutChange(150, 18); }

// Cuts like the track's setter but does not snap, and updates bound controls on each change.
// Realign then copies the new value into both tracks.
void TkpScrollBar::SetValue(float value) {
  float v = Finite(value, m_min);
  if (v > m_max - m_viewport_size)
    v = m_max - m_viewport_size;
  if (v < m_min)
    v = m_min;
  if (v == m_value)
    return;
  m_value = v;
  const TWeakRef<TkpScrollBar> self(this);
  UpdateBoundControls();
  if (self.Get() && FireHandler(OnChange, TkpHandler::OnChange_))
    Realign();
}

void TkpScrollBar::SetMin(float value) {
  if (!StoreChanged(m_min, Finite(value, m_min)))
    return;
  const TWeakRef<TkpScrollBar> self(this);
  if (m_value < m_min)
    SetValue(m_min);
  if (self.Get())
    Realign();
}

void TkpScrollBar::SetMax(float value) {
  if (!StoreChanged(m_max, Finite(value, m_max)))
    return;
  if (m_max < m_min)
    m_max = m_min + 0.001f;
  const TWeakRef<TkpScrollBar> self(this);
  // The value is cut with the old viewport before the viewport itself shrinks. With Min 0, Value
  // 50 and ViewportSize 40, a new Max of 30 asks for -10, which SetValue raises to 0; the viewport
  // then becomes 30.
  if (m_value > m_max - m_viewport_size)
    SetValue(m_max - m_viewport_size);
  if (!self.Get())
    return;
  m_viewport_size = CutViewport(m_viewport_size, m_min, m_max);
  Realign();
}

void TkpScrollBar::SetViewportSize(float value) {
  if (!StoreChanged(m_viewport_size, CutViewport(value, m_min, m_max)))
    return;
  const TWeakRef<TkpScrollBar> self(this);
  if (m_value > m_max - m_viewport_size)
    SetValue(m_max - m_viewport_size);
  if (self.Get())
    Realign();
}

void TkpScrollBar::SetSmallChange(float value) { m_small_change = Finite(value, m_small_change); }

Variant TkpScrollBar::GetData() const { return Variant(static_cast<double>(m_value)); }

void TkpScrollBar::SetData(const Variant &value) {
  if (VarIsEvent(value))
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else if (value.IsNumeric())
    SetValue(static_cast<float>(value.ToDouble()));
  else
    SetValue(m_min);
}

void TkpScrollBar::TrackChange(TObject *sender) {
  // The value returns to the track through Realign, but SetUpTrack detaches this handler
  // meanwhile, so the two do not call each other in circles.
  if (auto *track = dynamic_cast<TkpCustomTrack *>(sender))
    SetValue(track->Value());
}

void TkpScrollBar::SetUpTrack(const char *name, TkpOrientation orientation) {
  auto *track = dynamic_cast<TkpCustomTrack *>(FindResource(name));
  if (!track)
    return;
  const TWeakRef<TkpScrollBar> self(this);
  track->OnChange = {}; // the bar's own values arriving are no change of the track's
  track->SetOrientation(orientation);
  // The range has to arrive before the viewport, because the track cuts the viewport to the range
  // it holds at that moment.
  track->SetRangeQuietly(m_min, m_max, m_value);
  track->SetViewportSize(m_viewport_size);
  if (!self.Get())
    return;
  // Both tracks receive the values, but just the one matching the bar's orientation is shown and
  // realigned.
  const bool visible = m_orientation == orientation;
  track->SetVisible(visible);
  track->OnChange = TNotifyEvent::Bind<&TkpScrollBar::TrackChange>(this);
  track->SetCanFocused(false);
  if (visible)
    track->Realign();
}

void TkpScrollBar::SetUpButton(const char *name, bool forward, TkpOrientation orientation) {
  auto *button = dynamic_cast<TkpCustomButton *>(FindResource(name));
  if (!button)
    return;
  // Assigned on each Realign, so buttons from a new style are connected too. Styles may leave out
  // any of the four.
  button->OnClick = forward ? TNotifyEvent::Bind<&TkpScrollBar::StepForward>(this)
                            : TNotifyEvent::Bind<&TkpScrollBar::StepBack>(this);
  button->SetVisible(m_orientation == orientation);
  button->SetCanFocused(false);
}

void TkpScrollBar::Realign() {
  if (m_realigning)
    return;
  // Setting up the tracks can lead to another Realign of the bar, which the flag turns away until
  // this one is done.
  m_realigning = true;
  const TWeakRef<TkpScrollBar> self(this);
  SetUpTrack("htrack", plHorizontal);
  if (self.Get())
    SetUpTrack("vtrack", plVertical);
  if (!self.Get())
    return;
  SetUpButton("leftbutton", false, plHorizontal);
  SetUpButton("topbutton", false, plVertical);
  SetUpButton("rightbutton", true, plHorizontal);
  SetUpButton("bottombutton", true, plVertical);
  TkpControl::Realign();
  m_realigning = false;
}

void TkpScrollBar::ApplyStyle() {
  const TWeakRef<TkpScrollBar> self(this);
  TkpControl::ApplyStyle();
  if (self.Get())
    Realign();
}

TAMSEL_PUBLISH(TkpScrollBar, b) {
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Float("Min", &Self::Min, &Self::SetMin).Default(0.0f);
  b.Float("Max", &Self::Max, &Self::SetMax).Default(100.0f);
  b.Enum("Orientation", &Self::Orientation, &Self::SetOrientation).Default(plHorizontal);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.0f);
  b.Float("ViewportSize", &Self::ViewportSize, &Self::SetViewportSize).Default(0.0f);
  b.Float("SmallChange", &Self::SmallChange, &Self::SetSmallChange).Default(1.0f);
  b.Event("OnChange", &Self::OnChange);
}

TkpSmallScrollBar::TkpSmallScrollBar(TComponent *owner) : TkpScrollBar(owner) {
  // Keeps the width of 150 from the parent's constructor and lowers the height from 18 to 8.
  SetSizeWithoutChange(Width(), 8);
}

TAMSEL_PUBLISH(TkpSmallScrollBar, b) {}
TAMSEL_PUBLISH(TkpHudScrollBar, b) {}

// --- angle knob ----------------------------------------------------------------------------------

TkpAngleButton::TkpAngleButton(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(30, 30);
  SetAutoCapture(true);
}

void TkpAngleButton::SetValue(float value) {
  // The angle is snapped but not wrapped into one turn, so 370 set from code stays 370 when
  // Frequency is 0. A NaN becomes 0.
  if (!StoreChanged(m_value, Snap(Finite(value, 0), m_frequency)))
    return;
  ApplyTick();
  UpdateTexts();
  // While the knob is held with Tracking off, OnChange waits for MouseUp.
  if (!m_is_pressed || m_tracking)
    FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpAngleButton::SetFrequency(float value) {
  if (StoreChanged(m_frequency, Finite(value, 0)) && m_frequency != 0)
    SetValue(m_value);
}

void TkpAngleButton::SetShowValue(bool value) {
  if (!StoreChanged(m_show_value, value))
    return;
  UpdateTexts();
  Repaint();
}

WideString TkpAngleButton::ValueText() const {
  // Rounding affects the shown text alone: a value of 44.6 reads as 45 degrees and stays 44.6.
  return Utf8ToWide(IntToStr(Round(m_value))) + u"\u00B0";
}

void TkpAngleButton::ApplyTick() {
  if (auto *tick = AsVisual(FindResource("tick")))
    tick->SetRotateAngle(-m_value);
  else
    Repaint();
}

void TkpAngleButton::UpdateTexts() {
  const WideString text = ValueText();
  if (auto *track_text = dynamic_cast<TkpText *>(FindResource("tracktext"))) {
    track_text->SetText(text);
    // This text is kept current but hidden, whatever ShowValue says; the part "text" is the one
    // that follows it.
    track_text->SetVisible(false);
  }
  if (auto *shown = dynamic_cast<TkpText *>(FindResource("text"))) {
    shown->SetText(text);
    shown->SetVisible(m_show_value);
    shown->SetOpacity(m_show_value ? 1 : 0);
  }
}

Variant TkpAngleButton::GetData() const { return Variant(static_cast<double>(m_value)); }

void TkpAngleButton::SetData(const Variant &value) {
  if (VarIsEvent(value))
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else if (value.IsNumeric())
    SetValue(static_cast<float>(value.ToDouble()));
  else
    SetValue(0);
}

void TkpAngleButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpAngleButton> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  m_is_pressed = true;
  m_last_point = {x, y};
  // Remembered so that MouseUp can tell whether the whole gesture changed anything.
  m_press_value = m_value;
  UpdateTexts();
}

void TkpAngleButton::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpAngleButton> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  // The left button must still be down in this very move, so a leftover pressed flag alone does
  // not turn the knob.
  if (!self.Get() || !m_is_pressed || !shift.Contains(ssLeft))
    return;
  const TkpVector to_mouse{x - Width() / 2, y - Height() / 2, 0};
  if (to_mouse.X == 0 && to_mouse.Y == 0)
    return; // the centre has no direction
  // The angle is measured at the centre, from the direction pointing right to the pointer.
  // SetValue may run a handler, hence the check after it.
  SetValue(plVectorAngle({1, 0, 0}, to_mouse));
  if (!self.Get())
    return;
  m_last_point = {x, y};
  UpdateTexts();
}

void TkpAngleButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpAngleButton> self(this);
  TkpControl::MouseUp(button, shift, x, y);
  if (!self.Get() || !m_is_pressed)
    return;
  // Cleared before OnChange, so a handler that sets Value gets the normal notification.
  m_is_pressed = false;
  UpdateTexts();
  // Compared with the value at the press: turning from 30 to 80 and back to 30 fires nothing here.
  // With Tracking on, a changed value is announced once more on release.
  if (m_value != m_press_value)
    FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpAngleButton::ApplyStyle() {
  const TWeakRef<TkpAngleButton> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  // A newly applied style brings its own tick and texts, which know nothing of the value until
  // these calls.
  ApplyTick();
  UpdateTexts();
}

TAMSEL_PUBLISH(TkpAngleButton, b) {
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Float("Frequency", &Self::Frequency, &Self::SetFrequency).Default(0.0f);
  b.Bool("Tracking", &Self::Tracking, &Self::SetTracking).Default(true);
  b.Bool("ShowValue", &Self::ShowValue, &Self::SetShowValue).Default(false);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.0f);
  b.Event("OnChange", &Self::OnChange);
}
TAMSEL_PUBLISH(TkpHudAngleButton, b) {}
