// TkpVisualObject: hit testing, mouse, wheel and keys, focus, drag and drop, the context menu.
// Points given to hit tests and drag operations are scene points; those given to the mouse
// operations are local. Handlers may free the object: each operation stops once it is gone.

#include "vector/core/kp_visual_object.h"

#include "platform/window.h"
#include "rtl/class_info.h"
#include "rtl/numbers.h"
#include "util/file_utils.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_script_binding.h"
#include "vector/core/kp_visual_object_internal.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_position.h"

#include <cmath>

using namespace kp_visual_detail;

namespace {

constexpr uint16_t kMenuKey = 93;
constexpr int kShiftKey = 0x10;
// The longest side of the picture dragged along; larger screenshots are scaled down to it.
constexpr int kMaxDragImage = 512;

bool DesignTime(IplScene *scene) { return scene && scene->GetDesignTime(); }

} // namespace

// --- hit testing ---------------------------------------------------------------------------------

bool TkpVisualObject::PointInObject(float x, float y) {
  // Outside the bounding rectangle (kept with the matrix) the answer is known at once.
  const TkpRect bounds = GetAbsoluteRect();
  // Written as a negation so that a coordinate that is not a number counts as outside.
  if (!(x >= bounds.Left && x <= bounds.Right && y >= bounds.Top && y <= bounds.Bottom))
    return false;
  // A matrix that cannot be inverted (a scale of 0) has no inside. The inverse is read in place:
  // this runs for every object under the pointer on every move.
  if (m_absolute_stale || m_inverse_stale)
    InvertAbsoluteMatrix();
  if (m_singular)
    return false;
  const TkpMatrix &m = m_inverse;
  // Takes the scene point into local coordinates. For an object at 100, 50 with scale 2 the
  // inverse has m11 = 0.5 and m31 = -50, so x = 120 gives 60 - 50 = 10.
  const float px = x * m.m11 + y * m.m21 + m.m31;
  const float py = x * m.m12 + y * m.m22 + m.m32;
  return px > 0 && px < m_width && py > 0 && py < m_height; // edges are outside
}

TkpVisualObject *TkpVisualObject::ObjectByPoint(float x, float y) {
  const bool design = DesignTime(Scene());
  if (!design && (!m_visible || !(m_enabled_stale ? GetAbsoluteEnabled() : m_absolute_enabled)))
    return nullptr; // the whole branch is hidden from the mouse
  // Without clipping, children may reach beyond this object and are searched even when the point
  // is outside it.
  if (m_clip_children && !PointInObject(x, y))
    return nullptr;
  // From the last child to the first, so among overlapping siblings the later one wins. This
  // object answers only if none of its children does.
  for (int i = ChildrenCount(); i-- > 0;)
    if (TkpObject *object = Children(i); object && object->IsVisual()) {
      auto *child = static_cast<TkpVisualObject *>(object);
      // A branch where nothing takes hits is passed over without a walk; the overrides of
      // ObjectByPoint, too, only ever answer an object whose hit test is on.
      if (design || (child->m_visible && (child->m_hit_test || child->TakesHitsBelow())))
        if (TkpVisualObject *found = child->ObjectByPoint(x, y))
          return found;
    }
  // At design time hidden and disabled objects can be found too; the lock and m_design_hide decide
  // instead of the hit test.
  const bool hit = design ? !m_locked && !m_design_hide : m_hit_test;
  return hit && PointInObject(x, y) ? this : nullptr;
}

bool TkpVisualObject::TakesHitsBelow() {
  // The answer is kept until the generation moves on, so repeated searches of an unchanged tree
  // cost one comparison here.
  const uint64_t now = HitTreeGeneration();
  if (m_hits_checked_at == now)
    return m_hits_below;
  bool found = false;
  for (int i = 0; i < ChildrenCount() && !found; ++i)
    if (TkpObject *object = Children(i); object && object->IsVisual()) {
      auto *child = static_cast<TkpVisualObject *>(object);
      // Visibility is not looked at: a hidden child with its hit test on still gives true. That
      // costs only a walk, since ObjectByPoint checks visibility itself.
      found = child->m_hit_test || child->TakesHitsBelow();
    }
  m_hits_below = found;
  m_hits_checked_at = now;
  return found;
}

