// TkpSceneRouter: the objects' side of a host's mouse and key input.

#include "vector/core/kp_scene_router.h"

#include "forms/form.h"
#include "platform/messages.h"
#include "rtl/failure.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_visual_object.h"

#include <algorithm>

namespace {

// The host as a weak reference: a handler may free it, and with it the router.
using THostRef = TWeakRef<TComponent>;

bool Eligible(TkpVisualObject *object) {
  return object && object->CheckParentVisible() && object->CanFocused() &&
         object->GetAbsoluteEnabled();
}

} // namespace

TkpRect TkpSceneHostState::UpdateRect(int index) const {
  // The sign is tested before the cast, because a negative index would turn into a huge unsigned
  // one.
  if (index < 0 || static_cast<size_t>(index) >= updates.size())
    return {};
  return updates[static_cast<size_t>(index)];
}

TkpObject *TkpSceneRouter::Hosted(const TWeakRef<TkpObject> &ref) const {
  TkpObject *object = ref.Get();
  // An object can be alive and yet have moved to another host or left its tree, so the scene is
  // compared as well as the reference.
  return object && object->Scene() == &m_scene ? object : nullptr;
}

TComponent *TkpSceneRouter::HostComponent() const { return m_scene.GetComponent(); }

void TkpSceneRouter::SetFocused(TkpObject *object) {
  TkpObject *old = Focused();
  if (object == old)
    return;
  // Taken before any handler runs: once the host is freed this router is gone too, and only locals
  // such as this one may be used.
  const THostRef host(HostComponent());
  const TWeakRef<TkpObject> next(object);
  // The focus is cleared before KillFocus, so the handler sees no focused object, and a nested
  // SetFocused(nullptr) returns at once without a second KillFocus.
  m_state.focused.Reset();
  if (old)
    old->KillFocus();
  // KillFocus may have freed the next object, or the host.
  if (!host || !(object = next.Get()))
    return;
  m_state.focused = next;
  object->EnterFocus();
}

void TkpSceneRouter::Forget(TComponent *component) {
  if (!component)
    return;
  // The references are compared directly and not through Hosted, so a component that has already
  // left the tree is still forgotten.
  for (TWeakRef<TkpObject> *ref : {&m_state.captured, &m_state.focused, &m_state.hovered})
    if (ref->Get() == component)
      ref->Reset();
}

// --- the mouse ---------------------------------------------------------------------------------

TkpVisualObject *TkpSceneRouter::ObjectAt(const TkpPoint &at) const {
  const std::vector<TkpObject *> &roots = m_state.roots;
  // The index is unsigned and is lowered inside the test: two roots are visited as 1, then 0, and
  // an empty list is not entered.
  for (size_t i = roots.size(); i-- > 0;) {
    TkpVisualObject *root = AsVisual(roots[i]);
    if (!root)
      return nullptr; // a root that is not visual hides the roots below it
    if (!root->Visible() && !m_state.design_time)
      continue;
    if (TkpVisualObject *found = root->ObjectByPoint(at.X, at.Y))
      return found;
  }
  return nullptr;
}

TkpPressed TkpSceneRouter::Press(TMouseButton button, TShiftState shift, const TkpPoint &at,
                                 bool allow_drag) {
  const THostRef host(HostComponent());
  // This value stands until a step succeeds, so a failure that ends the guarded block early is
  // answered as Stopped.
  TkpPressed result = TkpPressed::Stopped;
  Guarded(
      [&] {
        TkpVisualObject *object = ObjectAt(at);
        if (!object) {
          if (button == mbLeft && allow_drag)
            m_scene.BeginDrag();
          result = TkpPressed::Nothing;
          return;
        }
        // Tested before MouseDown, so a size grip starts the resize without getting the press
        // itself.
        if (dynamic_cast<IplSizeGrip *>(object)) {
          m_scene.BeginResize();
          result = TkpPressed::Grip;
          return;
        }
        const TWeakRef<TkpVisualObject> target(object);
        const TkpPoint local = object->AbsoluteToLocal(at);
        object->MouseDown(button, shift, local.X, local.Y);
        if (!host)
          return;
        // Set before the target is checked again: an object that freed itself in MouseDown still
        // counts as having got the press.
        result = TkpPressed::Object;
        if (!(object = target.Get()))
          return;
        // The object's own automatic drag comes first; the window drag is considered only when the
        // object has none.
        if (object->DragMode() == plDragAutomatic)
          object->BeginAutoDrag();
        else if (button == mbLeft && object->AllowDrag() && allow_drag)
          m_scene.BeginDrag();
      },
      HostComponent());
  return host ? result : TkpPressed::Stopped;
}

