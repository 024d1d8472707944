#pragma once
// The scroll buttons' arrows of the built-in style: path shapes holding a fixed triangle in a
// 100 x 100 box, fitted into the shape (shrunk, keeping its proportions, and centred).

#include "vector/core/kp_shapes.h"

class TkpScrollArrowLeft : public TkpCustomPath {
  TAMSEL_CLASS(TkpScrollArrowLeft, TkpCustomPath)
public:
  explicit TkpScrollArrowLeft(TComponent *owner);
};

class TkpScrollArrowRight : public TkpCustomPath {
  TAMSEL_CLASS(TkpScrollArrowRight, TkpCustomPath)
public:
  explicit TkpScrollArrowRight(TComponent *owner);
};
