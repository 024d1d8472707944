/*
 * Opens a popup control either in a borderless window of its own or in an overlay inside the
 * current scene, and puts it back where it came from on closing. Popup() saves the parent and
 * scale, hands over to one of the two openers, and only then marks the popup open; ClosePopup()
 * reverses this and is the common way out for clicks elsewhere, Escape, window destruction and the
 * modal run. The form and the popup hold each other by weak reference, since either may go first.
 * Handlers, triggers and focus changes can free the popup, so a weak self reference is checked
 * after several such calls.
 */
#include "vector/controls/kp_popup.h"

#include "forms/application.h"
#include "forms/application_events.h"
#include "forms/screen.h"
#include "platform/event_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_resources.h"
#include "vector/core/kp_timer.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every live popup form, so a window can be told to be one.
std::vector<TWeakRef<TkpPopupForm>> &PopupForms() {
  // A function-local static is built on first use, so the list exists before the first form
  // registers itself.
  static std::vector<TWeakRef<TkpPopupForm>> forms;
  return forms;
}

// The negated comparison sends NaN, zero and negative sizes to 1, so a window always has a side.
// The upper limit is applied while the value is still a float, before the conversion to int.
int WindowSide(float size) {
  if (!(size >= 1.0f)) // NaN too
    return 1;
  return static_cast<int>(Round(std::min(size, float(TkpPopup::kMaxWindowSide))));
}

// NaN is tested first because std::clamp would pass it through, and it would then spoil every
// coordinate computed from the offset.
float ClampOffset(float value) {
  if (std::isnan(value))
    return 0.0f;
  return std::clamp(value, -TkpPopup::kMaxOffset, TkpPopup::kMaxOffset);
}

// Drops the fraction towards zero, so 10.9 gives 10 and -0.5 gives 0. The limit of 1.0e9 lies
// inside the int range, as converting a float outside that range is undefined.
int Truncated(float value) {
  if (std::isnan(value))
    return 0;
  return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
}

int Rounded(float value) {
  if (std::isnan(value))
    return 0;
  return static_cast<int>(Round(std::clamp(value, -1.0e9f, 1.0e9f)));
}

// Moves a window of Width x Height at (Left, Top) onto the monitor nearest that point, on all
// four sides (a window larger than the monitor keeps its left and top edges on it).
void ClampToMonitor(int &left, int &top, int width, int height) {
  if (!Screen)
    return;
  // The right and bottom edges are corrected first and the left and top last, so the latter win
  // when the window does not fit. On an area from 0 to 1920, a window 100 wide at 1900 moves to
  // 1820; one 2000 wide goes to -80 and then back to 0.
  const TRect area = Screen->MonitorFromPoint({left, top}).BoundsRect;
  if (left + width > area.Right)
    left = area.Right - width;
  if (top + height > area.Bottom)
    top = area.Bottom - height;
  left = std::max(left, area.Left);
  top = std::max(top, area.Top);
}

// Written as a negated "greater than" so that a NaN side counts as empty, as do zero and reversed
// sides.
bool EmptyRect(const TkpRect &r) { return !(r.Right - r.Left > 0) || !(r.Bottom - r.Top > 0); }

} // namespace

// --- popup form ----------------------------------------------------------------------------------

TkpPopupForm::TkpPopupForm(TComponent *owner) : TCustomForm(owner) {
  SetTag(65535); // the scene never drags this window
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  // Registered here and removed in BeforeDestruction; FromWindow can recognise a form only in
  // between.
  PopupForms().emplace_back(this);
  m_events = new TApplicationEvents(this);
  m_events->OnMessage = TMessageEvent::FromFunction(
      [self = TWeakRef<TkpPopupForm>(this)](const plat::Message &message, bool &handled) {
        if (TkpPopupForm *form = self.Get())
          form->AppMessage(message, handled);
      });
  // Our windows' activation notices stay in the window layer; the program losing the focus to
  // another program's window is what the application reports.
  m_events->OnDeactivate =
      TNotifyEvent::FromFunction([self = TWeakRef<TkpPopupForm>(this)](TObject *) {
        if (TkpPopupForm *form = self.Get())
          form->ForeignActivation();
      });
}

