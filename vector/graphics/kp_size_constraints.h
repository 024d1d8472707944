#pragma once
// TkpSizeConstraints: the minimum and maximum size of a visual object; 0 means no limit. The
// setters keep a non-zero maximum at or above its minimum.

#include "rtl/value_object.h"

#include <cstdint>

// 0 .. 2147483647; negative values are taken as 0.
using TkpConstraintSize = int32_t;

class TkpSizeConstraints : public TValueObject {
  TAMSEL_CLASS(TkpSizeConstraints, TValueObject)
public:
  TkpConstraintSize MaxHeight() const { return m_max_height; }
  TkpConstraintSize MaxWidth() const { return m_max_width; }
  TkpConstraintSize MinHeight() const { return m_min_height; }
  TkpConstraintSize MinWidth() const { return m_min_width; }
  // A new maximum below the minimum pulls the minimum down; a new minimum above a non-zero
  // maximum pushes the maximum up.
  void SetMaxHeight(TkpConstraintSize value);
  void SetMaxWidth(TkpConstraintSize value);
  void SetMinHeight(TkpConstraintSize value);
  void SetMinWidth(TkpConstraintSize value);

protected:
  // Into other constraints: the four values, then one notification of the destination. Nothing for
  // any other destination. Assigning constraints to constraints comes here.
  bool AssignTo(TPersistent *dest) const override;

private:
  void SetMax(TkpConstraintSize &max, TkpConstraintSize &min, TkpConstraintSize value);
  void SetMin(TkpConstraintSize &max, TkpConstraintSize &min, TkpConstraintSize value);

  TkpConstraintSize m_max_height = 0, m_max_width = 0, m_min_height = 0, m_min_width = 0;
};
