/*
 * Holds a point beside its earlier values and notifies the owner of edits. Axis setters share one
 * helper that ignores equal values; whole-point setters store whatever they get. Streamed text
 * takes the whole-point path, so loading notifies as well.
 */
#include "scene3d/dv_position.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "scene3d/dv_text.h"

TdvPosition::TdvPosition(const TdvPoint &point)
    : m_point(point), m_creation(point), m_previous{point.X, point.Y, point.Z, 1} {}

void TdvPosition::SetAxis(float TdvPoint::*axis, float TdvVector::*previous, float value,
                          const TNotifyEvent &own) {
  if (m_point.*axis == value)
    return;
  // Only this axis moves: after SetX, Previous keeps its older Y and Z. Both values are in place
  // before a handler runs.
  m_previous.*previous = m_point.*axis;
  m_point.*axis = value;
  if (own.Assigned())
    own(this);
  else
    Changed();
}

void TdvPosition::SetX(float value) { SetAxis(&TdvPoint::X, &TdvVector::X, value, OnXChange); }
void TdvPosition::SetY(float value) { SetAxis(&TdvPoint::Y, &TdvVector::Y, value, OnYChange); }
void TdvPosition::SetZ(float value) { SetAxis(&TdvPoint::Z, &TdvVector::Z, value, OnZChange); }

void TdvPosition::SetPoint(const TdvPoint &point) {
  m_previous = {m_point.X, m_point.Y, m_point.Z, 1};
  m_point = point;
  Changed();
}

void TdvPosition::SetPointNoChange(const TdvVector &value) {
  m_previous = {m_point.X, m_point.Y, m_point.Z, 1};
  m_point = {value.X, value.Y, value.Z};
}

bool TdvPosition::Assign(const TPersistent *source) {
  const auto *position = dynamic_cast<const TdvPosition *>(source);
  if (!position)
    return TValueObject::Assign(source);
  SetPoint(position->m_point);
  // Handlers called by SetPoint still saw the old point; from here Previous matches the current
  // one, even if a handler moved it again.
  m_previous = {m_point.X, m_point.Y, m_point.Z, 1};
  return true;
}

std::string TdvPosition::PointText() const { return dvPointToString(m_point); }

void TdvPosition::SetPointText(std::string_view text) { SetPoint(dvStringToPoint(text)); }

void TdvPosition::DefineProperties(TFiler &filer) {
  // The stored flag is computed at this call; loading leaves the creation point unchanged.
  filer.DefineTextProperty(
      "Point", [this] { return PointText(); }, [this](std::string_view t) { SetPointText(t); },
      PointStored());
}

// The axes are published for scripts and property paths; streams carry them as "Point".
TAMSEL_PUBLISH(TdvPosition, b) {
  b.Float("X", &Self::X, &Self::SetX).Stored(false);
  b.Float("Y", &Self::Y, &Self::SetY).Stored(false);
  b.Float("Z", &Self::Z, &Self::SetZ).Stored(false);
}
