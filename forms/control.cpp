/*
 * Gives controls their place in the parent tree, their bounds, showing state, action link,
 * painting, input and drags. Positions are relative to the parent, so places on the form are
 * summed up the parent chain. A change of place or visibility invalidates the old area, stores the
 * new state, invalidates the new area and then asks the parent to realign. The form collects those
 * areas, and PaintControlTree draws a control and then its children. While csLoading is set,
 * several setters store their value and leave out the follow-up work.
 */
#include "forms/control.h"

#include "forms/actions.h"
#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/drag.h"
#include "forms/form.h"
#include "forms/menus.h"
#include "forms/size_constraints.h"
#include "rtl/class_builder.h"

// For "Save|Saves the file" the short hint is "Save" and the long one "Saves the file"; without a
// bar both are the whole text.
WideString GetShortHint(const WideString &hint) {
  const size_t bar = hint.find(u'|');
  return bar == WideString::npos ? hint : hint.substr(0, bar);
}

WideString GetLongHint(const WideString &hint) {
  const size_t bar = hint.find(u'|');
  return bar == WideString::npos ? hint : hint.substr(bar + 1);
}

// Climbs to the topmost control, so a form placed inside another one yields the outer form. Null
// comes back for a null control or when the topmost control is not a form.
TCustomForm *GetParentForm(const TControl *control) {
  while (control && control->Parent())
    control = control->Parent();
  return dynamic_cast<TCustomForm *>(const_cast<TControl *>(control));
}

TControl::TControl(TComponent *owner)
    : TComponent(owner), m_constraints(MakeOwned<TSizeConstraints>()) {
  m_constraints->OnChange = TNotifyEvent::Bind<&TControl::ConstraintsChanged>(this);
}

TControl::~TControl() = default;

void TControl::BeforeDestruction() {
  // This teardown has to run before the destructors: SetParent finds out by dynamic_cast whether
  // this is a TWinControl, which no longer works inside ~TControl. The drag ends first, while the
  // control still has its parent and its action.
  if (Dragging())
    EndDrag(false);
  SetAction(nullptr);
  SetParent(nullptr);
  Super::BeforeDestruction();
}

void TControl::Loaded() {
  Super::Loaded();
  // SetVisible skips this step while loading. The action is then applied with CheckDefaults, so
  // values the control has set for itself are kept.
  UpdateShowing();
  if (m_action_link)
    ActionChange(m_action_link->Action(), true);
}

// --- the tree ------------------------------------------------------------------------------

void TControl::SetParent(TWinControl *value) {
  if (value == m_parent)
    return;
  for (const TControl *p = value; p; p = p->m_parent)
    if (p == this)
      return; // would become its own ancestor
  auto *self_win = dynamic_cast<TWinControl *>(this);
  // Must run before the parent changes, since GetParentForm(this) still has to find the old form.
  // A move within one form keeps the window handle.
  if (self_win && self_win->m_handle_created &&
      (!value || GetParentForm(value) != GetParentForm(this)))
    self_win->WindowGoing(); // it leaves the window it was shown in
  if (m_parent) {
    // The old area can only be reported while the parent chain still leads to the old form.
    InvalidateFormRect(VisibleFormRect());
    TWinControl *old = m_parent;
    old->RemoveControl(this);
    if (m_align != alNone)
      old->Realign();
  }
  if (value)
    value->InsertControl(this);
  if (self_win && !self_win->m_handle_created && self_win->FormWindow())
    self_win->WindowCame();
  // Showing is settled first because Invalidate does nothing for a control that is not showing.
  UpdateShowing();
  Invalidate();
  RequestAlign();
}

TComponent *TControl::GetParentComponent() const { return m_parent; }

void TControl::SetParentComponent(TComponent *value) {
  // A value that is null or not a TWinControl leaves the present parent in place.
  if (auto *parent = dynamic_cast<TWinControl *>(value))
    SetParent(parent);
}

void TControl::BringToFront() {
  if (m_parent) {
    m_parent->MoveControl(this, true);
    Invalidate();
  }
}

