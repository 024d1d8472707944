#pragma once
// TApplicationEvents: a component that hears the application's events, so that a form can
// handle them from its stream; any number of them may exist, and each hears every event.

#include "forms/application.h"

class TApplicationEvents : public TComponent {
  TAMSEL_CLASS(TApplicationEvents, TComponent)
public:
  explicit TApplicationEvents(TComponent *owner);
  void BeforeDestruction() override;

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  // Sees every message of the application's windows before the window; Handled keeps it from
  // the window.
  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;

private:
  void Idle(TObject *sender, bool &done);
  TWeakRef<TApplication> m_application;
};
