/*
 * Keeps a control's children in two lists, m_controls in z-order and m_tab_list for the windowed
 * ones in Tab order, and builds hit testing, layout, focus search and window notices on them.
 * InsertControl and RemoveControl change both lists and mark the hit-test array stale;
 * ControlAtPos rebuilds it when next asked. Realign hands the client area to AlignControls, which
 * shrinks it as children are placed. WindowCame, WindowGoing and DialogKey loop over copies, as
 * the calls they make may change the lists.
 */
#include "forms/win_control.h"

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/form.h"
#include "rtl/class_builder.h"

#include <algorithm>
#include <climits>

TWinControl::TWinControl(TComponent *owner) : TControl(owner) {}

void TWinControl::BeforeDestruction() {
  // Children go first, last first, while this control is whole (as their owner's would).
  while (!m_controls.empty()) {
    TControl *child = m_controls.back();
    // A child already on its way out is only unlinked, not freed a second time. The loop ends only
    // if each pass shortens m_controls, so Free must lead to the child's removal.
    if (child->IsFreeing()) {
      RemoveControl(child);
      continue;
    }
    child->Free();
  }
  Super::BeforeDestruction();
}

void TWinControl::Loaded() {
  Super::Loaded();
  // Tab order as streamed: children with a TabOrder take those places, the others follow.
  std::stable_sort(m_tab_list.begin(), m_tab_list.end(), [](TWinControl *a, TWinControl *b) {
    // A child without a streamed order counts as INT_MAX, and the stable sort keeps equal ones as
    // they were inserted: orders 2, none, 0 end up as 0, 2, none.
    const int ka = a->m_loaded_tab_order < 0 ? INT_MAX : a->m_loaded_tab_order;
    const int kb = b->m_loaded_tab_order < 0 ? INT_MAX : b->m_loaded_tab_order;
    return ka < kb;
  });
  for (TWinControl *c : m_tab_list)
    c->m_loaded_tab_order = -1;
  // Realign returns early while csLoading is set, so the layout skipped during loading is done
  // here.
  Realign();
}

// --- children ------------------------------------------------------------------------------

TControl *TWinControl::Controls(int index) const {
  return index >= 0 && index < ControlCount() ? m_controls[static_cast<size_t>(index)] : nullptr;
}

bool TWinControl::ContainsControl(const TControl *control) const {
  // The walk starts at the control's parent, so a control does not contain itself, and null gives
  // false.
  for (const TControl *p = control ? control->Parent() : nullptr; p; p = p->Parent())
    if (p == this)
      return true;
  return false;
}

void TWinControl::RebuildHitTest() const {
  m_hit.clear();
  m_hit.reserve(m_controls.size());
  // Hidden and disabled children get entries too, because ControlAtPos uses one index for both
  // m_hit and m_controls.
  for (const TControl *c : m_controls)
    m_hit.push_back({c->BoundsRect(), c->Visible(), c->Enabled()});
  m_hit_stale = false;
}

void TWinControl::InsertControl(TControl *control) {
  control->m_parent = this;
  HitTestChanged();
  // Added at the end, the child is topmost in z-order and last in Tab order. Neither list is
  // checked for duplicates, so the control must have left its former parent first.
  m_controls.push_back(control);
  if (auto *win = dynamic_cast<TWinControl *>(control))
    m_tab_list.push_back(win);
}

void TWinControl::RemoveControl(TControl *control) {
  // The form is told while the control is still linked to its parent, so the chain up to the form
  // is whole; m_parent is cleared last.
  if (TCustomForm *form = GetParentForm(this))
    form->ControlLost(control);
  std::erase(m_controls, control);
  HitTestChanged();
  if (auto *win = dynamic_cast<TWinControl *>(control))
    RemoveFromTabList(win);
  control->m_parent = nullptr;
}

void TWinControl::RemoveFromTabList(TWinControl *control) { std::erase(m_tab_list, control); }

void TWinControl::MoveControl(TControl *control, bool to_front) {
  auto it = std::find(m_controls.begin(), m_controls.end(), control);
  if (it == m_controls.end())
    return;
  m_controls.erase(it);
  HitTestChanged();
  if (to_front)
    m_controls.push_back(control);
  else
    m_controls.insert(m_controls.begin(), control);
  // List order decides between aligned children that share an edge, so a z-order change can move
  // them; unaligned ones keep their bounds.
  if (control->Align() != alNone)
    Realign();
}

