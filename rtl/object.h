#pragma once
// TObject: the root of every class of the toolkits, with run-time class information, two-phase
// freeing and ids in a table of live objects.
//
// Freeing is two-phase: Free() first calls the virtual BeforeDestruction() while the whole object
// still exists (so teardown may call virtuals), then deletes it. Objects are freed with Free(),
// never with a bare delete, unless they live on the stack or in a unique_ptr.
//
// An object gets an id the first time one is asked for; the id names it in the live-object table
// until it is freed and is never reused, so a reference kept across time (a timer, a worker's
// result, a text such as "plobj42") finds nullptr once its object is gone.

#include <cstdint>
#include <string>

class TClassInfo;

using TObjectId = uint64_t; // 0 names no object

// Declares a class's run-time information; the class defines StaticClassInfo() in its .cpp with
// a ClassInfoBuilder (rtl/class_info.h). Leaves the access at private.
#define TAMSEL_CLASS(Class, Parent)                                                               \
public:                                                                                           \
  using Self = Class;                                                                             \
  using Super = Parent;                                                                           \
  static const TClassInfo &StaticClassInfo();                                                     \
  const TClassInfo &ClassInfo() const override { return StaticClassInfo(); }                     \
                                                                                                  \
private:

class TObject {
public:
  using Self = TObject;
  TObject() = default;
  virtual ~TObject();
  TObject(const TObject &) = delete;
  TObject &operator=(const TObject &) = delete;

  static const TClassInfo &StaticClassInfo();
  virtual const TClassInfo &ClassInfo() const { return StaticClassInfo(); }
  const std::string &ClassName() const;
  bool InheritsFrom(const TClassInfo &cls) const;
  template <class T> bool Is() const { return InheritsFrom(T::StaticClassInfo()); }

  // Runs BeforeDestruction, then deletes the object. Null-safe as a static call: Free(obj).
  void Free();
  static void Free(TObject *object) {
    if (object)
      object->Free();
  }
  // Called by Free() before any destructor runs.
  virtual void BeforeDestruction() {}
  bool IsFreeing() const { return m_freeing; }

  // The object's id in the live-object table (assigned on first use). Any thread.
  TObjectId Id() const;
  // The live object with this id, or nullptr once it is freed (or for 0). Any thread; the
  // result may only be used on the thread that owns the object.
  static TObject *FromId(TObjectId id);

private:
  mutable TObjectId m_id = 0;
  bool m_freeing = false;
};

// Frees the object and clears the pointer.
template <class T> void FreeAndNil(T *&object) {
  T *doomed = object;
  object = nullptr;
  TObject::Free(doomed);
}

// A reference that becomes nullptr when its object is freed.
template <class T> class TWeakRef {
public:
  TWeakRef() = default;
  TWeakRef(const T *object) : m_id(object ? object->Id() : 0) {}
  T *Get() const { return m_id ? dynamic_cast<T *>(TObject::FromId(m_id)) : nullptr; }
  TObjectId Id() const { return m_id; }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { m_id = 0; }
  friend bool operator==(const TWeakRef &a, const TWeakRef &b) { return a.m_id == b.m_id; }

private:
  TObjectId m_id = 0;
};
