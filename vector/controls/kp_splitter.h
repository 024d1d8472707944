#pragma once
// TkpSplitter: a thin docked control that resizes the sibling docked against it while dragged.
// The splitter and its neighbour are aligned children of one parent: a change of the
// neighbour's size makes the parent lay its children out again, which moves the splitter along.
// The neighbour never drops below MinSize, and the room left beside the docked children never
// falls below MinSize either.

#include "vector/core/kp_control.h"

class TkpSplitter : public TkpControl {
  TAMSEL_CLASS(TkpSplitter, TkpControl)
public:
  explicit TkpSplitter(TComponent *owner);

  float MinSize() const { return m_min_size; }
  void SetMinSize(float value) { m_min_size = value; }
  bool ShowGrip() const { return m_show_grip; }
  void SetShowGrip(bool value) { StoreRestyle(m_show_grip, value); }
  // The split cursor follows: vertical split for top and bottom docking, horizontal otherwise.
  void SetAlign(TkpAlign value) override;

  // The sibling being resized during a drag; null outside one.
  TkpVisualObject *Neighbour() const { return m_neighbour.Get(); }
  // The sibling docked against the splitter's docked edge; null for other alignments.
  TkpVisualObject *FindNeighbour();

  void ApplyStyle() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
  void Restyle() override;

private:
  bool Sideways() const; // docked left or right
  float NewSize(float x, float y);

  float m_min_size = 20;
  bool m_show_grip = true;
  bool m_pressing = false;
  TkpPoint m_press_point;
  TWeakRef<TkpVisualObject> m_neighbour;
  float m_max_size = 0;
  float m_new_size = 0;
  float m_last_size = 0;
  float m_delta = 0;
};
