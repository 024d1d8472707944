/*
 * Runs the UI thread's event loop and does idle work when no message is waiting, and gathers
 * failures, activation changes, message filtering and hints in one object. Work for later goes to
 * the loop as tasks, timers or an idle handler; those that call back into the application hold it
 * weakly and do nothing once it is gone. Failure, message and activation events reach the
 * application's own handler first, then the TApplicationEvents whose ids are in m_events. With no
 * loop of its own thread, m_loop is null, and methods that need it do nothing or act at once.
 */
#include "forms/application.h"

#include "forms/application_events.h"
#include "forms/form.h"
#include "forms/hint_window.h"
#include "forms/screen.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

TApplication *Application = nullptr;

namespace {

// Calls Report with the failure being handled as a std::exception.
template <class F> void WithCurrentException(F report) {
  // A bare throw with no exception being handled would end the program through std::terminate.
  if (!std::current_exception())
    return;
  try {
    // Rethrowing recovers the type: a std::exception is passed on as it is, while something like a
    // thrown int arrives as "Unknown failure".
    throw;
  } catch (const std::exception &e) {
    report(e);
  } catch (...) {
    report(std::runtime_error("Unknown failure"));
  }
}

// The program's failure reporter: failures of the UI thread reach the application's handler;
// a worker's failure is handed to the UI thread by its message.
void ReportToApplication(TObject *sender, const std::exception &failure) {
  plat::EventLoop *loop = plat::EventLoop::main();
  if (!loop || loop->is_loop_thread()) {
    HandleApplicationException(sender, failure);
    return;
  }
  // The text is copied because failure may not outlive this call. The sender is dropped, and the
  // handler sees a std::runtime_error whatever the original type was.
  plat::run_on_ui_thread([message = std::string(failure.what())] {
    HandleApplicationException(nullptr, std::runtime_error(message));
  });
}

} // namespace

TApplication::TApplication(TComponent *owner) : TComponent(owner) {
  // Only an application created while none exists becomes the global one and sets up the reporter
  // and the screen.
  if (!Application) {
    Application = this;
    // A reporter installed before (a test's) stays.
    if (!CurrentFailureReporter())
      SetFailureReporter(&ReportToApplication);
    if (!Screen)
      new TScreen(this);
  }
  m_loop = plat::EventLoop::main();
  // An application built on another thread must not drive the main loop, so it goes without one.
  if (m_loop && !m_loop->is_loop_thread())
    m_loop = nullptr;
  if (m_loop)
    m_loop_idle = m_loop->add_idle_handler([self = TWeakRef<TApplication>(this)] {
      TApplication *app = self.Get();
      // True while idle work is left, the reverse of Idle's own answer; a dead application gives
      // false.
      return app && !app->Idle();
    });
}

void TApplication::BeforeDestruction() {
  CancelHint();
  // The main loop may have ended or been replaced before the application, so the stored pointer is
  // compared before it is used.
  if (m_loop && m_loop == plat::EventLoop::main())
    m_loop->remove_idle_handler(m_loop_idle);
  m_idle_handlers.clear();
  Super::BeforeDestruction();
  // The global stays set through the base's BeforeDestruction, so code run there can still reach
  // the application.
  if (Application == this)
    Application = nullptr;
}

plat::WindowSystem *TApplication::WindowSystem() const {
  return m_window_system ? m_window_system : plat::active_window_system();
}

void TApplication::ProcessMessages() {
  if (m_loop)
    m_loop->process_messages();
}

void TApplication::HandleMessage() {
  // One step of the loop: a served message ends it, and only without one does idle work run. If
  // that work is done, the wait has no time limit; if not, it is zero, so the next call can go on
  // with the work.
  if (!m_loop || m_loop->process_one())
    return;
  const bool done = Idle();
  // Even when idle work goes on, outside sources (the display connection) are looked at.
  m_loop->wait(done ? plat::Duration::max() : plat::Duration::zero());
}

