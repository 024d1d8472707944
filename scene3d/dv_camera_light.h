#pragma once
// The eye and the lights of a 3D scene. Neither draws anything nor is ever picked.
//   TdvCamera: the canvas computes its view from the camera's absolute matrix, looking along
//     its Y axis with its Z axis up, or at its Target (held weakly) when one is set. At
//     creation it stands at (0, -10, 0) looking at the origin.
//   TdvLight: collected into the canvas's lights of each frame while Enabled; the device reads
//     its kind, position, direction (its Y axis) and the colours and attenuation of its kind.

#include "rtl/enum_info.h"
#include "scene3d/dv_visual_object.h"

TAMSEL_ENUM_OF(TdvLightType, uint8_t, dvLightDirectional, dvLightPoint, dvLightSpot);

class TdvCamera : public TdvVisualObject {
  TAMSEL_CLASS(TdvCamera, TdvVisualObject)
public:
  explicit TdvCamera(TComponent *owner);
  void Notification(TComponent *component, TOperation operation) override;

  TdvVisualObject *Target() const { return m_target.Get(); }
  // A plain store: the next frame's view follows.
  void SetTarget(TdvVisualObject *value);
  TObject *CameraTarget() override { return Target(); }

  void Paint() override {}
  bool RayCastIntersect(const TdvVector &, const TdvVector &, TdvVector &) override {
    return false;
  }

private:
  TWeakRef<TdvVisualObject> m_target;
};

// What the device makes of a light of one kind.
struct TdvLightSettings {
  TdvColor Diffuse = 0xFFFFFFFF, Specular = 0xFFFFFFFF, Ambient = 0xFF696969;
  float Range = 100;
  float Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0;
  float Theta = 0, Phi = 0, Falloff = 0; // spot lights
};

class TdvLight : public TdvVisualObject, public IdvCanvasLight {
  TAMSEL_CLASS(TdvLight, TdvVisualObject)
public:
  explicit TdvLight(TComponent *owner);
  // Its kind, its absolute position and its Y axis.
  TdvCanvasLightValues CanvasLightValues() override;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { m_enabled = value; }
  TdvLightType LightType() const { return m_light_type; }
  void SetLightType(TdvLightType value) { m_light_type = value; }
  // The colours and attenuation of the light's kind.
  TdvLightSettings Settings() const;

  // The children's lights, then this one when Enabled and a canvas is there.
  void ApplyLight() override;
  void Paint() override {}
  bool RayCastIntersect(const TdvVector &, const TdvVector &, TdvVector &) override {
    return false;
  }

private:
  TdvLightType m_light_type = dvLightDirectional;
  bool m_enabled = true;
};
