#pragma once
// Value controls. TkpCustomTrack keeps a Value between Min and Max, optionally a ViewportSize
// (the visible share of a scrolled range) and a snapping Frequency, and lays out the TkpThumb its
// style holds as the part "thumb": dragged, paged by presses beside it, moved by the arrow,
// Home and End keys. TkpScrollBar joins a track ("htrack" or "vtrack") and speed buttons
// ("leftbutton", "rightbutton", "topbutton", "bottombutton") of its style; TkpAngleButton is a
// round knob whose Value is an angle in degrees, shown by its part "tick".
//
// Bad input never reaches the layout: a value that is not a number, infinite or beyond
// +-kTrackLimit is cut to a finite one, a ViewportSize below 0 is 0, and the thumb is laid out
// only while Max exceeds Min.

#include "vector/core/kp_control.h"
#include "vector/graphics/kp_enums.h"

class TkpCustomTrack;

// The largest magnitude a range value keeps; beyond it values are cut to it.
inline constexpr float kTrackLimit = 1e9f;

// The draggable part of a track. It reports its drag to the track that last looked it up.
class TkpThumb : public TkpControl {
  TAMSEL_CLASS(TkpThumb, TkpControl)
public:
  explicit TkpThumb(TComponent *owner);
  bool IsPressed() const { return m_is_pressed; }
  TkpCustomTrack *Track() const { return m_track.Get(); }
  void SetTrack(TkpCustomTrack *track);

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

private:
  TWeakRef<TkpCustomTrack> m_track;
  TkpPoint m_press_point;
  bool m_is_pressed = false;
};

class TkpCustomTrack : public TkpControl {
  TAMSEL_CLASS(TkpCustomTrack, TkpControl)
public:
  explicit TkpCustomTrack(TComponent *owner);

  float Value() const { return m_value; }
  // Snapped to Frequency, cut to Min .. Max - ViewportSize; on change OnTracking (while the
  // thumb is held), the bound controls (with Tracking), OnChange (unless the thumb is held with
  // Tracking off) and the layout.
  void SetValue(float value);
  float Min() const { return m_min; }
  virtual void SetMin(float value);
  float Max() const { return m_max; }
  // A Max not above Min becomes Min + 0.001; ViewportSize and Value follow it quietly.
  virtual void SetMax(float value);
  float ViewportSize() const { return m_viewport_size; }
  // Cut to 0 .. Max - Min; a Value beyond Max - ViewportSize moves back through SetValue.
  void SetViewportSize(float value);
  TkpOrientation Orientation() const { return m_orientation; }
  void SetOrientation(TkpOrientation value) { StoreRealign(m_orientation, value); }
  bool Tracking() const { return m_tracking; }
  void SetTracking(bool value) { m_tracking = value; }
  float Frequency() const { return m_frequency; }
  // When not 0, Value snaps to its multiples from now on.
  void SetFrequency(float value);
  // The thumb is held.
  bool IsTracking() const;
  // Min, Max and Value stored as they are (kept finite and ordered), with no event.
  void SetRangeQuietly(float min, float max, float value);

  // Value as a floating-point number.
  Variant GetData() const override;
  // An event becomes OnChange, a number sets Value, anything else sets Value to Min.
  void SetData(const Variant &value) override;
  // A left press beside the thumb jumps to the point, or pages by ViewportSize when one is set.
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  // The children's layout, then the thumb's rectangle.
  void Realign() override;
  void ApplyStyle() override;

  // From the thumb: a left press on it.
  void ThumbPressed() { m_thumb_held = true; }
  // From the thumb: the mouse at Along on the track (track coordinates), the grip point
  // GripAlong inside the thumb.
  void ThumbDragged(float along, float grip_along);
  // From the thumb: the release. With Tracking off the final value is announced once.
  void ThumbReleased();

  TNotifyEvent OnChange;
  // Fires on each value change while the thumb is held (not streamed).
  TNotifyEvent OnTracking;

protected:
  // The style's part "thumb", told that it belongs to this track; null without one.
  TkpThumb *FindThumb();
  float TrackLength() const;

private:
  float m_value = 0;
  float m_min = 0;
  float m_max = 100;
  float m_viewport_size = 0;
  float m_frequency = 0;
  TkpOrientation m_orientation = plHorizontal;
  bool m_tracking = true;
  bool m_thumb_held = false;
  bool m_realigning = false;
};

class TkpTrack : public TkpCustomTrack {
  TAMSEL_CLASS(TkpTrack, TkpCustomTrack)
public:
  using TkpCustomTrack::TkpCustomTrack;
};