TControl *TWinControl::ControlAtPos(TPoint pos, bool AllowDisabled, bool AllowWinControls,
                                    bool AllLevels) const {
  if (m_hit_stale)
    RebuildHitTest();
  for (size_t i = m_hit.size(); i-- > 0;) {
    const HitEntry &e = m_hit[i];
    if (!e.visible || (!AllowDisabled && !e.enabled) || !PtInRect(e.bounds, pos))
      continue;
    TControl *c = m_controls[i];
    auto *win = dynamic_cast<TWinControl *>(c);
    // A windowed child is passed over together with everything inside it, and the search goes on
    // with what lies beneath.
    if (win && !AllowWinControls)
      continue;
    // The point is made relative to the child: (50, 40) over a child at (30, 10) becomes (20, 30).
    // If nothing inside is hit, the child itself is the answer.
    if (AllLevels && win)
      if (TControl *inner = win->ControlAtPos({pos.X - c->Left(), pos.Y - c->Top()}, AllowDisabled,
                                              AllowWinControls, true))
        return inner;
    return c;
  }
  return nullptr;
}

void TWinControl::GetChildren(const TGetChildProc &proc, TComponent *root) {
  for (TControl *c : m_controls)
    if (c->Owner() == root)
      proc(c);
}

// --- the window ----------------------------------------------------------------------------

plat::Window *TWinControl::FormWindow() const {
  TCustomForm *form = GetParentForm(this);
  return form ? form->Window() : nullptr;
}

void TWinControl::WindowCame() {
  const TWeakRef<TWinControl> self(this);
  if (!m_handle_created) {
    // Set before the call, so a nested WindowCame does not run CreateHandle again. An exception is
    // reported and the children still get their notice.
    m_handle_created = true;
    try {
      CreateHandle();
    } catch (...) {
      HandleApplicationException(this);
    }
  }
  for (TWinControl *c : std::vector<TWinControl *>(m_tab_list))
    if (self && c->Parent() == this)
      c->WindowCame();
}

void TWinControl::WindowGoing() {
  // Children are told first, even when this control has no handle itself, so they let go while
  // what their parent set up still stands.
  for (TWinControl *c : std::vector<TWinControl *>(m_tab_list))
    if (c->Parent() == this)
      c->WindowGoing();
  if (!m_handle_created)
    return;
  m_handle_created = false;
  try {
    DestroyWnd();
  } catch (...) {
    HandleApplicationException(this);
  }
}

// --- layout --------------------------------------------------------------------------------

void TWinControl::EnableAlign() {
  // Calls nest: only the one that takes the count from 1 to 0 lays out, and a surplus call at 0
  // does nothing.
  if (m_align_disabled > 0 && --m_align_disabled == 0)
    Realign();
}

void TWinControl::Realign() {
  if (m_align_disabled > 0 || m_aligning || HasState(csLoading) || HasState(csDestroying))
    return;
  // Stops a second layout from starting inside this one if placing a child asks for Realign again.
  m_aligning = true;
  TRect rect = ClientRect();
  AlignControls(nullptr, rect);
  m_aligning = false;
}

void TWinControl::AlignControls(TControl *, TRect &rect) {
  // In a 100 x 80 area, a top child 20 high gets 100 x 20 at (0, 0), a left child 30 wide gets 30
  // x 60 at (0, 20), and a client child gets the remaining 70 x 60 at (30, 20).
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl *> group;
    for (TControl *c : m_controls)
      if (c->Align() == align && c->Visible())
        group.push_back(c);
    // Within one side, the control nearest that side goes first.
    std::stable_sort(group.begin(), group.end(), [align](TControl *a, TControl *b) {
      switch (align) {
      case alTop:
        return a->Top() < b->Top();
      case alBottom:
        return a->Top() + a->Height() > b->Top() + b->Height();
      case alLeft:
        return a->Left() < b->Left();
      case alRight:
        return a->Left() + a->Width() > b->Left() + b->Width();
      default:
        return false;
      }
    });
    for (TControl *c : group) {
      // Earlier children may have used more than there was: two top ones of 60 in a height of 100
      // leave -20, which becomes 0 here instead of a negative size.
      const int w = std::max(rect.Right - rect.Left, 0), h = std::max(rect.Bottom - rect.Top, 0);
      switch (align) {
      case alTop:
        c->SetBounds(rect.Left, rect.Top, w, c->Height());
        // The height is read again after SetBounds, so if the control settled on another one, the
        // next child starts at its real edge.
        rect.Top += c->Height();
        break;
      case alBottom:
        c->SetBounds(rect.Left, rect.Bottom - c->Height(), w, c->Height());
        rect.Bottom -= c->Height();
        break;
      case alLeft:
        c->SetBounds(rect.Left, rect.Top, c->Width(), h);
        rect.Left += c->Width();
        break;
      case alRight:
        c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), h);
        rect.Right -= c->Width();
        break;
      default:
        // The rectangle is not reduced here, so several client children all get the same area, one
        // over the other.
        c->SetBounds(rect.Left, rect.Top, w, h);
        break;
      }
    }
  }
}

// --- look ----------------------------------------------------------------------------------

void TWinControl::SetColor(TColor value) {
  if (StoreChanged(m_color, value))
    Invalidate();
}

void TWinControl::SetParentBackground(bool value) {
  if (StoreChanged(m_parent_background, value))
    Invalidate();
}

