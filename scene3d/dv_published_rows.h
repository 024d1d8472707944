#pragma once
// Rows that several classes of the 3D tree publish from what every visual object holds:
// placement in the parent (Align, Margins, Padding), motion and physics (Velocity, Collider,
// Dynamic, ColliseTrack, Body). Included by the classes' .cpp files only.

#include "rtl/class_builder.h"
#include "scene3d/dv_visual_object.h"

template <class C> void dvPublishPlacementRows(ClassInfoBuilder<C> &b) {
  b.Enum("Align", &C::Align, &C::SetAlign).AlwaysStored();
  b.Int64("Body", [](const C &o) { return static_cast<int64_t>(o.Body()); }).Stored(false);
  b.Bool("Collider", &C::Collider, &C::SetCollider).AlwaysStored();
  b.Bool("ColliseTrack", &C::ColliseTrack, &C::SetColliseTrack).AlwaysStored();
  b.Bool("Dynamic", &C::Dynamic, &C::SetDynamic).AlwaysStored();
  b.Object("Velocity", &C::Velocity, &C::SetVelocity);
  b.Object("Margins", &C::Margins, &C::SetMargins);
  b.Object("Padding", &C::Padding, &C::SetPadding);
}