void TkpPopupForm::BeforeDestruction() {
  // The form leaves the list before its popup is told, so FromWindow cannot find it during the
  // close. References already dead are swept out in the same pass.
  auto &forms = PopupForms();
  forms.erase(std::remove_if(
                  forms.begin(), forms.end(),
                  [this](const TWeakRef<TkpPopupForm> &f) { return !f.Get() || f.Get() == this; }),
              forms.end());
  // The popup still lies in this form's scene. Closing it now moves it back to its saved parent
  // before the inherited destruction goes on.
  if (TkpPopup *popup = m_popup.Get())
    Guarded([&] { popup->WindowClosing(this); }, this);
  m_popup = {};
  Super::BeforeDestruction();
}

void TkpPopupForm::CreateParams(TCreateParams &Params) {
  Super::CreateParams(Params);
  Params.Kind = plat::WindowKind::Popup;
  Params.Flags = Params.Flags | plat::WindowFlags::Borderless | plat::WindowFlags::ToolWindow |
                 plat::WindowFlags::TopMost | plat::WindowFlags::NoActivate;
  if (TCustomForm *owner = m_owner_form.Get()) {
    // The owner's window may not exist yet; HandleNeeded creates it so that there is a native id
    // to use as parent. Without an owner form, or a window for it, the parent stays as the
    // inherited call set it.
    owner->HandleNeeded();
    if (plat::Window *window = owner->Window())
      Params.WndParent = window->native_id();
  }
}

void TkpPopupForm::SetPopup(TkpPopup *value) { m_popup = TWeakRef<TkpPopup>(value); }
TkpScene *TkpPopupForm::PopupScene() const { return m_scene.Get(); }
void TkpPopupForm::SetPopupScene(TkpScene *value) { m_scene = TWeakRef<TkpScene>(value); }

// A message may carry either the layer's own handle or the native id, so both are compared. Zero
// is refused, or an unset id would match an empty handle.
bool TkpPopupForm::OwnsWindow(uint64_t handle) const {
  plat::Window *window = Window();
  return window && handle != 0 && (window->handle() == handle || window->native_id() == handle);
}

TkpPopupForm *TkpPopupForm::FromWindow(uint64_t handle) {
  for (const auto &ref : PopupForms())
    if (TkpPopupForm *form = ref.Get(); form && form->OwnsWindow(handle))
      return form;
  return nullptr;
}

// Watches presses in the program's other windows while this popup is open. The message is never
// marked handled, so the press still reaches the control it was meant for. A popup that stays open
// ignores them.
void TkpPopupForm::AppMessage(const plat::Message &message, bool & /*handled*/) {
  TkpPopup *popup = m_popup.Get();
  if (!popup || popup->StaysOpen() || !popup->IsOpen())
    return;
  switch (message.id) {
  case plat::msg::LButtonDown:
  case plat::msg::RButtonDown:
  case plat::msg::MButtonDown:
    if (!OwnsWindow(message.target)) {
      // A press inside a child window counts for the window it lies in.
      plat::WindowSystem *system = Application ? Application->WindowSystem() : nullptr;
      plat::Window *pressed = system ? system->find_window(message.target) : nullptr;
      OtherWindowTakesOver(pressed ? pressed->handle() : message.target);
    }
    return;
  default:
    return;
  }
}

// Losing the program's focus closes the whole list of popups, not just this one, but only when
// this form's own popup is open and not set to stay.
void TkpPopupForm::ForeignActivation() {
  if (TkpPopup *popup = m_popup.Get(); popup && popup->IsOpen() && !popup->StaysOpen())
    CloseAllPopups();
}

void TkpPopupForm::OtherWindowTakesOver(uint64_t other) {
  const TWeakRef<TkpPopupForm> self(this);
  TkpPopupForm *other_form = FromWindow(other);
  TkpPopup *other_popup = other_form ? other_form->Popup() : nullptr;
  if (other_form == this)
    return;
  if (other_popup && !other_popup->StaysOpen()) {
    // Another popup of ours: opened later, or not listed, it leaves this one; opened earlier
    // (a cascade's parent), only this one closes.
    const std::vector<TkpObject *> open = OpenPopups();
    const auto mine = std::find(open.begin(), open.end(), m_popup.Get());
    const auto theirs = std::find(open.begin(), open.end(), other_popup);
    if (theirs == open.end() || mine == open.end() || theirs > mine)
      return;
    if (TkpPopup *popup = m_popup.Get())
      popup->ClosePopup();
    return;
  }
  CloseAllPopups();
}

