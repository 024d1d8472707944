#pragma once
// TApplication: the application object. It runs the UI thread's event loop for the program
// (Run, ProcessMessages, HandleMessage, Terminate), keeps a list of idle handlers, reports
// failures of handlers (OnException) and frees objects later than the current message.
//
// The first application object made becomes `Application` until it is freed. It serves the
// process's main event loop (plat::EventLoop::main()) and creates windows on the active window
// system unless another one is set. UI thread only.

#include "rtl/component.h"
#include "rtl/event.h"

#include <exception>
#include <vector>

namespace plat {
class EventLoop;
class WindowSystem;
} // namespace plat

// Idle handlers leave Done true when they need nothing more; false asks to be called again
// without the loop waiting for a message first.
using TIdleEvent = TDelegate<void(TObject *Sender, bool &Done)>;
using TExceptionEvent = TDelegate<void(TObject *Sender, const std::exception &E)>;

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
  // The failure's message on the standard error output.
  virtual void ShowException(const std::exception &E);
  TExceptionEvent OnException;

  // Frees Object after the current message, from the event loop (the deferred free that a
  // form's Release and a handler freeing its own sender need). An object freed in the
  // meantime is not freed again. Without a loop the object is freed at once.
  void FreeLater(TObject *object);

private:
  plat::EventLoop *m_loop = nullptr;
  plat::WindowSystem *m_window_system = nullptr;
  uint64_t m_loop_idle = 0;
  std::vector<TIdleEvent> m_idle_handlers;
};

// The application object, or null when there is none.
extern TApplication *Application;

// Reports the failure being handled through Application (standard error without one). Call it
// inside a catch block.
void HandleApplicationException(TObject *Sender);
