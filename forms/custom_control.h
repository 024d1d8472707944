#pragma once
// TCustomControl: a focusable control with children that paints itself. Paint draws on Canvas,
// which the form sets up for the paint: client coordinates, clipped to what needs painting.

#include "forms/win_control.h"

class TCustomControl : public TWinControl {
  TAMSEL_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent *owner);
  // The canvas of the paint in progress; null outside Paint.
  TCanvas *Canvas() const { return PaintCanvas(); }
};
