#pragma once
// TApplication: the application object. It runs the UI thread's event loop for the program
// (Run, ProcessMessages, HandleMessage, Terminate), keeps a list of idle handlers, reports
// failures of handlers (OnException) and frees objects later than the current message.
//
// The first application object made becomes `Application` until it is freed. It serves the
// process's main event loop (plat::EventLoop::main()) and creates windows on the active window
// system unless another one is set. UI thread only.

#include "forms/control.h"
#include "rtl/component.h"
#include "rtl/event.h"

#include <exception>
#include <vector>

namespace plat {
class EventLoop;
class WindowSystem;
struct Message;
} // namespace plat

class TCustomForm;
class TApplicationEvents;
class THintWindow;
class TClassInfo;

// Idle handlers leave Done true when they need nothing more; false asks to be called again
// without the loop waiting for a message first.
using TIdleEvent = TDelegate<void(TObject *Sender, bool &Done)>;
using TExceptionEvent = TDelegate<void(TObject *Sender, const std::exception &E)>;
// Sees a message before its window does; Handled keeps it from the window.
using TMessageEvent = TDelegate<void(const plat::Message &Msg, bool &Handled)>;

class TApplication : public TComponent {
  TAMSEL_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent *owner);
  void BeforeDestruction() override;

  // The loop this object serves; null when the thread has none.
  plat::EventLoop *Loop() const { return m_loop; }
  // The window system forms are shown on: the one set, else the active one; null without a
  // display (forms then have no windows).
  plat::WindowSystem *WindowSystem() const;
  void SetWindowSystem(plat::WindowSystem *system) { m_window_system = system; }

  // Serves every message waiting now (not the idle handlers).
  void ProcessMessages();
  // Serves one message; when none is waiting, runs the idle handlers and then waits for the
  // next message unless a handler asked to be called again.
  void HandleMessage();
  // Runs the loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const;

  // Several idle handlers may be installed; each runs once per idle round, in the order added.
  // Adding one that is already there does nothing.
  void AddIdleHandler(const TIdleEvent &handler);
  void RemoveIdleHandler(const TIdleEvent &handler);
  // One idle round: true when every handler is done.
  bool Idle();

  // Reports the failure being handled (call it inside a catch block): OnException when
  // assigned, else ShowException.
  void HandleException(TObject *Sender);
  // Reports E the same way.
  void HandleException(TObject *Sender, const std::exception &E);
  // The failure's message on the standard error output.
  virtual void ShowException(const std::exception &E);
  TExceptionEvent OnException;

  // Frees Object after the current message, from the event loop (the deferred free that a
  // form's Release and a handler freeing its own sender need). An object freed in the
  // meantime is not freed again. Without a loop the object is freed at once.
  void FreeLater(TObject *object);

  // --- forms ---------------------------------------------------------------------------------
  const WideString &Title() const { return m_title; }
  void SetTitle(const WideString &value) { m_title = value; }
  // The first form made through CreateForm; Run shows it (with ShowMainForm) and closing it
  // ends the program. Null when there is none (or it was freed).
  TCustomForm *MainForm() const;
  bool ShowMainForm() const { return m_show_main_form; }
  void SetShowMainForm(bool value) { m_show_main_form = value; }
  // Makes a form of class F owned by the application, built from its stream resources; the
  // reference is set before OnCreate runs, and the first form becomes MainForm.
  template <class F> F *CreateForm(F *&reference);
  // The same for a class known by its table; null when it is not a form class.
  TCustomForm *CreateForm(const TClassInfo &cls);
  // With the taskbar button off, every form is kept out of the taskbar (skip-taskbar).
  bool TaskbarButton() const { return m_taskbar_button; }
  void SetTaskbarButton(bool value);

  // --- activation ----------------------------------------------------------------------------
  // One of the application's windows has the keyboard focus.
  bool Active() const { return m_active; }
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  // Every message of the application's windows passes here before its window handles it.
  TMessageEvent OnMessage;
  // True when OnMessage or an application events component marked the message handled.
  bool FilterMessage(const plat::Message &message);

  // --- modal runs ----------------------------------------------------------------------------
  // How many modal runs are nested now; forms shown before the innermost run take no input.
  int ModalLevel() const { return m_modal_level; }

  // --- hints ---------------------------------------------------------------------------------
  bool ShowHint() const { return m_show_hint; }
  void SetShowHint(bool value);
  // Milliseconds: before a hint shows, before it hides, before the next one shows once one
  // was up.
  uint32_t HintPause() const { return m_hint_pause; }
  void SetHintPause(uint32_t value) { m_hint_pause = value; }
  uint32_t HintHidePause() const { return m_hint_hide_pause; }
  void SetHintHidePause(uint32_t value) { m_hint_hide_pause = value; }
  uint32_t HintShortPause() const { return m_hint_short_pause; }
  void SetHintShortPause(uint32_t value) { m_hint_short_pause = value; }
  // The pointer is over Control at Pos (its client pixels), or over none of our controls.
  void HintMouseMove(TControl *control, TPoint pos);
  void CancelHint();
  // The control the pointer was last reported over, null when none.
  TControl *HintControl() const;
  // The hint window (made on first use) and whether a hint is up.
  THintWindow *HintWindow() const;
  bool HintShowing() const;

  // --- drags ---------------------------------------------------------------------------------
  // Pixels the pointer moves with the button down before a drag begins.
  int DragThreshold() const { return m_drag_threshold; }
  void SetDragThreshold(int value) { m_drag_threshold = value < 0 ? 0 : value; }

private:
  friend class TCustomForm;
  friend class TApplicationEvents;
  void BeginModal() { ++m_modal_level; }
  void EndModal() { --m_modal_level; }
  void AdoptForm(TCustomForm *form);
  void FormActivationChanged();
  void CheckActivation();
  void ShowHintNow();
  void StopHintTimer();
  void StartHintTimer(uint32_t delay);

  plat::EventLoop *m_loop = nullptr;
  plat::WindowSystem *m_window_system = nullptr;
  uint64_t m_loop_idle = 0;
  std::vector<TIdleEvent> m_idle_handlers;
  std::vector<TObjectId> m_events; // application events components
  WideString m_title;
  TObjectId m_main_form = 0;
  bool m_show_main_form = true;
  bool m_taskbar_button = true;
  bool m_active = false;
  bool m_activation_check = false;
  int m_modal_level = 0;
  bool m_show_hint = true;
  uint32_t m_hint_pause = 500, m_hint_hide_pause = 2500, m_hint_short_pause = 50;
  TObjectId m_hint_control = 0; // the control the pointer is over
  TPoint m_hint_pos;
  TRect m_hint_rect;             // the cursor rectangle asked for last, in that control's pixels
  bool m_hint_asked = false;     // the control was asked for the present cursor rectangle
  bool m_hint_was_shown = false; // a hint was up a moment ago: the next comes after the short pause
  uint64_t m_hint_timer = 0;
  TObjectId m_hint_window = 0;
  int m_drag_threshold = 5;
};

template <class F> F *TApplication::CreateForm(F *&reference) {
  reference = new F(this);
  F *form = reference;
  const TWeakRef<F> alive(form);
  form->InitForm(true);
  if (alive)
    AdoptForm(form);
  return alive.Get();
}

// The application object, or null when there is none.
extern TApplication *Application;

// Reports the failure being handled through Application (standard error without one). Call it
// inside a catch block.
void HandleApplicationException(TObject *Sender);
// Reports E the same way.
void HandleApplicationException(TObject *Sender, const std::exception &E);
