// TdvVisualObject's side of input: trigger states, press to click, capture, focus, the context
// menu and the automatic drag. The scene picks the object and converts points; this file says
// what the object does with them. Every handler may free the object (or the scene): after each
// one the object is looked up again through a weak reference before anything else of it is read.

#include "forms/control.h"
#include "forms/menus.h"
#include "rtl/failure.h"
#include "scene3d/dv_scene.h"
#include "scene3d/dv_visual_object.h"

#include <cmath>

namespace {

// A release with no point that hits anything: far outside every object.
constexpr float kNowhere = 65535;

// Runs Object's "IsMouseOver" triggers and redraws it, unless a trigger freed it.
void ShowHoverChange(TdvVisualObject *object) {
  Guarded(
      [&] {
        const TWeakRef<TdvVisualObject> self(object);
        object->StartTriggerAnimation(object, "IsMouseOver");
        if (self)
          object->Repaint();
      },
      object);
}

} // namespace

void TdvVisualObject::MouseDown(TMouseButton button, TShiftState shift, float x, float y,
                                const TdvVector &ray_pos, const TdvVector &ray_dir) {
  // A press goes first to the automatic drag, then to focus, OnMouseDown, the context menu, the
  // capture and last the click flags. A step that returns early keeps the press from the later
  // ones, so a press that opens the menu sets neither m_pressed nor m_double_clicked.
  const TWeakRef<TdvVisualObject> self(this);
  IdvScene *scene = Scene();
  // An automatic drag takes the whole press, whichever button made it. DragEnd supplies the
  // matching release later.
  if (m_drag_mode == dvDragAutomatic && scene) {
    scene->BeginObjectDrag(this);
    return;
  }
  if (scene && !scene->IsDesigning() && m_can_focused && !m_is_focused &&
      scene->Focused() != this) {
    SetFocus();
    if (!self)
      return;
  }
  // The handler is copied out of the events block, so the callable outlives that block if the call
  // frees the object.
  if (const auto handler = AssignedEvents().OnMouseDown; handler.Assigned()) {
    // Copies go to the handler, so the caller's ray stays as it was.
    TdvVector pos = ray_pos, dir = ray_dir;
    handler(this, button, shift, x, y, pos, dir);
    if (!self)
      return;
  }
  if (button == mbRight && m_show_context_menu) {
    // The local point in window pixels, then on the screen.
    TdvPoint at = LocalToAbsolute({x, y, 0});
    // Whole pixels, cut toward zero: 120.7 becomes 120 and -3.5 becomes -3.
    at = {std::trunc(at.X), std::trunc(at.Y), 0};
    // The scene is asked for again, because the focus change or the handler may have moved the
    // object out of the one read at the top. With no scene the point stays in window pixels.
    if (IdvScene *now = Scene())
      at = now->ClientToScreenPoint(at);
    ContextMenu(at);
    return;
  }
  if (m_auto_capture) {
    Capture();
    if (!self)
      return;
  }
  if (shift.Contains(ssDouble)) {
    // A double press sets this flag in place of m_pressed, so the release that follows makes no
    // extra Click. It is set before DblClick, after which the object may be gone.
    m_double_clicked = true;
    DblClick();
  } else if (button == mbLeft) {
    m_pressed = true;
  }
}

void TdvVisualObject::MouseMove(TShiftState shift, float x, float y, float, float,
                                const TdvVector &ray_pos, const TdvVector &ray_dir) {
  if (const auto handler = AssignedEvents().OnMouseMove; handler.Assigned()) {
    TdvVector pos = ray_pos, dir = ray_dir;
    handler(this, shift, x, y, pos, dir);
  }
}

void TdvVisualObject::MouseUp(TMouseButton button, TShiftState shift, float x, float y,
                              const TdvVector &ray_pos, const TdvVector &ray_dir) {
  const TWeakRef<TdvVisualObject> self(this);
  if (m_auto_capture)
    ReleaseCapture();
  // A click needs a press that began here, no double click and the pointer still over the object,
  // so dragging off before the release cancels it. m_pressed is cleared before the call so that a
  // release sent from inside the handler cannot click a second time.
  if (m_pressed && !m_double_clicked && m_is_mouse_over) {
    m_pressed = false;
    Click();
    if (!self)
      return;
  }
  if (const auto handler = AssignedEvents().OnMouseUp; handler.Assigned()) {
    TdvVector pos = ray_pos, dir = ray_dir;
    handler(this, button, shift, x, y, pos, dir);
    if (!self)
      return;
  }
  // Cleared also when no click was made. Otherwise a press released outside would leave m_pressed
  // set, and a later release over the object would click without a press.
  m_pressed = false;
  m_double_clicked = false;
}

void TdvVisualObject::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  const auto handler = AssignedEvents().OnMouseWheel;
  if (!handler.Assigned())
    return;
  const IdvScene *scene = Scene();
  // The wheel call brings no point of its own, so the scene's last mouse point is passed, or a
  // default one when there is no scene.
  TdvPoint at = scene ? scene->LastMousePoint() : TdvPoint{};
  handler(this, shift, wheel_delta, at, handled);
}

void TdvVisualObject::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  if (const auto handler = AssignedEvents().OnKeyDown; handler.Assigned())
    handler(key, key_char, shift);
}

void TdvVisualObject::KeyUp(uint16_t &key, char16_t &key_char, TShiftState shift) {
  if (const auto handler = AssignedEvents().OnKeyUp; handler.Assigned())
    handler(key, key_char, shift);
}

