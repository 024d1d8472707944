// TdvScene's input: picking through the canvas's rays, the mouse with hover and capture, the
// wheel's walk up the tree, keys and characters to the focused object, Tab across the focusable
// objects, hints, and dragging or resizing the owner form.
//
// Hovered, captured and focused objects are weak: any handler may free its object, another one
// or the scene, so every step looks them up again (and checks the scene) after each call out.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/message_views.h"
#include "platform/window.h"
#include "rtl/failure.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_scene_window.h"
#include "scene3d/dv_visual_object.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_visual_object.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kRigTag = 65534;
constexpr float kFarthest = 65535;

// A window coordinate as a whole pixel, whatever the float.
int WholePixel(float value) {
  return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e9f, 1e9f)) : 0;
}

// Whether Object is Branch or lies in it.
bool Contains(const TdvVisualObject *branch, const TdvVisualObject *object) {
  for (; object; object = object->VisualParent())
    if (object == branch)
      return true;
  return false;
}

TShiftState CurrentShiftState() {
  return KeyboardShiftState(Application ? Application->WindowSystem() : nullptr);
}

} // namespace

// --- picking ------------------------------------------------------------------------------------

TdvVisualObject *TdvScene::PickRoot(TdvVisualObject *root, float x, float y) {
  float distance = kFarthest;
  if (TdvVisualObject *hit = root->FindObjectAt(x, y, true, distance))
    return hit;
  distance = kFarthest;
  return root->FindObjectAt(x, y, false, distance);
}

TdvVisualObject *TdvScene::ObjectByPoint(float x, float y) {
  if (!m_canvas)
    return nullptr;
  const bool designing = IsDesigning();
  TdvVisualObject *root = Root();
  // Later roots are drawn over earlier ones, so the first one from the end that has an object
  // there answers.
  for (size_t i = m_roots.size(); i-- > 0;) {
    TdvObject *object = m_roots[i];
    if (!object || !object->IsVisual())
      break;
    auto *visual = static_cast<TdvVisualObject *>(object);
    if (visual->Tag() == kRigTag || (!designing && !visual->Visible()) ||
        (designing && visual->Locked()))
      continue;
    if (TdvVisualObject *hit = PickRoot(visual, x, y); hit && hit != root)
      return hit;
  }
  if (root && root->HitTest() && !designing && !m_allow_drag)
    return root;
  return nullptr;
}

TdvScene::LocalInput TdvScene::LocalOf(TdvVisualObject *object, const TdvPoint &at) const {
  LocalInput local{};
  const TdvPoint point = object->AbsoluteToLocal(at);
  local.x = point.X;
  local.y = point.Y;
  if (m_canvas) {
    TdvVector pos, dir;
    m_canvas->Pick(object->ScreenPixel(), at.X, at.Y, pos, dir);
    pos.W = 1;
    dir.W = 0;
    local.ray_pos = object->AbsoluteToLocalVector(pos);
    local.ray_dir = object->AbsoluteToLocalVector(dir);
  }
  return local;
}

TdvPoint TdvScene::Snapped(const TdvPoint &point) const {
  if (!m_snap_to_grid || !(m_grid_step > 0))
    return point;
  return {std::trunc(point.X / m_grid_step) * m_grid_step,
          std::trunc(point.Y / m_grid_step) * m_grid_step, 0};
}

TdvVisualObject *TdvScene::Hovered() const { return m_hovered.Get(); }

void TdvScene::SetHovered(TdvVisualObject *object) {
  TdvVisualObject *old = m_hovered.Get();
  if (old == object)
    return;
  m_hovered = object;
  const TWeakRef<TdvVisualObject> next(object);
  const TWeakRef<TdvScene> self(this);
  if (old)
    Guarded([&] { old->MouseLeave(); }, this);
  if (self && next && m_hovered == next)
    next.Get()->MouseEnter();
}

// --- the mouse ----------------------------------------------------------------------------------

