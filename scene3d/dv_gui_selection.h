#pragma once
// TdvGUISelection: a selection frame in window pixels that the user moves by dragging it and
// resizes by its four corner grips, never below MinSize. Layer coordinates have their origin at
// the frame's top-left corner; a grip is the square of 2 x GripSize around its corner, edges
// included. The grips stick out of the frame, so the hit test widens the box by GripSize on
// every side, for the test only (the frame's size does not change).
//
// Resizing moves the centre by half the change, so the opposite corner stays in place. A press
// captures the scene's mouse (AutoCapture), so a drag keeps going when the pointer leaves.

#include "scene3d/dv_layer.h"

class TdvGUISelection : public TdvCustomLayer {
  TAMSEL_CLASS(TdvGUISelection, TdvCustomLayer)
public:
  enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

  // 100 x 100 x 1, GripSize 3, MinSize 15.
  explicit TdvGUISelection(TComponent *owner);

  float GripSize() const { return m_grip_size; }
  // A change repaints.
  void SetGripSize(float value);
  int MinSize() const { return m_min_size; }
  // Grows Width, then Height, to a larger value.
  void SetMinSize(int value);

  bool Hot(Corner corner) const { return m_hot[corner]; }
  bool Pressed(Corner corner) const { return m_pressed[corner]; }
  bool Moving() const { return m_moving; }

  void MouseLeave() override;
  void LayerMouseMove(TShiftState shift, float x, float y) override;
  void LayerMouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void LayerMouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  // The grips, then the frame's sides, unlit and untextured.
  void Paint() override;

protected:
  TdvPoint HitSize() const override;

private:
  bool InGrip(Corner corner, float x, float y) const;
  // The drag of the first pressed grip, or of the whole frame.
  void Track(float x, float y);

  float m_grip_size = 3;
  int m_min_size = 15;
  bool m_pressed[4] = {};
  bool m_hot[4] = {};
  bool m_moving = false;
  float m_press_x = 0, m_press_y = 0;
};
