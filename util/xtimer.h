#pragma once
// TXTimer: the timer component. Every timer of the process is served by one hidden receiver in
// the UI thread's event loop (the manager, XTimerManager); a timer is known to it by its object
// id, so a tick that arrives after its timer was freed is recognised and dropped. Ticks run
// OnTimer on the UI thread.
//
// A new timer is not armed: it ticks only after Enabled or Interval is next set to a different
// value (with OnTimer assigned and Interval not 0). A handler that throws stops its timer,
// which still reads Enabled; setting Enabled off and on again restarts it. UI thread only.

#include "platform/event_loop.h"
#include "rtl/component.h"
#include "rtl/event.h"

#include <cstdint>
#include <memory>

class TXTimer;

class TXTimerMgr : public TObject {
  TAMSEL_CLASS(TXTimerMgr, TObject)
public:
  // Makes the receiver in the main event loop; inert when there is none.
  TXTimerMgr();
  // Takes the receiver out of its loop.
  void BeforeDestruction() override;

  // Kills the timer's tick, then arms it again when it is enabled, has a handler and a
  // non-zero interval.
  void UpdateTimer(TXTimer &timer);
  // The receiver is still there (its loop may have been replaced).
  bool Alive() const;
  plat::Handle Receiver() const { return m_receiver; }

private:
  int64_t WindowProc(const plat::Message &message);

  plat::EventLoop *m_loop = nullptr;
  plat::Handle m_receiver = 0;
  std::string m_name; // unique per manager, so its receiver is found again only by it
};

// The process-wide manager, made by the first timer; remade when the event loop it served is
// gone.
TXTimerMgr *XTimerManager();

class TXTimer : public TComponent {
  TAMSEL_CLASS(TXTimer, TComponent)
public:
  explicit TXTimer(TComponent *owner);
  // Stops the timer's tick.
  void BeforeDestruction() override;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return m_interval; }
  // Values below 10 become 10.
  void SetInterval(uint32_t value);
  // A plain field: assigning it neither arms nor stops the timer.
  TNotifyEvent OnTimer;

private:
  void UpdateTimer();

  bool m_enabled = true;
  uint32_t m_interval = 1000;
};