void TdvScene::CaptureWindowMouse(bool value) { SetMouseCapture(value); }

TdvPoint TdvScene::ClientToScreenPoint(const TdvPoint &point) const {
  const TPoint at = ClientToScreen({WholePixel(point.X), WholePixel(point.Y)});
  return {static_cast<float>(at.X), static_cast<float>(at.Y), 0};
}

void TdvScene::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TWeakRef<TdvScene> self(this);
  Super::MouseDown(Button, Shift, X, Y);
  if (!self || !m_canvas)
    return;
  Guarded(
      [&] {
        if (!IsDesigning() && CanFocus())
          SetFocus();
        if (!self || !m_canvas)
          return;
        m_mouse = {static_cast<float>(X), static_cast<float>(Y), 0};
        m_previous_snapped = m_snapped;
        m_snapped = Snapped(m_mouse);
        if (TdvVisualObject *object = ObjectByPoint(m_snapped.X, m_snapped.Y)) {
          const LocalInput local = LocalOf(object, m_mouse);
          object->MouseDown(Button, Shift, local.x, local.y, local.ray_pos, local.ray_dir);
        } else if (m_allow_drag && Button == mbLeft) {
          BeginDrag();
        }
      },
      this);
}

void TdvScene::MouseMove(TShiftState Shift, int X, int Y) {
  const TWeakRef<TdvScene> self(this);
  Super::MouseMove(Shift, X, Y);
  if (!self || !m_canvas)
    return;
  Guarded(
      [&] {
        TCustomForm *form = GetParentForm(this);
        if (m_form_drag && form) {
          const TPoint now = form->ScreenToClient(ClientToScreen({X, Y}));
          // The form keeps its own size while it moves.
          form->SetBounds(form->Left() + (now.X - m_drag_origin.X),
                          form->Top() + (now.Y - m_drag_origin.Y), form->Width(), form->Height());
          return;
        }
        if (m_form_resize && form) {
          m_resize_width += WholePixel(X - m_mouse.X);
          m_resize_height += WholePixel(Y - m_mouse.Y);
          form->SetBounds(form->Left(), form->Top(), m_resize_width, m_resize_height);
          m_mouse = {static_cast<float>(X), static_cast<float>(Y), 0};
          return;
        }
        m_mouse = {static_cast<float>(X), static_cast<float>(Y), 0};
        m_snapped = Snapped(m_mouse);
        if (TdvVisualObject *captured = Captured()) {
          const LocalInput local = LocalOf(captured, m_mouse);
          captured->MouseMove(Shift, local.x, local.y, 0, 0, local.ray_pos, local.ray_dir);
        } else if (TdvVisualObject *object = ObjectByPoint(m_snapped.X, m_snapped.Y)) {
          SetCursor(object->Cursor());
          const TWeakRef<TdvVisualObject> target(object);
          SetHovered(object);
          if (self && target) {
            const LocalInput local = LocalOf(object, m_mouse);
            object->MouseMove(Shift, local.x, local.y, 0, 0, local.ray_pos, local.ray_dir);
          }
        } else {
          SetHovered(nullptr);
          if (self)
            SetCursor(m_saved_cursor);
        }
        if (self)
          m_previous_snapped = m_snapped;
      },
      this);
}

