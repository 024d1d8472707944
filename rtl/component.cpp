#include "rtl/component.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "rtl/text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

bool IsValidIdent(std::string_view name) {
  if (name.empty())
    return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(name.front()))
    return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// What an owner keeps of what it owns; made with the first owned component.
struct TComponent::Owned {
  std::vector<TComponent *> items;
  // Named components by name, ignoring case; keys view the components' own names.
  std::unordered_map<std::string_view, TComponent *, NameHash, NameEqual> names;
  // The owned components that notifications visit: those that override Notification or own
  // components themselves.
  std::vector<TComponent *> listeners;
  size_t stale_from = SIZE_MAX; // the positions kept by items from here on may be out of date

  void Renumber() {
    for (size_t i = stale_from; i < items.size(); ++i)
      items[i]->m_index = static_cast<uint32_t>(i);
    stale_from = SIZE_MAX;
  }
  size_t IndexOf(const TComponent *c) {
    if (c->m_index < items.size() && items[c->m_index] == c)
      return c->m_index;
    Renumber();
    return c->m_index < items.size() && items[c->m_index] == c ? c->m_index : SIZE_MAX;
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
      c->Destroying();
}

// --- ownership ---------------------------------------------------------------------------------

int TComponent::ComponentCount() const {
  return m_owned ? static_cast<int>(m_owned->items.size()) : 0;
}

TComponent *TComponent::Components(int index) const {
  if (!m_owned || index < 0 || index >= static_cast<int>(m_owned->items.size()))
    return nullptr;
  return m_owned->items[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!m_owner || !m_owner->m_owned)
    return -1;
  const size_t index = m_owner->m_owned->IndexOf(this);
  return index == SIZE_MAX ? -1 : static_cast<int>(index);
}

TComponent *TComponent::FindComponent(std::string_view name) const {
  if (name.empty() || !m_owned)
    return nullptr;
  const auto it = m_owned->names.find(name);
  return it == m_owned->names.end() ? nullptr : it->second;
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
    m_owned->names.emplace(component->m_name, component);
  if (component->m_listens || component->m_owned)
    component->MarkInterested();
  MarkInterested(); // it owns something now, so its owner's notifications must reach it
}

void TComponent::Remove(TComponent *component) {
  component->m_owner = nullptr;
  if (!m_owned)
    return;
  Owned &owned = *m_owned;
  const size_t index = owned.IndexOf(component);
  if (index == SIZE_MAX)
    return;
  if (index + 1 == owned.items.size()) {
    owned.items.pop_back();
  } else {
    owned.items.erase(owned.items.begin() + static_cast<ptrdiff_t>(index));
    owned.stale_from = std::min(owned.stale_from, index);
  }
  if (!component->m_name.empty()) {
    const auto it = owned.names.find(component->m_name);
    if (it != owned.names.end() && it->second == component)
      owned.names.erase(it);
  }
  if (component->m_interested) {
    component->m_interested = false;
    const auto it = std::find(owned.listeners.rbegin(), owned.listeners.rend(), component);
    if (it != owned.listeners.rend())
      owned.listeners.erase(std::next(it).base());
  }
  if (owned.items.empty())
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
  while (m_owned && !m_owned->items.empty()) {
    TComponent *last = m_owned->items.back();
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
  Owned *index = m_owner ? m_owner->m_owned.get() : nullptr;
  if (index && !m_name.empty()) {
    const auto it = index->names.find(m_name);
    if (it != index->names.end() && it->second == this)
      index->names.erase(it); // before the name its key views changes
  }
  m_name = name;
  if (index && !m_name.empty())
    index->names.emplace(m_name, this);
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