TAMSEL_PUBLISH(TkpPopupForm, b) {}

// --- popup ---------------------------------------------------------------------------------------

TkpPopup::TkpPopup(TComponent *owner)
    : TkpControl(owner), m_rectangle(std::make_unique<TkpBounds>()) {
  SetVisibleQuietly(false);
  SetCanFocused(true);
}

TkpPopup::~TkpPopup() = default;

void TkpPopup::BeforeDestruction() {
  // With this flag set, ClosePopup skips the triggers, the closing animation, the focus return and
  // OnClosePopup, none of which should run on an object being destroyed.
  m_destroying = true;
  m_modal = false; // the close below is a real one, not a cancel request
  Guarded([&] { ClosePopup(); }, this);
  // Repeated here because ClosePopup returns early when nothing is open or a close is already
  // running, and the list must not keep a popup that is going away.
  RemoveOpenPopup(this);
  Super::BeforeDestruction();
}

void TkpPopup::SetIsOpen(bool value) {
  if (value == m_is_open)
    return;
  if (value)
    Popup();
  else
    ClosePopup();
}

// Copies the rectangle's values; the caller keeps its object, and null changes nothing.
void TkpPopup::SetPlacementRectangle(const TkpBounds *value) {
  if (value)
    m_rectangle->SetRect(value->Rect());
}

TkpResources *TkpPopup::Style() const { return m_style.Get(); }
void TkpPopup::SetStyle(TkpResources *value) { m_style = TWeakRef<TkpResources>(value); }

void TkpPopup::SetHorizontalOffset(float value) { m_horizontal_offset = ClampOffset(value); }
void TkpPopup::SetVerticalOffset(float value) { m_vertical_offset = ClampOffset(value); }

void TkpPopup::SetModalResult(int32_t value) {
  m_modal_result = value;
  // The form gets the result too, because PopupModal copies a nonzero result back from the form on
  // each turn. Resetting to 0 must therefore clear both.
  if (TkpPopupForm *form = m_form.Get())
    form->SetModalResult(value);
}

TkpVisualObject *TkpPopup::PlacementObject() const {
  if (TkpVisualObject *target = m_target.Get())
    return target;
  // While open, the popup's visual parent is the popup scene or the overlay, so the parent saved
  // by Popup() stands in as the thing to place against.
  if (m_is_open || m_closing)
    return dynamic_cast<TkpVisualObject *>(m_saved_parent.Get());
  return VisualParent();
}

