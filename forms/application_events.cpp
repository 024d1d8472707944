/*
 * Ties a component to the application present when it is made: its id goes into m_events and its
 * OnIdle event is reached through an idle handler. BeforeDestruction undoes both.
 */
#include "forms/application_events.h"

#include "rtl/class_builder.h"

#include <algorithm>

TApplicationEvents::TApplicationEvents(TComponent *owner) : TComponent(owner) {
  if (!Application)
    return;
  m_application = TWeakRef<TApplication>(Application);
  Application->m_events.push_back(Id());
  Application->AddIdleHandler(TIdleEvent::Bind<&TApplicationEvents::Idle>(this));
}

void TApplicationEvents::BeforeDestruction() {
  // The weak reference matters because the application joined may be gone, or Application may
  // point to another one.
  if (TApplication *app = m_application.Get()) {
    std::erase(app->m_events, Id());
    app->RemoveIdleHandler(TIdleEvent::Bind<&TApplicationEvents::Idle>(this));
  }
  Super::BeforeDestruction();
}

void TApplicationEvents::Idle(TObject *sender, bool &done) { OnIdle(sender, done); }

TAMSEL_PUBLISH(TApplicationEvents, b) {
  b.Event("OnActivate", &Self::OnActivate);
  b.Event("OnDeactivate", &Self::OnDeactivate);
  b.Event("OnException", &Self::OnException);
  b.Event("OnIdle", &Self::OnIdle);
  b.Event("OnMessage", &Self::OnMessage);
}
