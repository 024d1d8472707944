#pragma once
// TComponent: an object with an owner, a name and owned components. The owner frees what it
// owns, last first, in its BeforeDestruction (while the whole owner still exists); components
// that refer to each other across owners ask for free notification, so that a reference is
// cleared when its target goes away.
//
// Notifications keep the class library's meaning: a component whose class overrides
// Notification hears every insert into and removal from its owner's tree. Components that do not
// override it (and own nothing) are never visited, names are found through an index and removal
// does not scan, so an owner of tens of thousands of components stays cheap.

#include "rtl/persistent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TReader;
class TWriter;

enum TComponentStateFlag : uint32_t {
  csLoading = 1 << 0,
  csReading = 1 << 1,
  csWriting = 1 << 2,
  csDestroying = 1 << 3,
  csDesigning = 1 << 4,
  csAncestor = 1 << 5,
  csUpdating = 1 << 6,
  csFixups = 1 << 7,
  csFreeNotification = 1 << 8,
  csInline = 1 << 9,
  csDesignInstance = 1 << 10,
};
using TComponentState = uint32_t;

enum class TOperation { opInsert, opRemove };

using TGetChildProc = std::function<void(class TComponent *child)>;

class TComponent : public TPersistent {
  TAMSEL_CLASS(TComponent, TPersistent)
public:
  using TamselComponentRoot = TComponent;
  using TamselOperation = TOperation;

  explicit TComponent(TComponent *owner);
  ~TComponent() override;
  // Releases free notifications, frees the owned components (last first) and leaves the owner.
  // Overrides do their own teardown first, then call this.
  void BeforeDestruction() override;

  TComponent *Owner() const { return m_owner; }
  const std::string &Name() const { return m_name; }
  // A valid identifier or empty, unique (ignoring case) among the owner's components; false and
  // unchanged otherwise.
  virtual bool SetName(const std::string &name);
  int32_t Tag() const { return m_tag; }
  void SetTag(int32_t tag) { m_tag = tag; }
  // A sub-component is part of another object's settings: streams write its properties nested
  // under the property that holds it ("Effect.Shadow.Distance"), not a reference to it.
  bool IsSubComponent() const { return m_sub_component; }
  void SetSubComponent(bool value) { m_sub_component = value; }

  int ComponentCount() const;
  // The owned component at Index, null outside the range.
  TComponent *Components(int index) const;
  int ComponentIndex() const;
  TComponent *FindComponent(std::string_view name) const;
  void InsertComponent(TComponent *component);
  void RemoveComponent(TComponent *component);
  void DestroyComponents();
  // Marks this component and everything it owns as being destroyed.
  void Destroying();

  TComponentState ComponentState() const { return m_state; }
  bool HasState(TComponentStateFlag flag) const { return (m_state & flag) != 0; }
  void SetDesigning(bool designing, bool children = true);

  // Mutual registration: each is told (Notification with opRemove) when the other is freed.
  void FreeNotification(TComponent *component);
  void RemoveFreeNotification(TComponent *component);
  // Told when a component is inserted into or removed from this component's ownership tree, or
  // when a component it asked about is freed. The default passes it on to what it owns.
  virtual void Notification(TComponent *component, TOperation operation);

  // Streaming hooks.
  virtual void Loaded();
  virtual void ReadState(TReader &reader);
  virtual void WriteState(TWriter &writer);
  // Reports the children the writer writes after this component's properties.
  virtual void GetChildren(const TGetChildProc &, TComponent * /*root*/) {}
  virtual TComponent *GetChildOwner() { return nullptr; }
  virtual TComponent *GetChildParent() { return this; }
  virtual bool HasParent() const { return false; }
  virtual TComponent *GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent *) {}
  std::string GetNamePath() const override { return m_name; }

  // Class-library internals the filer uses.
  void SetState(TComponentState flags, bool on) {
    m_state = on ? (m_state | flags) : (m_state & ~flags);
  }
  // Called once a class level that overrides Notification is constructed (TAMSEL_CLASS does).
  void StartListening();

protected:
  void BeginDestruction() override { Destroying(); }
  // False refuses renaming Component (owned by this one) from Current to Next.
  virtual bool ValidateRename(TComponent *component, const std::string &current,
                              const std::string &next) const;
  virtual void ValidateInsert(TComponent *) {}

private:
  struct Owned;
  void Insert(TComponent *component);
  void Remove(TComponent *component);
  void ReleaseFreeNotifications();
  void Teardown();
  // Puts this component on its owner's list of components that notifications must visit.
  void MarkInterested();

  TComponent *m_owner = nullptr;
  std::string m_name;
  std::unique_ptr<Owned> m_owned;
  std::unique_ptr<std::vector<TComponent *>> m_free_notifies;
  TComponentState m_state = 0;
  int32_t m_tag = 0;
  uint32_t m_index = 0;      // position in the owner's list, checked before use
  bool m_listens = false;    // its class overrides Notification
  bool m_interested = false; // on the owner's list of components to notify
  bool m_torn_down = false;
  bool m_sub_component = false;
};

// True for a valid component name: a letter or "_" followed by letters, digits and "_".
bool IsValidIdent(std::string_view name);
