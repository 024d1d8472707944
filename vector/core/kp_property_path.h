#pragma once
// The target of a property animation: a dotted path of published property names from the
// animation's parent ("Fill.Color", "Parent.Position.Y"), matched without regard to case and
// resolved once. Each segment before the last moves to the object a class-typed property of
// that name holds; a segment that names no such property is passed over. The last segment
// names the property written, which is looked up once too.
//
// The target is held weakly: once it is freed the animation writes nothing.

#include "rtl/object.h"

#include <string>
#include <string_view>

class TPropInfo;

class TkpPropertyTarget {
public:
  bool Resolved() const { return m_resolved; }
  // Resolves Path from From; nothing (and not resolved) without From or with an empty Path.
  void Resolve(TObject *from, std::string_view path);
  void Reset() { *this = TkpPropertyTarget(); }

  // The live target, null when none was found or it is gone. Parent is the animation's
  // parent, the usual target, which is known to be alive without a look-up.
  TObject *Object(const TObject *parent) const {
    if (parent && m_object.Id() != 0 && parent->Id() == m_object.Id())
      return const_cast<TObject *>(parent);
    return m_object.Get();
  }
  // The final property on the target, null when it has none of that name.
  const TPropInfo *Property() const { return m_prop; }
  const std::string &Name() const { return m_name; }
  // The object a class-typed final property holds when it is a persistent object.
  TObject *HeldObject(const TObject *parent) const;

private:
  TWeakRef<TObject> m_object;
  const TPropInfo *m_prop = nullptr;
  std::string m_name;
  bool m_resolved = false;
};
