#include "forms/application.h"

#include "platform/event_loop.h"
#include "platform/window.h"
#include "rtl/class_builder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

TApplication *Application = nullptr;

namespace {

// Calls Report with the failure being handled as a std::exception.
template <class F> void WithCurrentException(F report) {
  if (!std::current_exception())
    return;
  try {
    throw;
  } catch (const std::exception &e) {
    report(e);
  } catch (...) {
    report(std::runtime_error("Unknown failure"));
  }
}

} // namespace

TApplication::TApplication(TComponent *owner) : TComponent(owner) {
  if (!Application)
    Application = this;
  m_loop = plat::EventLoop::main();
  if (m_loop && !m_loop->is_loop_thread())
    m_loop = nullptr;
  if (m_loop)
    m_loop_idle = m_loop->add_idle_handler([self = TWeakRef<TApplication>(this)] {
      TApplication *app = self.Get();
      return app && !app->Idle();
    });
}

void TApplication::BeforeDestruction() {
  if (m_loop && m_loop == plat::EventLoop::main())
    m_loop->remove_idle_handler(m_loop_idle);
  m_idle_handlers.clear();
  Super::BeforeDestruction();
  if (Application == this)
    Application = nullptr;
}

plat::WindowSystem *TApplication::WindowSystem() const {
  return m_window_system ? m_window_system : plat::ActiveWindowSystem();
}

void TApplication::ProcessMessages() {
  if (m_loop)
    m_loop->process_messages();
}

void TApplication::HandleMessage() {
  if (!m_loop || m_loop->process_one())
    return;
  const bool done = Idle();
  // Even when idle work goes on, outside sources (the display connection) are looked at.
  m_loop->wait(done ? plat::Duration::max() : plat::Duration::zero());
}

void TApplication::Run() {
  if (m_loop)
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
  bool all_done = true;
  const std::vector<TIdleEvent> handlers = m_idle_handlers; // a handler may remove itself
  for (const TIdleEvent &handler : handlers) {
    bool done = true;
    try {
      handler(this, done);
    } catch (...) {
      HandleException(this);
    }
    all_done = all_done && done;
  }
  return all_done;
}

void TApplication::HandleException(TObject *Sender) {
  WithCurrentException([&](const std::exception &e) {
    if (OnException.Assigned()) {
      try {
        OnException(Sender, e);
      } catch (...) {
        // A failing failure handler ends here.
      }
    } else {
      ShowException(e);
    }
  });
}

void TApplication::ShowException(const std::exception &E) {
  std::fprintf(stderr, "%s\n", E.what());
}

void TApplication::FreeLater(TObject *object) {
  if (!object)
    return;
  if (!m_loop) {
    object->Free();
    return;
  }
  m_loop->post_task([target = TWeakRef<TObject>(object)] { TObject::Free(target.Get()); });
}

void HandleApplicationException(TObject *Sender) {
  if (Application) {
    Application->HandleException(Sender);
    return;
  }
  WithCurrentException([](const std::exception &e) { std::fprintf(stderr, "%s\n", e.what()); });
}

TAMSEL_PUBLISH(TApplication, b) {}