void TdvScene::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TWeakRef<TdvScene> self(this);
  Super::MouseUp(Button, Shift, X, Y);
  if (!self || !m_canvas)
    return;
  Guarded(
      [&] {
        if (m_form_drag) {
          m_form_drag = false;
          SetMouseCapture(false);
        }
        if (m_form_resize) {
          m_form_resize = false;
          OnEndDragForm(this);
          if (!self)
            return;
          SetMouseCapture(false);
        }
        if (TdvVisualObject *captured = Captured()) {
          // Hover stood still while the object held the capture; a release away from it must
          // not count as a click on it, so the object leaves first.
          if (captured->IsMouseOver() &&
              !Contains(captured, ObjectByPoint(m_snapped.X, m_snapped.Y))) {
            const TWeakRef<TdvVisualObject> held(captured);
            SetHovered(nullptr);
            captured = held.Get();
            if (!self || !captured)
              return;
          }
          const LocalInput local = LocalOf(captured, m_mouse);
          captured->MouseUp(Button, Shift, local.x, local.y, local.ray_pos, local.ray_dir);
          return;
        }
        if (TdvVisualObject *object = ObjectByPoint(m_snapped.X, m_snapped.Y)) {
          const LocalInput local = LocalOf(object, m_mouse);
          object->MouseUp(Button, Shift, local.x, local.y, local.ray_pos, local.ray_dir);
          if (!self)
            return;
        }
        OnEndMouseUp(this);
      },
      this);
}

bool TdvScene::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  const TWeakRef<TdvScene> self(this);
  bool handled = Super::DoMouseWheel(Shift, WheelDelta, MousePos);
  if (!self || !m_canvas)
    return handled;
  Guarded(
      [&] {
        if (TdvVisualObject *captured = Captured()) {
          captured->MouseWheel(Shift, WheelDelta, handled);
          return;
        }
        // Up the visual parents until one handles it; a handler may free the object or its
        // parent, so the next one is held weakly across the call.
        TdvVisualObject *object = ObjectByPoint(m_snapped.X, m_snapped.Y);
        while (object && !handled) {
          const TWeakRef<TdvVisualObject> parent(object->VisualParent());
          object->MouseWheel(Shift, WheelDelta, handled);
          if (!self)
            return;
          object = parent.Get();
        }
      },
      this);
  return handled;
}

void TdvScene::MouseLeave() {
  const TWeakRef<TdvScene> self(this);
  Super::MouseLeave();
  if (self)
    SetHovered(nullptr);
}

bool TdvScene::HintShow(THintInfo &Info) {
  const TWeakRef<TdvScene> self(this);
  const bool show = Super::HintShow(Info);
  if (!self)
    return false;
  Info.HintStr.clear();
  Guarded(
      [&] {
        const float x = static_cast<float>(Info.CursorPos.X);
        const float y = static_cast<float>(Info.CursorPos.Y);
        if (TdvVisualObject *object = ObjectByPoint(x, y))
          object->HintShow(Info);
      },
      this);
  return show && !Info.HintStr.empty();
}

// --- the input method ---------------------------------------------------------------------------

void TdvScene::ImeStartComposition() {
  Guarded(
      [&] {
        TPoint at{0, 0};
        if (TdvVisualObject *focused = Focused()) {
          const TdvPoint corner = focused->LocalToAbsolute(
              {-focused->Width() / 2, -focused->Height() / 2, -focused->Depth() / 2});
          at = {WholePixel(std::trunc(corner.X)), WholePixel(std::trunc(corner.Y))};
        }
        // Keys come to the scene's own window or to its form's, so both learn the place.
        const TRect client = ClientRect();
        if (m_window) {
          plat::ImePlacement placement;
          placement.spot = {at.X, at.Y};
          placement.area = {client.Left, client.Top, client.Right, client.Bottom};
          m_window->set_ime_placement(placement);
        }
        TCustomForm *form = GetParentForm(this);
        if (form && form->Window()) {
          const TPoint offset = FormOffset();
          plat::ImePlacement placement;
          placement.spot = {at.X + offset.X, at.Y + offset.Y};
          placement.area = {client.Left + offset.X, client.Top + offset.Y, client.Right + offset.X,
                            client.Bottom + offset.Y};
          form->Window()->set_ime_placement(placement);
        }
      },
      this);
}

// --- the owner form -----------------------------------------------------------------------------