TkpVisualObject *TkpVisualObject::FindTarget(const TkpPoint &point, const TkpDragObject &data) {
  // Stays null unless the search runs to its end and assigns a result.
  TkpVisualObject *found = nullptr;
  Guarded([&] { found = TargetAt(point, data); }, this);
  return found;
}

TkpVisualObject *TkpVisualObject::TargetAt(const TkpPoint &point, const TkpDragObject &data) {
  const bool design = DesignTime(Scene());
  if (!design && !m_visible)
    return nullptr;
  // Only controls are refused for being disabled.
  if (!design && dynamic_cast<TkpControl *>(this) && !GetAbsoluteEnabled())
    return nullptr;
  // DragOver runs handlers, the children's included, so this object can vanish in the middle of
  // its own loop.
  const TWeakRef<TkpVisualObject> self(this);
  if (!m_clip_children || PointInObject(point.X, point.Y))
    for (int i = ChildrenCount(); i-- > 0;)
      if (TkpObject *object = Children(i); object && object->IsVisual()) {
        auto *child = static_cast<TkpVisualObject *>(object);
        if (child->m_visible || design)
          if (TkpVisualObject *found = child->TargetAt(point, data))
            return found;
        // Checked after each child, before the loop reads the child list or any other member
        // again.
        if (!self.Get())
          return nullptr;
      }
  bool accept = false;
  DragOver(data, point, accept); // asked of every object the search reaches
  if (!self.Get())
    return nullptr;
  // Accepting is not enough: with its hit test off, or with the point elsewhere, the object is
  // passed over and its parent is asked next.
  return accept && m_hit_test && PointInObject(point.X, point.Y) ? this : nullptr;
}

// --- mouse -------------------------------------------------------------------------------------

void TkpVisualObject::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpVisualObject> self(this);
  IplScene *scene = Scene();
  Guarded([&] {
    // The focus is asked for before the press handler runs. Focus handlers may free the object,
    // hence the check that follows.
    if (!DesignTime(scene) && m_can_focused && !m_is_focused && scene &&
        scene->GetFocused() != this)
      SetFocus();
    if (!self.Get())
      return;
    // A press may start a widget drag: its routine leaves the drag alone.
    const auto script = [&] {
      return RunHandler(TkpHandler::OnMouseDown_,
                        {ObjectToVariant(this), int32_t(button), int32_t(shift.Bits()), x, y},
                        false);
    };
    // A false result ends the press here: no menu, no capture and no click state.
    if (!FireHandler(OnMouseDown, script, button, shift, x, y))
      return;
    // Read again, because the handler may have taken the object out of its scene or into another.
    scene = Scene();
    if (button == mbRight) {
      // The context menu only; no press, no capture.
      if (scene)
        ContextMenu(scene->LocalToScreen(LocalToAbsolute({x, y})));
      return;
    }
    // With the capture held, the release comes back to this object even if the pointer has left
    // it; MouseUp gives it up.
    if (m_auto_capture)
      Capture();
    // A double press does not set m_pressed, so the release that follows makes no further Click.
    // The flag is set before DblClick, as the handler may free the object.
    if (shift.Contains(ssDouble)) {
      m_double_clicked = true;
      DblClick();
    } else if (button == mbLeft) {
      m_pressed = true;
    }
  });
}

void TkpVisualObject::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  Guarded([&] {
    FireHandler(OnMouseMove, TkpHandler::OnMouseMove_,
                {ObjectToVariant(this), int32_t(shift.Bits()), x, y, dx, dy}, shift, x, y, dx, dy);
  });
}

