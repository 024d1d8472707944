#include "rtl/component.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "rtl/text.h"

#include <algorithm>
#include <cstdint>

bool IsValidIdent(std::string_view name) {
  if (name.empty())
    return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(name.front()))
    return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

namespace {

// Owned components by name, ignoring case: open addressing over (hash, component) slots, so a
// lookup touches one slot and, on a hash match, the component's own name. Every key is the
// name a component holds; a name is taken out before it changes.
class NameIndex {
public:
  TComponent *Find(std::string_view name) const {
    if (m_slots.empty())
      return nullptr;
    const size_t hash = NameHash()(name);
    for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot &slot = m_slots[i];
      if (!slot.component)
        return nullptr;
      if (slot.component != Tombstone() && slot.hash == hash &&
          SameText(slot.component->Name(), name))
        return slot.component;
    }
  }
  void Insert(TComponent *component) {
    if ((m_used + 1) * 2 > m_slots.size())
      Grow();
    const size_t hash = NameHash()(component->Name());
    size_t i = hash & Mask();
    while (m_slots[i].component && m_slots[i].component != Tombstone())
      i = (i + 1) & Mask();
    if (!m_slots[i].component)
      ++m_used; // a tombstone reused keeps the count
    m_slots[i] = {hash, component};
    ++m_size;
  }
  void Erase(const TComponent *component) {
    if (m_slots.empty())
      return;
    const size_t hash = NameHash()(component->Name());
    for (size_t i = hash & Mask(); m_slots[i].component; i = (i + 1) & Mask())
      if (m_slots[i].component == component) {
        m_slots[i].component = Tombstone();
        --m_size;
        return;
      }
  }

private:
  struct Slot {
    size_t hash = 0;
    TComponent *component = nullptr; // null: never used; Tombstone(): taken out
  };
  static TComponent *Tombstone() { return reinterpret_cast<TComponent *>(uintptr_t{1}); }
  size_t Mask() const { return m_slots.size() - 1; }
  void Grow() {
    std::vector<Slot> old = std::move(m_slots);
    size_t capacity = 16;
    while (capacity < (m_size + 1) * 4)
      capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_used = m_size;
    for (const Slot &slot : old)
      if (slot.component && slot.component != Tombstone()) {
        size_t i = slot.hash & Mask();
        while (m_slots[i].component)
          i = (i + 1) & Mask();
        m_slots[i] = slot;
      }
  }

  std::vector<Slot> m_slots; // a power of two in size, at most half used
  size_t m_size = 0;         // names held
  size_t m_used = 0;         // slots holding a name or a tombstone
};

} // namespace

// What an owner keeps of what it owns; made with the first owned component. A removed component
// leaves a hole in the list, so nothing moves and every kept position stays right; the holes go
// when the list is next read by position, or once they are half of it.
struct TComponent::Owned {
  std::vector<TComponent *> items; // in order of insertion, with holes (null)
  size_t holes = 0;
  NameIndex names; // the named ones

  // The owned components that notifications visit: those that override Notification or own
  // components themselves.
  std::vector<TComponent *> listeners;

  size_t Count() const { return items.size() - holes; }
  void Compact() {
    if (holes == 0)
      return;
    std::erase(items, nullptr);
    for (size_t i = 0; i < items.size(); ++i)
      items[i]->m_index = static_cast<uint32_t>(i);
    holes = 0;
  }
  void Erase(const TComponent *c) {
    const size_t index = c->m_index;
    if (index >= items.size() || items[index] != c)
      return;
    items[index] = nullptr;
    ++holes;
    while (!items.empty() && !items.back()) {
      items.pop_back();
      --holes;
    }
    if (holes > items.size() / 2)
      Compact();
  }
  TComponent *Last() const {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (*it)
        return *it;
    return nullptr;
  }
};

void tamsel_detail::StartListening(TObject *self) {
  static_cast<TComponent *>(self)->StartListening();
}

TComponent::TComponent(TComponent *owner) {
  if (owner)
    owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Free() tore it down already; a component held some other way, or an override of
  // BeforeDestruction that did not call this class's, did not.
  Destroying();
  Teardown();
}

void TComponent::BeforeDestruction() { Teardown(); }

void TComponent::Teardown() {
  if (m_torn_down)
    return;
  m_torn_down = true;
  ReleaseFreeNotifications();
  DestroyComponents();
  if (m_owner)
    m_owner->RemoveComponent(this);
}

void TComponent::Destroying() {
  if (m_state & csDestroying)
    return;
  m_state |= csDestroying;
  if (m_owned)
    for (TComponent *c : m_owned->items)
      if (c)
        c->Destroying();
}

// --- ownership ---------------------------------------------------------------------------------

int TComponent::ComponentCount() const { return m_owned ? static_cast<int>(m_owned->Count()) : 0; }

TComponent *TComponent::Components(int index) const {
  if (!m_owned || index < 0 || index >= static_cast<int>(m_owned->Count()))
    return nullptr;
  m_owned->Compact();
  return m_owned->items[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!m_owner || !m_owner->m_owned)
    return -1;
  m_owner->m_owned->Compact();
  return static_cast<int>(m_index);
}

TComponent *TComponent::FindComponent(std::string_view name) const {
  if (name.empty() || !m_owned)
    return nullptr;
  return m_owned->names.Find(name);
}

void TComponent::StartListening() {
  m_listens = true;
  MarkInterested();
}

