#pragma once
// Small visual classes that are not drawing primitives:
//   TkpSelection       a dashed frame with four round corner grips; dragging it moves it,
//                      dragging a grip resizes it (keeping its proportions if asked), inside
//                      its parent when ParentBounds is on. The bitmap editor picks regions of a
//                      picture with it.
//   TkpSelectionPoint  one draggable grip centred on its Position.
//   TkpDesignFrame     an inert placeholder that draws nothing.
// All of them keep the mouse while a button is held (AutoCapture).

#include "vector/core/kp_visual_object.h"

class TkpSelection : public TkpVisualObject {
  TAMSEL_CLASS(TkpSelection, TkpVisualObject)
public:
  explicit TkpSelection(TComponent *owner);

  // Grown by GripSize + 4, so repaints cover the grips.
  TkpRect GetAbsoluteRect() override;
  // Strictly inside, or within a grip square (edges included).
  bool PointInObject(float x, float y) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseLeave() override;
  void Paint() override;

  // Half the side of a grip square: 1 .. 20.
  float GripSize() const { return m_grip_size; }
  void SetGripSize(float value);
  bool ParentBounds() const { return m_parent_bounds; }
  void SetParentBounds(bool value) { m_parent_bounds = value; }
  bool HideSelection() const { return m_hide_selection; }
  void SetHideSelection(bool value) { StoreRepaint(m_hide_selection, value); }
  // The smallest width and height a resize leaves: at least 1.
  int32_t MinSize() const { return m_min_size; }
  void SetMinSize(int32_t value) { m_min_size = value > 0 ? value : 1; }
  bool Proportional() const { return m_proportional; }
  void SetProportional(bool value) { m_proportional = value; }
  // Width / Height at the last left press; 1 when that is no positive finite number (no
  // height), so a proportional resize always gives numbers.
  float Aspect() const { return m_aspect; }
  // The local point of the last press.
  TkpPoint DownPoint() const { return m_down_point; }
  bool Moving() const { return m_moving; }
  bool Sizing() const {
    return m_sizing_top_left || m_sizing_top_right || m_sizing_bottom_left || m_sizing_bottom_right;
  }
  bool HotTopLeft() const { return m_hot_top_left; }
  bool HotTopRight() const { return m_hot_top_right; }
  bool HotBottomLeft() const { return m_hot_bottom_left; }
  bool HotBottomRight() const { return m_hot_bottom_right; }

  // After a move or resize, at the release.
  TNotifyEvent OnChange;
  // On every step of a move or resize.
  TNotifyEvent OnTrack;

private:
  TkpRect Grip(float x, float y) const;
  void Track(TShiftState shift);
  void Resize();
  // Width raised to MinSize, then to what keeps the height at MinSize.
  void ProportionalSizeRule();

  bool m_parent_bounds = true;
  bool m_hide_selection = false;
  int32_t m_min_size = 15;
  bool m_proportional = false;
  float m_grip_size = 3;
  float m_aspect = 1;
  bool m_moving = false;
  bool m_sizing_top_left = false, m_sizing_bottom_left = false;
  bool m_sizing_top_right = false, m_sizing_bottom_right = false;
  bool m_hot_top_left = false, m_hot_bottom_left = false;
  bool m_hot_top_right = false, m_hot_bottom_right = false;
  TkpPoint m_down_point;
  TkpPoint m_move_point;
};

class TkpSelectionPoint : public TkpVisualObject {
  TAMSEL_CLASS(TkpSelectionPoint, TkpVisualObject)
public:
  explicit TkpSelectionPoint(TComponent *owner);

  // Both ignore the value given: the point is always 2 x GripSize square.
  void SetWidth(float value) override;
  void SetHeight(float value) override;
  void SetBounds(float x, float y, float width, float height) override;
  TkpRect GetUpdateRect() override;
  // Strictly within GripSize of the origin on both axes: the grip is centred on Position.
  bool PointInObject(float x, float y) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Paint() override;

  // 1 .. 20; the size follows.
  float GripSize() const { return m_grip_size; }
  void SetGripSize(float value);
  bool ParentBounds() const { return m_parent_bounds; }
  void SetParentBounds(bool value) { m_parent_bounds = value; }
  bool Pressed() const { return m_pressed; }

  TNotifyEvent OnChange;
  TNotifyEvent OnTrack;

private:
  bool m_parent_bounds = true;
  float m_grip_size = 3;
  bool m_pressed = false;
};

class TkpDesignFrame : public TkpVisualObject {
  TAMSEL_CLASS(TkpDesignFrame, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  // Never fired; streams may name handlers for them.
  TNotifyEvent OnChange;
  TNotifyEvent OnTrack;
};
