#include "rtl/component.h"

#include "rtl/class_info.h"
#include "rtl/filer.h"
#include "rtl/text.h"

#include <algorithm>

bool IsValidIdent(std::string_view name) {
  if (name.empty())
    return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(name.front()))
    return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent *owner) {
  if (owner)
    owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Free() ran BeforeDestruction already; a component on the stack or in a unique_ptr did not.
  Destroying();
  ReleaseFreeNotifications();
  DestroyComponents();
  if (m_owner)
    m_owner->RemoveComponent(this);
}

void TComponent::BeforeDestruction() { Destroying(); }

void TComponent::Destroying() {
  if (m_state & csDestroying)
    return;
  m_state |= csDestroying;
  if (m_components)
    for (TComponent *c : *m_components)
      c->Destroying();
}

// --- ownership ---------------------------------------------------------------------------------

TComponent *TComponent::Components(int index) const {
  if (!m_components || index < 0 || index >= static_cast<int>(m_components->size()))
    return nullptr;
  return (*m_components)[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!m_owner || !m_owner->m_components)
    return -1;
  const auto &list = *m_owner->m_components;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent *TComponent::FindComponent(std::string_view name) const {
  if (name.empty() || !m_components)
    return nullptr;
  for (TComponent *c : *m_components)
    if (SameText(c->m_name, name))
      return c;
  return nullptr;
}

void TComponent::Insert(TComponent *component) {
  if (!m_components)
    m_components = std::make_unique<std::vector<TComponent *>>();
  m_components->push_back(component);
  component->m_owner = this;
}

void TComponent::Remove(TComponent *component) {
  component->m_owner = nullptr;
  if (!m_components)
    return;
  std::erase(*m_components, component);
  if (m_components->empty())
    m_components.reset();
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
  while (m_components && !m_components->empty()) {
    TComponent *last = m_components->back();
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
  m_name = name;
  return true;
}

bool TComponent::ValidateRename(TComponent *component, const std::string &current,
                                const std::string &next) const {
  return !(component && !SameText(current, next) && component->m_owner == this &&
           FindComponent(next));
}

void TComponent::SetDesigning(bool designing, bool children) {
  SetState(csDesigning, designing);
  if (children && m_components)
    for (TComponent *c : *m_components)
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
  if (!m_components)
    return;
  for (int i = static_cast<int>(m_components->size()) - 1; i >= 0; --i) {
    (*m_components)[static_cast<size_t>(i)]->Notification(component, operation);
    if (!m_components)
      return;
    if (i > static_cast<int>(m_components->size()))
      i = static_cast<int>(m_components->size());
  }
}

void TComponent::Loaded() { SetState(csLoading, false); }

void TComponent::ReadState(TReader &reader) { reader.ReadData(this); }
void TComponent::WriteState(TWriter &writer) { writer.WriteData(this); }

const TClassInfo &TComponent::StaticClassInfo() {
  static const TClassInfo info = [] {
    ClassInfoBuilder<TComponent> b("TComponent");
    b.String("Name", &Self::Name, &Self::SetName).Stored(false);
    b.Integer("Tag", &Self::Tag, &Self::SetTag).Default(0);
    return b.Build();
  }();
  return info;
}
