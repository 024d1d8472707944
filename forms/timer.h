#pragma once
// TTimer: the class library's timer component. It ticks on the UI thread's event loop (the
// manual clock in tests) every Interval milliseconds while Enabled, calling OnTimer. Setting
// Enabled or Interval to a new value starts counting the interval again; Interval 0 stops the
// ticks. Freeing the timer stops it, and a tick that was due is dropped. A failing OnTimer is
// reported to the application object and the timer goes on. UI thread only.

#include "rtl/component.h"
#include "rtl/event.h"

#include <cstdint>

namespace plat {
class EventLoop;
}

class TTimer : public TComponent {
  TAMSEL_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent *owner);
  void BeforeDestruction() override;
  void Loaded() override;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return m_interval; }
  void SetInterval(uint32_t value);
  // A plain field: assigning it neither starts nor stops the timer.
  TNotifyEvent OnTimer;

protected:
  // One tick: OnTimer.
  virtual void Timer();

private:
  void UpdateTimer();
  void StopTicks();

  bool m_enabled = true;
  uint32_t m_interval = 1000;
  plat::EventLoop *m_loop = nullptr; // where the ticks are armed, while they are
  uint64_t m_ticks = 0;              // the loop's timer id, 0 when not armed
};
