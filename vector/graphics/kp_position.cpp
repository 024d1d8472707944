#include "vector/graphics/kp_position.h"

#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"

TkpPosition::TkpPosition(const TkpPoint &default_value)
    : m_y(default_value.Y), m_x(default_value.X), m_default(default_value) {}

void TkpPosition::Change() {
  if (OnChange)
    OnChange(this);
}

void TkpPosition::SetX(float value) {
  if (value == m_x)
    return;
  m_x = value;
  Change();
}

void TkpPosition::SetY(float value) {
  if (value == m_y)
    return;
  m_y = value;
  Change();
}

void TkpPosition::SetPoint(const TkpPoint &value) {
  m_x = value.X;
  m_y = value.Y;
  Change();
}

void TkpPosition::Reflect(const TkpVector &normal) { SetVector(plVectorReflect(Vector(), normal)); }

std::string TkpPosition::PointText() const { return plPointToString(Point()); }

void TkpPosition::SetPointText(std::string_view text) { SetPoint(plStringToPoint(text)); }
