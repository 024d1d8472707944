/*
 * Follows a dotted property path to the object that owns its last property, and keeps that object
 * and property for later use. Resolve must come first; HeldObject then fetches the property's
 * current object anew on each call.
 */
#include "vector/core/kp_property_path.h"

#include "rtl/class_info.h"
#include "rtl/persistent.h"
#include "rtl/text.h"
#include "vector/graphics/kp_numbers.h"

#include <string>

void TkpPropertyTarget::Resolve(TObject *from, std::string_view path) {
  Reset();
  if (!from || path.empty())
    return;
  TObject *target = from;
  std::string rest(path);
  // For "Parent.Position" the loop takes off "Parent" and moves to that object, leaving "Position"
  // to be looked up below.
  while (target && rest.find('.') != std::string::npos) {
    std::string segment;
    FetchToken(rest, ".", "", segment);
    const TPropInfo *prop = target->ClassInfo().FindProperty(segment);
    if (prop && prop->Kind() == TTypeKind::Class && prop->IsReadable())
      target = prop->GetObject(target);
  }
  // Set even when a link of the path held null, so a walk that ended early counts as resolved too.
  m_resolved = true;
  if (!target)
    return;
  m_object = TWeakRef<TObject>(target);
  m_parent_is_target = target == from;
  m_prop = target->ClassInfo().FindProperty(TrimView(rest));
  const bool is_float = m_prop && m_prop->Kind() == TTypeKind::Float;
  m_float_readable = is_float && m_prop->IsReadable();
  m_float_writable = is_float && m_prop->IsWritable();
}

TObject *TkpPropertyTarget::HeldObject(const TObject *parent) const {
  TObject *target = Object(parent);
  if (!target || !m_prop || m_prop->Kind() != TTypeKind::Class)
    return nullptr;
  return dynamic_cast<TPersistent *>(m_prop->GetObject(target));
}
