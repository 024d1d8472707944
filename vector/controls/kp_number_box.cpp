/*
 * Two edit boxes that hold a number beside their text and keep the two in step. SetValue goes from
 * number to text: it clamps, stores and writes the text with the set number of decimals. Change
 * goes the other way: it parses the text, clamps the result, writes it back in its shortest form
 * and then calls the base Change. Both boxes share the clamping, formatting and parsing of
 * TkpNumberValue, and the spin box also hooks two buttons of its style.
 */
#include "vector/controls/kp_number_box.h"

#include "platform/locale.h"
#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "vector/graphics/kp_object_refs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr uint16_t kEnterKey = 13, kUpKey = 38, kDownKey = 40;
constexpr char16_t kNumberChars[] = u"0123456789.,-+";

WideString Localized(const std::string &text) {
  WideString out(text.begin(), text.end());
  std::replace(out.begin(), out.end(), u'.', plat::CurrentLocale().decimal_separator());
  return out;
}

// NaN and infinity count as having no fraction.
bool HasFraction(float value) { return std::isfinite(value) && std::trunc(value) != value; }

} // namespace

// --- the value -----------------------------------------------------------------------------------

float TkpNumberValue::Clamped(float value) const {
  // Min is applied last and wins if the limits cross: with Min 5 and Max 3, a value of 4 becomes 3
  // and then 5. NaN passes both tests unchanged, so callers must keep it out.
  if (value > Max)
    value = Max;
  if (value < Min)
    value = Min;
  return value;
}

WideString TkpNumberValue::SetText() const {
  // Decimals appear only when there is a fraction, so 2.0 shows as 2 even in a float box. An
  // integer box shows 2.7 as 2.
  if (ValueType == plValueFloat && HasFraction(Value))
    return Localized(FloatToStrFixed(Value, DecimalDigits));
  return Localized(IntToStr(Trunc(Value)));
}

WideString TkpNumberValue::ConfirmedText() const {
  if (ValueType != plValueFloat || !HasFraction(Value))
    return Localized(IntToStr(Trunc(Value)));
  // The shortest digits that read back as the same single: 0.1 stays 0.1.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed);
  if (result.ec != std::errc())
    return Localized(FloatToStr(Value));
  return Localized(std::string(buffer, result.ptr));
}

bool TkpNumberValue::Parse(const WideString &text, float &value) {
  WideString dotted = text;
  std::replace(dotted.begin(), dotted.end(), plat::CurrentLocale().decimal_separator(), u'.');
  double parsed = 0;
  // The range is tested in double, because narrowing a larger number to float is undefined: 1e39
  // is refused. On failure value keeps what it held.
  if (!TryStrToFloat(dotted, parsed) || !std::isfinite(parsed) ||
      std::fabs(parsed) > std::numeric_limits<float>::max())
    return false;
  value = static_cast<float>(parsed);
  return true;
}

// --- number box ----------------------------------------------------------------------------------

TkpNumberBox::TkpNumberBox(TComponent *owner) : TkpCustomTextBox(owner) {
  SetFilterChar(kNumberChars);
  StoreTextQuietly(u"0");
}

void TkpNumberBox::SetValue(float value) {
  // NaN is refused here because Clamped would let it through. Equality is tested before clamping,
  // so with Value and Max both 10, setting 12 still rewrites the text as 10.
  if (std::isnan(value) || value == m_number.Value)
    return;
  m_number.Value = m_number.Clamped(value);
  StoreTextQuietly(m_number.SetText());
  SetSelLength(0);
  Repaint();
}

void TkpNumberBox::SetDecimalDigits(int32_t value) {
  // The text keeps its present digits until the value is next written.
  m_number.DecimalDigits = std::clamp(value, 0, 15);
}

void TkpNumberBox::Change() {
  float parsed = 0;
  // Unreadable text leaves the number as it was, and the line below replaces that text with the
  // old number.
  if (TkpNumberValue::Parse(Text(), parsed))
    m_number.Value = m_number.Clamped(parsed);
  StoreTextQuietly(m_number.ConfirmedText());
  Repaint();
  TkpCustomTextBox::Change();
}

