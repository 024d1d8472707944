#pragma once
// TdvPosition: a point with change notifications (a 3D object's position, scale, rotation
// angles, velocity), streamed as the point text "Point" when it differs from the point it was
// created with.

#include "rtl/value_object.h"
#include "scene3d/dv_types.h"

#include <string>
#include <string_view>

class TdvPosition : public TValueObject {
  TAMSEL_CLASS(TdvPosition, TValueObject)
public:
  // The current point, the creation point and Previous (W 1) all start at Point.
  explicit TdvPosition(const TdvPoint &point = {});

  float X() const { return m_point.X; }
  float Y() const { return m_point.Y; }
  float Z() const { return m_point.Z; }
  // A changed value moves the axis's old value into Previous and fires the axis's own
  // notification when the owner set one, else OnChange.
  void SetX(float value);
  void SetY(float value);
  void SetZ(float value);

  TdvPoint GetPoint() const { return m_point; }
  // Previous takes the current point, then the new one is stored and OnChange fires, also when
  // nothing changed.
  void SetPoint(const TdvPoint &point);
  // (X, Y, Z, 1); setting calls SetPoint.
  TdvVector Vector() const { return {m_point.X, m_point.Y, m_point.Z, 1}; }
  void SetVector(const TdvVector &value) { SetPoint({value.X, value.Y, value.Z}); }
  // As SetPoint, without any notification.
  void SetPointNoChange(const TdvVector &value);
  bool Empty() const { return m_point.X == 0 && m_point.Y == 0 && m_point.Z == 0; }
  // The values before the last change (W 1).
  const TdvVector &Previous() const { return m_previous; }
  const TdvPoint &CreationPoint() const { return m_creation; }

  // From another position: SetPoint with its point (notifies), then Previous becomes the new
  // point. False for any other source.
  bool Assign(const TPersistent *source) override;
  void DefineProperties(TFiler &filer) override;

  // The streamed "Point": written only when the point differs from the creation point; a text
  // that does not read sets (0, 0, 0). Both go through SetPoint.
  bool PointStored() const { return m_point != m_creation; }
  std::string PointText() const;
  void SetPointText(std::string_view text);

  TNotifyEvent OnXChange, OnYChange, OnZChange;

private:
  void SetAxis(float TdvPoint::*axis, float TdvVector::*previous, float value,
               const TNotifyEvent &own);

  TdvPoint m_point;
  TdvPoint m_creation;
  TdvVector m_previous;
};
