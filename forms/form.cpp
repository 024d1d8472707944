/*
 * Implements a form as a windowed control backed by one native window, which is made when first
 * needed and can be remade while the form lives on. InitForm reads the resources and raises
 * OnCreate, and a show asked for before that is held back until it is done. Bounds flow both ways
 * between form and window, with m_syncing_bounds stopping the echo. Handlers may free the form, so
 * code that goes on after one checks a weak reference first. Modal runs, input and focus rest on
 * shared state: the application's modal level, the screen's active form and the id of the active
 * control.
 */
#include "forms/form.h"

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/drag.h"
#include "forms/form_resources.h"
#include "forms/hint_window.h"
#include "forms/screen.h"
#include "rtl/class_builder.h"
#include "rtl/class_info.h"

#include <algorithm>

namespace {

plat::IntRect ToIntRect(const TRect &r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

} // namespace

// Sets the fields directly, so no window is made and nothing is announced. The form starts hidden
// and joins the screen's list, which BeforeDestruction takes it off again.
TCustomForm::TCustomForm(TComponent *owner) : TWinControl(owner) {
  m_visible = false;
  m_left = 0;
  m_top = 0;
  m_width = 320;
  m_height = 240;
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  if (Screen)
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() = default;

// The order matters: OnDestroy runs while the controls and the window are still there, then the
// form leaves the screen's list, then the controls go, and the window and canvas last.
void TCustomForm::BeforeDestruction() {
  // m_created is set just before OnCreate, so a form freed while its resources load raises no
  // OnDestroy.
  if (m_created) {
    try {
      OnDestroy(this);
    } catch (...) {
      HandleApplicationException(this);
    }
  }
  if (Screen)
    Screen->RemoveForm(this);
  m_modal = false;
  Super::BeforeDestruction(); // the controls go while the window still exists
  DestroyWindowHandle();
  m_canvas.reset();
  if (Application)
    Application->FormActivationChanged();
}

// Runs once; later calls return at once. While m_in_init is set, SetVisible only notes the
// request, so the form cannot appear half loaded.
void TCustomForm::InitForm(bool LoadResources) {
  if (m_initialized)
    return;
  m_initialized = true;
  m_in_init = true;
  const TWeakRef<TCustomForm> self(this);
  if (LoadResources)
    ReadFormResources(*this);
  // Reading the resources can run code that frees the form; from here on its members may be
  // touched only while the weak reference holds.
  if (!self)
    return;
  m_in_init = false;
  // Set before the handler runs, so OnDestroy still comes when OnCreate throws or frees the form.
  m_created = true;
  try {
    OnCreate(this);
  } catch (...) {
    HandleApplicationException(this);
  }
  if (self && m_show_pending) {
    m_show_pending = false;
    Show();
  }
}

// Makes a form of a class known at run time and initialises it. The result is null when the class
// is not a form, when creation gives none, or when the form was freed during InitForm, so callers
// have to test it.
TCustomForm *CreateFormOfClass(const TClassInfo &cls, TComponent *owner) {
  if (!cls.InheritsFrom(TCustomForm::StaticClassInfo()))
    return nullptr;
  auto *form = dynamic_cast<TCustomForm *>(cls.Create(owner));
  if (!form)
    return nullptr;
  const TWeakRef<TCustomForm> alive(form);
  form->InitForm(true);
  return alive.Get();
}

void TCustomForm::Loaded() {
  Super::Loaded();
  // During InitForm the show is left to InitForm, which makes it after OnCreate. This branch
  // serves a load that ends once initialisation is over.
  if (m_show_pending && !m_in_init && m_initialized) {
    m_show_pending = false;
    Show();
  }
}

// --- the window ----------------------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams &Params) {
  Params.Caption = m_caption;
  Params.WinClassName = ClassName();
  Params.Bounds = ClampedWindowBounds();
  plat::WindowFlags flags = plat::WindowFlags::None;
  if (m_border_style == bsNone)
    flags = flags | plat::WindowFlags::Borderless;
  // A form with an ordinary border becomes a tool window too when the application wants no taskbar
  // button.
  if (m_border_style == bsToolWindow || m_border_style == bsSizeToolWin ||
      (Application && !Application->TaskbarButton()))
    flags = flags | plat::WindowFlags::ToolWindow;
  if (m_form_style == fsStayOnTop)
    flags = flags | plat::WindowFlags::TopMost;
  if (m_layered)
    flags = flags | plat::WindowFlags::Layered;
  Params.Flags = flags;
}

// Limits only the extent; the position passes through unchanged, so a form may lie partly or
// wholly off the screen.
TRect TCustomForm::ClampedWindowBounds() const {
  return Bounds(m_left, m_top, std::min(m_width, kMaxFormExtent),
                std::min(m_height, kMaxFormExtent));
}

// m_window can still be null afterwards, when there is no window system or creation failed, so
// callers test it.
void TCustomForm::HandleNeeded() {
  if (!m_window)
    CreateWindowHandle();
}

void TCustomForm::CreateWindowHandle() {
  plat::WindowSystem *system =
      Application ? Application->WindowSystem() : plat::active_window_system();
  if (!system)
    return;
  const plat::WindowOptions options = WindowOptions(*system);
  try {
    // The callback holds a weak reference, not the bare pointer: a message that arrives after the
    // form is gone is answered with 0.
    m_window = system->create_window(
        options, [self = TWeakRef<TCustomForm>(this)](const plat::Message &m) -> int64_t {
          TCustomForm *form = self.Get();
          return form ? form->WndProc(m) : 0;
        });
  } catch (...) {
    // A failed creation is reported and leaves the form without a window; the next HandleNeeded
    // tries again.
    m_window.reset();
    HandleApplicationException(this);
  }
  // A new window starts over with the arrow, so the remembered cursor has to as well. The in-place
  // path of RecreateWnd leaves it alone, since the cursor is kept there.
  m_window_cursor = TCursorShape::Arrow;
  if (!m_window)
    return;
  // The new window has no layered picture yet, so the next PresentLayered has to send all of it.
  m_layered_stale = true;
  ApplyOpacity();
  WindowCame();
}

// Turns what CreateParams fills in into the window layer's options. Creation and re-creation both
// come through here, so they agree on title, bounds, flags and owner.
plat::WindowOptions TCustomForm::WindowOptions(plat::WindowSystem &system) {
  TCreateParams params;
  CreateParams(params);
  plat::WindowOptions options;
  options.class_name = params.WinClassName;
  options.title = params.Caption;
  options.bounds = ToIntRect(params.Bounds);
  options.flags = params.Flags;
  options.kind = params.Kind;
  // An owner of ours is named by its handle; another program's (the desktop's) by its id.
  if (params.WndParent != 0) {
    if (plat::Window *ours = system.find_window(params.WndParent))
      options.owner = ours->handle();
    else
      options.foreign_owner = params.WndParent;
  }
  return options;
}

void TCustomForm::DestroyWindowHandle() {
  if (!m_window)
    return;
  // The controls hear of the loss while m_window is still set. The pointer then leaves the member
  // before the window is destroyed, so code called during the destruction finds the form without a
  // window.
  WindowGoing();
  std::unique_ptr<plat::Window> window = std::move(m_window);
  window.reset();
}

// Tries to remake the window in place first. If that fails or there is no window system, the
// window is destroyed and created anew, and its visibility and activation are put back by hand.
void TCustomForm::RecreateWnd() {
  if (!m_window)
    return;
  // The window layer makes the native window anew under the same handle, keeping the cursor,
  // the visibility and the focus; the controls hear it go and come.
  plat::WindowSystem *system =
      Application ? Application->WindowSystem() : plat::active_window_system();
  if (system) {
    const plat::WindowOptions options = WindowOptions(*system);
    // WindowGoing and WindowCame stay paired even when recreate fails: the fallback below sends
    // its own pair through DestroyWindowHandle and CreateWindowHandle.
    WindowGoing();
    const bool made = m_window->recreate(options);
    m_layered_stale = true;
    WindowCame();
    if (made) {
      ApplyOpacity();
      return;
    }
  }
  // Both are read before the old window goes, because the new one knows neither.
  const bool visible = m_window->visible();
  const bool active = m_active;
  DestroyWindowHandle();
  CreateWindowHandle();
  if (!m_window)
    return;
  if (visible)
    m_window->set_visible(true);
  if (active)
    m_window->activate();
  m_window->invalidate();
}

void TCustomForm::ApplyWindowFlags() {
  if (!m_window)
    return;
  TCreateParams params;
  CreateParams(params);
  // Layered needs the native window made anew; everything else changes at once.
  if (HasFlag(params.Flags, plat::WindowFlags::Layered) !=
      HasFlag(m_window->flags(), plat::WindowFlags::Layered))
    RecreateWnd();
  else
    m_window->set_flags(params.Flags);
}

// Caps the size before it is stored, so the form and its window agree on it. The flag makes
// WindowMoved and WindowResized ignore reports that set_bounds itself causes.
void TCustomForm::SetBounds(int left, int top, int width, int height) {
  width = std::min(ClampExtent(width), kMaxFormExtent);
  height = std::min(ClampExtent(height), kMaxFormExtent);
  Super::SetBounds(left, top, width, height);
  if (m_window && !m_syncing_bounds) {
    m_syncing_bounds = true;
    m_window->set_bounds(ToIntRect(ClampedWindowBounds())); // moving never restacks
    m_syncing_bounds = false;
  }
}

// The window moved by itself, so the base's SetBounds stores the place without sending it back to
// the window. The size stays as the form has it.
void TCustomForm::WindowMoved(TPoint position) {
  if (m_syncing_bounds)
    return;
  m_syncing_bounds = true;
  Super::SetBounds(position.X, position.Y, m_width, m_height);
  m_syncing_bounds = false;
}

void TCustomForm::WindowResized(int width, int height) {
  if (m_syncing_bounds)
    return;
  m_syncing_bounds = true;
  Super::SetBounds(m_left, m_top, width, height);
  m_syncing_bounds = false;
}

// Passes on the owned components without a parent, such as non-visual ones, before the base adds
// its own children.
void TCustomForm::GetChildren(const TGetChildProc &proc, TComponent *root) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (TComponent *c = Components(i); !c->HasParent())
      proc(c);
  Super::GetChildren(proc, root);
}

