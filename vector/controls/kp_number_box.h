#pragma once
// Numeric text boxes: TkpNumberBox, stepped by the Up and Down keys and the wheel, and
// TkpSpinBox, stepped by its style's "minusbutton" and "plusbutton" parts and the arrow keys.
// Both type only "0123456789.,-+" and show their Value in the locale's decimal separator
// (plat::CurrentLocale()); streams keep ".". A Value set from code shows DecimalDigits decimals
// (0..15); a confirmed edit shows the shortest text that reads back as the same single. A text
// that does not read as a number, or reads as one a single cannot hold, keeps the Value.

#include "vector/controls/kp_text_box.h"

TAMSEL_ENUM(TkpValueType, plValueInteger, plValueFloat);

// The Value and its bounds, with the formatting both boxes share.
struct TkpNumberValue {
  float Value = 0;
  float Min = 0;
  float Max = 10;
  TkpValueType ValueType = plValueInteger;
  int32_t DecimalDigits = 2;

  // Max first, then Min.
  float Clamped(float value) const;
  // As a Value set from code shows it; as a confirmed edit shows it.
  WideString SetText() const;
  WideString ConfirmedText() const;
  // The number a text shows in the locale's separator; false for anything else.
  static bool Parse(const WideString &text, float &value);
};

class TkpNumberBox : public TkpCustomTextBox {
  TAMSEL_CLASS(TkpNumberBox, TkpCustomTextBox)
public:
  explicit TkpNumberBox(TComponent *owner);

  float Value() const { return m_number.Value; }
  // On change: clamped, and shown without OnChange or OnChangeTracking; not a number: ignored.
  void SetValue(float value);
  // The bounds, the type and the digits only store: the current Value is not clamped again.
  float Min() const { return m_number.Min; }
  void SetMin(float value) { m_number.Min = value; }
  float Max() const { return m_number.Max; }
  void SetMax(float value) { m_number.Max = value; }
  TkpValueType ValueType() const { return m_number.ValueType; }
  void SetValueType(TkpValueType value) { m_number.ValueType = value; }
  int32_t DecimalDigits() const { return m_number.DecimalDigits; }
  void SetDecimalDigits(int32_t value);
  // The step of the Up and Down keys.
  float HorzIncrement() const { return m_horz_increment; }
  void SetHorzIncrement(float value) { m_horz_increment = value; }
  // Stored and streamed only.
  float VertIncrement() const { return m_vert_increment; }
  void SetVertIncrement(float value) { m_vert_increment = value; }

  // The text read back into Value (clamped; kept when it is no number) and shown again, then
  // the text box's confirmation.
  void Change() override;
  Variant GetData() const override;
  // An event becomes OnChange; anything else is read as a number into Value.
  void SetData(const Variant &value) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;

private:
  void Step(float by);
  TkpNumberValue m_number;
  float m_horz_increment = 1;
  float m_vert_increment = 5;
};

class TkpHudNumberBox : public TkpNumberBox {
  TAMSEL_CLASS(TkpHudNumberBox, TkpNumberBox)
public:
  using TkpNumberBox::TkpNumberBox;
};

class TkpSpinBox : public TkpCustomTextBox {
  TAMSEL_CLASS(TkpSpinBox, TkpCustomTextBox)
public:
  explicit TkpSpinBox(TComponent *owner);

  float Value() const { return m_number.Value; }
  void SetValue(float value);
  float Min() const { return m_number.Min; }
  void SetMin(float value) { m_number.Min = value; }
  float Max() const { return m_number.Max; }
  void SetMax(float value) { m_number.Max = value; }
  TkpValueType ValueType() const { return m_number.ValueType; }
  // Switching to whole numbers makes a fractional Increment 1.
  void SetValueType(TkpValueType value);
  int32_t DecimalDigits() const { return m_number.DecimalDigits; }
  void SetDecimalDigits(int32_t value);
  // The step of the buttons and the arrow keys.
  float Increment() const { return m_increment; }
  void SetIncrement(float value) { m_increment = value; }

  void Change() override;
  Variant GetData() const override;
  void SetData(const Variant &value) override;
  // Up and Down step the Value without confirming it (no OnChange).
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void ApplyStyle() override;
  void FreeStyle() override;

private:
  void MinusClick(TObject *) { ButtonStep(-m_increment); }
  void PlusClick(TObject *) { ButtonStep(m_increment); }
  void ButtonStep(float by);
  TkpNumberValue m_number;
  float m_increment = 1;
  TWeakRef<TkpVisualObject> m_minus, m_plus;
};

class TkpHudSpinBox : public TkpSpinBox {
  TAMSEL_CLASS(TkpHudSpinBox, TkpSpinBox)
public:
  using TkpSpinBox::TkpSpinBox;
};