void TkpVisualObject::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    // Comes before the handler, so a capture the handler takes for itself is not dropped again.
    ReleaseCapture();
    if (!FireHandler(OnMouseUp, TkpHandler::OnMouseUp_,
                     {ObjectToVariant(this), int32_t(button), int32_t(shift.Bits()), x, y}, button,
                     shift, x, y))
      return;
    // Edges count here: a release on the border still clicks.
    if (m_pressed && !m_double_clicked && x >= 0 && x <= m_width && y >= 0 && y <= m_height) {
      // Cleared before Click, so a release arriving from within the click handler does not click a
      // second time.
      m_pressed = false;
      if (m_click_allowed)
        Click();
    }
  });
  // Outside the guarded block, so the flags are cleared even when the handler ended that block
  // early, and the next press starts fresh.
  if (self.Get()) {
    m_pressed = false;
    m_double_clicked = false;
  }
}

void TkpVisualObject::Click() {
  // With no active window system the key cannot be asked for, and the click goes ahead.
  if (plat::WindowSystem *keys = plat::active_window_system(); keys && keys->is_key_down(kShiftKey))
    return; // Shift held: no click
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] { FireHandler(OnClick, TkpHandler::OnClick_); });
  // Looked at only after the click handler, which may have freed the object or changed its sound.
  if (self.Get() && !ClickSound().empty() && OnClickSound)
    Guarded([&] { OnClickSound(this); }, this); // the sound is the handler's business
}

void TkpVisualObject::DblClick() {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] { FireHandler(OnDblClick, TkpHandler::OnDblClick_); });
  // The presses that make up the double click may have started a widget drag; it ends here.
  if (self.Get())
    if (IplScene *scene = Scene())
      scene->EndWidgetDrag();
}

void TkpVisualObject::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  Guarded([&] {
    // This handler takes the wheel over entirely: the routines below do not run, and handled is
    // left as it sets it.
    if (OnMouseWheel) {
      IplScene *scene = Scene();
      TkpPoint position = scene ? scene->GetMousePos() : TkpPoint{};
      OnMouseWheel(this, shift, wheel_delta, position, handled);
      return;
    }
    const TWeakRef<TkpVisualObject> self(this);
    // Routines get the direction and not the distance: a delta of 120 arrives as 1 and one of -240
    // as -1.
    const int32_t direction = wheel_delta > 0 ? 1 : -1;
    if (!HandlerName(TkpHandler::OnMouseWheel_).empty()) {
      RunHandler(TkpHandler::OnMouseWheel_,
                 {ObjectToVariant(this), int32_t(shift.Bits()), direction}, true);
      // The routine is not handed this flag, so having one at all marks the wheel as used.
      handled = true;
    }
    if (!self.Get())
      return;
    if (wheel_delta > 0 && !HandlerName(TkpHandler::OnMouseWheelUp_).empty()) {
      RunHandler(TkpHandler::OnMouseWheelUp_, {ObjectToVariant(this)}, true);
      handled = true;
    } else if (wheel_delta < 0 && !HandlerName(TkpHandler::OnMouseWheelDown_).empty()) {
      RunHandler(TkpHandler::OnMouseWheelDown_, {ObjectToVariant(this)}, true);
      handled = true;
    }
  });
}

void TkpVisualObject::MouseEnter() {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    // Set before the triggers, so that whatever they start already sees the new state.
    m_is_mouse_over = true;
    StateTriggers("IsMouseOver");
    if (!self.Get())
      return;
    if (!FireHandler(OnMouseEnter, TkpHandler::OnMouseEnter_))
      return;
    TkpVisualObject *panel = TooltipPanel();
    // The cast of a null panel is null too, so an object without a tooltip panel also stops here.
    if (!dynamic_cast<IkpControlBase *>(panel))
      return;
    if (TComponent *core = Core(); core && TooltipPanelAutoSetCore()) {
      panel->SetCore(core);
      if (TooltipPanelAutoSetChildrenCore())
        panel->SetChildrenCore(core);
    }
    // Relative to this object's own position: at 40, 30 with offsets 5 and 20 the panel goes to
    // 45, 50 and keeps its size.
    if (TooltipPanelAutoJustPosition())
      panel->SetBounds(m_position->X() + TooltipPanelOffsetX(),
                       m_position->Y() + TooltipPanelOffsetY(), panel->Width(), panel->Height());
    FadeTooltip(1, TooltipPanelFadeInDuration());
  });
}

