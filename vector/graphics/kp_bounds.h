#pragma once
// TkpBounds: four edge values (margins, paddings, insets) owned by another object, streamed as
// the rectangle text "Rect" when they differ from the value given at construction.

#include "rtl/value_object.h"
#include "vector/graphics/kp_types.h"

#include <string>
#include <string_view>

class TkpBounds : public TValueObject {
  TAMSEL_CLASS(TkpBounds, TValueObject)
public:
  explicit TkpBounds(const TkpRect &default_value = {});

  float Left() const { return m_left; }
  float Top() const { return m_top; }
  float Right() const { return m_right; }
  float Bottom() const { return m_bottom; }
  void SetLeft(float value);
  void SetTop(float value);
  void SetRight(float value);
  void SetBottom(float value);

  TkpRect Rect() const { return {m_left, m_top, m_right, m_bottom}; }
  // Nothing when all four are unchanged; else stores them and notifies once.
  void SetRect(const TkpRect &value);
  // From other bounds: their Rect.
  bool Assign(const TPersistent *source) override;
  // "Rect", written when the edges differ from the default.
  void DefineProperties(TFiler &filer) override;

  // R shrunk by the four values.
  TkpRect MarginRect(const TkpRect &r) const;
  // R grown by the four values.
  TkpRect PaddinRect(const TkpRect &r) const;
  float Width() const { return m_right - m_left; }
  float Height() const { return m_bottom - m_top; }
  bool MarginEmpty() const;
  bool Empty() const;

  const TkpRect &DefaultValue() const { return m_default; }
  void SetDefaultValue(const TkpRect &value) { m_default = value; }

  // The streamed "Rect": "(left,top,right,bottom)", written only when it differs from the
  // default. A text that does not parse reads as zeros.
  bool RectStored() const { return Rect() != m_default; }
  std::string RectText() const;
  void SetRectText(std::string_view text);

private:
  float m_right = 0, m_bottom = 0, m_top = 0, m_left = 0;
  TkpRect m_default;
};