// --- settings ------------------------------------------------------------------------------

void TCustomForm::SetCaption(const WideString &value) {
  // Without a window the text is just stored; CreateParams hands it over when one is made.
  if (StoreChanged(m_caption, value) && m_window)
    m_window->set_title(value);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (StoreChanged(m_border_style, value))
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (StoreChanged(m_form_style, value))
    ApplyWindowFlags();
}

// While loading, the state is only stored, and ShowWindow reads it later. Minimising leaves
// m_visible true, so going back to another state shows the window again.
void TCustomForm::SetWindowState(TWindowState value) {
  if (!StoreChanged(m_window_state, value) || HasState(csLoading))
    return;
  // The window layer has no minimised state: a minimised form is hidden from the screen.
  if (value == wsMinimized && m_window)
    m_window->set_visible(false);
  else if (value != wsMinimized && m_window && m_visible)
    m_window->set_visible(true);
}

void TCustomForm::SetAlphaBlend(bool value) {
  if (StoreChanged(m_alpha_blend, value))
    ApplyOpacity();
}

void TCustomForm::SetAlphaBlendValue(uint8_t value) {
  if (StoreChanged(m_alpha_blend_value, value))
    ApplyOpacity();
}

// The two alphas multiply: a blend value of 128 with a layered alpha of 128 gives 128 * 128 / 255
// = 64. The product is taken as unsigned, since it can reach 65025 and would not fit in a byte.
uint8_t TCustomForm::WindowOpacity() const {
  unsigned alpha = m_alpha_blend ? m_alpha_blend_value : 255;
  if (m_layered)
    alpha = alpha * m_layered_alpha / 255;
  return static_cast<uint8_t>(alpha);
}