// Computes the popup's top left corner, in the target's own coordinates when there is a target and
// in screen coordinates otherwise. False means the placement kind has no entry here, and callers
// then leave the position alone. For the top and left kinds the offset along the docking direction
// is subtracted, so a positive one moves the popup away from the target.
bool TkpPopup::TablePoint(TkpVisualObject *target, TkpPoint &point) const {
  const float w = Width(), h = Height();
  const float ho = m_horizontal_offset, vo = m_vertical_offset;
  const TkpRect r = m_rectangle->Rect();
  if (!target) {
    // Screen coordinates; the centred kinds act as their plain ones.
    switch (m_placement) {
    case plPlacementBottom:
    case plPlacementBottomCenter:
      point = {r.Left + ho, r.Bottom + vo};
      return true;
    case plPlacementTop:
    case plPlacementTopCenter:
      point = {r.Left + ho, r.Top - h - vo};
      return true;
    case plPlacementLeft:
    case plPlacementLeftCenter:
      point = {r.Left - w - ho, r.Top + vo};
      return true;
    case plPlacementRight:
    case plPlacementRightCenter:
      point = {r.Right + ho, r.Top + vo};
      return true;
    case plPlacementCenter:
      point = {r.Left + (r.Right - r.Left - w) / 2 + ho, r.Top + (r.Bottom - r.Top - h) / 2 + vo};
      return true;
    default:
      return false;
    }
  }
  const float tw = target->Width(), th = target->Height();
  // An empty rectangle means the whole target. With a popup of 100 x 50, a target of 80 x 20 and a
  // vertical offset of 5, Bottom gives (0, 25), Top gives (0, -55) and BottomCenter gives (-10,
  // 25), as 80 / 2 - 100 / 2 is -10.
  const bool empty = EmptyRect(r);
  switch (m_placement) {
  case plPlacementBottom:
    point = empty ? TkpPoint{ho, th + vo} : TkpPoint{r.Left + ho, r.Bottom + vo};
    return true;
  case plPlacementTop:
    point = empty ? TkpPoint{ho, -h - vo} : TkpPoint{r.Left + ho, r.Top - h - vo};
    return true;
  case plPlacementLeft:
    point = empty ? TkpPoint{-w - ho, vo} : TkpPoint{r.Left - w - ho, r.Top + vo};
    return true;
  case plPlacementRight:
    point = empty ? TkpPoint{tw + ho, vo} : TkpPoint{r.Right + ho, r.Top + vo};
    return true;
  case plPlacementCenter:
    point = empty ? TkpPoint{(tw - w) / 2 + ho, (th - h) / 2 + vo}
                  : TkpPoint{r.Left + (r.Right - r.Left - w) / 2 + ho,
                             r.Top + (r.Bottom - r.Top - h) / 2 + vo};
    return true;
  case plPlacementBottomCenter:
    point = empty ? TkpPoint{ho + tw / 2 - w / 2, th + vo}
                  : TkpPoint{ho + (r.Left + r.Right) / 2 - w / 2, r.Bottom + vo};
    return true;
  case plPlacementTopCenter:
    point = empty ? TkpPoint{ho + tw / 2 - w / 2, -h - vo}
                  : TkpPoint{ho + (r.Left + r.Right) / 2 - w / 2, r.Top - h - vo};
    return true;
  case plPlacementLeftCenter:
    point = empty ? TkpPoint{-w - ho, vo + th / 2 - h / 2} : TkpPoint{r.Left - w - ho, r.Top + vo};
    return true;
  case plPlacementRightCenter:
    point = empty ? TkpPoint{tw + ho, vo + th / 2 - h / 2} : TkpPoint{r.Right + ho, r.Top + vo};
    return true;
  default:
    return false;
  }
}

// A window is placed in screen pixels and an overlay child in its parent's coordinates; with
// neither there is nothing to place.
void TkpPopup::ApplyPlacement() {
  TkpVisualObject *target = PlacementObject();
  if (m_form.Get())
    PlaceWindow(target);
  else if (m_overlay.Get())
    PlaceInScene(target);
}

void TkpPopup::PlaceWindow(TkpVisualObject *target) {
  TkpPopupForm *form = m_form.Get();
  const int width = form->Width(), height = form->Height();
  const TkpRect r = m_rectangle->Rect();
  int left = form->Left(), top = form->Top();
  bool clamp = true;
  // Absolute takes the rectangle's corner as screen coordinates, ignores both offsets and the
  // target, and may lie off the monitor since clamping is switched off.
  if (m_placement == plPlacementAbsolute) {
    left = Rounded(r.Left);
    top = Rounded(r.Top);
    clamp = false;
  } else if (m_placement == plPlacementMouse || m_placement == plPlacementMouseCenter) {
    if (m_is_open)
      return; // placed once, where the mouse was when it opened
    plat::WindowSystem *system = Application ? Application->WindowSystem() : nullptr;
    const plat::IntPoint mouse = system ? system->cursor_pos() : plat::IntPoint{};
    left = mouse.x - (m_placement == plPlacementMouseCenter ? width / 2 : 0);
    top = mouse.y;
    // Without a target the mouse position is used as it is, even near a screen edge.
    clamp = target != nullptr;
  } else {
    TkpPoint point;
    if (!TablePoint(target, point))
      return;
    if (target) {
      // The point goes from the target's coordinates to its scene's, loses its fraction there, and
      // only then becomes a screen point. The target's scene is preferred, as the popup itself may
      // already sit in its own scene.
      const TkpPoint absolute = target->LocalToAbsolute(point);
      const TkpPoint whole{float(Truncated(absolute.X)), float(Truncated(absolute.Y))};
      IplScene *scene = target->Scene() ? target->Scene() : Scene();
      point = scene ? scene->LocalToScreen(whole) : whole;
    }
    left = Rounded(point.X);
    top = Rounded(point.Y);
  }
  // An unmoved target places nothing (and asks no monitor).
  if (m_last_raw == TPoint{left, top} && form->Left() == m_last_place.X &&
      form->Top() == m_last_place.Y)
    return;
  m_last_raw = {left, top};
  if (clamp)
    ClampToMonitor(left, top, width, height);
  m_last_place = {left, top};
  form->SetBounds(left, top, width, height);
}

