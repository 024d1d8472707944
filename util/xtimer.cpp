/*
 * Drives the TXTimer components from one hidden message target on the main event loop, with each
 * timer's object id as the loop's timer id. A setter that changes a value goes through
 * XTimerManager to the manager's UpdateTimer, which kills and perhaps re-arms the tick; a later
 * Timer message reaches WindowProc, which turns the id back into a live object and calls OnTimer.
 */
#include "util/xtimer.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"

#include <atomic>

namespace {

TOwned<TXTimerMgr> g_manager;
std::atomic<uint64_t> g_manager_serial{0};

} // namespace

TXTimerMgr::TXTimerMgr() : m_name("XTimerManager#" + std::to_string(++g_manager_serial)) {
  m_loop = plat::EventLoop::main();
  if (!m_loop || !m_loop->is_loop_thread()) {
    m_loop = nullptr;
    return;
  }
  m_receiver =
      m_loop->create_target([this](const plat::Message &m) { return WindowProc(m); }, m_name);
}

void TXTimerMgr::BeforeDestruction() {
  if (Alive())
    m_loop->destroy_target(m_receiver);
  Super::BeforeDestruction();
}

bool TXTimerMgr::Alive() const {
  // A loop made at the same address after ours was freed holds no target of our name.
  return m_loop && plat::EventLoop::main() == m_loop && m_loop->is_loop_thread() &&
         m_loop->find_target(m_name) == m_receiver;
}

void TXTimerMgr::UpdateTimer(TXTimer &timer) {
  try {
    if (!Alive())
      return;
    // Killing first lets one call serve both cases: a timer that may not run stays stopped, and
    // one that may starts a fresh interval.
    m_loop->kill_timer(m_receiver, timer.Id());
    if (timer.Interval() != 0 && timer.Enabled() && timer.OnTimer.Assigned())
      m_loop->set_timer(m_receiver, timer.Id(), plat::Millis(timer.Interval()));
  } catch (...) {
    ReportCurrentFailure(&timer);
  }
}

int64_t TXTimerMgr::WindowProc(const plat::Message &message) {
  if (message.id != plat::msg::Timer || message.wparam == 0)
    return 0;
  const TObjectId id = message.wparam;
  auto *timer = dynamic_cast<TXTimer *>(TObject::FromId(id));
  if (!timer) {
    m_loop->kill_timer(m_receiver, id); // its timer is gone
    return 0;
  }
  if (!timer->Enabled() || !timer->OnTimer.Assigned())
    return 0;
  try {
    timer->OnTimer(timer);
  } catch (...) {
    // The timer stays Enabled but is not armed until it is changed again. The handler may
    // have freed it: the failure names it only while it lives.
    m_loop->kill_timer(m_receiver, id);
    ReportCurrentFailure(TObject::FromId(id));
  }
  return 0;
}

TAMSEL_PUBLISH(TXTimerMgr, b) {}

TXTimerMgr *XTimerManager() {
  try {
    // A manager made without a usable loop never counts as alive, so later calls replace it until
    // one is made on the main loop's thread.
    if (!g_manager || !g_manager->Alive())
      g_manager = MakeOwned<TXTimerMgr>();
  } catch (...) {
    ReportCurrentFailure();
  }
  return g_manager.get();
}

TXTimer::TXTimer(TComponent *owner) : TComponent(owner) { XTimerManager(); }

void TXTimer::BeforeDestruction() {
  // With the flag cleared first, UpdateTimer can only kill the tick, not arm it for an object
  // about to go.
  m_enabled = false;
  UpdateTimer();
  Super::BeforeDestruction();
}

void TXTimer::SetEnabled(bool value) {
  if (value == m_enabled)
    return;
  m_enabled = value;
  UpdateTimer();
}

void TXTimer::SetInterval(uint32_t value) {
  // The limit comes before the comparison, so setting 3 on a timer already at 10 changes nothing
  // and does not restart its interval.
  if (value < 10)
    value = 10;
  if (value == m_interval)
    return;
  m_interval = value;
  UpdateTimer();
}

void TXTimer::UpdateTimer() {
  if (TXTimerMgr *manager = XTimerManager())
    manager->UpdateTimer(*this);
}

TAMSEL_PUBLISH(TXTimer, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true);
  b.Integer("Interval", &Self::Interval, &Self::SetInterval).Default(1000);
  b.Event("OnTimer", &Self::OnTimer);
}