void TCustomForm::ApplyOpacity() {
  // The window layer sets a new opacity on the display only when it changed, and shows the
  // picture it has again: nothing is painted for it.
  if (m_window)
    m_window->set_opacity(WindowOpacity());
}

void TCustomForm::SetLayered(bool value) {
  if (!StoreChanged(m_layered, value))
    return;
  // Pictures from the earlier mode are dropped, and the next present starts whole.
  m_layered_stale = true;
  m_layered_picture = {};
  ApplyWindowFlags();
}

void TCustomForm::PresentLayered(const plat::PixelsView &pixels, uint8_t alpha, const TRect &area,
                                 TPoint origin) {
  // Strides count pixels, not bytes, as the row arithmetic below shows. A picture turned down here
  // leaves the last alpha in force.
  if (!m_window || pixels.empty() || pixels.stride < pixels.width)
    return;
  m_layered_alpha = alpha;
  const plat::IntSize size = m_window->client_size();
  const plat::IntSize client{std::min(size.width, kMaxFormExtent),
                             std::min(size.height, kMaxFormExtent)};
  // An empty client area shows no pixels, but the new alpha is still applied. The stale flag stays
  // as it was, so a whole present is not lost.
  if (client.width <= 0 || client.height <= 0) {
    ApplyOpacity();
    return;
  }
  // The window is always handed a picture of its client size, so a present never moves or
  // resizes it.
  const TRect place = Bounds(origin.X, origin.Y, pixels.width, pixels.height);
  const TRect client_rect{0, 0, client.width, client.height};
  // Compared with the values of the last present, so this has to come before they are overwritten.
  bool whole = m_layered_stale || place != m_layered_place || client != m_layered_client;
  m_layered_stale = false;
  m_layered_place = place;
  m_layered_client = client;
  // Area is in the picture's own coordinates and empty means all of it. With the picture at (5,
  // 5), an area of (10, 10, 30, 20) becomes (15, 15, 35, 25) in the client area.
  const TRect changed =
      IsRectEmpty(area) ? place
                        : OffsetRect(IntersectRect(area, Bounds(0, 0, pixels.width, pixels.height)),
                                     origin.X, origin.Y);
  if (place == client_rect) {
    // The picture is the client area: shown as it is, nothing composed.
    m_layered_picture = {};
    // An empty rectangle is passed for a whole present, otherwise just the changed part.
    m_window->present_layered(
        pixels, plat::LayeredUpdate{WindowOpacity(), whole ? plat::IntRect{} : ToIntRect(changed),
                                    std::nullopt});
    return;
  }
  // A picture over part of the client area is composed into one of the client's size, cleared
  // only when something but its pixels changed; a present copies just the changed part.
  if (m_layered_picture.width != client.width || m_layered_picture.height != client.height) {
    if (!plat::gfx::allocate_pixels(m_layered_picture, client.width, client.height) ||
        m_layered_picture.empty()) {
      m_layered_picture = {};
      m_layered_stale = true; // no memory: tried again, whole, by the next present
      return;
    }
    // A newly allocated picture holds nothing of the earlier presents, so the whole place is
    // copied in.
    whole = true;
  } else if (whole) {
    // Without clearing, a picture that moved would leave its old pixels behind at the former
    // place.
    std::fill(m_layered_picture.pixels.begin(), m_layered_picture.pixels.end(), 0u);
  }
  // Clipping to the client area keeps both row offsets in range. A picture 100 wide at X = -10 in
  // a client area 200 wide gives columns 0 to 90, read from source column 10 onwards.
  const TRect copied = IntersectRect(whole ? place : changed, client_rect);
  const int run = copied.Right - copied.Left;
  for (int y = copied.Top; y < copied.Bottom && run > 0; ++y)
    std::copy_n(
        pixels.data + static_cast<size_t>(y - origin.Y) * pixels.stride + (copied.Left - origin.X),
        run, m_layered_picture.pixels.data() + static_cast<size_t>(y) * client.width + copied.Left);
  // After a clear, the parts outside the picture changed as well, so the whole client area is
  // sent.
  const TRect shown = whole ? client_rect : copied;
  // The change lies outside the client area, but the alpha may be new.
  if (IsRectEmpty(shown)) {
    ApplyOpacity();
    return;
  }
  m_window->present_layered(m_layered_picture.view(),
                            plat::LayeredUpdate{WindowOpacity(), ToIntRect(shown), std::nullopt});
}

