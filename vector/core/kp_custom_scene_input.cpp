// TkpCustomScene: the forms layer's key, character, mouse, wheel and leave entries, handed to the
// scene router with what is the scene's own: the window's focus, grid snapping, cursors, hints,
// the input method's window, dragging and resizing the owner form, and magnetic borders.

#include "vector/core/kp_custom_scene.h"

#include "forms/application.h"
#include "forms/form.h"
#include "forms/message_views.h"
#include "forms/screen.h"
#include "platform/messages.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Any style other than the two straight ones gets the diagonal cursor, matching MouseMove, whose
// last case changes both width and height.
TCursor ResizeCursor(TkpResizeStyle kind) {
  return kind == xrsHorz ? crSizeWE : kind == xrsVert ? crSizeNS : crSizeNWSE;
}

// The input method's font for a text in Font: its size taken as points on a screen of Ppi.
plat::ImeFont ImeFontOf(const TkpFont &font, int ppi) {
  plat::ImeFont out;
  out.family = font.Family();
  // The size loses its fraction before scaling: 12.7 at 96 pixels per inch counts as 12 and gives
  // 12 * 96 / 72 = 16 pixels. A screen that reports zero or less is taken as 96.
  const double height = std::trunc(static_cast<double>(font.Size())) * (ppi > 0 ? ppi : 96) / 72;
  if (height > 0) // not finite or not positive: the default size
    out.pixel_height = static_cast<int>(Round(std::min(height, 32767.0)));
  const TFontStyles styles = font.DrawnStyles();
  out.bold = (styles & fsBold) != 0;
  out.italic = (styles & fsItalic) != 0;
  return out;
}

} // namespace

// Truncation goes toward zero, so with a grid of 8 both 13.5 and 8 give 8, while -13.5 gives -8. A
// grid size of 0 counts as no grid, which also keeps the division from running on zero.
TkpPoint TkpCustomScene::Snapped(float x, float y) const {
  if (!m_snap_to_grid || m_snap_grid_size == 0)
    return {x, y};
  return {std::trunc(x / m_snap_grid_size) * m_snap_grid_size,
          std::trunc(y / m_snap_grid_size) * m_snap_grid_size};
}

TkpVisualObject *TkpCustomScene::ObjectByPoint(float x, float y) {
  return m_router.ObjectAt({x, y});
}

// --- keys --------------------------------------------------------------------------------------

void TkpCustomScene::KeyDown(uint16_t &Key, TShiftState Shift) {
  // The inherited handler may destroy the scene, so the weak reference is tested before a member
  // is touched. Key is passed by reference: a handler that sets it to 0 has used the key up, and
  // the router then does not hear of it.
  const TWeakRef<TkpCustomScene> self(this);
  Super::KeyDown(Key, Shift);
  if (self && Key != 0)
    SceneKeyDown(Key, u'\0', Shift);
}

void TkpCustomScene::KeyUp(uint16_t &Key, TShiftState Shift) {
  const TWeakRef<TkpCustomScene> self(this);
  Super::KeyUp(Key, Shift);
  if (self && Key != 0)
    SceneKeyUp(Key, u'\0', Shift);
}

void TkpCustomScene::KeyPress(WideChar &Key) {
  const TWeakRef<TkpCustomScene> self(this);
  // The order is the reverse of KeyDown: the router comes first, and the inherited handler gets
  // Key as the router left it. This entry carries no shift state, so the current one is asked of
  // the window system.
  m_router.KeyPress(Key, KeyboardShiftState(Application ? Application->WindowSystem() : nullptr));
  if (self)
    Super::KeyPress(Key);
}

void TkpCustomScene::SceneKeyDown(uint16_t key, char16_t key_char, TShiftState shift) {
  m_router.KeyDown(key, key_char, shift);
}

void TkpCustomScene::SceneKeyUp(uint16_t key, char16_t key_char, TShiftState shift) {
  m_router.KeyUp(key, key_char, shift);
}

// --- the input method ------------------------------------------------------------------------

