/*
 * Holds a minimum and a maximum per axis and settles a conflict in favour of the value set last.
 * The public setters only choose which pair of fields goes to SetMax or SetMin, which notify after
 * both fields agree and stay silent when the value is unchanged.
 */
#include "vector/graphics/kp_size_constraints.h"

#include "rtl/class_builder.h"

void TkpSizeConstraints::SetMax(TkpConstraintSize &max, TkpConstraintSize &min,
                                TkpConstraintSize value) {
  if (value < 0)
    value = 0;
  if (value == max)
    return;
  max = value;
  // With min 50 and max 100, a new max of 30 gives 30 and 30. A new max of 0 means unlimited and
  // leaves min at 50.
  if (max != 0 && max < min)
    min = max;
  Changed();
}

void TkpSizeConstraints::SetMin(TkpConstraintSize &max, TkpConstraintSize &min,
                                TkpConstraintSize value) {
  if (value < 0)
    value = 0;
  if (value == min)
    return;
  min = value;
  // With max 30, a new min of 50 raises max to 50; an unlimited max stays 0.
  if (max != 0 && max < min)
    max = min;
  Changed();
}

void TkpSizeConstraints::SetMaxHeight(TkpConstraintSize value) {
  SetMax(m_max_height, m_min_height, value);
}
void TkpSizeConstraints::SetMaxWidth(TkpConstraintSize value) {
  SetMax(m_max_width, m_min_width, value);
}
void TkpSizeConstraints::SetMinHeight(TkpConstraintSize value) {
  SetMin(m_max_height, m_min_height, value);
}
void TkpSizeConstraints::SetMinWidth(TkpConstraintSize value) {
  SetMin(m_max_width, m_min_width, value);
}

bool TkpSizeConstraints::AssignTo(TPersistent *dest) const {
  auto *constraints = dynamic_cast<TkpSizeConstraints *>(dest);
  if (!constraints)
    return false;
  if (constraints != this) {
    // The fields are written directly because the setters could adjust one half of a pair against
    // the destination's old other half.
    TNotifyOnce once(*constraints);
    constraints->m_max_height = m_max_height;
    constraints->m_max_width = m_max_width;
    constraints->m_min_height = m_min_height;
    constraints->m_min_width = m_min_width;
  }
  return true;
}

TAMSEL_PUBLISH(TkpSizeConstraints, b) {
  b.Integer("MaxHeight", &Self::MaxHeight, &Self::SetMaxHeight).Default(0);
  b.Integer("MaxWidth", &Self::MaxWidth, &Self::SetMaxWidth).Default(0);
  b.Integer("MinHeight", &Self::MinHeight, &Self::SetMinHeight).Default(0);
  b.Integer("MinWidth", &Self::MinWidth, &Self::SetMinWidth).Default(0);
}
