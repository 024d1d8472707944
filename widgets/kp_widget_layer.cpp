#include "widgets/kp_widget_layer.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"

TkeLayer::TkeLayer(TComponent *owner) : TkpControlAdv(owner) { SetClipChildren(true); }

void TkeLayer::SetValue(const WideString &value) {
  if (value == m_value)
    return;
  m_value = value;
  const bool animate = m_enabled_animate_change;
  if (animate)
    BeginAnimateChange();
  // Unlike the other widgets the script routine runs only in place of an unassigned handler.
  if (!FireHandler(OnChange, TkpHandler::OnChange_))
    return; // the handler freed the layer
  if (animate)
    EndAnimateChange();
}

TAMSEL_PUBLISH(TkeLayer, b) {
  b.WideText("Value", &Self::Value, &Self::SetValue).Stored(false);
  b.Event("OnChange", &Self::OnChange);
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(false);
  b.Bool("ClipChildren", &Self::ClipChildren, &Self::SetClipChildren).Default(true);
}