void TkpVisualObject::MouseLeave() {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    m_is_mouse_over = false;
    StateTriggers("IsMouseOver");
    if (!self.Get())
      return;
    if (!FireHandler(OnMouseLeave, TkpHandler::OnMouseLeave_))
      return;
    // The panel is only faded out. A fade in that is still running is taken over where it stands
    // when the duration is long enough to animate.
    if (dynamic_cast<IkpControlBase *>(TooltipPanel()))
      FadeTooltip(0, TooltipPanelFadeOutDuration());
  });
}

// Serves both directions of a state: callers change the flag first and then name it here. Starting
// the animation may free the object, so the effect is applied only if it is still there.
void TkpVisualObject::StateTriggers(const char *trigger) {
  const TWeakRef<TkpVisualObject> self(this);
  StartTriggerAnimation(this, trigger);
  if (self.Get())
    ApplyTriggerEffect(this, trigger);
}

// --- the context menu ----------------------------------------------------------------------------

void TkpVisualObject::ContextMenu(const TkpPoint &screen_point) {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    if (TPopupMenu *menu = PopupMenu()) {
      TkpPoint point = screen_point; // a routine may move it
      if (!HandlerName(TkpHandler::OnPopupMenu_).empty())
        RunPointHandler(TkpHandler::OnPopupMenu_, point, nullptr);
      // The routine may have replaced or removed the menu, so the pointer read before it is not
      // used again.
      if (!self.Get() || !(menu = PopupMenu()))
        return;
      // Lets the menu's handlers find out which object it was opened for.
      menu->SetPopupComponent(this);
      menu->Popup(static_cast<int>(Round(point.X)), static_cast<int>(Round(point.Y)));
    } else if (auto *popup = dynamic_cast<IkpPopup *>(Popup())) {
      popup->SetStaysOpen(false); // a context popup closes when something else is clicked
      popup->PopupModal();
    } else {
      // Nothing was opened, so a widget drag in progress is left alone.
      return;
    }
    if (self.Get())
      if (IplScene *scene = Scene())
        scene->EndWidgetDrag();
  });
}

void TkpVisualObject::Capture() {
  if (IplScene *scene = Scene())
    scene->SetCaptured(this);
}

void TkpVisualObject::ReleaseCapture() {
  // Only this object's own capture is given up; one held by another object stays.
  if (IplScene *scene = Scene(); scene && scene->GetCaptured() == this)
    scene->SetCaptured(nullptr);
}

// --- keys --------------------------------------------------------------------------------------

void TkpVisualObject::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  Guarded([&] {
    // A 200 by 40 object opens it at its local point 100, 20, taken through scene to screen
    // coordinates just as for a right click.
    if (key == kMenuKey) {
      // The menu key opens the context menu at the centre; it is no key event.
      if (IplScene *scene = Scene())
        ContextMenu(scene->LocalToScreen(LocalToAbsolute({m_width / 2, m_height / 2})));
      return;
    }
    FireHandler(OnKeyDown, TkpHandler::OnKeyDown_,
                {ObjectToVariant(this), int32_t(key), int32_t(key_char), int32_t(shift.Bits())},
                key, key_char, shift);
  });
}

void TkpVisualObject::KeyUp(uint16_t &key, char16_t &key_char, TShiftState shift) {
  Guarded([&] {
    FireHandler(OnKeyUp, TkpHandler::OnKeyUp_,
                {ObjectToVariant(this), int32_t(key), int32_t(key_char), int32_t(shift.Bits())},
                key, key_char, shift);
  });
}