void TkpPopup::PlaceInScene(TkpVisualObject *target) {
  TkpPoint point;
  if (!TablePoint(target, point))
    return; // the window-only kinds
  if (target) {
    const TkpPoint absolute = target->LocalToAbsolute(point);
    point = {float(Truncated(absolute.X)), float(Truncated(absolute.Y))};
  }
  // The truncated point is absolute, while Position is relative to the parent, so it is converted
  // back last.
  if (TkpVisualObject *parent = VisualParent())
    point = parent->AbsoluteToLocal(point);
  Position()->SetPoint(point);
}

void TkpPopup::Popup() {
  if (m_closing)
    return;
  // Calling Popup() on one already in a window closes it, so the same call works as a toggle. One
  // open in the scene is left as it is by the next check.
  if (m_form.Get()) {
    ClosePopup();
    return;
  }
  if (m_is_open)
    return;
  TkpVisualObject *target = m_target.Get() ? m_target.Get() : VisualParent();
  IplScene *scene = target && target->Scene() ? target->Scene() : Scene();
  if (!scene)
    return; // nowhere to open: a popup made with no scene stays closed
  const TWeakRef<TkpPopup> self(this);
  // Saved before either opener runs, because both reparent the popup and the window kind also
  // overwrites its scale. ClosePopup restores them.
  m_saved_scale = Scale()->Point();
  m_saved_parent = TWeakRef<TkpObject>(Parent());
  if (m_placement_scene == 1)
    OpenInScene(scene);
  else
    OpenInWindow(target);
  // An opener can give up without a window or an overlay; the popup then stays closed and no
  // trigger runs.
  if (!self.Get() || (!m_form.Get() && !m_overlay.Get()))
    return;
  if (!m_stays_open)
    AddOpenPopup(this);
  m_is_open = true;
  ApplyTriggerEffect(this, "IsOpen");
  if (!self.Get())
    return;
  StartTriggerAnimation(this, "IsOpen");
  if (self.Get() && m_form.Get() && m_drag_with_parent && m_stays_open)
    StartFollowing();
}

void TkpPopup::OpenInWindow(TkpVisualObject *target) {
  plat::WindowSystem *system = Application ? Application->WindowSystem() : nullptr;
  IplScene *host = target && target->Scene() ? target->Scene() : Scene();
  if (!system || !host)
    return;
  TCustomForm *owner_form = dynamic_cast<TCustomForm *>(Owner());
  // The form that hosts the scene is preferred over the popup's own owner, so the window belongs
  // to the form the user is looking at.
  if (auto *form = dynamic_cast<TCustomForm *>(host->GetOwner()))
    owner_form = form;
  // Read while the popup is still under its parent, so it includes the scaling of its ancestors.
  // The new scene has none of them, so the popup takes the full scale itself: 200 x 100 at 1.5
  // needs a window of 300 x 150.
  const TkpPoint scale = GetAbsoluteScale();
  const int width = WindowSide(Width() * scale.X);
  const int height = WindowSide(Height() * scale.Y);

  TkpPopupForm *form = CreateNew<TkpPopupForm>(Application);
  form->SetOwnerForm(owner_form);
  form->SetPopup(this);
  form->SetBounds(form->Left(), form->Top(), width, height);
  m_form = TWeakRef<TkpPopupForm>(form);
  // Rounded never goes below -1.0e9, so this value cannot equal a real position, and the first
  // placement always goes through.
  m_last_place = m_last_raw = {INT32_MIN, INT32_MIN};
  Scale()->SetPoint(scale);
  // Placed before the popup moves into the new scene: without an explicit target, PlacementObject
  // still finds the original parent here.
  ApplyPlacement();

  auto *scene = new TkpScene(form);
  scene->SetParent(form);
  scene->SetAlign(alClient);
  scene->SetTransparency(true);
  scene->SetStyle(m_style.Get() ? m_style.Get() : host->GetStyle());
  scene->SetBounds(0, 0, width, height);
  form->SetPopupScene(scene);

  SetVisible(true);
  scene->AddObject(this); // leaves the parent
  // The window now carries the placement, so the popup sits at its corner.
  Position()->SetPoint({0, 0});
  scene->SetActiveControl(this);
  UpdateResource();
  form->Show();
  form->SetActiveControl(scene);
  SetFocus();
}

