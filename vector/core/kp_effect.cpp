#include "vector/core/kp_effect.h"

#include "rtl/class_builder.h"

#include "rtl/text.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_bitmap.h"

TkpEffect::TkpEffect(TComponent *owner) : TkpObject(owner) {}

TkpEffect::~TkpEffect() = default;

void TkpEffect::SetEnabled(bool value) {
  if (value == m_enabled)
    return;
  m_enabled = value;
  // Switching off keeps the parent's has-effect mark, so the repaint below still covers the
  // area the effect drew on.
  if (value)
    if (auto *parent = dynamic_cast<TkpVisualObject *>(Parent()))
      parent->RecalcHasEffect();
  UpdateParentEffects();
}

TkpBitmap *TkpEffect::EnsureEffectBitmap() {
  if (!m_effect_bitmap)
    m_effect_bitmap = MakeOwned<TkpBitmap>();
  return m_effect_bitmap.get();
}

void TkpEffect::UpdateParentEffects() {
  if (m_updating || HasState(csLoading))
    return;
  auto *parent = dynamic_cast<TkpVisualObject *>(Parent());
  if (!parent)
    return;
  parent->UpdateEffects();
  parent->RecalcUpdateRect();
  // Enabled for the moment of the repaint, so the area includes the effect's even when it was
  // just switched off.
  const bool enabled = m_enabled;
  m_enabled = true;
  parent->Repaint();
  m_enabled = enabled;
}

void TkpEffect::ApplyTrigger(TkpObject *instance, std::string_view trigger) {
  if (m_trigger.empty() || !instance)
    return;
  if (LowerCase(m_trigger).find(LowerCase(trigger)) == std::string::npos)
    return;
  SetEnabled(TriggerHolds(instance, m_trigger));
}

TAMSEL_PUBLISH(TkpEffect, b) {
  b.String("Trigger", &Self::Trigger, &Self::SetTrigger);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Bool("GetDisablePaint", &Self::DisablePaint).Stored(false);
}