void TkpVisualObject::DialogKey(uint16_t &key, TShiftState shift) {
  // The children as they are now, held weakly: a handler may change the tree.
  std::vector<TWeakRef<TkpVisualObject>> children;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      children.emplace_back(static_cast<TkpVisualObject *>(child));
  for (const auto &ref : children) {
    // The key is passed by reference: a child that sets it to 0 has used it, and the remaining
    // children are not asked.
    if (key == 0)
      return;
    TkpVisualObject *child = ref.Get();
    // The object's own flags are enough, as its ancestors below the starting object passed the
    // same test on the way down.
    if (child && child->m_visible && child->m_enabled)
      Guarded([&] { child->DialogKey(key, shift); }, child);
  }
}

// --- focus -------------------------------------------------------------------------------------

void TkpVisualObject::SetFocus() {
  if (!m_can_focused)
    return;
  const TWeakRef<TkpVisualObject> self(this);
  if (OnCanFocused) {
    // Starts as true, so a handler that leaves it alone allows the focus.
    bool can = true;
    Guarded([&] { OnCanFocused(this, can); }, this);
    if (!can || !self.Get())
      return;
  }
  // The scene makes the change; m_is_focused is not touched here but in EnterFocus and KillFocus.
  if (IplScene *scene = Scene())
    scene->SetFocused(this);
}

void TkpVisualObject::EnterFocus() {
  if (!m_can_focused)
    return;
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    // From the nearest ancestor outwards, until one of them answers true.
    for (TkpVisualObject *o = VisualParent(); o; o = o->VisualParent())
      if (o->EnterFocusChildren(this))
        break;
    if (!self.Get())
      return;
    m_is_focused = true;
    RecalcUpdateRect();
    Repaint(); // the area with room for the focus frame
    // The handler call stands first in the condition, so it runs even where the focus effect is
    // switched off.
    if (FireHandler(OnEnterFocus, TkpHandler::OnEnterFocus_) && !m_disable_focus_effect &&
        !GlobalDisableFocusEffect)
      StateTriggers("IsFocused");
  });
}

void TkpVisualObject::KillFocus() {
  if (!m_can_focused)
    return;
  Guarded([&] {
    RecalcUpdateRect();
    Repaint(); // still with the focus frame's room
    m_is_focused = false;
    // Worked out a second time with the flag down, so later repaints no longer include the frame's
    // room.
    RecalcUpdateRect();
    if (FireHandler(OnKillFocus, TkpHandler::OnKillFocus_) && !m_disable_focus_effect &&
        !GlobalDisableFocusEffect)
      StateTriggers("IsFocused");
  });
}

// --- drag and drop -------------------------------------------------------------------------------

WideString TkpVisualObject::DropText(const TkpDragObject &data) {
  if (data.Files.empty())
    return data.Data.ToWideString();
  // The paths that still name something, joined by "|".
  WideString text;
  // Of a.txt, a missing b.txt and c.txt this makes "a.txt|c.txt". The separator is added only once
  // there is text before it, and if no path exists the result is empty.
  for (const WideString &path : data.Files)
    if (!path.empty() && (FileExistsWide(path) || FolderExistsWide(path))) {
      if (!text.empty())
        text += u'|';
      text += path;
    }
  return text;
}

void TkpVisualObject::DragEnter(const TkpDragObject &data, const TkpPoint &point) {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    m_is_drag_over = true;
    Repaint();
    StateTriggers("IsDragOver");
    if (!self.Get())
      return;
    // The drop text looks at the disk: made only for a routine.
    const auto script = [&] {
      // Without a routine the answer is true at once, and the drop text is not made.
      return HandlerName(TkpHandler::OnDragEnter_).empty() ||
             RunDropHandler(TkpHandler::OnDragEnter_, point, DropText(data));
    };
    FireHandler(OnDragEnter, script, data, point);
  });
}