Variant TkpNumberBox::GetData() const { return Variant(static_cast<double>(m_number.Value)); }

void TkpNumberBox::SetData(const Variant &value) {
  // A variant carrying an event sets the OnChange handler instead of the number.
  if (VarIsEvent(value)) {
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
    return;
  }
  double number = 0;
  if (value.TryToDouble(number))
    SetValue(static_cast<float>(number));
}

// Change parses the text SetValue has just written, so the number ends up as displayed: in an
// integer box 1.7 stepped by 1 is shown as 2 and becomes 2. The base Change may free the box, so
// self is checked before the repaint.
void TkpNumberBox::Step(float by) {
  const TWeakRef<TkpNumberBox> self(this);
  SetValue(m_number.Value + by);
  SetModified(true);
  Change();
  if (self.Get())
    Repaint();
}

void TkpNumberBox::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  switch (key) {
  case kEnterKey: {
    const TWeakRef<TkpNumberBox> self(this);
    // Enter confirms the typed text through Change. The key isn't cleared here, while the arrows
    // set it to 0.
    SetModified(true);
    Change();
    if (self.Get())
      Repaint();
    return;
  }
  case kUpKey:
    Step(m_horz_increment);
    key = 0;
    return;
  case kDownKey:
    Step(-m_horz_increment);
    key = 0;
    return;
  default:
    TkpCustomTextBox::KeyDown(key, key_char, shift);
  }
}

void TkpNumberBox::MouseWheel(TShiftState, int32_t wheel_delta, bool &handled) {
  // Only the sign of the delta counts: 120 and 360 both step by 1, whatever HorzIncrement is.
  Step(wheel_delta > 0 ? 1.0f : -1.0f);
  handled = true;
}

TAMSEL_PUBLISH(TkpNumberBox, b) {
  // The text isn't stored, since it can be rebuilt from Value.
  b.WideText("Text", &Self::Text, &Self::SetText).Stored(false);
  b.WideText("FilterChar", &Self::FilterChar, &Self::SetFilterChar)
      .Default(WideString(kNumberChars));
  // SetValue clamps to the limits in force at that moment, so a Value of 50 set before Max is
  // raised from 10 would be cut to 10. The limits are declared ahead of Value.
  b.Float("Min", &Self::Min, &Self::SetMin).Default(0.0f);
  b.Float("Max", &Self::Max, &Self::SetMax).Default(10.0f);
  b.Enum("ValueType", &Self::ValueType, &Self::SetValueType).Default(plValueInteger);
  b.Integer("DecimalDigits", &Self::DecimalDigits, &Self::SetDecimalDigits).Default(2);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.0f);
  b.Float("HorzIncrement", &Self::HorzIncrement, &Self::SetHorzIncrement).Default(1.0f);
  b.Float("VertIncrement", &Self::VertIncrement, &Self::SetVertIncrement).Default(5.0f);
}

TAMSEL_PUBLISH(TkpHudNumberBox, b) {}

// --- spin box ------------------------------------------------------------------------------------

TkpSpinBox::TkpSpinBox(TComponent *owner) : TkpCustomTextBox(owner) {
  SetFilterChar(kNumberChars);
  SetTextAlign(plTextAlignCenter);
  StoreTextQuietly(u"0");
}

void TkpSpinBox::SetValue(float value) {
  if (std::isnan(value) || value == m_number.Value)
    return;
  m_number.Value = m_number.Clamped(value);
  StoreTextQuietly(m_number.SetText());
  SetSelLength(0);
  Repaint();
}

void TkpSpinBox::SetValueType(TkpValueType value) {
  if (value == m_number.ValueType)
    return;
  m_number.ValueType = value;
  // In an integer box a button step of 0.5 from 0 would be written as 0 and read back as 0, so the
  // value would never move. Any fractional increment therefore becomes 1.
  if (value == plValueInteger && HasFraction(m_increment))
    m_increment = 1;
}