void TdvVisualObject::MouseEnter() {
  // The flag changes before the triggers start, so whatever reads IsMouseOver while they run sees
  // the new state. MouseUp tests the same flag for its click.
  m_is_mouse_over = true;
  ShowHoverChange(this);
}

void TdvVisualObject::MouseLeave() {
  m_is_mouse_over = false;
  ShowHoverChange(this);
}

void TdvVisualObject::EnterFocus() {
  m_is_focused = true;
  const TWeakRef<TdvVisualObject> self(this);
  Repaint();
  if (self)
    StartTriggerAnimation(this, "IsFocused");
}

void TdvVisualObject::KillFocus() {
  m_is_focused = false;
  const TWeakRef<TdvVisualObject> self(this);
  Repaint();
  if (self)
    StartTriggerAnimation(this, "IsFocused");
}

void TdvVisualObject::Click() {
  if (const auto handler = AssignedEvents().OnClick; handler.Assigned())
    handler(this);
}

void TdvVisualObject::DblClick() {
  const TWeakRef<TdvVisualObject> self(this);
  if (IdvScene *scene = Scene())
    scene->EndWidgetDrag();
  if (!self)
    return;
  if (const auto handler = AssignedEvents().OnDblClick; handler.Assigned()) {
    handler(this);
    if (!self)
      return;
  }
  // The widget drag is ended again after the handler, with the scene looked up anew, since the
  // handler may have started a drag or changed the scene.
  if (IdvScene *scene = Scene())
    scene->EndWidgetDrag();
}

void TdvVisualObject::ContextMenu(const TdvPoint &screen_point) {
  TPopupMenu *menu = PopupMenu();
  if (!menu)
    return;
  const TWeakRef<TdvVisualObject> self(this);
  // Set before Popup, so that the menu's items can already tell which object they were opened for.
  menu->SetPopupComponent(this);
  if (IdvScene *scene = Scene())
    scene->EndWidgetDrag();
  // The menu runs to its end here; its item may free this object, the menu or the scene.
  const auto rounded = [](float v) {
    // Converting a float outside the range of int is undefined, hence the clamp to a billion
    // either way, which fits 32 bits. NaN and infinity give 0.
    return std::isfinite(v) ? static_cast<int>(std::nearbyint(std::clamp(v, -1e9f, 1e9f))) : 0;
  };
  menu->Popup(rounded(screen_point.X), rounded(screen_point.Y));
  if (!self)
    return;
  if (IdvScene *scene = Scene())
    scene->EndWidgetDrag();
}

bool TdvVisualObject::ChangeDragOver(bool over) {
  const TWeakRef<TdvVisualObject> self(this);
  m_is_drag_over = over;
  Repaint();
  if (self)
    StartTriggerAnimation(this, "IsDragOver");
  // False means that the object was freed by the repaint or the triggers; the caller must then
  // return without touching a member.
  return static_cast<bool>(self);
}

void TdvVisualObject::DragEnter(const TdvDragObject *data, const TdvPoint &point) {
  if (!ChangeDragOver(true))
    return;
  if (const auto handler = AssignedEvents().OnDragEnter; handler.Assigned()) {
    TdvPoint p = point;
    handler(this, data, p);
  }
}

void TdvVisualObject::DragDrop(const TdvDragObject *data, const TdvPoint &point) {
  // The drag flag, and with it the highlight that PaintOn draws, is off before OnDragDrop runs.
  if (!ChangeDragOver(false))
    return;
  if (const auto handler = AssignedEvents().OnDragDrop; handler.Assigned()) {
    TdvPoint p = point;
    handler(this, data, p);
  }
}

void TdvVisualObject::DragLeave() {
  if (!ChangeDragOver(false))
    return;
  if (const auto handler = AssignedEvents().OnDragLeave; handler.Assigned())
    handler(this);
}

bool TdvVisualObject::HintShow(THintInfo &info) {
  if (!m_show_hint)
    return false;
  const TPoint at = info.CursorPos;
  info.HintStr = m_hint;
  // The hint holds for a square around the cursor: at (100, 50) it runs from (90, 40) to (110,
  // 60).
  info.CursorRect = {at.X - 10, at.Y - 10, at.X + 10, at.Y + 10};
  return true;
}

void TdvVisualObject::DragEnd() {
  const TWeakRef<TdvVisualObject> self(this);
  if (m_drag_mode == dvDragAutomatic) {
    // MouseDown handed this press to the drag before setting m_pressed, so this release makes no
    // Click for it, but it still runs OnMouseUp, clears the flags and drops an automatic capture.
    MouseUp(mbLeft, TShiftState{ssLeft}, kNowhere, kNowhere, {kNowhere, kNowhere, 0, 1},
            {1, 0, 0, 0});
    if (!self)
      return;
  }
  if (const auto handler = AssignedEvents().OnDragEnd; handler.Assigned())
    handler(this);
}

void TdvVisualObject::Capture() {
  IdvScene *scene = Scene();
  if (!scene)
    return;
  scene->SetCaptured(this);
  // The window's capture may fail (no window, another grab); the object keeps the scene's.
  Guarded([&] { scene->CaptureWindowMouse(true); });
}

void TdvVisualObject::ReleaseCapture() {
  IdvScene *scene = Scene();
  if (!scene)
    return;
  scene->SetCaptured(nullptr);
  Guarded([&] { scene->CaptureWindowMouse(false); });
}

void TdvVisualObject::SetFocus() {
  IdvScene *scene = Scene();
  if (!m_can_focused || m_is_focused || !scene || scene->Focused() == this)
    return;
  // m_is_focused is not touched here; EnterFocus and KillFocus change it.
  scene->SetFocused(this);
}
