// TCustomForm: the window's messages and the input they carry.

#include "forms/application.h"
#include "forms/drag.h"
#include "forms/form.h"
#include "forms/message_views.h"
#include "forms/screen.h"
#include "platform/messages.h"

#include <algorithm>

namespace {

// The window layer's own notices, which the application's message hook does not see.
bool IsNotice(uint32_t id) {
  using namespace plat::msg;
  return id == Create || id == Destroy || id == Move || id == Size || id == Activate ||
         id == SetFocus || id == KillFocus || id == ShowWindow;
}

// Null when there is no Application, so the decoders below may be handed a null window system.
plat::WindowSystem *Keys() { return Application ? Application->WindowSystem() : nullptr; }

// The controls from Control up to its form, innermost first.
std::vector<TWeakRef<TControl>> Chain(TControl *control) {
  // Weak references, because the enter and leave handlers run while the chain is walked and may
  // free controls in it.
  std::vector<TWeakRef<TControl>> chain;
  chain.reserve(8);
  for (TControl *c = control; c; c = c->Parent())
    chain.emplace_back(c);
  return chain;
}

bool InChain(const std::vector<TWeakRef<TControl>> &chain, const TWeakRef<TControl> &c) {
  return std::find(chain.begin(), chain.end(), c) != chain.end();
}

} // namespace

// An exception from a handler stops here and goes to the application's exception handling, so it
// does not unwind into the window layer. The result is 0 on every path, whether the message was
// filtered, handled or ignored.
int64_t TCustomForm::WndProc(const plat::Message &message) {
  try {
    if (!IsNotice(message.id) && Application && Application->FilterMessage(message))
      return 0;
    switch (message.id) {
    case plat::msg::Paint:
      PaintWindow();
      return 0;
    case plat::msg::Move:
      WindowMoved({plat::PointX(message.lparam), plat::PointY(message.lparam)});
      return 0;
    case plat::msg::Size:
      WindowResized(plat::PointX(message.lparam), plat::PointY(message.lparam));
      return 0;
    case plat::msg::SetFocus:
      SetActive(true);
      return 0;
    case plat::msg::KillFocus:
      SetActive(false);
      return 0;
    case plat::msg::Close:
      Close();
      return 0;
    case plat::msg::MouseLeave:
      MouseLeftWindow();
      return 0;
    case plat::msg::MouseWheel:
    case plat::msg::MouseHWheel:
      HandleWheel(message);
      return 0;
    case plat::msg::KeyDown:
    case plat::msg::KeyUp:
    case plat::msg::SysKeyDown:
    case plat::msg::SysKeyUp:
      HandleKey(message);
      return 0;
    case plat::msg::Char:
    case plat::msg::SysChar:
      HandleChar(message);
      return 0;
    case plat::msg::ImeStartComposition:
      if (TWinControl *focused = ActiveControl(); focused && focused != this)
        focused->ImeStartComposition();
      return 0;
    default:
      // A range test, so it relies on the mouse messages having consecutive ids; the wheel
      // messages have their own cases above.
      if (message.id >= plat::msg::MouseMove && message.id <= plat::msg::MButtonDblClk)
        HandleMouse(message);
      return 0;
    }
  } catch (...) {
    HandleApplicationException(this);
  }
  return 0;
}

TControl *TCustomForm::ControlAtPoint(TPoint client) {
  // Falls back to the form itself, so callers can use the result without a null test.
  TControl *hit = ControlAtPos(client, false, true, true);
  return hit ? hit : this;
}

bool TCustomForm::PressPoint(TPoint &point) const {
  if (m_press_held)
    point = m_press_point;
  return m_press_held;
}

TControl *TCustomForm::CaptureControl() const {
  // Looked up by id on each call instead of kept as a pointer; a control that has since moved to
  // another form counts as no capture.
  auto *c = dynamic_cast<TControl *>(TObject::FromId(m_capture_control));
  return c && GetParentForm(c) == this ? c : nullptr;
}

