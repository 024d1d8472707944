/*
 * Interpolates a point between two owned ends and assigns it to the object the animated property
 * holds. Each step builds the point in m_current, so the ends stay as they were and the target
 * gets both coordinates in one assignment.
 */
#include "vector/core/kp_position_animation.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_position.h"

TkpPositionAnimation::TkpPositionAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_start(MakeOwned<TkpPosition>()),
      m_stop(MakeOwned<TkpPosition>()), m_current(MakeOwned<TkpPosition>()) {}

TkpPositionAnimation::~TkpPositionAnimation() = default;

void TkpPositionAnimation::SetStartValue(const TkpPosition *value) { m_start->Assign(value); }
void TkpPositionAnimation::SetStopValue(const TkpPosition *value) { m_stop->Assign(value); }

void TkpPositionAnimation::Start() { StartFromHeld<TPersistent>(*m_start); }

void TkpPositionAnimation::ProcessAnimation() {
  auto *target = dynamic_cast<TPersistent *>(HeldObject());
  if (!target)
    return;
  const float t = GetNormalizedTime();
  // X and Y share one t, so the movement is a straight line: from (0, 10) to (100, 30), t = 0.25
  // gives (25, 15).
  m_current->SetPoint({plInterpolateSingle(m_start->X(), m_stop->X(), t),
                       plInterpolateSingle(m_start->Y(), m_stop->Y(), t)});
  target->Assign(m_current.get());
}

TAMSEL_PUBLISH(TkpPositionAnimation, b) {
  b.Object("StartValue", &Self::StartValue, &Self::SetStartValue);
  b.Object("StopValue", &Self::StopValue, &Self::SetStopValue);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).Default(false);
}
