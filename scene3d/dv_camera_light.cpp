/*
 * Gives a scene its viewpoint and its lights as objects that draw nothing themselves. The camera
 * keeps a weak target, which the canvas asks for when it builds the view. A light adds itself to
 * the canvas during the ApplyLight walk, and its kind and placement are read from it afterwards.
 */
#include "scene3d/dv_camera_light.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_position.h"

TdvCamera::TdvCamera(TComponent *owner) : TdvVisualObject(owner) {
  SetHitTest(false);
  Position()->SetPoint({0, -10, 0});
}

void TdvCamera::SetTarget(TdvVisualObject *value) {
  TdvVisualObject *old = Target();
  if (old == value)
    return;
  if (old)
    RemoveFreeNotification(old);
  m_target = value;
  if (value)
    FreeNotification(value); // its end clears the target and moves the view
}

void TdvCamera::Notification(TComponent *component, TOperation operation) {
  Super::Notification(component, operation);
  // Ids are compared, so the match does not depend on the weak reference still resolving while the
  // component goes away.
  if (operation == TOperation::opRemove && component && m_target.Id() == component->Id()) {
    m_target.Reset();
    MatrixChanged();
  }
}

TAMSEL_PUBLISH(TdvCamera, b) {
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Object("Target", &Self::Target, &Self::SetTarget);
}

TdvLight::TdvLight(TComponent *owner) : TdvVisualObject(owner) { SetHitTest(false); }

TdvLightSettings TdvLight::Settings() const {
  TdvLightSettings settings;
  // Each kind sets only what differs from the defaults; a directional light keeps them all.
  switch (m_light_type) {
  case dvLightPoint:
    settings.Attenuation1 = 0.2f;
    break;
  case dvLightSpot:
    settings.Theta = 0.5f, settings.Phi = 1.0f, settings.Falloff = 1.0f;
    settings.Attenuation0 = 1.0f;
    break;
  default:
    break;
  }
  return settings;
}

TdvCanvasLightValues TdvLight::CanvasLightValues() {
  const TdvMatrix m = GetAbsoluteMatrix();
  TdvCanvasLightValues values;
  values.kind = m_light_type == dvLightPoint  ? TdvCanvasLightKind::Point
                : m_light_type == dvLightSpot ? TdvCanvasLightKind::Spot
                                              : TdvCanvasLightKind::Directional;
  values.position = {m.m[3][0], m.m[3][1], m.m[3][2]};
  // Row 1 is the Y axis, passed on without normalising, so any scale in the matrix stays in its
  // length.
  values.direction = {m.m[1][0], m.m[1][1], m.m[1][2]};
  return values;
}

void TdvLight::ApplyLight() {
  Super::ApplyLight();
  // Tested after the inherited call, so a disabled light still lets its children's lights in.
  if (!m_enabled)
    return;
  if (TdvCanvas *canvas = Canvas())
    canvas->AddLight(this);
}

TAMSEL_PUBLISH(TdvLight, b) {
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true);
  b.Enum("LightType", &Self::LightType, &Self::SetLightType).AlwaysStored();
}