void TApplication::Run() {
  if (!m_loop)
    return;
  if (TCustomForm *main = MainForm(); main && m_show_main_form)
    main->Show();
  m_loop->run();
}

void TApplication::Terminate() {
  if (m_loop)
    m_loop->quit(0);
}

bool TApplication::Terminated() const { return m_loop && m_loop->quit_requested(); }

void TApplication::AddIdleHandler(const TIdleEvent &handler) {
  if (handler.Assigned() &&
      std::find(m_idle_handlers.begin(), m_idle_handlers.end(), handler) == m_idle_handlers.end())
    m_idle_handlers.push_back(handler);
}

void TApplication::RemoveIdleHandler(const TIdleEvent &handler) {
  std::erase(m_idle_handlers, handler);
}

bool TApplication::Idle() {
  // The idle action update of the forms shown.
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (TCustomForm *form = Screen->Forms(i); form && form->Showing())
        form->UpdateActions();
  bool all_done = true;
  const std::vector<TIdleEvent> handlers = m_idle_handlers; // a handler may remove itself
  for (const TIdleEvent &handler : handlers) {
    // Starts true for each handler, so one that ignores it doesn't keep the loop busy; a single
    // false among several makes the whole answer false.
    bool done = true;
    try {
      handler(this, done);
    } catch (...) {
      // A failing handler is reported and the rest still run; its done counts as it stood when it
      // threw.
      HandleException(this);
    }
    all_done = all_done && done;
  }
  return all_done;
}

void TApplication::HandleException(TObject *Sender) {
  WithCurrentException([&](const std::exception &e) { HandleException(Sender, e); });
}

void TApplication::HandleException(TObject *Sender, const std::exception &e) {
  std::vector<TExceptionEvent> handlers;
  if (OnException.Assigned())
    handlers.push_back(OnException);
  for (TObjectId id : m_events)
    if (auto *events = dynamic_cast<TApplicationEvents *>(TObject::FromId(id)))
      if (events->OnException.Assigned())
        handlers.push_back(events->OnException);
  // Standard error is used only when no handler is assigned; a handler that throws still counts as
  // having taken the failure.
  if (handlers.empty()) {
    ShowException(e);
    return;
  }
  for (const TExceptionEvent &handler : handlers) {
    try {
      handler(Sender, e);
    } catch (...) {
      // A failing failure handler ends here: reporting it would report again.
    }
  }
}

void TApplication::ShowException(const std::exception &E) {
  std::fprintf(stderr, "%s\n", E.what());
}

// Lets an object ask for its end from inside its own methods, since the free waits for the loop to
// run the task. Without a loop it happens before this returns, so a caller must not use the object
// afterwards. If the object is freed meanwhile, the weak reference gives null.
void TApplication::FreeLater(TObject *object) {
  if (!object)
    return;
  if (!m_loop) {
    object->Free();
    return;
  }
  m_loop->post_task([target = TWeakRef<TObject>(object)] { TObject::Free(target.Get()); });
}

// --- forms -----------------------------------------------------------------------------------

TCustomForm *TApplication::MainForm() const {
  return dynamic_cast<TCustomForm *>(TObject::FromId(m_main_form));
}

// The first form adopted becomes the main form. Once that form is freed its id finds nothing, and
// the next one adopted takes its place.
void TApplication::AdoptForm(TCustomForm *form) {
  if (!MainForm())
    m_main_form = form->Id();
}

TCustomForm *TApplication::CreateForm(const TClassInfo &cls) {
  TCustomForm *form = CreateFormOfClass(cls, this);
  if (form)
    AdoptForm(form);
  return form;
}

void TApplication::SetTaskbarButton(bool value) {
  if (!StoreChanged(m_taskbar_button, value) || !Screen)
    return;
  for (int i = 0; i < Screen->FormCount(); ++i)
    Screen->Forms(i)->ApplyWindowFlags();
}

// --- activation and messages -------------------------------------------------------------------