// --- showing -------------------------------------------------------------------------------

void TCustomForm::SetVisible(bool value) {
  // A value equal to the current one still counts while loading: the form is hidden throughout, so
  // true followed by false arrives here the second time and has to withdraw the pending show.
  if (value == m_visible) {
    if (HasState(csLoading))
      m_show_pending = value;
    return;
  }
  if (HasState(csLoading) || m_in_init) {
    m_visible = false;
    m_show_pending = value;
    return;
  }
  const TWeakRef<TCustomForm> self(this);
  if (value) {
    m_visible = true;
    // Fixes the form's place among the modal runs; AcceptsInput compares it with the current
    // level.
    if (Application)
      m_modal_level = Application->ModalLevel();
    // Applied at the first show only, so a form that was moved and hidden comes back where it was.
    if (!m_position_applied) {
      m_position_applied = true;
      ApplyPosition();
    }
    HandleNeeded();
    UpdateShowing();
    DoShow();
    // OnShow may have freed or hidden the form; the window must then not appear.
    if (!self || !m_visible)
      return;
    ShowWindow();
  } else {
    // OnHide runs while the form still counts as visible and its window is on the screen.
    DoHide();
    if (!self)
      return;
    m_visible = false;
    // The hint window is itself a form, so its own hiding must not cancel the hint again.
    if (Application && Application->HintWindow() != this)
      Application->CancelHint();
    HideWindow();
    UpdateShowing();
  }
}

