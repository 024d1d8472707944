#pragma once
// The target of a property animation: a dotted path of published property names from the
// animation's parent ("Fill.Color", "Parent.Position.Y"), matched without regard to case and
// resolved once. Each segment before the last moves to the object a class-typed property of
// that name holds; a segment that names no such property is passed over. The last segment
// names the property written, which is looked up once too.
//
// The target is held weakly: once it is freed the animation writes nothing.

#include "rtl/object.h"

#include <string_view>

class TPropInfo;

class TkpPropertyTarget {
public:
  bool Resolved() const { return m_resolved; }
  // Resolves Path from From; nothing (and not resolved) without From or with an empty Path.
  void Resolve(TObject *from, std::string_view path);
  void Reset() { *this = TkpPropertyTarget(); }

  // The live target, null when none was found or it is gone. Parent is the animation's
  // current parent: when that is the target (the usual case) it is alive, and no look-up is
  // needed.
  TObject *Object(const TObject *parent) const {
    if (m_parent_is_target && parent)
      return const_cast<TObject *>(parent);
    return m_object.Get();
  }
  // The animation's parent changed (it joined Parent): whether that is the target.
  void ParentChanged(const TObject *parent) {
    m_parent_is_target = parent && m_object.Id() != 0 && parent->Id() == m_object.Id();
  }
  // The final property on the target, null when it has none of that name.
  const TPropInfo *Property() const { return m_prop; }
  // The final property is a float that can be read (written).
  bool ReadsFloat() const { return m_float_readable; }
  bool WritesFloat() const { return m_float_writable; }
  // The object a class-typed final property holds when it is a persistent object.
  TObject *HeldObject(const TObject *parent) const;

private:
  TWeakRef<TObject> m_object;
  const TPropInfo *m_prop = nullptr;
  bool m_resolved = false;
  // Kept true only while the animation's parent is the target; an animation that leaves its
  // parent has none, so the flag cannot vouch for an object that is gone.
  bool m_parent_is_target = false;
  bool m_float_readable = false;
  bool m_float_writable = false;
};
