#pragma once
// TkpGuiderLinePen: the pen of the scene window's guider-line frames: red dashes unless changed,
// which its table says, so a stream holds only what differs.

#include "vector/graphics/kp_pen.h"

class TkpGuiderLinePen : public XPen {
  TAMSEL_CLASS(TkpGuiderLinePen, XPen)
public:
  TkpGuiderLinePen();
};