void TkpCustomScene::ImeStartComposition() {
  TCustomForm *form = GetParentForm(this);
  if (!form || !form->Window())
    return;
  plat::ImePlacement placement;
  TkpPoint at{0, 0};
  // With no focused visual object the spot stays at the scene's own origin and the font keeps its
  // default.
  if (TkpVisualObject *focused = AsVisual(Focused())) {
    at = focused->LocalToAbsolute({0, 0});
    at = {std::trunc(at.X), std::trunc(at.Y)};
    if (auto *caret = dynamic_cast<IplTextCaret *>(focused)) {
      const TkpPoint local = caret->GetImeCaretPoint();
      // Origin and caret lose their fractions separately: an origin of 10.6 and a caret at 5.7
      // give 15, not the 16 that truncating the sum would give.
      at.X += std::trunc(local.X);
      at.Y += std::trunc(local.Y);
      if (const TkpFont *font = caret->GetImeFont())
        placement.font = ImeFontOf(*font, Screen ? Screen->PixelsPerInch() : 96);
    }
  }
  // Up to here the spot is in scene coordinates. The placement is handed to the form's window, so
  // both the spot and the scene's client area are shifted by the same offset.
  const TPoint offset = FormOffset();
  placement.spot = {plWholeCoord(at.X) + offset.X, plWholeCoord(at.Y) + offset.Y};
  const TRect client = ClientRect();
  placement.area = {client.Left + offset.X, client.Top + offset.Y, client.Right + offset.X,
                    client.Bottom + offset.Y};
  form->Window()->set_ime_placement(placement);
}

// --- the mouse -------------------------------------------------------------------------------

void TkpCustomScene::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TWeakRef<TkpCustomScene> self(this);
  Super::MouseDown(Button, Shift, X, Y);
  if (!self)
    return;
  Guarded(
      [&] {
        // Focus moves before the router sees the press. SetFocus can run handlers that end the
        // scene, hence the second test of self inside the body.
        if (!m_state.design_time && CanFocus())
          SetFocus();
        if (!self)
          return;
        // Both positions are kept: the raw one is the base for dragging and resizing the owner,
        // the snapped one is what the router, the wheel and the release work with.
        m_mouse_pos = {static_cast<float>(X), static_cast<float>(Y)};
        m_snapped_pos = Snapped(m_mouse_pos.X, m_mouse_pos.Y);
        // On a grip the cursor follows m_resize_kind, which MouseMove takes from the grip under
        // the pointer.
        if (m_router.Press(Button, Shift, m_snapped_pos, m_allow_drag) == TkpPressed::Grip)
          SetCursor(ResizeCursor(m_resize_kind));
      },
      this);
}

// Clears both modes without raising OnEndDragForm; MouseUp raises that event itself when it finds
// m_dragging still set.
void TkpCustomScene::EndFormDrag() {
  m_dragging = false;
  m_resizing = false;
}