TkpMoveTarget TkpSceneRouter::MoveTarget(const TkpPoint &at) const {
  if (TkpVisualObject *captured = AsVisual(Captured()))
    return {captured, true};
  return {ObjectAt(at), false};
}

void TkpSceneRouter::SetHovered(TkpVisualObject *object) {
  TkpVisualObject *old = AsVisual(Hovered());
  if (old == object)
    return;
  const THostRef host(HostComponent());
  const TWeakRef<TkpVisualObject> next(object);
  // Cleared before MouseLeave, so the handler already finds nothing hovered.
  m_state.hovered.Reset();
  if (old)
    old->MouseLeave();
  if (!host)
    return;
  // The leave may have freed the next object or taken it out of this host.
  if ((object = next.Get()) && object->Scene() == &m_scene) {
    m_state.hovered = TWeakRef<TkpObject>(object);
    object->MouseEnter();
  }
}

bool TkpSceneRouter::Move(TShiftState shift, const TkpPoint &at, const TkpMoveTarget &target) {
  const THostRef host(HostComponent());
  bool finished = false;
  Guarded(
      [&] {
        TkpVisualObject *object = target.object;
        if (target.captured) { // hover stays as it was
          const TkpPoint local = object->AbsoluteToLocal(at);
          object->MouseMove(shift, local.X, local.Y, 0, 0);
          finished = true;
          return;
        }
        // SetHovered runs the leave and enter handlers, and either may free the object the move is
        // meant for.
        const TWeakRef<TkpVisualObject> next(object);
        SetHovered(object);
        if (!host)
          return;
        if ((object = next.Get())) {
          const TkpPoint local = object->AbsoluteToLocal(at);
          object->MouseMove(shift, local.X, local.Y, 0, 0);
        }
        // Reached also when the hover handlers freed the object: the move then counts as finished
        // although nobody was left to get it.
        finished = true;
      },
      HostComponent());
  return finished && host;
}

TkpReleased TkpSceneRouter::Release(TMouseButton button, TShiftState shift, const TkpPoint &at,
                                    bool click_allowed) {
  const THostRef host(HostComponent());
  TkpReleased result = TkpReleased::Stopped;
  // Declared outside the guarded block so that the click permission can be restored after a
  // failure in MouseUp.
  TWeakRef<TkpVisualObject> target;
  Guarded(
      [&] {
        TkpVisualObject *object = AsVisual(Captured());
        // Noted before MouseUp, because the handler may give up the capture and the answer must
        // say where the release went.
        const bool captured = object != nullptr;
        if (!object)
          object = ObjectAt(at);
        if (!object) {
          result = TkpReleased::Nothing;
          return;
        }
        target = TWeakRef<TkpVisualObject>(object);
        const TkpPoint local = object->AbsoluteToLocal(at);
        object->SetClickAllowed(click_allowed);
        object->MouseUp(button, shift, local.X, local.Y);
        result = captured ? TkpReleased::Captured : TkpReleased::Object;
      },
      HostComponent());
  // The permission was for this release only, also when the release failed.
  if (TkpVisualObject *object = target.Get())
    object->SetClickAllowed(true);
  return host ? result : TkpReleased::Stopped;
}

bool TkpSceneRouter::Wheel(TShiftState shift, int wheel_delta, const TkpPoint &at, bool handled) {
  Guarded(
      [&] {
        // The captured object gets the turn alone; its ancestors are not asked when it leaves the
        // turn unhandled.
        if (TkpVisualObject *captured = AsVisual(Captured())) {
          captured->MouseWheel(shift, wheel_delta, handled);
          return;
        }
        TWeakRef<TkpVisualObject> target(ObjectAt(at));
        while (TkpVisualObject *object = target.Get()) {
          object->MouseWheel(shift, wheel_delta, handled);
          // The object is fetched again because its handler may have freed it. Its parent is read
          // only after that, and the walk ends at an object without one.
          if (handled || !(object = target.Get()))
            break;
          target = TWeakRef<TkpVisualObject>(object->VisualParent());
        }
      },
      HostComponent());
  return handled;
}

void TkpSceneRouter::Leave() {
  // With null only the leaving half of SetHovered has anything to do.
  Guarded([&] { SetHovered(nullptr); }, HostComponent());
}

// --- keys --------------------------------------------------------------------------------------