void TControl::SendToBack() {
  if (m_parent) {
    m_parent->MoveControl(this, false);
    Invalidate();
  }
}

// --- geometry ------------------------------------------------------------------------------

void TControl::SetBounds(int left, int top, int width, int height) {
  left = ClampCoord(int64_t{left});
  top = ClampCoord(int64_t{top});
  // Clamped twice: once so that the constraints get a value in range, and again because their
  // answer may lie outside it.
  width = ClampExtent(m_constraints->ConstrainWidth(ClampExtent(width)));
  height = ClampExtent(m_constraints->ConstrainHeight(ClampExtent(height)));
  // This return also ends the round trip when the parent's alignment hands back the bounds the
  // control already has.
  if (left == m_left && top == m_top && width == m_width && height == m_height)
    return;
  const bool resized = width != m_width || height != m_height;
  // Reports the old area before the fields change; the Invalidate further down reports the new
  // one.
  InvalidateFormRect(VisibleFormRect());
  m_left = left;
  m_top = top;
  m_width = width;
  m_height = height;
  if (m_parent)
    m_parent->HitTestChanged();
  Invalidate();
  if (HasState(csLoading))
    return;
  if (resized) {
    // The control's children are realigned before OnResize runs, and the parent is asked to align
    // this control last.
    if (auto *win = dynamic_cast<TWinControl *>(this))
      win->Realign();
    Resize();
  }
  RequestAlign();
}

void TControl::Resize() { OnResize(this); }

TPoint TControl::ClientOrigin() const {
  if (!m_parent)
    return {m_left, m_top};
  const TPoint p = m_parent->ClientOrigin();
  return {p.X + m_left, p.Y + m_top};
}