void TCustomForm::ShowWindow() {
  if (!m_window)
    return;
  if (m_window_state != wsMinimized)
    m_window->set_visible(true);
  m_window->invalidate();
}

void TCustomForm::HideWindow() {
  MouseLeftWindow();
  if (m_window)
    m_window->set_visible(false);
}

// A form takes its own m_visible as its showing state. ShowingChanged runs on a change only, while
// the children are updated on each call.
void TCustomForm::UpdateShowing() {
  const bool now = m_visible;
  if (now != m_showing) {
    m_showing = now;
    ShowingChanged();
  }
  const std::vector<TControl *> children = m_controls;
  for (TControl *c : children)
    c->UpdateShowing();
}

void TCustomForm::ShowingChanged() {}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction &Action) { OnClose(this, Action); }

void TCustomForm::BringToFront() {
  if (m_window && m_visible)
    m_window->activate();
}

void TCustomForm::ApplyPosition() {
  if (!Screen || m_position == poDesigned || m_position == poDefault ||
      m_position == poDefaultPosOnly || m_position == poDefaultSizeOnly)
    return;
  // On an area 1920 by 1080, a form of 320 by 240 goes to (800, 420). A form larger than the area
  // gets a start before the area's edge.
  auto centre_in = [this](const TRect &area) {
    SetBounds(area.Left + (area.Right - area.Left - m_width) / 2,
              area.Top + (area.Bottom - area.Top - m_height) / 2, m_width, m_height);
  };
  // Uses the primary monitor unless DefaultMonitor leads to another form; then the monitor that
  // form is on.
  auto screen_centre = [&] {
    TMonitor monitor = Screen->PrimaryMonitor();
    TCustomForm *other = nullptr;
    if (m_default_monitor == dmMainForm && Application)
      other = Application->MainForm();
    else if (m_default_monitor == dmActiveForm)
      other = Screen->ActiveForm();
    if (other && other != this)
      monitor = Screen->MonitorFromRect(other->BoundsRect());
    centre_in(monitor.BoundsRect);
  };
  switch (m_position) {
  case poScreenCenter:
    screen_centre();
    break;
  case poDesktopCenter:
    centre_in(Screen->DesktopRect());
    break;
  case poMainFormCenter:
  case poOwnerFormCenter: {
    // Without an application, poMainFormCenter looks at the owner too. With no other form to
    // centre on, as for the main form itself, the screen is used.
    TCustomForm *other = m_position == poMainFormCenter && Application
                             ? Application->MainForm()
                             : dynamic_cast<TCustomForm *>(Owner());
    if (other && other != this)
      centre_in(other->BoundsRect());
    else
      screen_centre();
    break;
  }
  default:
    break;
  }
}

