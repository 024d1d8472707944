/*
 * Keeps a point for its owner and notifies when it is set. Whole-point changes, from text, a
 * vector or another position, go through SetPoint and so give one notification with both
 * coordinates in place.
 */
#include "vector/graphics/kp_position.h"

#include "rtl/class_builder.h"

#include "rtl/filer.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"

TkpPosition::TkpPosition(const TkpPoint &default_value)
    : m_y(default_value.Y), m_x(default_value.X), m_default(default_value) {}

void TkpPosition::SetX(float value) { Store(m_x, value); }
void TkpPosition::SetY(float value) { Store(m_y, value); }

void TkpPosition::SetPoint(const TkpPoint &value) {
  m_x = value.X;
  m_y = value.Y;
  Changed();
}

// The result is a true mirror image only when the normal has length 1.
void TkpPosition::Reflect(const TkpVector &normal) { SetVector(plVectorReflect(Vector(), normal)); }

bool TkpPosition::Assign(const TPersistent *source) {
  const auto *position = dynamic_cast<const TkpPosition *>(source);
  if (!position)
    return TPersistent::Assign(source);
  // Only the point is copied. The default stays the target's own, so equal positions may differ in
  // whether they are streamed.
  SetPoint(position->Point());
  return true;
}

std::string TkpPosition::PointText() const { return plPointToString(Point()); }

void TkpPosition::SetPointText(std::string_view text) { SetPoint(plStringToPoint(text)); }

void TkpPosition::DefineProperties(TFiler &filer) {
  filer.DefineTextProperty(
      "Point", [this] { return PointText(); }, [this](std::string_view t) { SetPointText(t); },
      PointStored());
}

// X and Y are published for scripts and property paths; streams carry them as "Point".
TAMSEL_PUBLISH(TkpPosition, b) {
  b.Float("X", &Self::X, &Self::SetX).Stored(false);
  b.Float("Y", &Self::Y, &Self::SetY).Stored(false);
}