void TApplication::FormActivationChanged() {
  bool any = false;
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      any = any || Screen->Forms(i)->Active();
  if (any) {
    // Keeps OnActivate to one call per activation: a move between two of our forms finds m_active
    // already true.
    if (!m_active) {
      m_active = true;
      OnActivate(this);
      // The ids are copied because a handler may add or remove TApplicationEvents; an id whose
      // object is gone is skipped.
      for (TObjectId id : std::vector<TObjectId>(m_events))
        if (auto *events = dynamic_cast<TApplicationEvents *>(TObject::FromId(id)))
          events->OnActivate(events);
    }
    return;
  }
  // The focus may be moving between two of our windows: decide once the messages of that
  // move are served.
  if (m_activation_check || !m_loop) {
    // With no loop to post to, the check is made now. With one, a check already posted serves this
    // call too.
    if (!m_loop)
      CheckActivation();
    return;
  }
  m_activation_check = true;
  m_loop->post_task([self = TWeakRef<TApplication>(this)] {
    if (TApplication *app = self.Get()) {
      // Cleared before the check, so that a focus change made by an OnDeactivate handler can post
      // a new one.
      app->m_activation_check = false;
      app->CheckActivation();
    }
  });
}

void TApplication::CheckActivation() {
  // A form that became active since the check was posted means focus only moved, and no event
  // fires.
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->Active())
        return;
  if (!m_active)
    return;
  // Set before the handlers run, so a check nested in one of them can't report the same loss
  // again.
  m_active = false;
  CancelHint();
  OnDeactivate(this);
  for (TObjectId id : std::vector<TObjectId>(m_events))
    if (auto *events = dynamic_cast<TApplicationEvents *>(TObject::FromId(id)))
      events->OnDeactivate(events);
}

bool TApplication::FilterMessage(const plat::Message &message) {
  bool handled = false;
  try {
    OnMessage(message, handled);
    for (TObjectId id : std::vector<TObjectId>(m_events)) {
      if (handled)
        break;
      if (auto *events = dynamic_cast<TApplicationEvents *>(TObject::FromId(id)))
        events->OnMessage(message, handled);
    }
  } catch (...) {
    // A throw ends the round: later handlers are not asked, and handled is returned as it stood.
    HandleException(this);
  }
  return handled;
}

// --- hints -----------------------------------------------------------------------------------

void TApplication::SetShowHint(bool value) {
  if (StoreChanged(m_show_hint, value) && !value)
    CancelHint();
}

THintWindow *TApplication::HintWindow() const {
  return dynamic_cast<THintWindow *>(TObject::FromId(m_hint_window));
}

bool TApplication::HintShowing() const {
  THintWindow *window = HintWindow();
  return window && window->Visible();
}

// m_hint_timer holds either the pause before a hint or the timeout that hides it, so this stops
// whichever is running.
void TApplication::StopHintTimer() {
  if (m_hint_timer && m_loop && m_loop == plat::EventLoop::main())
    m_loop->stop_timer(m_hint_timer);
  m_hint_timer = 0;
}

void TApplication::StartHintTimer(uint32_t delay) {
  StopHintTimer();
  if (!m_loop)
    return;
  m_hint_timer = m_loop->start_one_shot(plat::Millis(delay), [self = TWeakRef<TApplication>(this)] {
    if (TApplication *app = self.Get()) {
      // Cleared first, because ShowHintNow may store the hide timer in the same field.
      app->m_hint_timer = 0;
      app->ShowHintNow();
    }
  });
}

TControl *TApplication::HintControl() const {
  return dynamic_cast<TControl *>(TObject::FromId(m_hint_control));
}

void TApplication::CancelHint() {
  StopHintTimer();
  if (THintWindow *window = HintWindow(); window && window->Visible()) {
    window->ReleaseHandle();
    // Only a hint that was up earns the next one the short pause; cancelling a mere pause leaves
    // the flag as it is.
    m_hint_was_shown = true;
  }
  m_hint_control = 0;
  m_hint_asked = false;
}