TPoint TControl::ClientToScreen(TPoint point) const {
  const TPoint o = ClientOrigin();
  return {point.X + o.X, point.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint point) const {
  const TPoint o = ClientOrigin();
  return {point.X - o.X, point.Y - o.Y};
}

// Leaves out the topmost control's own position, which ClientOrigin includes. With a form at
// (100,50), a panel at (10,20) and a button at (5,5), the button's offset is (15,25) and its
// ClientOrigin (115,75).
TPoint TControl::FormOffset() const {
  TPoint offset;
  for (const TControl *c = this; c->m_parent; c = c->m_parent) {
    offset.X += c->m_left;
    offset.Y += c->m_top;
  }
  return offset;
}

// Cuts the control to every ancestor's rectangle. A button at 80, 40 wide, in a panel at 10, 100
// wide, spans 90 to 130 on the form, of which 90 to 110 remains. Visibility plays no part, so
// hidden controls get a rectangle too.
TRect TControl::VisibleFormRect() const {
  const TPoint o = FormOffset();
  TRect r = Bounds(o.X, o.Y, m_width, m_height);
  for (const TControl *p = m_parent; p; p = p->m_parent) {
    const TPoint po = p->FormOffset();
    r = IntersectRect(r, Bounds(po.X, po.Y, p->m_width, p->m_height));
  }
  return r;
}

void TControl::SetAlign(TAlign value) {
  if (!StoreChanged(m_align, value))
    return;
  // Unlike RequestAlign this also runs for alNone, because leaving an alignment changes the room
  // left for the siblings.
  if (!HasState(csLoading) && m_parent)
    m_parent->Realign();
}

void TControl::SetConstraints(TSizeConstraints *value) {
  if (value)
    m_constraints->Assign(value);
}

void TControl::ConstraintsChanged(TObject *) {
  // Sends the present bounds through SetBounds again, which applies the new limits and returns
  // early if they change nothing.
  if (!HasState(csLoading))
    SetBounds(m_left, m_top, m_width, m_height);
}

void TControl::RequestAlign() {
  if (m_parent && m_align != alNone && !HasState(csLoading))
    m_parent->Realign();
}

// --- state ---------------------------------------------------------------------------------

void TControl::SetVisible(bool value) {
  if (value == m_visible)
    return;
  // Taken before the change: once the control is hidden, Invalidate does nothing, so the area it
  // leaves must be reported from these saved values.
  const TRect before = VisibleFormRect();
  const bool was_showing = m_showing;
  m_visible = value;
  if (m_parent)
    m_parent->HitTestChanged();
  if (HasState(csLoading))
    return;
  UpdateShowing();
  if (was_showing)
    InvalidateFormRect(before);
  Invalidate();
  if (!value)
    if (TCustomForm *form = Form())
      form->ControlLost(this);
  if (m_align != alNone && m_parent)
    m_parent->Realign();
}

void TControl::SetEnabled(bool value) {
  if (!StoreChanged(m_enabled, value))
    return;
  if (m_parent)
    m_parent->HitTestChanged();
  Invalidate();
  EnabledChanged();
  if (!value)
    if (TCustomForm *form = Form())
      form->ControlLost(this);
}

void TControl::UpdateShowing() {
  // Showing depends on the whole chain of parents, and a control without a parent comes out as not
  // showing. ShowingChanged runs only when the result differs from the stored one.
  const bool now = m_visible && m_parent && m_parent->m_showing;
  if (now == m_showing)
    return;
  m_showing = now;
  ShowingChanged();
}

void TControl::SetCursor(TCursor value) {
  if (!StoreChanged(m_cursor, value))
    return;
  if (TCustomForm *form = Form())
    form->UpdateCursor();
}

bool TControl::ShowHint() const {
  // While ParentShowHint is on, the question passes up the chain until a control has its own
  // setting or no parent.
  if (m_parent_show_hint && m_parent)
    return m_parent->ShowHint();
  return m_show_hint;
}

void TControl::SetShowHint(bool value) {
  m_show_hint = value;
  m_parent_show_hint = false;
}

TPopupMenu *TControl::PopupMenu() const {
  // The menu is held by id, 0 for none, and looked up at each call, so no pointer to it is kept
  // that could outlive it.
  return dynamic_cast<TPopupMenu *>(TObject::FromId(m_popup_menu));
}

void TControl::SetPopupMenu(TPopupMenu *value) { m_popup_menu = value ? value->Id() : 0; }

TCustomForm *TControl::Form() const { return GetParentForm(this); }

// --- actions -------------------------------------------------------------------------------

TBasicAction *TControl::Action() const { return m_action_link ? m_action_link->Action() : nullptr; }

void TControl::SetAction(TBasicAction *value) {
  if (!value) {
    FreeAndNil(m_action_link);
    return;
  }
  if (!m_action_link)
    m_action_link = new TControlActionLink(this);
  m_action_link->SetAction(value);
  m_action_link->OnChange = TNotifyEvent::Bind<&TControl::DoActionChange>(this);
  // An action that is still loading is applied with CheckDefaults, so it does not overwrite what
  // the control has already set.
  ActionChange(value, value->HasState(csLoading));
}

void TControl::DoActionChange(TObject *sender) {
  // Ignores a change reported by an action other than the one linked now.
  if (m_action_link && sender == m_action_link->Action())
    ActionChange(sender, false);
}

// Copies the action's state to the control. With CheckDefaults, a property is taken over only
// while the control's own is still at its default: a Hint of "Print" or an Enabled of false stays,
// whereas without it both are replaced. A sender that is not a TCustomAction changes nothing.
void TControl::ActionChange(TObject *Sender, bool CheckDefaults) {
  auto *action = dynamic_cast<TCustomAction *>(Sender);
  if (!action)
    return;
  if (!CheckDefaults || m_enabled)
    SetEnabled(action->Enabled());
  if (!CheckDefaults || m_hint.empty())
    SetHint(action->Hint());
  if (!CheckDefaults || m_visible)
    SetVisible(action->Visible());
  if (!CheckDefaults || !OnClick.Assigned())
    OnClick = action->OnExecute;
}

void TControl::InitiateAction() {
  if (m_action_link)
    m_action_link->Update();
}

// --- painting ------------------------------------------------------------------------------

void TControl::InvalidateFormRect(const TRect &form_rect) {
  // m_showing is deliberately not looked at here, since SetVisible reports the area of a control
  // that has just been hidden.
  if (IsRectEmpty(form_rect))
    return;
  if (TCustomForm *form = Form())
    form->InvalidateRect(form_rect);
}

void TControl::Invalidate() {
  if (m_showing)
    InvalidateFormRect(VisibleFormRect());
}

void TControl::InvalidateRect(const TRect &rect) {
  if (!m_showing)
    return;
  const TPoint o = FormOffset();
  InvalidateFormRect(IntersectRect(OffsetRect(rect, o.X, o.Y), VisibleFormRect()));
}

void TControl::Update() {
  if (TCustomForm *form = Form())
    form->PaintNow();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// Paints background, control and children, in list order, so later children cover earlier ones.
// With stop given, painting ends just before that control, leaving what lies behind it. True tells
// the caller to paint no further siblings.
bool PaintControlTree(TControl &control, TCanvas &canvas, const TControl *stop) {
  if (&control == stop)
    return true;
  auto *win = dynamic_cast<TWinControl *>(&control);
  // Worked out before any painting. It makes the result true even when the clip left this branch
  // unpainted and stop was never reached, so siblings above it are not drawn either.
  const bool holds_stop = stop && win && win->ContainsControl(stop);
  canvas.Save();
  bool stopped = false;
  if (canvas.IntersectClip(control.ClientRect())) {
    control.m_canvas = &canvas;
    try {
      control.PaintBackground(canvas);
      control.Paint();
    } catch (...) {
      // A failing paint is reported here, so m_canvas is still cleared, the Save is still matched
      // by a Restore and the children are still painted.
      HandleApplicationException(&control);
    }
    control.m_canvas = nullptr;
    if (win) {
      const std::vector<TControl *> children = win->m_controls; // a paint may change them
      const TWeakRef<TControl> alive(&control);
      for (TControl *child : children) {
        if (!alive || child->m_parent != win || !child->m_visible)
          continue;
        canvas.Save();
        canvas.MoveOrigin(child->m_left, child->m_top);
        stopped = PaintControlTree(*child, canvas, stop);
        canvas.Restore();
        if (stopped)
          break;
      }
    }
  }
  canvas.Restore();
  return stopped || holds_stop;
}

void TControl::PaintParentBackground(TCanvas &target, const TRect &rect) {
  TCustomForm *form = Form();
  if (!form || form == this)
    return;
  const TPoint offset = FormOffset();
  target.Save();
  // Shifts the form so that the wanted corner lands on the target's origin: for a control at
  // (30,40) on the form and a rect starting at (5,0), the form's pixel (35,40) goes to (0,0).
  target.MoveOrigin(-(offset.X + rect.Left), -(offset.Y + rect.Top));
  // Passing this control as stop keeps it from painting itself again, and leaves out whatever lies
  // above it.
  PaintControlTree(*form, target, this);
  target.Restore();
}

// --- input ---------------------------------------------------------------------------------

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
  // A click handler that is the action's own runs through the action (which checks Enabled).
  TCustomAction *action = m_action_link ? dynamic_cast<TCustomAction *>(Action()) : nullptr;
  // ActionChange copies the action's OnExecute into OnClick, so an equal pair means the control
  // has no handler of its own. A different handler runs instead of the action.
  if (OnClick.Assigned() && !(action && OnClick == action->OnExecute))
    OnClick(this);
  else if (m_action_link && Action())
    m_action_link->Execute(this);
  else
    OnClick(this);
}

void TControl::DblClick() { OnDblClick(this); }

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

void TControl::MouseEnter() {
  m_mouse_in = true;
  OnMouseEnter(this);
}

void TControl::MouseLeave() {
  m_mouse_in = false;
  OnMouseLeave(this);
}

bool TControl::HintShow(THintInfo &) { return true; }

void TControl::DoContextPopup(TPoint MousePos, bool &Handled) {
  OnContextPopup(this, MousePos, Handled);
  if (Handled)
    return;
  // The nearest menu up the parent chain decides. If its AutoPopup is off the search still ends
  // there, with Handled left false. Position and PopupComponent come from this control, even when
  // the menu belongs to an ancestor.
  for (TControl *c = this; c; c = c->m_parent) {
    TPopupMenu *menu = c->PopupMenu();
    if (!menu)
      continue;
    if (menu->AutoPopup()) {
      const TPoint screen = ClientToScreen(MousePos);
      menu->SetPopupComponent(this);
      menu->Popup(screen.X, screen.Y);
      Handled = true;
    }
    return;
  }
}

bool TControl::DialogKey(uint16_t, TShiftState) { return false; }

bool TControl::MouseCapture() const {
  TCustomForm *form = Form();
  return form && form->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool value) {
  TCustomForm *form = Form();
  if (!form)
    return;
  if (value)
    form->SetCaptureControl(this);
  else if (form->CaptureControl() == this)
    form->SetCaptureControl(nullptr);
}

// --- drag and drop -------------------------------------------------------------------------

void TControl::BeginDrag(bool Immediate, int Threshold) {
  BeginControlDrag(this, Immediate, Threshold);
}

bool TControl::Dragging() const { return ControlDragSource() == this; }

void TControl::EndDrag(bool Drop) {
  if (Dragging())
    EndControlDrag(Drop);
}

void TControl::DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept) {
  // Accept starts out true when a handler exists, so a handler that leaves it alone accepts the
  // drag; without a handler the drag is refused.
  Accept = OnDragOver.Assigned();
  if (Accept)
    OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject *Source, int X, int Y) { OnDragDrop(this, Source, X, Y); }

