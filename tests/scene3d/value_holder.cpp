/*
 * Publishes the holder's seven value objects by name, each through a getter and a setter, so that
 * a writer and a reader can stream them.
 */
#include "tests/scene3d/value_holder.h"

#include "rtl/class_builder.h"

TdvValueHolder::TdvValueHolder(TComponent *owner) : TComponent(owner) {}

TAMSEL_PUBLISH(TdvValueHolder, b) {
  b.Object("Position", &Self::Position, &Self::SetPosition);
  b.Object("Scale", &Self::Scale, &Self::SetScale);
  b.Object("Margins", &Self::Margins, &Self::SetMargins);
  b.Object("Material", &Self::Material, &Self::SetMaterial);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Object("Mesh", &Self::Mesh, &Self::SetMesh);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
}
