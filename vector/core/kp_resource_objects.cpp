/*
 * Three holder components each own one graphics value (a brush, a path or a bitmap) that is
 * created in the constructor and lives as long as the holder. The setters copy into that value
 * with Assign instead of replacing it, so a pointer handed out earlier still refers to the current
 * value, and a null argument changes nothing. A rename goes through the base class first and then
 * fills in a missing ResourceName.
 */
#include "vector/core/kp_resource_objects.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_path_data.h"

namespace {
// After a rename, an object without a ResourceName is found under its Name.
void NameAsResource(TkpObject &object, bool renamed) {
  // A ResourceName that is already set is kept: starting with none, a rename to "A" sets it to
  // "A", and a later rename to "B" leaves it at "A".
  if (renamed && object.ResourceName().empty())
    object.SetResourceName(object.Name());
}
} // namespace

TkpBrushObject::TkpBrushObject(TComponent *owner)
    : TkpObject(owner), m_brush(MakeOwned<TkpBrush>(plBrushSolid, 0xFFFFFFFFu)) {}
TkpBrushObject::~TkpBrushObject() = default;
bool TkpBrushObject::SetName(const std::string &name) {
  const bool renamed = Super::SetName(name);
  NameAsResource(*this, renamed);
  return renamed;
}
void TkpBrushObject::SetBrush(const TkpBrush *value) {
  if (value)
    m_brush->Assign(value);
}

TkpPathObject::TkpPathObject(TComponent *owner)
    : TkpObject(owner), m_path(MakeOwned<TkpPathData>()) {}
TkpPathObject::~TkpPathObject() = default;
bool TkpPathObject::SetName(const std::string &name) {
  const bool renamed = Super::SetName(name);
  NameAsResource(*this, renamed);
  return renamed;
}
void TkpPathObject::SetPath(const TkpPathData *value) {
  if (value)
    m_path->Assign(value);
}

TkpBitmapObject::TkpBitmapObject(TComponent *owner)
    : TkpObject(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)) {}
TkpBitmapObject::~TkpBitmapObject() = default;
bool TkpBitmapObject::SetName(const std::string &name) {
  const bool renamed = Super::SetName(name);
  NameAsResource(*this, renamed);
  return renamed;
}
void TkpBitmapObject::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

TAMSEL_PUBLISH(TkpBrushObject, b) { b.Object("Brush", &Self::Brush, &Self::SetBrush); }
TAMSEL_PUBLISH(TkpPathObject, b) { b.Object("Path", &Self::Path, &Self::SetPath); }
TAMSEL_PUBLISH(TkpBitmapObject, b) { b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap); }