class TkpHudTrack : public TkpTrack {
  TAMSEL_CLASS(TkpHudTrack, TkpTrack)
public:
  using TkpTrack::TkpTrack;
};

class TkpTrackBar : public TkpCustomTrack {
  TAMSEL_CLASS(TkpTrackBar, TkpCustomTrack)
public:
  explicit TkpTrackBar(TComponent *owner);
};

class TkpHudTrackBar : public TkpTrackBar {
  TAMSEL_CLASS(TkpHudTrackBar, TkpTrackBar)
public:
  using TkpTrackBar::TkpTrackBar;
};

// A track with arrow buttons. Its own Value, range and ViewportSize are handed to the style's
// track of its orientation at each layout; the track's changes come back through OnChange.
class TkpScrollBar : public TkpControl {
  TAMSEL_CLASS(TkpScrollBar, TkpControl)
public:
  explicit TkpScrollBar(TComponent *owner);

  float Value() const { return m_value; }
  // Cut to Min .. Max - ViewportSize; on change the bound controls, OnChange and the layout.
  void SetValue(float value);
  float Min() const { return m_min; }
  void SetMin(float value);
  float Max() const { return m_max; }
  void SetMax(float value);
  float ViewportSize() const { return m_viewport_size; }
  void SetViewportSize(float value);
  TkpOrientation Orientation() const { return m_orientation; }
  void SetOrientation(TkpOrientation value) { StoreRealign(m_orientation, value); }
  float SmallChange() const { return m_small_change; }
  void SetSmallChange(float value);

  Variant GetData() const override;
  void SetData(const Variant &value) override;
  // The tracks and buttons of the style set up for the orientation, then the children's layout.
  void Realign() override;
  void ApplyStyle() override;

  TNotifyEvent OnChange;

private:
  void TrackChange(TObject *sender);
  void StepBack(TObject *) { SetValue(m_value - m_small_change); }
  void StepForward(TObject *) { SetValue(m_value + m_small_change); }
  void SetUpTrack(const char *name, TkpOrientation orientation);
  void SetUpButton(const char *name, bool forward, TkpOrientation orientation);

  float m_value = 0;
  float m_min = 0;
  float m_max = 100;
  float m_viewport_size = 0;
  float m_small_change = 1;
  TkpOrientation m_orientation = plHorizontal;
  bool m_realigning = false;
};

class TkpSmallScrollBar : public TkpScrollBar {
  TAMSEL_CLASS(TkpSmallScrollBar, TkpScrollBar)
public:
  explicit TkpSmallScrollBar(TComponent *owner);
};

class TkpHudScrollBar : public TkpScrollBar {
  TAMSEL_CLASS(TkpHudScrollBar, TkpScrollBar)
public:
  using TkpScrollBar::TkpScrollBar;
};

// A round knob: dragging turns Value to the mouse's angle about the centre (0 to the right, 90
// straight up, -90 straight down, -180 to the left); the part "tick" turns with it. The parts
// "text" (shown with ShowValue) and "tracktext" (kept hidden) show the rounded angle.
class TkpAngleButton : public TkpControl {
  TAMSEL_CLASS(TkpAngleButton, TkpControl)
public:
  explicit TkpAngleButton(TComponent *owner);

  float Value() const { return m_value; }
  // Snapped to Frequency; no range limit. On change the tick turns and OnChange fires unless
  // the knob is dragged with Tracking off.
  void SetValue(float value);
  float Frequency() const { return m_frequency; }
  void SetFrequency(float value);
  bool Tracking() const { return m_tracking; }
  void SetTracking(bool value) { m_tracking = value; }
  bool ShowValue() const { return m_show_value; }
  void SetShowValue(bool value);
  // The rounded Value and a degree sign.
  WideString ValueText() const;

  Variant GetData() const override;
  // An event becomes OnChange, a number sets Value, anything else sets 0.
  void SetData(const Variant &value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void ApplyStyle() override;

  TNotifyEvent OnChange;

private:
  void ApplyTick();
  void UpdateTexts();

  float m_value = 0;
  float m_frequency = 0;
  float m_press_value = 0;
  TkpPoint m_last_point;
  bool m_tracking = true;
  bool m_show_value = false;
  bool m_is_pressed = false;
};

class TkpHudAngleButton : public TkpAngleButton {
  TAMSEL_CLASS(TkpHudAngleButton, TkpAngleButton)
public:
  using TkpAngleButton::TkpAngleButton;
};