void TkpSpinBox::SetDecimalDigits(int32_t value) {
  m_number.DecimalDigits = std::clamp(value, 0, 15);
}

void TkpSpinBox::Change() {
  float parsed = 0;
  if (TkpNumberValue::Parse(Text(), parsed))
    m_number.Value = m_number.Clamped(parsed);
  StoreTextQuietly(m_number.ConfirmedText());
  Repaint();
  TkpCustomTextBox::Change();
}

Variant TkpSpinBox::GetData() const { return Variant(static_cast<double>(m_number.Value)); }

void TkpSpinBox::SetData(const Variant &value) {
  if (VarIsEvent(value)) {
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
    return;
  }
  double number = 0;
  if (value.TryToDouble(number))
    SetValue(static_cast<float>(number));
}

void TkpSpinBox::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  if (key == kUpKey || key == kDownKey) {
    // The arrows go through SetValue alone, which clamps and rewrites the text without calling
    // Change.
    SetValue(m_number.Value + (key == kUpKey ? m_increment : -m_increment));
    key = 0;
    return;
  }
  TkpCustomTextBox::KeyDown(key, key_char, shift);
}

void TkpSpinBox::ButtonStep(float by) {
  const TWeakRef<TkpSpinBox> self(this);
  SetFocus();
  // Moving the focus may run code that frees the box, so self is checked before the number is
  // used.
  if (!self.Get())
    return;
  SetValue(m_number.Value + by);
  SetModified(true);
  Change();
}

void TkpSpinBox::ApplyStyle() {
  const TWeakRef<TkpSpinBox> self(this);
  TkpCustomTextBox::ApplyStyle();
  if (!self.Get())
    return;
  // Points a style part's click at this box and keeps a weak reference, so FreeStyle can unhook
  // the same part later. A missing part is skipped.
  const auto hook = [this](const char *name, TNotifyEvent click, TWeakRef<TkpVisualObject> &kept) {
    if (auto *part = dynamic_cast<TkpVisualObject *>(FindResource(name)); part && part != this) {
      part->OnClick = click;
      kept = TWeakRef<TkpVisualObject>(part);
    }
  };
  hook("minusbutton", TNotifyEvent::Bind<&TkpSpinBox::MinusClick>(this), m_minus);
  hook("plusbutton", TNotifyEvent::Bind<&TkpSpinBox::PlusClick>(this), m_plus);
}

void TkpSpinBox::FreeStyle() {
  // The handlers are cleared before the base frees the style, so a part that outlives it can't
  // call into this box. A part already gone yields null and is skipped.
  for (TWeakRef<TkpVisualObject> *kept : {&m_minus, &m_plus}) {
    if (TkpVisualObject *part = kept->Get())
      part->OnClick = TNotifyEvent();
    *kept = TWeakRef<TkpVisualObject>();
  }
  TkpCustomTextBox::FreeStyle();
}

TAMSEL_PUBLISH(TkpSpinBox, b) {
  b.WideText("Text", &Self::Text, &Self::SetText).Stored(false);
  b.WideText("FilterChar", &Self::FilterChar, &Self::SetFilterChar)
      .Default(WideString(kNumberChars));
  // This default matches the alignment set in the constructor; the two must change together.
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.Float("Min", &Self::Min, &Self::SetMin).Default(0.0f);
  b.Float("Max", &Self::Max, &Self::SetMax).Default(10.0f);
  b.Enum("ValueType", &Self::ValueType, &Self::SetValueType).Default(plValueInteger);
  b.Integer("DecimalDigits", &Self::DecimalDigits, &Self::SetDecimalDigits).Default(2);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.0f);
  b.Float("Increment", &Self::Increment, &Self::SetIncrement).Default(1.0f);
}

TAMSEL_PUBLISH(TkpHudSpinBox, b) {}
