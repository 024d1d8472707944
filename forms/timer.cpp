/*
 * Runs a repeating timer on the main event loop. Every change of state goes through UpdateTimer,
 * which stops the current ticks and starts new ones if the settings allow, so a new interval
 * counts from the moment it is set.
 */
#include "forms/timer.h"

#include "forms/application.h"
#include "platform/event_loop.h"
#include "rtl/class_builder.h"

TTimer::TTimer(TComponent *owner) : TComponent(owner) { UpdateTimer(); }

void TTimer::BeforeDestruction() {
  StopTicks();
  Super::BeforeDestruction();
}

void TTimer::Loaded() {
  Super::Loaded();
  // UpdateTimer starts nothing while csLoading is set, so a loaded timer gets its start here, with
  // its settings complete.
  UpdateTimer();
}

void TTimer::SetEnabled(bool value) {
  if (StoreChanged(m_enabled, value))
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t value) {
  if (StoreChanged(m_interval, value))
    UpdateTimer();
}

void TTimer::Timer() { OnTimer(this); }

void TTimer::StopTicks() {
  // The loop may have been replaced (tests make one per case); a stale id is never stopped
  // on another loop.
  if (m_ticks && m_loop == plat::EventLoop::main() && m_loop->is_loop_thread())
    m_loop->stop_timer(m_ticks);
  m_ticks = 0;
  m_loop = nullptr;
}

void TTimer::UpdateTimer() {
  StopTicks();
  if (!m_enabled || m_interval == 0 || HasState(csLoading) || HasState(csDestroying))
    return;
  plat::EventLoop *loop = plat::EventLoop::main();
  if (!loop || !loop->is_loop_thread())
    return;
  m_loop = loop;
  // The callback holds a weak reference, so a tick that arrives after the timer is gone does
  // nothing.
  m_ticks = loop->start_timer(plat::Millis(m_interval), [self = TWeakRef<TTimer>(this)] {
    TTimer *timer = self.Get();
    if (!timer || !timer->m_enabled)
      return;
    try {
      timer->Timer();
    } catch (...) {
      // Handled here so that an exception from OnTimer does not escape into the event loop.
      HandleApplicationException(timer);
    }
  });
}

TAMSEL_PUBLISH(TTimer, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true);
  b.Integer("Interval", &Self::Interval, &Self::SetInterval).Default(1000);
  b.Event("OnTimer", &Self::OnTimer);
}