void TkpPopup::OpenInScene(IplScene *scene) {
  TkpVisualObject *root = dynamic_cast<TkpVisualObject *>(scene->GetRoot());
  if (!root)
    return;
  // Not owned by the popup: the popup lies inside it, and each is freed apart from the other.
  auto *overlay = new TkpLayout(nullptr);
  overlay->SetAlign(vaContents);
  // The overlay takes clicks only when a click outside should close the popup; otherwise they pass
  // to the scene beneath.
  overlay->SetHitTest(!m_stays_open);
  if (!m_stays_open)
    overlay->OnClick = TNotifyEvent::FromFunction([self = TWeakRef<TkpPopup>(this)](TObject *) {
      if (TkpPopup *popup = self.Get(); popup && !popup->StaysOpen())
        popup->ClosePopup();
    });
  root->AddObject(overlay);
  m_overlay = TWeakRef<TkpLayout>(overlay);
  // Read before the popup takes the focus, so that closing can give it back.
  m_saved_focus = TWeakRef<TkpObject>(scene->GetFocused());
  const TWeakRef<TkpPopup> self(this);
  overlay->AddObject(this);
  SetFocus();
  ApplyPlacement();
  SetVisible(true);
  UpdateResource();
  if (!self.Get())
    return;
  BringToFront();
  SetFocus();
}

// Created on first use and owned by the popup. The timer polls the target's position, and
// PlaceWindow's early return keeps an unmoved target cheap.
void TkpPopup::StartFollowing() {
  if (!m_follow) {
    m_follow = new TkpTimer(this);
    m_follow->SetInterval(10);
    m_follow->OnTimer = TNotifyEvent::FromFunction([self = TWeakRef<TkpPopup>(this)](TObject *) {
      if (TkpPopup *popup = self.Get())
        popup->FollowTick();
    });
  }
  m_follow->SetEnabled(true);
}

void TkpPopup::FollowTick() {
  if (m_form.Get() && m_is_open && !m_closing)
    ApplyPlacement();
}

void TkpPopup::WindowClosing(TkpPopupForm *form) {
  // A form the popup has already let go of must not close a newer one.
  if (m_form.Get() != form)
    return;
  // Tells ClosePopup that the form is already being destroyed, so it must not be hidden or
  // released again. Clearing m_modal makes this a real close instead of a cancel request.
  m_window_closing = true;
  m_modal = false;
  ClosePopup();
  m_window_closing = false;
}

void TkpPopup::ClosePopup() {
  if (m_closing || (!m_is_open && !m_form.Get() && !m_overlay.Get()))
    return;
  // A close during a modal run without a result only records 2, for cancelled, and leaves the
  // popup open. PopupModal sees the result, clears m_modal and calls back here for the actual
  // close.
  if (m_modal && m_modal_result == 0) {
    SetModalResult(2);
    return;
  }
  const TWeakRef<TkpPopup> self(this);
  if (m_follow)
    FreeAndNil(m_follow);
  // Set before the triggers run, so that Popup() or ClosePopup() called from them or during the
  // waiting animation returns at once.
  m_closing = true;
  m_is_open = false;
  if (!m_destroying) {
    ApplyTriggerEffect(this, "IsOpen");
    if (self.Get())
      StartTriggerAnimationWait(this, "IsOpen");
    if (!self.Get())
      return;
  }
  SetVisible(false);
  if (TkpPopupForm *form = m_form.Get()) {
    // The popup leaves the form's scene before the form is released, so it does not go down with
    // it.
    if (TkpScene *scene = form->PopupScene())
      scene->RemoveObject(this);
    m_form = {};
    if (!m_window_closing) {
      // The link is cut first, so the form's destruction does not come back through WindowClosing.
      form->SetPopup(nullptr);
      form->Hide();
      form->Release();
    }
    Scale()->SetPoint(m_saved_scale);
    TkpObject *parent = m_saved_parent.Get();
    // A parent that is itself being freed is not joined again; the popup is then left without one.
    if (parent && !parent->IsFreeing())
      SetParent(parent);
  } else {
    TkpLayout *overlay = m_overlay.Get();
    m_overlay = {};
    // Out of the overlay first, which goes below. A parent being freed (the popup goes with
    // it) is not joined again.
    TkpObject *parent = m_saved_parent.Get();
    if (parent && parent->IsFreeing())
      parent = nullptr;
    // A popup that is itself being freed is moved only if it still lies in the overlay, which is
    // about to be freed.
    if (!IsFreeing() || Parent() == overlay)
      SetParent(parent);
    if (auto *focus = dynamic_cast<TkpVisualObject *>(m_saved_focus.Get()); focus && !m_destroying)
      focus->SetFocus();
    if (overlay && !overlay->IsFreeing())
      overlay->Free();
  }
  m_saved_parent = {};
  m_saved_focus = {};
  m_closing = false;
  if (!m_destroying && !FireHandler(OnClosePopup, [] { return true; }))
    return;
  RemoveOpenPopup(this);
}

