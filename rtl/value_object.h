#pragma once
// Value objects (bounds, positions, brushes, fonts, paths, pens...): owned by another object,
// they report every change through one OnChange that their owner sets. Setters store only a
// changed value and then notify; Assign from the same class holds the notifications, copies,
// and notifies once.
//
//   void TkpBounds::SetLeft(float value) { Store(m_left, value); }
//   bool TkpBounds::Assign(const TPersistent *source) {
//     ...
//     TNotifyOnce once(*this); // parts copied below notify nothing; one notification at the end
//     ...
//   }

#include "rtl/event.h"
#include "rtl/persistent.h"

class TValueObject : public TPersistent {
  TAMSEL_CLASS(TValueObject, TPersistent)
public:
  TNotifyEvent OnChange;

  // Reports a change: fires OnChange through DoChange, or, while a TNotifyOnce holds this
  // object, leaves the one notification to the guard.
  void Changed();
  bool NotificationsHeld() const { return m_hold > 0; }

protected:
  // The change notification itself; classes whose change does more than fire OnChange (a font
  // that forgets its resolved face) override it and call this one.
  virtual void DoChange() { OnChange(this); }

  // Stores a changed value and notifies; false (and nothing done) when it is the same.
  template <class T, class V> bool Store(T &field, V &&value) {
    if (!StoreChanged(field, std::forward<V>(value)))
      return false;
    Changed();
    return true;
  }

private:
  friend class TNotifyOnce;
  int m_hold = 0;
};

// Holds an object's change notifications for a scope and sends exactly one when the last guard
// ends, whether or not anything inside changed (Assign reports once, even a copy of equals).
class [[nodiscard]] TNotifyOnce {
public:
  explicit TNotifyOnce(TValueObject &object) : m_object(object) { ++m_object.m_hold; }
  ~TNotifyOnce() {
    if (--m_object.m_hold == 0)
      m_object.DoChange();
  }
  TNotifyOnce(const TNotifyOnce &) = delete;
  TNotifyOnce &operator=(const TNotifyOnce &) = delete;

private:
  TValueObject &m_object;
};