void TControl::DoEndDrag(TObject *Target, int X, int Y) { OnEndDrag(this, Target, X, Y); }

// --- the class table -----------------------------------------------------------------------

TAMSEL_PUBLISH(TControl, b) {
  b.Enum("Align", &Self::Align, &Self::SetAlign).Default(alNone);
  b.Integer("Left", &Self::Left, &Self::SetLeft);
  b.Integer("Top", &Self::Top, &Self::SetTop);
  b.Integer("Width", &Self::Width, &Self::SetWidth);
  b.Integer("Height", &Self::Height, &Self::SetHeight);
  b.Object("Constraints", &Self::Constraints, &Self::SetConstraints);
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crDefault);
  b.Enum("DragMode", &Self::DragMode, &Self::SetDragMode).Default(dmManual);
  b.Integer("DragCursor", &Self::DragCursor, &Self::SetDragCursor).Default(crDrag);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true);
  b.WideText("Hint", &Self::Hint, &Self::SetHint);
  b.Bool("ParentShowHint", &Self::ParentShowHint, &Self::SetParentShowHint).Default(true);
  // Stored only when it is the control's own value, because SetShowHint turns ParentShowHint off
  // and reading back an inherited value would end the inheritance.
  b.Bool("ShowHint", &Self::ShowHint, &Self::SetShowHint).Stored([](const Self &o) {
    return !o.ParentShowHint();
  });
  b.Object("PopupMenu", &Self::PopupMenu, &Self::SetPopupMenu);
  b.Object("Action", &Self::Action, &Self::SetAction);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
  b.Event("OnClick", &Self::OnClick);
  b.Event("OnContextPopup", &Self::OnContextPopup);
  b.Event("OnDblClick", &Self::OnDblClick);
  b.Event("OnDragDrop", &Self::OnDragDrop);
  b.Event("OnDragOver", &Self::OnDragOver);
  b.Event("OnEndDrag", &Self::OnEndDrag);
  b.Event("OnMouseDown", &Self::OnMouseDown);
  b.Event("OnMouseEnter", &Self::OnMouseEnter);
  b.Event("OnMouseLeave", &Self::OnMouseLeave);
  b.Event("OnMouseMove", &Self::OnMouseMove);
  b.Event("OnMouseUp", &Self::OnMouseUp);
  b.Event("OnMouseWheel", &Self::OnMouseWheel);
  b.Event("OnResize", &Self::OnResize);
}