// Decides on each pointer move whether the hint state stays, the pause runs on or a new pause
// begins; pos is in the control's client coordinates. With an answered rectangle from 0,0 to
// 50,20, a move to 10,5 changes nothing, while 60,5 in the same control takes the hint down and
// starts a new pause.
void TApplication::HintMouseMove(TControl *control, TPoint pos) {
  TControl *current = dynamic_cast<TControl *>(TObject::FromId(m_hint_control));
  m_hint_pos = pos;
  if (control && control == current) {
    if (m_hint_asked && PtInRect(m_hint_rect, pos))
      return; // still inside the rectangle the control answered for
    if (!m_hint_asked && m_hint_timer)
      return; // the pause runs from entering the control
  }
  const bool was_up = HintShowing();
  if (was_up) {
    if (THintWindow *window = HintWindow())
      window->ReleaseHandle();
  }
  StopHintTimer();
  m_hint_asked = false;
  m_hint_control = control ? control->Id() : 0;
  if (!control || !m_show_hint || !control->ShowHint()) {
    // Crossing a control without hints keeps the memory that one was up, so the next control with
    // a hint still gets the short pause.
    m_hint_was_shown = m_hint_was_shown || was_up;
    return;
  }
  StartHintTimer(was_up || m_hint_was_shown ? m_hint_short_pause : m_hint_pause);
}

void TApplication::ShowHintNow() {
  TControl *control = dynamic_cast<TControl *>(TObject::FromId(m_hint_control));
  if (!control || !control->Showing())
    return;
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = m_hint_pos;
  // The whole client area is the default, so moves within the control leave the hint alone unless
  // HintShow narrows the rectangle.
  info.CursorRect = control->ClientRect();
  info.HintStr = GetShortHint(control->Hint());
  const TPoint screen = control->ClientToScreen(m_hint_pos);
  // A pointer at screen position 300,200 puts the hint at 300,220.
  info.HintPos = {screen.X, screen.Y + 20}; // below the pointer
  info.HideTimeout = static_cast<int>(m_hint_hide_pause);
  const TWeakRef<TControl> alive(control);
  bool show = false;
  try {
    show = control->HintShow(info);
  } catch (...) {
    HandleException(control);
  }
  // HintShow may run handlers that free the control; nothing is recorded for it then.
  if (!alive)
    return;
  // Set before the answer is looked at, so a control that refused, gave an empty text or threw is
  // not asked again on each move inside the rectangle.
  m_hint_asked = true;
  m_hint_rect = info.CursorRect;
  m_hint_was_shown = false;
  if (!show || info.HintStr.empty())
    return;
  THintWindow *window = HintWindow();
  // One window serves the hints in turn: it is made on first use, found by id after that, and made
  // anew if it was freed.
  if (!window) {
    window = CreateNew<THintWindow>(this);
    m_hint_window = window->Id();
  }
  window->ActivateHint(info.HintPos, info.HintStr);
  // A timeout of zero or less sets no timer, and the hint stays until a pointer move or CancelHint
  // takes it down.
  if (info.HideTimeout > 0 && m_loop) {
    m_hint_timer = m_loop->start_one_shot(
        plat::Millis(info.HideTimeout), [self = TWeakRef<TApplication>(this)] {
          if (TApplication *app = self.Get()) {
            app->m_hint_timer = 0;
            if (THintWindow *w = app->HintWindow())
              w->ReleaseHandle(); // stays asked: no new hint until the pointer leaves the rect
          }
        });
  }
}

void HandleApplicationException(TObject *Sender) {
  WithCurrentException([&](const std::exception &e) { HandleApplicationException(Sender, e); });
}

// Before an application exists, or after it has gone, the failure's text goes to standard error.
void HandleApplicationException(TObject *Sender, const std::exception &E) {
  if (Application)
    Application->HandleException(Sender, E);
  else
    std::fprintf(stderr, "%s\n", E.what());
}

TAMSEL_PUBLISH(TApplication, b) {}