void TkpCustomScene::MouseMove(TShiftState Shift, int X, int Y) {
  const TWeakRef<TkpCustomScene> self(this);
  Super::MouseMove(Shift, X, Y);
  if (!self)
    return;
  Guarded(
      [&] {
        TCursor cursor = m_default_cursor;
        // A one-shot mark, used up by the next move or release, whichever comes first. It has to
        // be handled before m_dragging and m_resizing are tested, or this move would still shift
        // the form.
        if (m_drag_ended) {
          m_drag_ended = false;
          EndFormDrag();
        }
        TWinControl *owner = OwnerControl();
        if (m_dragging && owner) {
          // The pointer is measured in the owner's client coordinates, which travel with the
          // owner, so m_drag_origin stays fixed. From origin 100 a pointer at 107 moves the form
          // by 7, after which the same screen point reads 100 again. When a magnetic border holds
          // the form back, the difference stays in the next reading, so a longer pull frees it.
          const TPoint now = owner->ScreenToClient(ClientToScreen({X, Y}));
          const int dx = plWholeCoord(now.X - m_drag_origin.X),
                    dy = plWholeCoord(now.Y - m_drag_origin.Y);
          TRect moved = OffsetRect(owner->BoundsRect(), dx, dy);
          TPoint at{moved.Left, moved.Top};
          if (m_magnetic_borders)
            GetMagBorders(moved, false, at);
          // The form keeps its own size while it moves.
          owner->SetBounds(at.X, at.Y, owner->Width(), owner->Height());
          // A move that drags the form ends here: the router does not hear of it and m_mouse_pos
          // keeps its old value.
          return;
        }
        if (m_resizing && owner) {
          // The distance since the last position is added to a running size: width 300 and a
          // pointer going from 200 to 206 give 306. The running size is kept in the scene rather
          // than read back from the owner, so it follows the pointer even if the owner settles on
          // another size.
          const int width = plWholeCoord(std::nearbyint(X - m_mouse_pos.X + m_resize_width));
          const int height = plWholeCoord(std::nearbyint(Y - m_mouse_pos.Y + m_resize_height));
          m_resize_width = width;
          m_resize_height = height;
          if (m_resize_kind == xrsHorz)
            owner->SetWidth(width);
          else if (m_resize_kind == xrsVert)
            owner->SetHeight(height);
          else
            owner->SetBounds(owner->Left(), owner->Top(), width, height);
          if (self)
            SetCursor(ResizeCursor(m_resize_kind));
          m_mouse_pos = {static_cast<float>(X), static_cast<float>(Y)};
          return;
        }
        m_mouse_pos = {static_cast<float>(X), static_cast<float>(Y)};
        m_snapped_pos = Snapped(m_mouse_pos.X, m_mouse_pos.Y);
        // The object's hint and cursor are read before it hears of the move; a captured move
        // changes neither.
        const TkpMoveTarget target = m_router.MoveTarget(m_snapped_pos);
        if (TkpVisualObject *object = target.object; object && !target.captured) {
          SetHint(object->ShowHint() ? object->Hint() : WideString());
          if (auto *grip = dynamic_cast<IplSizeGrip *>(object)) {
            // The style is remembered for the press and the resize that may follow. A grip's
            // cursor comes from this style, not from its own Cursor.
            m_resize_kind = grip->GetResizeStyle();
            cursor = ResizeCursor(m_resize_kind);
          } else {
            cursor = object->Cursor();
          }
        }
        if (m_router.Move(Shift, m_snapped_pos, target) && !target.captured)
          SetCursor(cursor);
      },
      this);
}

void TkpCustomScene::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TWeakRef<TkpCustomScene> self(this);
  Super::MouseUp(Button, Shift, X, Y);
  if (!self)
    return;
  Guarded(
      [&] {
        if (m_drag_ended) {
          m_drag_ended = false;
          EndFormDrag();
        }
        // Tells the router whether the release may still count after a form drag: it stays true
        // only if the owner stands exactly where BeginDrag found it. A form dragged away and back
        // to the same spot counts as not moved.
        bool allowed = true;
        if (m_dragging) {
          // Cleared before the event, so a handler that causes another mouse entry does not find
          // the drag still running.
          m_dragging = false;
          OnEndDragForm(this);
          if (!self)
            return;
          if (TWinControl *owner = OwnerControl())
            allowed = owner->Left() == m_owner_origin.X && owner->Top() == m_owner_origin.Y;
        }
        m_resizing = false;
        // At the last position the scene knew, as hit tests are.
        const TkpReleased released = m_router.Release(Button, Shift, m_snapped_pos, allowed);
        if (released == TkpReleased::Object || released == TkpReleased::Nothing)
          OnEndMouseUp(this);
      },
      this);
}

bool TkpCustomScene::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  const TWeakRef<TkpCustomScene> self(this);
  bool handled = Super::DoMouseWheel(Shift, WheelDelta, MousePos);
  if (!self || m_state.design_time)
    return handled;
  // MousePos goes only to the inherited method. The router gets the last snapped position and is
  // told whether the wheel was already handled.
  return m_router.Wheel(Shift, WheelDelta, m_snapped_pos, handled);
}

void TkpCustomScene::MouseLeave() {
  const TWeakRef<TkpCustomScene> self(this);
  Super::MouseLeave();
  if (self)
    DoMouseLeave();
}