// A form at level 0 gets no input while the application is at level 1; one shown at level 1 does.
bool TCustomForm::AcceptsInput() const {
  return !Application || m_modal_level >= Application->ModalLevel();
}

// Runs a nested message loop until m_modal_result is set and CloseModal accepts it. Returns mrNone
// at once if the form is already modal or there is no application loop, and mrCancel if the form
// is freed during the run.
TModalResult TCustomForm::ShowModal() {
  TApplication *app = Application;
  if (m_modal || !app || !app->Loop())
    return mrNone;
  const TWeakRef<TCustomForm> self(this);
  // Held weakly, as the form that was active may be freed during the run.
  const TWeakRef<TCustomForm> previous(Screen ? Screen->ActiveForm() : nullptr);
  CancelControlDrag();
  app->CancelHint();
  m_modal = true;
  m_modal_result = mrNone;
  TModalResult result = mrCancel;
  {
    // Ends the run's bookkeeping on every way out, also when the form is freed inside it.
    struct ModalScope {
      explicit ModalScope(TApplication &a) : app(&a) { a.BeginModal(); }
      ~ModalScope() {
        if (TApplication *a = app.Get())
          a->EndModal();
      }
      TWeakRef<TApplication> app;
    } scope(*app);
    // Show changes nothing on a visible form, so SetVisible would not renew the level.
    if (m_visible) // shown before the run: it takes the input of the run
      m_modal_level = app->ModalLevel();
    Show();
    if (self)
      BringToFront();
    while (self) {
      if (!m_visible) {
        m_modal_result = mrCancel; // hidden from outside: the run ends
        break;
      }
      app->HandleMessage();
      if (!self)
        break; // freed inside the run
      if (app->Terminated()) {
        m_modal_result = mrCancel;
        break;
      }
      // CloseModal sets the result back to mrNone when the close is refused, and the loop then
      // goes on.
      if (m_modal_result != mrNone) {
        CloseModal();
        if (!self || m_modal_result != mrNone)
          break;
      }
    }
  }
  if (!self)
    return mrCancel;
  m_modal = false;
  // Taken before Hide, whose OnHide handler may change the result or free the form.
  result = m_modal_result;
  if (m_visible)
    Hide();
  if (TCustomForm *before = previous.Get(); before && before != this && before->Visible())
    before->BringToFront();
  return result;
}

// The action starts as caNone, so a refused CloseQuery and an OnClose that picks caNone end alike:
// the result is cleared and the run goes on. Nothing is hidden here; ShowModal does that after the
// loop.
void TCustomForm::CloseModal() {
  const TWeakRef<TCustomForm> self(this);
  TCloseAction action = caNone;
  if (CloseQuery() && self) {
    action = caHide;
    DoClose(action);
  }
  if (!self)
    return;
  if (action == caNone)
    m_modal_result = mrNone;
  else if (action == caFree)
    Release();
}