// Opens the popup and runs the message loop until a result is set, then closes it and returns that
// result. It returns 0 without a run if the popup was already open, closing, or could not open. A
// call on an open popup acts as a request to close it.
int32_t TkpPopup::PopupModal() {
  if (m_closing) {
    m_is_open = false;
    return 0;
  }
  if (m_form.Get() || m_is_open) {
    if (m_modal)
      SetModalResult(2);
    else
      ClosePopup();
    return 0;
  }
  const TWeakRef<TkpPopup> self(this);
  Popup();
  if (!self.Get() || !m_is_open || !Application)
    return 0;
  // Clears a result left by an earlier run, which would end the loop after its first message.
  SetModalResult(0);
  m_modal = true;
  for (;;) {
    Application->HandleMessage();
    // Each message may free the popup, so it is fetched again through the weak reference before
    // any member is used.
    TkpPopup *popup = self.Get();
    if (!popup)
      return 2; // freed inside its own run: cancelled
    if (Application->Terminated())
      popup->SetModalResult(2);
    if (TkpPopupForm *form = popup->m_form.Get()) {
      // Placed again after each message, so the window keeps up with a target that moves during
      // the run.
      popup->ApplyPlacement();
      if (form->ModalResult() != 0)
        popup->m_modal_result = form->ModalResult();
    } else if (!popup->m_is_open && popup->m_modal_result == 0 && popup->m_modal) {
      popup->m_modal_result = 2; // closed under the run (its window or overlay went)
    }
    if (popup->m_modal_result != 0 || !popup->m_modal)
      break;
  }
  // Cleared before closing, or a result of 0 would turn the close into another cancel request. The
  // result is copied first because handlers run by ClosePopup may change the member or free the
  // popup.
  m_modal = false;
  const int32_t result = m_modal_result;
  ClosePopup();
  return result;
}

void TkpPopup::DialogKey(uint16_t &key, TShiftState shift) {
  // The inherited handling goes first and may use up the key, in which case the Escape test fails.
  // Setting the key to 0 marks it as used, so one press closes one popup.
  Super::DialogKey(key, shift);
  if (key == plat::key::Escape && m_is_open && !m_stays_open) {
    SetIsOpen(false);
    key = 0;
  }
}

// The defaults for Visible and CanFocused match what the constructor sets, and must change
// together with it.
TAMSEL_PUBLISH(TkpPopup, b) {
  b.Bool("IsOpen", &Self::IsOpen, &Self::SetIsOpen).Default(false);
  b.Float("HorizontalOffset", &Self::HorizontalOffset, &Self::SetHorizontalOffset).Default(0.0f);
  b.Float("VerticalOffset", &Self::VerticalOffset, &Self::SetVerticalOffset).Default(0.0f);
  b.Enum("Placement", &Self::Placement, &Self::SetPlacement).Default(plPlacementBottom);
  b.Object("PlacementTarget", &Self::PlacementTarget, &Self::SetPlacementTarget);
  b.Object("PlacementRectangle", &Self::PlacementRectangle, &Self::SetPlacementRectangle);
  b.Bool("StaysOpen", &Self::StaysOpen, &Self::SetStaysOpen).Default(false);
  b.Object("Style", &Self::Style, &Self::SetStyle);
  b.Bool("DragWithParent", &Self::DragWithParent, &Self::SetDragWithParent).Default(false);
  b.Event("OnClosePopup", &Self::OnClosePopup);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
}