void TCustomForm::SetCaptureControl(TControl *control) {
  m_capture_control = control ? control->Id() : 0;
  if (m_window)
    m_window->set_capture(control != nullptr);
}

TControl *TCustomForm::MouseControl() const {
  auto *c = dynamic_cast<TControl *>(TObject::FromId(m_mouse_control));
  return c && GetParentForm(c) == this ? c : nullptr;
}

void TCustomForm::SetMouseControl(TControl *control) {
  TControl *old = MouseControl();
  if (old == control)
    return;
  if (old && control && old->Parent() == control->Parent()) {
    // Between siblings (the common move): only the two of them change.
    const TWeakRef<TControl> next(control);
    // Stored before the notices go out, so a handler that asks for MouseControl already sees the
    // new one. The weak reference above covers a MouseLeave handler that frees the control about
    // to be entered.
    m_mouse_control = control->Id();
    if (old->MouseInControl())
      old->MouseLeave();
    if (TControl *live = next.Get(); live && !live->MouseInControl())
      live->MouseEnter();
    return;
  }
  // Only the controls in one chain but not the other are told. Moving from button b1 in panel A to
  // button b2 in panel B gives the chains b1, A, form and b2, B, form: b1 and A get MouseLeave,
  // then B and b2 get MouseEnter, and the form gets neither.
  const std::vector<TWeakRef<TControl>> before = Chain(old), after = Chain(control);
  m_mouse_control = control ? control->Id() : 0;
  for (const TWeakRef<TControl> &c : before) // innermost first
    if (!InChain(after, c))
      if (TControl *live = c.Get(); live && live->MouseInControl())
        live->MouseLeave();
  for (auto it = after.rbegin(); it != after.rend(); ++it) // outermost first
    if (!InChain(before, *it))
      if (TControl *live = it->Get(); live && !live->MouseInControl())
        live->MouseEnter();
}

void TCustomForm::MouseLeftWindow() {
  // The MouseLeave handlers may free the form, so self is tested before the hint's form is
  // compared with this.
  const TWeakRef<TCustomForm> self(this);
  SetMouseControl(nullptr);
  // The pointer left the controls of this form (not those of another, such as under a hint).
  if (TControl *hinted = Application ? Application->HintControl() : nullptr;
      self && hinted && GetParentForm(hinted) == this)
    Application->HintMouseMove(nullptr, {});
}