// Without a handler the answer stays true.
bool TCustomForm::CloseQuery() {
  bool can_close = true;
  OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::Close() {
  // Only asks the run to end; ShowModal's loop then puts the questions through CloseModal, so they
  // are not asked twice.
  if (m_modal) {
    m_modal_result = mrCancel;
    return;
  }
  const TWeakRef<TCustomForm> self(this);
  if (!CloseQuery() || !self)
    return;
  TCloseAction action = caHide;
  DoClose(action);
  if (!self || action == caNone)
    return;
  // Closing the main form ends the program instead of hiding the window; only caFree goes on, to
  // release the form as well.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    if (action != caFree)
      return;
  }
  switch (action) {
  case caHide:
    Hide();
    break;
  case caMinimize:
    SetWindowState(wsMinimized);
    break;
  case caFree:
    Release();
    break;
  default:
    break;
  }
}

// Close may be called from one of the form's own handlers, so the application frees the form
// later. Without an application it is gone on return.
void TCustomForm::Release() {
  if (Application)
    Application->FreeLater(this);
  else
    Free();
}

// --- focus ---------------------------------------------------------------------------------

TWinControl *TCustomForm::ActiveControl() const {
  // Kept as an id, not a pointer; an id that no longer names a windowed control gives null.
  return dynamic_cast<TWinControl *>(TObject::FromId(m_active_control));
}

void TCustomForm::SetActiveControl(TWinControl *value) {
  if (!value) {
    FocusControl(nullptr);
    return;
  }
  if (GetParentForm(value) != this)
    return;
  if (!HasState(csLoading) && value->CanFocus())
    FocusControl(value);
  else
    m_active_control = value->Id(); // taken up when the form is shown and activated
}

// Null, or the form itself, clears the focus. False means the control belongs to another form or
// cannot take the focus, and then nothing changes. The new id is stored before DoExit, so an exit
// handler already sees the new active control.
bool TCustomForm::FocusControl(TWinControl *control) {
  if (control == this)
    control = nullptr;
  if (control && (GetParentForm(control) != this || !control->CanFocus()))
    return false;
  TWinControl *old = ActiveControl();
  if (old == control)
    return true;
  m_active_control = control ? control->Id() : 0;
  const TWeakRef<TWinControl> wanted(control);
  if (old && !old->IsFreeing()) {
    old->Invalidate();
    old->DoExit();
  }
  // The exit handler may have freed the new control or moved the focus on; then no enter is sent
  // to it.
  if (TWinControl *now = wanted.Get(); now && ActiveControl() == now) {
    now->Invalidate();
    now->DoEnter();
  }
  return true;
}

void TCustomForm::SetActive(bool active) {
  if (active == m_active)
    return;
  m_active = active;
  const TWeakRef<TCustomForm> self(this);
  if (active) {
    if (Screen)
      Screen->SetActiveForm(this);
    TWinControl *focus = ActiveControl();
    // The remembered control may have been hidden or disabled since, or only noted by
    // SetActiveControl. The id is cleared first, so FocusControl sends no exit to it.
    if (!focus || !focus->CanFocus()) {
      m_active_control = 0;
      if (TWinControl *first = FindNextControl(nullptr, true, true, false))
        FocusControl(first);
    }
    if (self)
      Activate();
  } else {
    Deactivate();
    if (self && Application)
      Application->CancelHint();
  }
  // Uses no member, so it runs even when a handler has freed the form.
  if (Application)
    Application->FormActivationChanged();
}

void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

