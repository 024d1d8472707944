#pragma once
// TObject: the root of every class of the toolkits, with run-time class information, two-phase
// freeing and ids in a table of live objects.
//
// Freeing is two-phase. Free() first calls the virtual BeforeDestruction() while the whole object
// (and its owner) still exists, so teardown that reaches parents, owners, scenes or handlers goes
// there; then the object leaves the table of live objects, so delegates and weak references to it
// do nothing from here on; then it is deleted, and destructors only free memory. Objects are freed
// with Free() (or held by TOwned, or on the stack as TLocal), never with a bare delete.
//
// An object gets an id the first time one is asked for; the id names it in the live-object table
// until it is freed and is never reused, so a reference kept across time (a timer, a worker's
// result, a text such as "plobj42") finds nullptr once its object is gone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class TClassInfo;
class TObject;
template <class C> class ClassInfoBuilder;

using TObjectId = uint64_t; // 0 names no object

namespace tamsel_detail {
// Marks the moment a class level of a component finishes constructing its bases, so that a
// component whose class overrides Notification starts hearing its owner's notifications.
void StartListening(TObject *self);
template <class Class> struct ClassLevel {
  ClassLevel(TObject *self, bool listens) {
    if (listens)
      StartListening(self);
  }
};
} // namespace tamsel_detail

// Declares a class's run-time information. The class's .cpp publishes it with TAMSEL_PUBLISH
// (rtl/class_builder.h), which also names the table after the class. Leaves the access at
// private.
#define TAMSEL_CLASS(Class, Parent)                                                                \
public:                                                                                            \
  using Self = Class;                                                                              \
  using Super = Parent;                                                                            \
  static const TClassInfo &StaticClassInfo();                                                      \
  const TClassInfo &ClassInfo() const override { return StaticClassInfo(); }                       \
  static void PublishClass(ClassInfoBuilder<Class> &);                                             \
                                                                                                   \
private:                                                                                           \
  template <class TamselC = Class> static constexpr bool TamselListens() {                         \
    if constexpr (requires { typename TamselC::TamselComponentRoot; })                             \
      return !std::is_same_v<decltype(&TamselC::Notification),                                     \
                             void (TamselC::TamselComponentRoot::*)(                               \
                                 typename TamselC::TamselComponentRoot *,                          \
                                 typename TamselC::TamselOperation)>;                              \
    else                                                                                           \
      return false;                                                                                \
  }                                                                                                \
  [[no_unique_address]] ::tamsel_detail::ClassLevel<Class> m_tamsel_level{this, TamselListens()};  \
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

  // Runs BeforeDestruction, takes the object out of the live-object table, then deletes it.
  // A second Free from inside teardown does nothing. Null-safe as a static call: Free(obj).
  void Free();
  static void Free(TObject *object) {
    if (object)
      object->Free();
  }
  // Teardown that may call virtuals and reach other objects. An override does its own steps,
  // then calls its parent class's BeforeDestruction (TComponent's frees what it owns).
  virtual void BeforeDestruction() {}
  bool IsFreeing() const { return m_freeing; }

  // The object's id in the live-object table (assigned on first use). Any thread. A dying object
  // that never had an id gets 0: it is not entered again.
  TObjectId Id() const {
    const TObjectId known = m_id.load(std::memory_order_acquire);
    return known != 0 ? known : EnterLiveTable(); // asked on every step of every animation
  }
  // The live object with this id, or nullptr once it is freed (or for 0). Any thread; the
  // result may only be used on the thread that owns the object.
  static TObject *FromId(TObjectId id);

protected:
  // The first step of Free, before BeforeDestruction: components mark themselves destroying.
  virtual void BeginDestruction() {}
  // What Free does before delete, for the holders that end an object another way (TLocal).
  void RunTeardown();

private:
  TObjectId EnterLiveTable() const;
  void LeaveLiveTable();

  mutable std::atomic<TObjectId> m_id{0};
  bool m_freeing = false;
  mutable bool m_unlisted = false;
};

// Frees the object and clears the pointer.
template <class T> void FreeAndNil(T *&object) {
  T *doomed = object;
  object = nullptr;
  TObject::Free(doomed);
}

// Stores a changed value: false (and nothing stored) when the value is the same.
template <class T, class V> bool StoreChanged(T &field, V &&value) {
  if (field == value)
    return false;
  field = std::forward<V>(value);
  return true;
}

// The owning pointer of class-library objects: frees its object with Free().
struct TFreeDeleter {
  void operator()(TObject *object) const { TObject::Free(object); }
};
template <class T> using TOwned = std::unique_ptr<T, TFreeDeleter>;
template <class T, class... A> TOwned<T> MakeOwned(A &&...args) {
  return TOwned<T>(new T(std::forward<A>(args)...));
}

// A class-library object on the stack (or as a by-value member) torn down in the same order as
// Free: BeforeDestruction and leaving the live-object table run before any destructor.
template <class T> class TLocal final : public T {
public:
  using T::T;
  ~TLocal() override { this->RunTeardown(); }
};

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
