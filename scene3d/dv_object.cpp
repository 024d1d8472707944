/*
 * Keeps the links of the object tree consistent while nodes join, move, leave and die. AddObject
 * is the central step: it detaches the node from its old place, appends it, sets its parent and
 * passes the scene down the branch. SetParent and SetParentComponent lead there for a new parent
 * object. An object without a parent but with a scene is treated as a root, so leaving then goes
 * through the scene.
 */
#include "scene3d/dv_object.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_scene.h"

#include <algorithm>

TdvObject::TdvObject(TComponent *owner) : TdvObject(owner, false) {}

TdvObject::TdvObject(TComponent *owner, bool visual) : TComponent(owner), m_is_visual(visual) {}

TdvObject::~TdvObject() = default;

void TdvObject::BeforeDestruction() {
  // Must come first: it finds the list to leave through m_parent or m_scene, which are cleared
  // next.
  LeaveCurrentPlace();
  m_parent = nullptr;
  m_scene = nullptr;
  DeleteChildren();
  Super::BeforeDestruction();
}

// --- the tree ------------------------------------------------------------------------------

TdvObject *TdvObject::GetChild(int index) const {
  if (!m_children || index < 0 || index >= static_cast<int>(m_children->size()))
    return nullptr;
  return (*m_children)[static_cast<size_t>(index)];
}

bool TdvObject::Contains(const TdvObject *object) const {
  for (const TdvObject *o = object; o; o = o->m_parent)
    if (o == this)
      return true;
  return false;
}

void TdvObject::LeaveCurrentPlace() {
  if (m_parent)
    m_parent->RemoveObject(this);
  else if (m_scene)
    m_scene->RemoveObject(this); // a root of its scene
}

void TdvObject::SetParent(TdvObject *value) {
  if (value == m_parent)
    return;
  if (value) {
    value->AddObject(this); // leaves the current place itself, and refuses cycles
    return;
  }
  LeaveCurrentPlace();
  m_parent = nullptr;
}

void TdvObject::AddObject(TdvObject *object) {
  if (!object || object->Contains(this))
    return; // null, this object or one of its ancestors: a tree never holds a cycle
  // Adding a present child again only reorders it; neither ChildRemoved nor ChildAdded runs.
  if (object->m_parent == this) {
    // Already here: moves to the end.
    object->BringToFront();
    return;
  }
  object->LeaveCurrentPlace();
  object->m_parent = nullptr;
  if (!m_children)
    m_children = std::make_unique<std::vector<TdvObject *>>();
  m_children->push_back(object);
  object->m_parent = this;
  object->m_scene = m_scene;
  object->UpdateScene(); // only the added branch takes the scene
  // Called last, so an override already sees the parent and the whole branch's scene set.
  ChildAdded(object);
}

void TdvObject::RemoveObject(TdvObject *object) {
  if (!object || object->m_parent != this || !m_children)
    return;
  const auto it = std::find(m_children->begin(), m_children->end(), object);
  if (it == m_children->end())
    return;
  m_children->erase(it);
  object->m_parent = nullptr;
  ChildRemoved(object);
}

void TdvObject::DeleteChildren() {
  if (!m_children)
    return;
  // The front is read afresh each round, so the loop holds no iterator or index across Free, which
  // may run code that changes this list. The child is unlinked before Free; otherwise its
  // BeforeDestruction would call back into RemoveObject here.
  while (!m_children->empty()) {
    TdvObject *child = m_children->front();
    m_children->erase(m_children->begin());
    child->m_parent = nullptr; // keeps its scene while it is freed (the scene's capture)
    child->Free();
  }
  m_children.reset();
}

void TdvObject::AddObjectsToList(std::vector<TdvObject *> &list) {
  list.push_back(this);
  for (int i = 0; i < GetChildrenCount(); ++i)
    GetChild(i)->AddObjectsToList(list);
}

void TdvObject::BringToFront() {
  if (!m_parent || !m_parent->m_children)
    return;
  auto &list = *m_parent->m_children;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end())
    return;
  // Shifts the later siblings down by one and keeps their order: moving B in A B C D gives A C D
  // B.
  std::rotate(it, it + 1, list.end());
  Repaint();
}

void TdvObject::SendToBack() {
  if (!m_parent || !m_parent->m_children)
    return;
  auto &list = *m_parent->m_children;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end())
    return;
  // The mirror case: moving C in A B C D gives C A B D.
  std::rotate(list.begin(), it, it + 1);
  Repaint();
}

// --- the scene -----------------------------------------------------------------------------

void TdvObject::UpdateScene() {
  if (m_parent)
    m_scene = m_parent->m_scene;
  for (int i = 0; i < GetChildrenCount(); ++i)
    GetChild(i)->UpdateScene();
}

bool TdvObject::IsLoading() const {
  return HasState(csLoading) || (m_scene && m_scene->IsLoading());
}

bool TdvObject::IsDesigning() const {
  return HasState(csDesigning) || (m_scene && m_scene->IsDesigning());
}

// --- ticks ---------------------------------------------------------------------------------

void TdvObject::ProcessTick(float time, float delta_time) {
  // Last child first; a tick may free children, so the index is checked again each time.
  for (int i = GetChildrenCount(); i-- > 0;)
    if (TdvObject *child = GetChild(i))
      child->ProcessTick(time, delta_time);
  // Runs after the children, so a handler sees the state their ticks left behind. If the last of
  // three children frees its two siblings, the indexes left are checked against the shorter list
  // and GetChild returns null for those outside it.
  OnTick(this, time, delta_time);
}

// --- streams -------------------------------------------------------------------------------

TComponent *TdvObject::GetParentComponent() const {
  if (m_parent)
    return m_parent;
  // A null scene casts to null, so a detached object reports no parent.
  return dynamic_cast<TComponent *>(m_scene);
}

void TdvObject::SetParentComponent(TComponent *value) {
  if (auto *object = dynamic_cast<TdvObject *>(value)) {
    SetParent(object);
  } else if (auto *scene = dynamic_cast<IdvScene *>(value)) {
    // The old place is left and the parent cleared before the scene takes the object as a root. A
    // value that is neither an object nor a scene, null included, changes nothing.
    LeaveCurrentPlace();
    m_parent = nullptr;
    scene->AddObject(this);
  }
}

void TdvObject::GetChildren(const TGetChildProc &proc, TComponent *) {
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TdvObject *child = GetChild(i); child->m_stored)
      proc(child);
}

TAMSEL_PUBLISH(TdvObject, b) {
  // The tree travels in streams through GetChildren; the parent is there for scripts.
  b.Object("Parent", &Self::Parent, &Self::SetParent).Stored(false);
  b.String("ResourceName", &Self::ResourceName, &Self::SetResourceName);
  b.Event("OnTick", &Self::OnTick);
}