void TdvScene::BeginDrag() {
  TCustomForm *form = GetParentForm(this);
  if (!form)
    return;
  m_form_drag = true;
  m_drag_origin =
      form->ScreenToClient(ClientToScreen({WholePixel(m_mouse.X), WholePixel(m_mouse.Y)}));
}

void TdvScene::BeginResize() {
  TCustomForm *form = GetParentForm(this);
  if (!form)
    return;
  m_form_resize = true;
  m_resize_width = form->Width();
  m_resize_height = form->Height();
}

// --- keys
// -----------------------------------------------------------------------------------------

TDialogCodes TdvScene::WantedKeys() const { return dlgcWantArrows | dlgcWantTab | dlgcWantChars; }

void TdvScene::RouteKey(uint16_t &key, char16_t key_char, TShiftState shift) {
  if (key == 9 && Root()) {
    MoveFocusByTab(!shift.Contains(ssShift));
    key = 0;
    return;
  }
  if (TdvVisualObject *focused = Focused())
    focused->KeyDown(key, key_char, shift);
}

void TdvScene::MoveFocusByTab(bool forward) {
  TdvVisualObject *root = Root();
  if (!root)
    return;
  std::vector<TObject *> list;
  root->AddVisibleToList(list);
  const int count = static_cast<int>(list.size());
  if (count == 0)
    return;
  // Where the focus is: the focused object, or the 2D object focused inside it when it is a
  // layer.
  TdvVisualObject *focused_object = Focused();
  TObject *focused = focused_object;
  if (focused_object)
    if (TObject *inner = focused_object->FocusedLayerObject())
      focused = inner;
  const auto at = std::find(list.begin(), list.end(), focused);
  // Without a focused entry the search starts at the first entry (Tab) or the last (Shift+Tab).
  const int from =
      focused && at != list.end() ? static_cast<int>(at - list.begin()) : (forward ? -1 : count);
  // Every entry after the focus, then around from the other end up to it, whatever the list's
  // length (a list of two moves forward too).
  for (int step = 1; step <= count; ++step) {
    const int i = ((forward ? from + step : from - step) % count + count) % count;
    TObject *entry = list[i];
    if (entry == focused)
      continue;
    if (auto *object = dynamic_cast<TdvVisualObject *>(entry)) {
      if (object->Visible() && object->CanFocused()) {
        object->SetFocus();
        return;
      }
    } else if (auto *item = dynamic_cast<TkpVisualObject *>(entry)) {
      if (item->CheckParentVisible() && item->CanFocused()) {
        // The layer hosting the object takes the scene's focus for it.
        item->SetFocus();
        return;
      }
    }
  }
}

void TdvScene::KeyDown(uint16_t &Key, TShiftState Shift) {
  const TWeakRef<TdvScene> self(this);
  Guarded([&] { RouteKey(Key, u'\0', Shift); }, this);
  if (self)
    Super::KeyDown(Key, Shift);
}

void TdvScene::KeyUp(uint16_t &Key, TShiftState Shift) {
  const TWeakRef<TdvScene> self(this);
  Guarded(
      [&] {
        char16_t key_char = 0;
        if (TdvVisualObject *focused = Focused())
          focused->KeyUp(Key, key_char, Shift);
      },
      this);
  if (self)
    Super::KeyUp(Key, Shift);
}

void TdvScene::KeyPress(WideChar &Key) {
  const TWeakRef<TdvScene> self(this);
  Guarded(
      [&] {
        // Ctrl+C, V, X and Z arrive as their control characters; objects see the letters.
        char16_t key_char = Key;
        switch (Key) {
        case 3:
          key_char = u'c';
          break;
        case 22:
          key_char = u'v';
          break;
        case 24:
          key_char = u'x';
          break;
        case 26:
          key_char = u'z';
          break;
        case 13:
          return; // Enter reaches objects as a key only
        default:
          break;
        }
        uint16_t key = 0;
        RouteKey(key, key_char, CurrentShiftState());
      },
      this);
  if (self)
    Super::KeyPress(Key);
}