void TCustomForm::HandleMouse(const plat::Message &message) {
  TMouseInput in;
  if (!DecodeMouse(message, Keys(), in) || !AcceptsInput())
    return;
  // A later move replaces this one; moves are never merged across another message.
  if (in.Action == TMouseAction::Move && m_window &&
      m_window->loop().next_pending(m_window->handle()) == plat::msg::MouseMove)
    return;
  const TWeakRef<TCustomForm> self(this);
  const TPoint screen = ClientToScreen(in.Pos);
  // A control drag gets moves and releases first; what it takes never reaches the controls. Its
  // handlers may free the form, hence the test of self afterwards.
  if (in.Action == TMouseAction::Move && ControlDragMouseMove(screen))
    return;
  if (in.Action == TMouseAction::Up && ControlDragMouseUp(screen))
    return;
  if (!self)
    return;

  TControl *target = CaptureControl();
  if (!target)
    target = ControlAtPoint(in.Pos);
  const TWeakRef<TControl> alive(target);
  // The control's handlers get its own coordinates: with an offset of (40, 30), a pointer at (50,
  // 35) in the form arrives as (10, 5). Under capture they can lie outside the control.
  const TPoint offset = target->FormOffset();
  const int x = in.Pos.X - offset.X, y = in.Pos.Y - offset.Y;

  switch (in.Action) {
  case TMouseAction::Move:
    if (!CaptureControl()) // the pointer's control changes only while nothing holds it
      SetMouseControl(target);
    if (self)
      UpdateCursor();
    if (alive && Application)
      Application->HintMouseMove(target, {x, y});
    if (TControl *t = alive.Get())
      t->MouseMove(in.Shift, x, y);
    break;
  case TMouseAction::Down:
  case TMouseAction::DoubleClick: {
    if (Application)
      Application->CancelHint();
    // Set before any handler runs, so a drag begun in MouseDown or by BeginDrag below can already
    // read the press point.
    m_press_point = screen;
    m_press_held = true;
    if (!alive)
      return;
    if (target->ControlStyle().Contains(csCaptureMouse))
      SetCaptureControl(target);
    if (in.Action == TMouseAction::DoubleClick) {
      // A double click arrives as press, release, double click, release; clearing the id keeps the
      // second release from raising another Click.
      m_pressed_control = 0; // no click follows a double click
      if (target->ControlStyle().Contains(csDoubleClicks))
        target->DblClick();
    } else if (in.Button == mbLeft && target->ControlStyle().Contains(csClickEvents)) {
      m_pressed_control = target->Id();
    }
    if (TControl *t = alive.Get()) {
      t->MouseDown(in.Button, in.Shift, x, y);
      // Tested after MouseDown, whose handler may have freed the control or begun a drag itself.
      if (alive && in.Button == mbLeft && in.Action == TMouseAction::Down &&
          t->DragMode() == dmAutomatic && !ControlDragSource())
        t->BeginDrag(false);
    }
    break;
  }
  case TMouseAction::Up: {
    target->MouseUp(in.Button, in.Shift, x, y);
    if (!self)
      return;
    // A click needs the left button released on the control that was pressed, inside its client
    // area; dragging off a capturing control and letting go gives none. The id is cleared before
    // Click, which may run a nested message loop.
    if (TControl *t = alive.Get(); t && in.Button == mbLeft && m_pressed_control == t->Id()) {
      m_pressed_control = 0;
      if (PtInRect(t->ClientRect(), {x, y}))
        t->Click();
    }
    if (!self)
      return;
    if (TControl *t = alive.Get(); t && in.Button == mbRight) {
      bool handled = false;
      t->DoContextPopup({x, y}, handled);
    }
    if (!self)
      return;
    // Capture lasts until no button is held: with left and right down, releasing right keeps it. A
    // running control drag keeps it too.
    if (!in.Shift.Contains(ssLeft) && !in.Shift.Contains(ssRight) && !in.Shift.Contains(ssMiddle) &&
        !ControlDragSource()) {
      m_press_held = false;
      SetCaptureControl(nullptr);
      // Moves under capture left the pointer's control unchanged, so it is brought up to date
      // here, with the enter and leave notices that were held back.
      SetMouseControl(ControlAtPoint(in.Pos));
      if (self)
        UpdateCursor();
    }
    break;
  }
  }
}

void TCustomForm::HandleWheel(const plat::Message &message) {
  TWheelInput in;
  if (!DecodeWheel(message, Keys(), in) || !AcceptsInput() || in.Horizontal)
    return;
  TControl *target = CaptureControl();
  if (!target)
    target = ControlAtPoint(ScreenToClient(in.ScreenPos));
  // The wheel goes to the control under the pointer, not the focused one, then up through its
  // parents until one handles it. The reference is tested again after each call, since a handler
  // may free the control.
  for (TWeakRef<TControl> c(target); TControl *live = c.Get();) {
    if (live->DoMouseWheel(in.Shift, in.Delta, in.ScreenPos))
      return;
    if (!c.Get())
      return;
    c = TWeakRef<TControl>(c.Get()->Parent());
  }
}