void TkpVisualObject::DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    // The property gives the first answer and OnDragOver may change it. If a routine is set as
    // well, the property is read again after it and replaces what OnDragOver decided.
    accept = m_accept_file_drag_drop;
    if (OnDragOver)
      OnDragOver(this, data, point, accept);
    if (self.Get() && !HandlerName(TkpHandler::OnDragOver_).empty()) {
      RunDropHandler(TkpHandler::OnDragOver_, point, DropText(data));
      if (self.Get())
        accept = m_accept_file_drag_drop; // a routine decides through the property
    }
  });
}

void TkpVisualObject::DragDrop(const TkpDragObject &data, const TkpPoint &point) {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    m_is_drag_over = false;
    Repaint();
    StateTriggers("IsDragOver");
    if (!self.Get())
      return;
    if (OnDragDrop)
      OnDragDrop(this, data, point);
    if (!self.Get())
      return;
    // Made once for both the core and the routine, and only after OnDragDrop, so files which that
    // handler moved or deleted no longer appear in it.
    const WideString text = DropText(data);
    if (auto *core = dynamic_cast<IkpDataCore *>(Core()))
      core->DoDragDrop(this, text);
    if (self.Get() && !HandlerName(TkpHandler::OnDragDrop_).empty())
      RunDropHandler(TkpHandler::OnDragDrop_, point, text);
  });
}

void TkpVisualObject::DragLeave() {
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] {
    m_is_drag_over = false;
    Repaint();
    StateTriggers("IsDragOver");
    if (!self.Get())
      return;
    FireHandler(OnDragLeave, TkpHandler::OnDragLeave_);
  });
}

void TkpVisualObject::DragEnd() {
  const TWeakRef<TkpVisualObject> self(this);
  // For an automatic drag, MouseUp also gives back the capture and clears the flags left by the
  // press that began it.
  Guarded([&] {
    // The press ends far outside the object, so no click follows.
    if (m_drag_mode == plDragAutomatic)
      MouseUp(mbLeft, {ssLeft}, 65535, 65535);
    if (!self.Get())
      return;
    if (OnDragEnd)
      OnDragEnd(this);
    if (self.Get())
      RunHandler(TkpHandler::OnDragEnd_, {ObjectToVariant(this)}, true);
  });
}

void TkpVisualObject::BeginAutoDrag() {
  Guarded([&] {
    IplScene *scene = Scene();
    TOwned<TkpBitmap> shot = MakeScreenshot();
    if (!scene || !shot)
      return;
    float w = static_cast<float>(shot->Width()), h = static_cast<float>(shot->Height());
    // Only larger pictures are fitted and smaller ones keep their size: 1024 by 256 becomes 512 by
    // 128.
    if (w > kMaxDragImage || h > kMaxDragImage) {
      TkpRect fitted{0, 0, w, h};
      plFitRect(fitted, {0, 0, kMaxDragImage, kMaxDragImage});
      w = static_cast<float>(Round(fitted.Right - fitted.Left));
      h = static_cast<float>(Round(fitted.Bottom - fitted.Top));
    }
    auto image = MakeOwned<TkpBitmap>(static_cast<int>(w), static_cast<int>(h));
    // A long, thin picture can round down to nothing: 4096 by 2 fits as 512 by 0.25, so the height
    // becomes 0 and no drag starts.
    if (image->IsEmpty())
      return;
    // The screenshot is blended in at 0.7, so the bitmap has to start out empty or old contents
    // would show through.
    image->Clear(0);
    if (TkpCanvas *canvas = image->Canvas()) {
      canvas->BeginScene();
      canvas->DrawBitmap(
          shot.get(), {0, 0, static_cast<float>(shot->Width()), static_cast<float>(shot->Height())},
          {0, 0, w, h}, 0.7f, true);
      canvas->EndScene();
    }
    // The scene gets a plain pointer; both bitmaps stay owned by this block and are freed when it
    // ends.
    scene->BeginObjectDrag(this, image.get());
  });
}
