/*
 * Keeps four size limits that are never negative and fits widths and heights to them. The setters
 * clamp to 0 before storing; Assign copies the fields directly, which keeps that rule because the
 * source's values were clamped already.
 */
#include "forms/size_constraints.h"

#include "rtl/class_builder.h"

#include <algorithm>

void TSizeConstraints::SetMinWidth(int value) { Store(m_min_width, std::max(value, 0)); }
void TSizeConstraints::SetMinHeight(int value) { Store(m_min_height, std::max(value, 0)); }
void TSizeConstraints::SetMaxWidth(int value) { Store(m_max_width, std::max(value, 0)); }
void TSizeConstraints::SetMaxHeight(int value) { Store(m_max_height, std::max(value, 0)); }

bool TSizeConstraints::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TSizeConstraints *>(source);
  if (!other)
    return Super::Assign(source);
  // Groups the four writes below under one change notice, where four setter calls would each go
  // through Store.
  TNotifyOnce once(*this);
  m_min_width = other->m_min_width;
  m_min_height = other->m_min_height;
  m_max_width = other->m_max_width;
  m_max_height = other->m_max_height;
  return true;
}

int TSizeConstraints::ConstrainWidth(int width) const {
  // The maximum is applied first so that the minimum wins a conflict: with maximum 50 and minimum
  // 80, a width of 100 becomes 50, then 80.
  if (m_max_width > 0)
    width = std::min(width, m_max_width);
  return std::max(width, m_min_width);
}

int TSizeConstraints::ConstrainHeight(int height) const {
  if (m_max_height > 0)
    height = std::min(height, m_max_height);
  return std::max(height, m_min_height);
}

TAMSEL_PUBLISH(TSizeConstraints, b) {
  b.Integer("MaxHeight", &Self::MaxHeight, &Self::SetMaxHeight).Default(0);
  b.Integer("MaxWidth", &Self::MaxWidth, &Self::SetMaxWidth).Default(0);
  b.Integer("MinHeight", &Self::MinHeight, &Self::SetMinHeight).Default(0);
  b.Integer("MinWidth", &Self::MinWidth, &Self::SetMinWidth).Default(0);
}