bool TCustomForm::DialogKeyPressed(uint16_t key, TShiftState shift) {
  TWinControl *active = ActiveControl();
  switch (key) {
  case plat::key::Tab:
    // With Ctrl or Alt, Tab is not navigation; false lets it go on to the focused control as an
    // ordinary key.
    if (shift.Contains(ssCtrl) || shift.Contains(ssAlt))
      return false;
    SelectNext(active, !shift.Contains(ssShift), true);
    return true;
  case plat::key::Left:
  case plat::key::Up:
  case plat::key::Right:
  case plat::key::Down: {
    if (!active || !active->Parent())
      return false;
    const bool forward = key == plat::key::Right || key == plat::key::Down;
    // Arrows move only among the controls of the same parent. The key counts as used even when
    // there is no other control to go to.
    if (TWinControl *next = active->Parent()->FindNextControl(active, forward, false, true))
      next->SetFocus();
    return true;
  }
  default:
    return DialogKey(key, shift); // Enter, Esc: offered to every control
  }
}

void TCustomForm::HandleKey(const plat::Message &message) {
  TKeyInput in;
  if (!DecodeKey(message, Keys(), in) || !AcceptsInput())
    return;
  if (in.Down && in.Key == plat::key::Escape && ControlDragSource()) {
    CancelControlDrag();
    return;
  }
  const TWeakRef<TCustomForm> self(this);
  // A local copy that handlers can change: setting it to 0 in the form's preview ends the key
  // there.
  uint16_t key = in.Key;
  if (!in.Down) {
    if (m_key_preview) {
      KeyUp(key, in.Shift);
      if (!self || key == 0)
        return;
    }
    if (TWinControl *focused = ActiveControl(); focused && focused != this)
      focused->KeyUp(key, in.Shift);
    else if (!m_key_preview)
      KeyUp(key, in.Shift);
    return;
  }
  // Each key press starts afresh, so a character left to swallow from an earlier key cannot eat
  // one typed later.
  m_swallow_char = 0;
  if (m_key_preview) {
    KeyDown(key, in.Shift);
    if (!self || key == 0)
      return;
  }
  // Read only after the preview, whose handler may have moved the focus.
  TWinControl *focused = ActiveControl();
  TDialogCodes mask = 0;
  switch (key) {
  case plat::key::Tab:
    mask = dlgcWantTab;
    break;
  case plat::key::Left:
  case plat::key::Right:
  case plat::key::Up:
  case plat::key::Down:
    mask = dlgcWantArrows;
    break;
  case plat::key::Return:
  case plat::key::Escape:
    mask = dlgcWantAllKeys;
    break;
  default:
    break;
  }
  // A mask of 0 means the key is no dialog key. A focused control that reports dlgcWantTab gets
  // Tab in KeyDown; for others, or with nothing focused, Tab is offered to navigation first.
  if (mask != 0 && !(focused && (focused->WantedKeys() & mask))) {
    const TWeakRef<TWinControl> was(focused);
    if (DialogKeyPressed(key, in.Shift)) {
      if (self) // its character is not typed into the control that gets the focus
        m_swallow_char = key == plat::key::Tab      ? u'\t'
                         : key == plat::key::Return ? u'\r'
                         : key == plat::key::Escape ? u'\x1B'
                                                    : 0;
      return;
    }
    if (!self)
      return;
    focused = was.Get();
  }
  // The form gets the key itself when no other control is active, but not twice: with key preview
  // on it has already seen it.
  if (focused && focused != this)
    focused->KeyDown(key, in.Shift);
  else if (!m_key_preview)
    KeyDown(key, in.Shift);
}

void TCustomForm::HandleChar(const plat::Message &message) {
  TCharInput in;
  if (!DecodeChar(message, Keys(), in) || !AcceptsInput())
    return;
  WideChar ch = in.Char;
  if (m_swallow_char != 0) {
    // Good for one character only: a different one clears the mark and is delivered as usual.
    const bool swallow = ch == m_swallow_char;
    m_swallow_char = 0;
    if (swallow)
      return;
  }
  const TWeakRef<TCustomForm> self(this);
  if (m_key_preview) {
    // The handler may replace the character, and the focused control then gets the replacement; 0
    // drops it.
    KeyPress(ch);
    if (!self || ch == 0)
      return;
  }
  if (TWinControl *focused = ActiveControl(); focused && focused != this)
    focused->KeyPress(ch);
  else if (!m_key_preview)
    KeyPress(ch);
}