void TWinControl::PaintBackground(TCanvas &canvas) {
  // csOpaque marks a control that covers its own area, so a fill beneath it would be wasted.
  if (!m_parent_background && !ControlStyle().Contains(csOpaque))
    canvas.FillRect(ClientRect(), m_color);
}

void TWinControl::UpdateShowing() {
  Super::UpdateShowing();
  const std::vector<TControl *> children = m_controls;
  for (TControl *c : children)
    c->UpdateShowing();
}

// --- focus and keys ------------------------------------------------------------------------

int TWinControl::TabOrder() const {
  if (!Parent())
    return -1;
  const auto &list = Parent()->m_tab_list;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (HasState(csLoading)) {
    // Siblings may not exist yet during loading, so the place is only noted; the parent's Loaded
    // sorts by it.
    m_loaded_tab_order = value;
    return;
  }
  if (!Parent())
    return;
  auto &list = Parent()->m_tab_list;
  // Taken out first, so the value counts places among the others: in A, B, C, giving A the order 1
  // yields B, A, C. Values outside the range go to the nearer end.
  std::erase(list, this);
  const int at = std::clamp(value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + at, this);
}

bool TWinControl::CanFocus() const {
  TCustomForm *form = GetParentForm(this);
  if (!form || !form->Showing() || !form->Enabled())
    return false;
  // One hidden or disabled ancestor is enough to refuse. TabStop plays no part, so a control
  // outside the Tab cycle can still be focused from code.
  for (const TControl *c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled())
      return false;
  return true;
}

bool TWinControl::Focused() const {
  TCustomForm *form = GetParentForm(this);
  return form && form->Active() && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm *form = GetParentForm(this);
  if (!form)
    return;
  // A child must be accepted by the form before the form is raised; a form focusing itself skips
  // that step.
  if (form != this && !form->FocusControl(this))
    return;
  if (form->Showing() && !form->Active())
    form->BringToFront();
}

void TWinControl::GetTabOrderList(std::vector<TWinControl *> &list) const {
  // A parent comes before its own children. Nothing is filtered here; FindNextControl tests
  // CanFocus and TabStop.
  for (TWinControl *c : m_tab_list) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl *TWinControl::FindNextControl(TWinControl *current, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl *> list;
  GetTabOrderList(list);
  const int n = static_cast<int>(list.size());
  if (n == 0)
    return nullptr;
  const auto it = std::find(list.begin(), list.end(), current);
  // A control not in the list starts just outside it, so the first step lands on index 0 going
  // forward or n - 1 going back.
  int start = it == list.end() ? (GoForward ? -1 : n) : static_cast<int>(it - list.begin());
  for (int step = 1; step <= n; ++step) {
    // Adding n keeps the index from going negative: one step back from 0 in a list of 3 gives -1,
    // then 2.
    const int i = ((start + (GoForward ? step : -step)) % n + n) % n;
    TWinControl *c = list[static_cast<size_t>(i)];
    // Back at the start after a full circle, so null means that no other control qualifies.
    if (c == current)
      break;
    if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this))
      return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl *current, bool GoForward, bool CheckTabStop) {
  if (TWinControl *next = FindNextControl(current, GoForward, CheckTabStop, false))
    next->SetFocus();
}

// The key travels by reference through all three key methods, so a handler's change to it reaches
// the caller.
void TWinControl::KeyDown(uint16_t &Key, TShiftState Shift) { OnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(uint16_t &Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(WideChar &Key) { OnKeyPress(this, Key); }
void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

bool TWinControl::DialogKey(uint16_t Key, TShiftState Shift) {
  const std::vector<TControl *> children = m_controls;
  const TWeakRef<TWinControl> alive(this);
  for (TControl *c : children) {
    // If an earlier child's handling freed this control, the key counts as handled and no member
    // is touched again.
    if (!alive)
      return true;
    if (c->Parent() == this && c->Visible() && c->Enabled() && c->DialogKey(Key, Shift))
      return true;
  }
  return false;
}

TAMSEL_PUBLISH(TWinControl, b) {
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(int64_t{0xFFF0F0F0});
  b.Bool("ParentBackground", &Self::ParentBackground, &Self::SetParentBackground).Default(false);
  b.Bool("TabStop", &Self::TabStop, &Self::SetTabStop).Default(false);
  // Without a parent the order reads as -1, which names no place, so it is not stored.
  b.Integer("TabOrder", &Self::TabOrder, &Self::SetTabOrder).Stored([](const Self &o) {
    return o.Parent() != nullptr;
  });
  b.Event("OnEnter", &Self::OnEnter);
  b.Event("OnExit", &Self::OnExit);
  b.Event("OnKeyDown", &Self::OnKeyDown);
  b.Event("OnKeyPress", &Self::OnKeyPress);
  b.Event("OnKeyUp", &Self::OnKeyUp);
}