bool TkpSceneRouter::IsDialogKey(uint16_t key) {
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

void TkpSceneRouter::EscapeToOpenPopups(uint16_t &key, TShiftState shift) {
  // Weak copies are collected before any popup is called, since handling the key can close popups
  // and change the open list.
  std::vector<TWeakRef<TkpVisualObject>> popups;
  for (TkpObject *popup : OpenPopups())
    if (TkpVisualObject *visual = AsVisual(popup); visual && visual->Scene() == &m_scene)
      popups.emplace_back(visual);
  // A popup consumes the key by setting it to 0, which ends the walk and is seen by KeyDown
  // through the reference.
  for (auto it = popups.rbegin(); it != popups.rend() && key != 0; ++it)
    if (TkpVisualObject *popup = it->Get(); popup && popup->Visible())
      popup->DialogKey(key, shift);
}

void TkpSceneRouter::KeyDown(uint16_t key, char16_t key_char, TShiftState shift) {
  const THostRef host(HostComponent());
  Guarded(
      [&] {
        if (IsDialogKey(key)) {
          TkpVisualObject *root = AsVisual(m_state.Root());
          if (!root)
            return; // without a root these keys reach nobody
          // Escape reaches the popups open in this scene first, newest first, so a cancel
          // button earlier in the tree cannot take it from them.
          if (key == plat::key::Escape)
            EscapeToOpenPopups(key, shift);
          if (key != 0 && host)
            root->DialogKey(key, shift);
          // A dialog key that nobody set to 0 goes on below, so an arrow the root ignores still
          // reaches the focused object.
          if (key == 0 || !host)
            return;
        }
        if (key == plat::key::Escape) {
          // The search starts at the host's owner and stops at the first modal form; the focused
          // object then does not see this Escape. Without such a form it does.
          for (TComponent *c = m_scene.GetOwner(); c; c = c->Owner())
            if (auto *form = dynamic_cast<TCustomForm *>(c); form && form->Modal()) {
              form->SetModalResult(mrCancel);
              return;
            }
        }
        // With a root present Tab is used up here, even when the focus cannot move. Without one it
        // goes to the focused object like other keys.
        if (key == plat::key::Tab && m_state.Root()) {
          MoveFocusByTab(!shift.Contains(ssShift));
          return;
        }
        if (TkpVisualObject *focused = AsVisual(Focused()))
          focused->KeyDown(key, key_char, shift);
      },
      HostComponent());
}

void TkpSceneRouter::MoveFocusByTab(bool forward) {
  TkpVisualObject *root = AsVisual(m_state.Root());
  if (!root)
    return;
  std::vector<TkpVisualObject *> list;
  root->GetTabOrderList(list, true);
  // From the focused object on, wrapping, skipping what cannot take the focus; the focus stays
  // when nothing else can.
  const int n = static_cast<int>(list.size());
  // No focus, or a focused object outside the tab list, gives -1; the search then starts at the
  // first entry going forward and at the last going backward.
  const auto at = std::find(list.begin(), list.end(), AsVisual(Focused()));
  const int current = at == list.end() ? -1 : static_cast<int>(at - list.begin());
  for (int step = 1; step <= n; ++step) {
    int i;
    if (current < 0)
      i = forward ? step - 1 : n - step;
    else
      i = ((forward ? current + step : current - step) % n + n) % n;
    // The added n keeps the index positive: with n = 4, going back from 0 gives -1, then 3, and
    // going forward from 3 gives 0. Step n returns to the start, which ends the search with the
    // focus unchanged.
    if (i == current)
      break;
    // The list holds plain pointers and SetFocus runs handlers that may free objects, so the loop
    // must end right after that call.
    if (Eligible(list[static_cast<size_t>(i)])) {
      list[static_cast<size_t>(i)]->SetFocus();
      break;
    }
  }
}

void TkpSceneRouter::KeyUp(uint16_t key, char16_t key_char, TShiftState shift) {
  Guarded(
      [&] {
        // The focus is looked up afresh, so when a key-down moved it, the key-up goes to the newly
        // focused object.
        if (TkpVisualObject *focused = AsVisual(Focused()))
          focused->KeyUp(key, key_char, shift);
      },
      HostComponent());
}

void TkpSceneRouter::KeyPress(char16_t key_char, TShiftState shift) {
  char16_t letter = 0;
  // These codes are the letters' places in the alphabet: Ctrl+C arrives as 3 and becomes 'c',
  // Ctrl+V as 22 and becomes 'v'.
  switch (key_char) {
  case 1:
    letter = u'a';
    break;
  case 3:
    letter = u'c';
    break;
  case 22:
    letter = u'v';
    break;
  case 24:
    letter = u'x';
    break;
  case 26:
    letter = u'z';
    break;
  default:
    break;
  }
  if (letter) {
    const THostRef host(HostComponent());
    // Key code 0 is neither a dialog key nor Tab, so KeyDown passes the letter straight to the
    // focused object. That object may free the host, and this router with it, hence the check
    // before KeyUp.
    KeyDown(0, letter, shift);
    if (host)
      KeyUp(0, letter, shift);
  } else if (key_char != u'\r') { // Enter reaches objects as a key
    KeyDown(0, key_char, shift);
  }
}