void TkpCustomScene::DoMouseLeave() { m_router.Leave(); }

bool TkpCustomScene::HintShow(THintInfo &Info) {
  const TWeakRef<TkpCustomScene> self(this);
  bool show = Super::HintShow(Info);
  if (!self)
    return false;
  Info.HintStr.clear();
  const bool read = Guarded(
      [&] {
        // Snapped like a mouse move, so the hint comes from the same object that the move would
        // hit.
        const TkpPoint at =
            Snapped(static_cast<float>(Info.CursorPos.X), static_cast<float>(Info.CursorPos.Y));
        if (TkpVisualObject *object = ObjectByPoint(at.X, at.Y); object && object->ShowHint()) {
          Info.HintStr = object->Hint();
          Info.CursorRect = plWholeRect(object->GetAbsoluteRect());
        }
      },
      this);
  // If the body fails after the text was set, the hint would go out without its matching
  // rectangle, so the text is dropped and the result becomes false.
  if (!read)
    Info.HintStr.clear();
  return show && !Info.HintStr.empty();
}

// --- moving and resizing the owner form --------------------------------------------------------

void TkpCustomScene::BeginDrag() {
  // A parent whose Tag is 65535 keeps the drag from starting.
  if (Parent() && Parent()->Tag() == 65535)
    return;
  TWinControl *owner = OwnerControl();
  if (!owner)
    return;
  m_dragging = true;
  m_owner_origin = {owner->Left(), owner->Top()};
  // The raw position goes through screen coordinates because scene and owner have different client
  // origins. MouseMove compares against this point in the same way.
  const TPoint at = owner->ScreenToClient(
      ClientToScreen({static_cast<int>(m_mouse_pos.X), static_cast<int>(m_mouse_pos.Y)}));
  m_drag_origin = {static_cast<float>(at.X), static_cast<float>(at.Y)};
}

void TkpCustomScene::BeginResize() {
  TWinControl *owner = OwnerControl();
  if (!owner)
    return;
  m_resizing = true;
  // The owner's present size starts the running size; the next move adds its distance from
  // m_mouse_pos to it.
  m_resize_width = owner->Width();
  m_resize_height = owner->Height();
}

// Finds where the owner's top left corner should go. An edge sticks when it lies less than 15
// inside or less than 10 outside the border: with a left border at 0, both 14 and -9 become 0,
// while 15 and -10 stay. With clamp, any overhang is pulled back too.
void TkpCustomScene::GetMagBorders(TRect rect, bool clamp, TPoint &point) {
  TWinControl *owner = OwnerControl();
  const int width = owner ? owner->Width() : rect.Right - rect.Left;
  const int height = owner ? owner->Height() : rect.Bottom - rect.Top;
  auto snap = [&](const TRect &area) {
    if ((rect.Left < area.Left + 15 && rect.Left > area.Left - 10) ||
        (clamp && rect.Left < area.Left))
      rect.Left = area.Left;
    if ((rect.Top < area.Top + 15 && rect.Top > area.Top - 10) || (clamp && rect.Top < area.Top))
      rect.Top = area.Top;
    // The far edges are tested last and win over the near ones. They place the corner from the
    // owner's size: a right edge at 1910 near a border at 1920, with width 400, gives a left of
    // 1520.
    if ((rect.Bottom > area.Bottom - 15 && rect.Bottom < area.Bottom + 10) ||
        (clamp && rect.Bottom > area.Bottom))
      rect.Top = area.Bottom - height;
    if ((rect.Right > area.Right - 15 && rect.Right < area.Right + 10) ||
        (clamp && rect.Right > area.Right))
      rect.Left = area.Right - width;
  };
  if (Screen) {
    // The work area comes first and the whole desktop second, so the desktop has the last word
    // where both match. Without a Screen the point is simply the corner of rect.
    snap(Screen->MonitorFromRect(rect).WorkareaRect);
    snap(Screen->DesktopRect());
  }
  point = {rect.Left, rect.Top};
}
