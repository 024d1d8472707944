#include "vector/controls/kp_buttons.h"

#include "forms/form.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_timer.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_object_refs.h"

namespace {

constexpr uint16_t kEnterKey = 13;
constexpr uint16_t kEscapeKey = 27;
constexpr uint16_t kSpaceKey = 32;
constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kRepeatMs = 100;

bool InsideWithEdges(const TkpVisualObject &object, float x, float y) {
  return x >= 0 && x <= object.Width() && y >= 0 && y <= object.Height();
}

} // namespace

// --- custom button -------------------------------------------------------------------------------

TkpCustomButton::TkpCustomButton(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetWordWrap(false);
  SetSizeWithoutChange(80, 22);
  SetAutoCapture(true);
  SetCanFocused(true);
}

TkpCustomButton::~TkpCustomButton() = default;

void TkpCustomButton::SetIsPressed(bool value) {
  if (m_stays_pressed && StoreChanged(m_is_pressed, value))
    PressTriggers();
}

void TkpCustomButton::SetData(const Variant &value) {
  if (VarIsEvent(value))
    OnClick = TNotifyEvent::FromMethod(VariantToEvent(value));
}

void TkpCustomButton::Click() {
  if (m_modal_result != 0)
    if (IplScene *scene = Scene())
      for (TComponent *owner = scene->GetComponent(); owner; owner = owner->Owner())
        if (auto *form = dynamic_cast<TCustomForm *>(owner)) {
          form->SetModalResult(m_modal_result);
          break;
        }
  TkpTextControl::Click();
}

void TkpCustomButton::DblClick() {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::DblClick();
  if (self.Get())
    Click(); // the first release clicked already: a double click gives two clicks
}

void TkpCustomButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  m_pressing = true;
  if (m_stays_pressed) {
    m_is_pressed = !m_is_pressed;
  } else {
    m_is_pressed = true;
    if (m_repeat_click) {
      if (!m_repeat_timer)
        m_repeat_timer = MakeOwned<TkpTimer>(nullptr);
      m_repeat_timer->SetEnabled(false);
      m_repeat_timer->SetInterval(kFirstRepeatMs);
      m_repeat_timer->OnTimer = TNotifyEvent::Bind<&TkpCustomButton::FirstRepeat>(this);
      m_repeat_timer->SetEnabled(true);
    }
  }
  PressTriggers();
}

void TkpCustomButton::FirstRepeat(TObject *) {
  m_repeat_timer->SetInterval(kRepeatMs);
  m_repeat_timer->OnTimer = TNotifyEvent::Bind<&TkpCustomButton::RepeatTick>(this);
}

void TkpCustomButton::RepeatTick(TObject *) {
  Guarded([&] { Click(); }, this);
}

void TkpCustomButton::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_pressing || m_stays_pressed)
    return;
  if (StoreChanged(m_is_pressed, InsideWithEdges(*this, x, y)))
    PressTriggers();
}

void TkpCustomButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  if (button == mbLeft) {
    if (m_repeat_timer)
      m_repeat_timer->SetEnabled(false);
    const bool was_pressing = m_pressing;
    m_pressing = false;
    if (was_pressing && !m_stays_pressed && StoreChanged(m_is_pressed, false)) {
      const TWeakRef<TkpCustomButton> self(this);
      PressTriggers();
      if (!self.Get())
        return;
    }
  }
  TkpTextControl::MouseUp(button, shift, x, y);
}

void TkpCustomButton::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::KeyDown(key, key_char, shift);
  if (self.Get() && (key == kEnterKey || key == kSpaceKey))
    Click();
}

void TkpCustomButton::ApplyStyle() {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::ApplyStyle();
  if (self.Get())
    PressTriggers();
}

TAMSEL_PUBLISH(TkpCustomButton, b) {
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Bool("StaysPressed", &Self::StaysPressed, &Self::SetStaysPressed).Default(false);
  b.Bool("IsPressed", &Self::IsPressed, &Self::SetIsPressed).Default(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Integer("ModalResult", &Self::ModalResult, &Self::SetModalResult).Default(0);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Bool("RepeatClick", &Self::RepeatClick, &Self::SetRepeatClick).Default(false);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false);
}

// --- button with Default and Cancel --------------------------------------------------------------

void TkpButton::DialogKey(uint16_t &key, TShiftState shift) {
  const TWeakRef<TkpButton> self(this);
  TkpCustomButton::DialogKey(key, shift);
  if (!self.Get())
    return;
  if (m_default && key == kEnterKey) {
    key = 0;
    Click();
    if (!self.Get())
      return;
  }
  if (m_cancel && key == kEscapeKey) {
    key = 0;
    Click();
  }
}

TAMSEL_PUBLISH(TkpButton, b) {
  b.Bool("Default", &Self::Default, &Self::SetDefault).Default(false);
  b.Bool("Cancel", &Self::Cancel, &Self::SetCancel).Default(false);
}

TAMSEL_PUBLISH(TkpRoundButton, b) {}

TkpCircleButton::TkpCircleButton(TComponent *owner) : TkpButton(owner) {
  SetSizeWithoutChange(21, 21);
}

TAMSEL_PUBLISH(TkpCircleButton, b) {}

TkpSpeedButton::TkpSpeedButton(TComponent *owner) : TkpCustomButton(owner) {
  SetCanFocused(false);
  SetRepeatClick(true);
  SetSizeWithoutChange(23, 23);
}

TAMSEL_PUBLISH(TkpSpeedButton, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Bool("RepeatClick", &Self::RepeatClick, &Self::SetRepeatClick).Default(true);
}

TAMSEL_PUBLISH(TkpHudButton, b) {}
TAMSEL_PUBLISH(TkpHudRoundButton, b) {}
TAMSEL_PUBLISH(TkpHudCircleButton, b) {}
TAMSEL_PUBLISH(TkpHudSpeedButton, b) {}
