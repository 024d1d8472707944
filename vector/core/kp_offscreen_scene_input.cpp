// TkpOffscreenScene: mouse and key input delivered to the hosted objects as the scene window
// delivers it, through the routines both hosts share (the object at a point, the dialog keys,
// the wheel's walk up the tree).

#include "vector/core/kp_offscreen_scene.h"

#include "platform/messages.h"
#include "vector/core/kp_visual_object.h"

TkpVisualObject *SceneObjectByPoint(IplScene &scene, const std::vector<TkpObject *> &roots, float x,
                                    float y) {
  const bool design = scene.GetDesignTime();
  for (size_t i = roots.size(); i-- > 0;) {
    TkpVisualObject *root = AsVisual(roots[i]);
    if (!root)
      return nullptr; // a root that is not visual hides the roots below it
    if (!root->Visible() && !design)
      continue;
    if (TkpVisualObject *found = root->ObjectByPoint(x, y))
      return found;
  }
  return nullptr;
}

bool IsSceneDialogKey(uint16_t key) {
  switch (key) {
  case plat::key::Escape:
  case plat::key::Return:
  case plat::key::Left:
  case plat::key::Up:
  case plat::key::Right:
  case plat::key::Down:
  case plat::key::Home:
  case plat::key::End:
  case plat::key::Add:
  case plat::key::Subtract:
    return true;
  default:
    return false;
  }
}

void SceneMouseWheel(IplScene &scene, const std::vector<TkpObject *> &roots, const TkpPoint &at,
                     TShiftState shift, int wheel_delta, bool &handled) {
  if (TkpVisualObject *captured = AsVisual(scene.GetCaptured())) {
    captured->MouseWheel(shift, wheel_delta, handled);
    return;
  }
  TWeakRef<TkpVisualObject> target(SceneObjectByPoint(scene, roots, at.X, at.Y));
  while (TkpVisualObject *object = target.Get()) {
    object->MouseWheel(shift, wheel_delta, handled);
    if (handled || !(object = target.Get()))
      break;
    target = TWeakRef<TkpVisualObject>(object->VisualParent());
  }
}

TkpObject *TkpOffscreenScene::ObjectAt(float x, float y) const {
  return SceneObjectByPoint(const_cast<TkpOffscreenScene &>(*this), m_roots, x, y);
}

TkpObject *TkpOffscreenScene::Hovered() const { return Hosted(m_hovered); }

void TkpOffscreenScene::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  m_mouse_pos = {x, y};
  TkpVisualObject *object = AsVisual(ObjectAt(x, y));
  if (!object)
    return;
  const TWeakRef<TkpVisualObject> target(object);
  const TkpPoint local = object->AbsoluteToLocal({x, y});
  object->MouseDown(button, shift, local.X, local.Y);
  if (!(object = target.Get()))
    return;
  if (object->DragMode() == plDragAutomatic)
    object->BeginAutoDrag();
  else if (button == mbLeft && object->AllowDrag())
    BeginDrag();
}

void TkpOffscreenScene::MouseMove(TShiftState shift, float x, float y) {
  m_mouse_pos = {x, y};
  if (TkpVisualObject *captured = AsVisual(Hosted(m_captured))) {
    const TkpPoint local = captured->AbsoluteToLocal({x, y});
    captured->MouseMove(shift, local.X, local.Y, 0, 0);
    return; // hover stays as it was
  }
  TkpVisualObject *object = AsVisual(ObjectAt(x, y));
  TkpVisualObject *hovered = AsVisual(Hosted(m_hovered));
  if (object == hovered) {
    if (object) {
      const TkpPoint local = object->AbsoluteToLocal({x, y});
      object->MouseMove(shift, local.X, local.Y, 0, 0);
    }
    return;
  }
  const TWeakRef<TkpVisualObject> target(object);
  m_hovered.Reset();
  if (hovered)
    hovered->MouseLeave();
  if (!(object = target.Get()))
    return;
  m_hovered = TWeakRef<TkpObject>(object);
  object->MouseEnter();
  if ((object = target.Get())) {
    const TkpPoint local = object->AbsoluteToLocal({x, y});
    object->MouseMove(shift, local.X, local.Y, 0, 0);
  }
}

void TkpOffscreenScene::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  m_mouse_pos = {x, y};
  // A window drag that ran ends here; this host never moves, so the click stays allowed.
  m_dragging = false;
  TkpVisualObject *object = AsVisual(Hosted(m_captured));
  if (!object)
    object = AsVisual(ObjectAt(x, y));
  if (!object)
    return;
  const TWeakRef<TkpVisualObject> target(object);
  const TkpPoint local = object->AbsoluteToLocal({x, y});
  object->SetClickAllowed(true);
  object->MouseUp(button, shift, local.X, local.Y);
  if ((object = target.Get()))
    object->SetClickAllowed(true);
}

bool TkpOffscreenScene::MouseWheel(TShiftState shift, int wheel_delta) {
  bool handled = false;
  SceneMouseWheel(*this, m_roots, m_mouse_pos, shift, wheel_delta, handled);
  return handled;
}

void TkpOffscreenScene::KeyDown(uint16_t key, char16_t key_char, TShiftState shift) {
  if (IsSceneDialogKey(key))
    if (TkpVisualObject *root = AsVisual(GetRoot())) {
      root->DialogKey(key, shift);
      if (key == 0)
        return;
    }
  if (TkpVisualObject *focused = AsVisual(GetFocused()))
    focused->KeyDown(key, key_char, shift);
}

void TkpOffscreenScene::KeyUp(uint16_t key, char16_t key_char, TShiftState shift) {
  if (TkpVisualObject *focused = AsVisual(GetFocused()))
    focused->KeyUp(key, key_char, shift);
}

void TkpOffscreenScene::MouseLeave() {
  TkpVisualObject *hovered = AsVisual(Hosted(m_hovered));
  m_hovered.Reset();
  if (hovered)
    hovered->MouseLeave();
}
