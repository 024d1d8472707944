#pragma once
// TkpPosition: a point (positions, scales, rotation centres, gradient ends) owned by another
// object, streamed as the point text "Point" when it differs from the construction value.

#include "rtl/value_object.h"
#include "vector/graphics/kp_types.h"

#include <string>
#include <string_view>

class TkpPosition : public TValueObject {
  TAMSEL_CLASS(TkpPosition, TValueObject)
public:
  explicit TkpPosition(const TkpPoint &default_value = {});

  float X() const { return m_x; }
  float Y() const { return m_y; }
  void SetX(float value);
  void SetY(float value);

  TkpPoint Point() const { return {m_x, m_y}; }
  // Stores both and notifies, also when nothing changed.
  void SetPoint(const TkpPoint &value);
  // (X, Y, 1).
  TkpVector Vector() const { return {m_x, m_y, 1}; }
  void SetVector(const TkpVector &value) { SetPoint({value.X, value.Y}); }
  bool Empty() const { return m_x == 0 && m_y == 0; }
  // Mirrors the vector about the normal: V - 2 (V . N) N.
  void Reflect(const TkpVector &normal);
  // From another position: its Point.
  bool Assign(const TPersistent *source) override;
  // "Point", written when the point differs from the default.
  void DefineProperties(TFiler &filer) override;

  const TkpPoint &DefaultValue() const { return m_default; }
  void SetDefaultValue(const TkpPoint &value) { m_default = value; }

  // The streamed "Point": "(x,y)", written only when it differs from the default.
  bool PointStored() const { return Point() != m_default; }
  std::string PointText() const;
  void SetPointText(std::string_view text);

private:
  float m_y = 0, m_x = 0;
  TkpPoint m_default;
};
