#pragma once
// TSizeConstraints: the smallest and largest size a control may take; 0 means no limit. A
// change reports through OnChange, on which the control applies the limits to its size.

#include "rtl/value_object.h"

class TSizeConstraints : public TValueObject {
  TAMSEL_CLASS(TSizeConstraints, TValueObject)
public:
  int MinWidth() const { return m_min_width; }
  int MinHeight() const { return m_min_height; }
  int MaxWidth() const { return m_max_width; }
  int MaxHeight() const { return m_max_height; }
  // Negative values become 0 (no limit).
  void SetMinWidth(int value);
  void SetMinHeight(int value);
  void SetMaxWidth(int value);
  void SetMaxHeight(int value);
  bool Assign(const TPersistent *source) override;

  // A size within the limits (a maximum below the minimum gives way to the minimum).
  int ConstrainWidth(int width) const;
  int ConstrainHeight(int height) const;

private:
  int m_min_width = 0, m_min_height = 0, m_max_width = 0, m_max_height = 0;
};