void TComponent::MarkInterested() {
  if (m_interested || !m_owner)
    return;
  m_interested = true;
  m_owner->m_owned->listeners.push_back(this);
}

void TComponent::Insert(TComponent *component) {
  if (!m_owned)
    m_owned = std::make_unique<Owned>();
  component->m_index = static_cast<uint32_t>(m_owned->items.size());
  m_owned->items.push_back(component);
  component->m_owner = this;
  if (!component->m_name.empty())
    m_owned->names.Insert(component);
  if (component->m_listens || component->m_owned)
    component->MarkInterested();
  MarkInterested(); // it owns something now, so its owner's notifications must reach it
}

void TComponent::Remove(TComponent *component) {
  component->m_owner = nullptr;
  if (!m_owned)
    return;
  Owned &owned = *m_owned;
  owned.Erase(component);
  if (!component->m_name.empty())
    owned.names.Erase(component);
  if (component->m_interested) {
    component->m_interested = false;
    const auto it = std::find(owned.listeners.rbegin(), owned.listeners.rend(), component);
    if (it != owned.listeners.rend())
      owned.listeners.erase(std::next(it).base());
  }
  if (owned.Count() == 0)
    m_owned.reset();
}

void TComponent::InsertComponent(TComponent *component) {
  if (!component || component->m_owner == this)
    return;
  if (component->m_owner)
    component->m_owner->RemoveComponent(component);
  ValidateInsert(component);
  if (!component->m_name.empty() && FindComponent(component->m_name))
    component->m_name.clear(); // a clash would make the name ambiguous within this owner
  Insert(component);
  if (m_state & csDesigning)
    component->SetDesigning(true);
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent *component) {
  if (!component || component->m_owner != this)
    return;
  Notification(component, TOperation::opRemove);
  Remove(component);
}

void TComponent::DestroyComponents() {
  // Last first; a component that others watch is removed with notification, so that they can
  // clear their references before it goes.
  while (m_owned && m_owned->Count() > 0) {
    TComponent *last = m_owned->Last();
    if ((last->m_state & csFreeNotification) ||
        (m_state & (csDesigning | csInline)) == (csDesigning | csInline))
      RemoveComponent(last);
    else
      Remove(last);
    last->Free();
  }
}

bool TComponent::SetName(const std::string &name) {
  if (name == m_name)
    return true;
  if (!name.empty() && !IsValidIdent(name))
    return false;
  if (!(m_owner ? m_owner->ValidateRename(this, m_name, name)
                : ValidateRename(nullptr, m_name, name)))
    return false;
  Owned *owned = m_owner ? m_owner->m_owned.get() : nullptr;
  if (owned && !m_name.empty())
    owned->names.Erase(this); // found by the name it holds, so before that changes
  m_name = name;
  if (owned && !m_name.empty())
    owned->names.Insert(this);
  return true;
}

bool TComponent::ValidateRename(TComponent *component, const std::string &current,
                                const std::string &next) const {
  return !(component && !SameText(current, next) && component->m_owner == this &&
           FindComponent(next));
}

void TComponent::SetDesigning(bool designing, bool children) {
  SetState(csDesigning, designing);
  if (children && m_owned)
    for (TComponent *c : m_owned->items)
      if (c)
        c->SetDesigning(designing);
}

// --- notifications -----------------------------------------------------------------------------

void TComponent::FreeNotification(TComponent *component) {
  if (!component || component == this)
    return;
  if (!m_owner || component->m_owner != m_owner) {
    if (!m_free_notifies)
      m_free_notifies = std::make_unique<std::vector<TComponent *>>();
    auto &list = *m_free_notifies;
    if (std::find(list.begin(), list.end(), component) == list.end()) {
      list.push_back(component);
      component->FreeNotification(this);
    }
  }
  m_state |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent *component) {
  if (!component)
    return;
  auto drop = [](TComponent *from, TComponent *what) {
    if (!from->m_free_notifies)
      return;
    std::erase(*from->m_free_notifies, what);
    if (from->m_free_notifies->empty())
      from->m_free_notifies.reset();
  };
  drop(this, component);
  drop(component, this);
}

void TComponent::ReleaseFreeNotifications() {
  // Each watcher removes the pair from both lists in its Notification; the list may shrink or go.
  while (m_free_notifies && !m_free_notifies->empty()) {
    TComponent *watcher = m_free_notifies->back();
    watcher->Notification(this, TOperation::opRemove);
    if (m_free_notifies && !m_free_notifies->empty() && m_free_notifies->back() == watcher)
      RemoveFreeNotification(watcher); // a Notification override that did not call the base
  }
  m_free_notifies.reset();
}

void TComponent::Notification(TComponent *component, TOperation operation) {
  if (operation == TOperation::opRemove && component)
    RemoveFreeNotification(component);
  // Last first; a handler may add or remove owned components while the list is walked.
  for (size_t i = m_owned ? m_owned->listeners.size() : 0; i-- > 0;) {
    m_owned->listeners[i]->Notification(component, operation);
    if (!m_owned)
      return;
    i = std::min(i, m_owned->listeners.size());
  }
}

void TComponent::Loaded() { SetState(csLoading, false); }

void TComponent::ReadState(TReader &reader) { reader.ReadData(this); }
void TComponent::WriteState(TWriter &writer) { writer.WriteData(this); }

TAMSEL_PUBLISH(TComponent, b) {
  b.String("Name", &Self::Name, &Self::SetName).Stored(false);
  b.Integer("Tag", &Self::Tag, &Self::SetTag).Default(0);
}