// Drops the form's references to a control that leaves, whether they name the control itself or
// something inside it: focus, mouse capture, hover and press.
void TCustomForm::ControlLost(TControl *control) {
  if (!control || control == this)
    return;
  auto *win = dynamic_cast<TWinControl *>(control);
  auto within = [&](TControl *c) {
    return c && (c == control || (win && win->ContainsControl(c)));
  };
  if (TWinControl *active = ActiveControl(); within(active)) {
    m_active_control = 0;
    // No exit is sent to a control being freed, nor while the form itself is being destroyed.
    if (!active->IsFreeing() && !HasState(csDestroying))
      active->DoExit();
  }
  if (within(CaptureControl()))
    SetCaptureControl(nullptr);
  // The hover passes to the parent, which now lies under the pointer, or to nothing.
  if (TControl *hovered = MouseControl(); within(hovered))
    SetMouseControl(control->Parent() && control->Parent() != control ? control->Parent()
                                                                      : nullptr);
  if (within(dynamic_cast<TControl *>(TObject::FromId(m_pressed_control))))
    m_pressed_control = 0;
}

// Gathers the control tree into a flat list with an explicit stack, then asks the form and after
// it the controls. Each control's own Visible decides, so a visible child of a hidden panel is
// still asked.
void TCustomForm::UpdateActions() {
  std::vector<TControl *> all;
  std::vector<TWinControl *> pending{this};
  while (!pending.empty()) {
    TWinControl *w = pending.back();
    pending.pop_back();
    for (int i = 0; i < w->ControlCount(); ++i) {
      TControl *c = w->Controls(i);
      all.push_back(c);
      if (auto *cw = dynamic_cast<TWinControl *>(c))
        pending.push_back(cw);
    }
  }
  InitiateAction();
  for (TControl *c : all) {
    const TWeakRef<TControl> alive(c);
    if (alive && c->Visible())
      c->InitiateAction();
  }
}

// --- the class tables ------------------------------------------------------------------------

TAMSEL_PUBLISH(TCustomForm, b) {
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(false);
  b.Integer("ClientWidth", &Self::ClientWidth, &Self::SetClientWidth).Stored(false);
  b.Integer("ClientHeight", &Self::ClientHeight, &Self::SetClientHeight).Stored(false);
  b.WideText("Caption", &Self::Caption, &Self::SetCaption);
  b.Enum("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSizeable);
  // The set travels as an integer with one bit per icon, so both accessors convert.
  b.Set<TBorderIcon>(
       "BorderIcons", [](const Self &o) { return int64_t{o.BorderIcons().Bits()}; },
       [](Self &o, int64_t v) { o.SetBorderIcons(TBorderIcons::FromBits(uint32_t(v))); })
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Bits());
  b.Enum("FormStyle", &Self::FormStyle, &Self::SetFormStyle).Default(fsNormal);
  b.Enum("Position", &Self::Position, &Self::SetPosition).Default(poDesigned);
  b.Enum("DefaultMonitor", &Self::DefaultMonitor, &Self::SetDefaultMonitor).Default(dmActiveForm);
  b.Enum("WindowState", &Self::WindowState, &Self::SetWindowState).Default(wsNormal);
  b.Bool("KeyPreview", &Self::KeyPreview, &Self::SetKeyPreview).Default(false);
  b.Bool("AlphaBlend", &Self::AlphaBlend, &Self::SetAlphaBlend).Default(false);
  b.Integer("AlphaBlendValue", &Self::AlphaBlendValue, &Self::SetAlphaBlendValue).Default(255);
  // While a form loads, the setter only notes the control's id; the focus follows on activation.
  b.Object("ActiveControl", &Self::ActiveControl, &Self::SetActiveControl);
  b.Event("OnActivate", &Self::OnActivate);
  b.Event("OnClose", &Self::OnClose);
  b.Event("OnCloseQuery", &Self::OnCloseQuery);
  b.Event("OnCreate", &Self::OnCreate);
  b.Event("OnDeactivate", &Self::OnDeactivate);
  b.Event("OnDestroy", &Self::OnDestroy);
  b.Event("OnHide", &Self::OnHide);
  b.Event("OnPaint", &Self::OnPaint);
  b.Event("OnShow", &Self::OnShow);
}

// Adds no properties of its own to those of TCustomForm.
TAMSEL_PUBLISH(TForm, b) {}
