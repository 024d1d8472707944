#include "vector/graphics/kp_size_constraints.h"

void TkpSizeConstraints::Change() {
  if (OnChange)
    OnChange(this);
}

void TkpSizeConstraints::SetMax(TkpConstraintSize &max, TkpConstraintSize &min,
                                TkpConstraintSize value) {
  if (value < 0)
    value = 0;
  if (value == max)
    return;
  max = value;
  if (max != 0 && max < min)
    min = max;
  Change();
}

void TkpSizeConstraints::SetMin(TkpConstraintSize &max, TkpConstraintSize &min,
                                TkpConstraintSize value) {
  if (value < 0)
    value = 0;
  if (value == min)
    return;
  min = value;
  if (max != 0 && max < min)
    max = min;
  Change();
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

void TkpSizeConstraints::AssignTo(TkpSizeConstraints &dest) const {
  if (&dest == this)
    return;
  dest.m_max_height = m_max_height;
  dest.m_max_width = m_max_width;
  dest.m_min_height = m_min_height;
  dest.m_min_width = m_min_width;
  dest.Change();
}
