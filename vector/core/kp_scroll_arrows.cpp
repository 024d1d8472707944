/*
 * Builds the two scroll arrows as path shapes: each constructor passes its own triangle, drawn in
 * a unit square, to one shared helper that loads it, scales it up by 100 and sets the fitting
 * mode.
 */
#include "vector/core/kp_scroll_arrows.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_path_data.h"

namespace {

void MakeArrow(TkpCustomPath &arrow, const char *path) {
  arrow.Data()->SetData(path);
  arrow.Data()->Scale(100, 100);
  arrow.SetWrapMode(plPathFit);
}

} // namespace

TkpScrollArrowLeft::TkpScrollArrowLeft(TComponent *owner) : TkpCustomPath(owner) {
  MakeArrow(*this, "M 1,0 L 1,1 L 0,0.500 L 1,0 Z");
}

TkpScrollArrowRight::TkpScrollArrowRight(TComponent *owner) : TkpCustomPath(owner) {
  MakeArrow(*this, "M 0,0 L 0,1 L 1,0.500 Z");
}

TAMSEL_PUBLISH(TkpScrollArrowLeft, b) {}
TAMSEL_PUBLISH(TkpScrollArrowRight, b) {}
