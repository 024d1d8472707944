/*
 * Keeps raw action pointers in step with the weak id each action holds of its list. Membership
 * changes come from the action's SetActionList or its destruction, which call AddAction and
 * RemoveAction here; these report through Change, as does a new image list.
 */
#include "forms/action_list.h"

#include "forms/actions.h"
#include "forms/image_list.h"
#include "rtl/class_builder.h"

#include <algorithm>

TActionList::TActionList(TComponent *owner) : TComponent(owner) {}

void TActionList::BeforeDestruction() {
  while (!m_actions.empty()) {
    TCustomAction *action = m_actions.back();
    // Out of the vector and with its id cleared before Free, the action finds no list in its own
    // BeforeDestruction and makes no call back to RemoveAction.
    m_actions.pop_back();
    action->m_action_list = 0;
    action->Free();
  }
  Super::BeforeDestruction();
}

TCustomAction *TActionList::Actions(int index) const {
  return index >= 0 && index < ActionCount() ? m_actions[static_cast<size_t>(index)] : nullptr;
}

TCustomImageList *TActionList::Images() const { return m_images.Get(); }

void TActionList::SetImages(TCustomImageList *value) {
  if (value == m_images.Get())
    return;
  m_images = TWeakRef<TCustomImageList>(value);
  // ImagesChanged fires handlers that may remove actions, so a copy is walked and each pointer is
  // looked up in the live vector before use.
  for (TCustomAction *action : std::vector<TCustomAction *>(m_actions))
    if (std::find(m_actions.begin(), m_actions.end(), action) != m_actions.end())
      action->ImagesChanged();
  Change();
}

void TActionList::GetChildren(const TGetChildProc &proc, TComponent *) {
  for (TCustomAction *action : m_actions)
    proc(action);
}

void TActionList::AddAction(TCustomAction *action) {
  if (action && std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) {
    m_actions.push_back(action);
    Change();
  }
}

void TActionList::RemoveAction(TCustomAction *action) {
  if (std::erase(m_actions, action) > 0 && !HasState(csDestroying))
    Change();
}

void TActionList::Change() { OnChange(this); }

TAMSEL_PUBLISH(TActionList, b) {
  b.Object("Images", &Self::Images, &Self::SetImages);
  b.Event("OnChange", &Self::OnChange);
}
