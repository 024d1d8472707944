/*
 * Runs timed animation passes and the shared timer that steps them. Start writes the first value
 * and lists the animation with the timer; each tick then goes through TickAt to Advance, which
 * moves the current time, has ProcessAnimation write the value and ends the pass when its time
 * runs out. ProcessAnimation and the event handlers may free the animation, so after such a call
 * the code checks that the object still exists before it touches a member. The timer is made on
 * first need and can be freed at any point between steps, hence the null tests on g_timer.
 */
#include "scene3d/dv_animation.h"

#include "platform/clock.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "scene3d/dv_scene.h"
#include "scene3d/dv_visual_object.h"
#include "vector/core/kp_animation.h"

#include <cmath>

namespace {

TdvAniThread *g_timer = nullptr;

TdvAniThread &EnsureTimer() {
  if (!g_timer)
    g_timer = new TdvAniThread(nullptr);
  return *g_timer;
}

int64_t NowMs() { return plat::CurrentClock().now_ms(); }

} // namespace

// --- the animation -------------------------------------------------------------------------

TdvAnimation::TdvAnimation(TComponent *owner) : TdvObject(owner) {}

// The timer's list holds plain pointers, so an animation must leave it before it goes away.
void TdvAnimation::BeforeDestruction() {
  if (g_timer)
    g_timer->Remove(this);
  Super::BeforeDestruction();
}

void TdvAnimation::Loaded() {
  Super::Loaded();
  if (m_enabled && !DesignState())
    Start();
}

bool TdvAnimation::ParentHidden() const {
  const TdvObject *parent = Parent();
  // The cast relies on IsVisual having been asked first.
  return parent && parent->IsVisual() && !static_cast<const TdvVisualObject *>(parent)->Visible();
}

bool TdvAnimation::DesignState() const { return Scene() && Scene()->IsDesigning(); }

void TdvAnimation::SetEnabled(bool value) {
  if (value == m_enabled)
    return;
  m_enabled = value;
  // While loading, only the flag is stored; Loaded starts the animation once its other properties
  // have been read.
  if (DesignState() || HasState(csLoading) || IsLoading())
    return;
  if (value)
    Start();
  else
    Stop();
}

bool TdvAnimation::FireFinish() {
  if (!OnFinish.Assigned())
    return true;
  const TWeakRef<TdvAnimation> self(this);
  const TNotifyEvent handler = OnFinish; // its function must outlive a handler that frees us
  Guarded([&] { handler(this); }, this);
  return self.Get() != nullptr;
}

// Uses a stand-alone pass of one second so that GetNormalizedTime yields a true end value: time 1
// of 1 gives progress 1, and an inverse pass at time 0 gives 0. With the real Duration of 0 the
// progress would be 0 in both cases.
void TdvAnimation::JumpToEnd() {
  if (g_timer)
    g_timer->Remove(this);
  m_delay_time = 0;
  // One step exactly at the end the pass would reach.
  m_duration = 1;
  m_current_time = m_inverse ? 0 : 1;
  m_running = true;
  const TWeakRef<TdvAnimation> self(this);
  Guarded([&] { ProcessAnimation(); }, this);
  if (!self.Get())
    return;
  m_running = false;
  m_current_time = 0;
  m_duration = 0;
  m_enabled = false;
  FireFinish();
}

void TdvAnimation::Start() {
  if (ParentHidden())
    return;
  // Written as a negated comparison so that NaN, which fails every ordering test, also takes the
  // jump.
  if (!(std::fabs(m_duration) >= 0.001f) || DesignState()) {
    JumpToEnd();
    return;
  }
  m_delay_time = m_delay;
  m_running = true;
  // An inverse pass counts down from Duration to 0, a forward one up from 0 to Duration.
  m_current_time = m_inverse ? m_duration : 0;
  m_last_ms = NowMs();
  // The first value shows at once, also when a delay follows.
  const TWeakRef<TdvAnimation> self(this);
  Guarded([&] { ProcessAnimation(); }, this);
  if (!self.Get())
    return;
  // Listed whatever its scene: the timer passes over those of RealTime scenes, so a scene that
  // leaves RealTime mid-run strands none.
  EnsureTimer().Add(this);
  // Set directly, because SetEnabled would call Start again.
  m_enabled = true;
}

void TdvAnimation::Stop() {
  if (!m_running)
    return;
  // Off the list before the end value is written, so the timer no longer steps it whatever the
  // setter does.
  if (g_timer)
    g_timer->Remove(this);
  m_current_time = m_inverse ? 0 : m_duration;
  const TWeakRef<TdvAnimation> self(this);
  Guarded([&] { ProcessAnimation(); }, this);
  if (!self.Get())
    return;
  m_running = false;
  m_enabled = false;
  FireFinish();
}

void TdvAnimation::StopAtCurrent() {
  if (!m_running)
    return;
  if (g_timer)
    g_timer->Remove(this);
  m_running = false;
  m_enabled = false;
}

void TdvAnimation::StartTrigger(TdvObject *instance, std::string_view trigger_name) {
  if (m_trigger.empty() || !instance)
    return;
  // A plain substring test sorts out triggers that do not mention the name; only the rest have
  // their condition evaluated by TriggerHolds.
  if (LowerCase(m_trigger).find(LowerCase(trigger_name)) == std::string::npos)
    return;
  if (TriggerHolds(instance, m_trigger))
    Start();
}

void TdvAnimation::ProcessTick(float time, float delta_time) { TickAt(time, delta_time, NowMs()); }

void TdvAnimation::TickAt(float time, float delta_time, int64_t now_ms) {
  // Without children or an OnTick handler the inherited tick is skipped altogether, together with
  // the guard and weak reference it needs.
  if (GetChildrenCount() > 0 || OnTick.Assigned()) [[unlikely]] {
    const TWeakRef<TdvAnimation> self(this);
    Guarded([&] { TdvObject::ProcessTick(time, delta_time); }, this);
    if (!self.Get())
      return;
  }
  Advance(now_ms);
}

void TdvAnimation::Advance(int64_t now_ms) {
  if (ParentHidden()) [[unlikely]] {
    Guarded([&] { Stop(); }, this); // the end value, and OnFinish when it was running
    return;
  }
  if (!m_running)
    return;
  // Measured from this animation's own last advance, not from the caller's delta_time, so a second
  // clock ticking it in the same millisecond finds 0 and does nothing.
  const int64_t elapsed = now_ms - m_last_ms;
  if (elapsed <= 0)
    return; // no millisecond since the last advance
  m_last_ms = now_ms;
  const double step = static_cast<double>(elapsed) / 1000.0;
  // The step that uses up the delay does not move the pass, and its excess is dropped. With a
  // Delay of 0.03 and 25 ms steps, 0.03 goes to 0.005 and then to -0.02, and the third step is the
  // first to advance the time.
  if (m_delay_time > 0) [[unlikely]] {
    m_delay_time -= step;
    return;
  }
  m_current_time += m_inverse ? -step : step;
  // TurnPassAtEnd is asked only once the time has reached either end; a false answer means the
  // pass is over. ProcessAnimation still runs below, so the last value is written before OnFinish
  // fires.
  if ((m_current_time >= m_duration || m_current_time <= 0) &&
      !TurnPassAtEnd(m_current_time, m_duration, m_loop, m_auto_reverse, m_inverse)) [[unlikely]]
    m_running = false;
  const TObjectId self = Id();
  Guarded([&] { ProcessAnimation(); }, this);
  if (!TObject::FromId(self))
    return; // the value's setter freed this animation
  if (!m_running) [[unlikely]]
    Finished();
}

void TdvAnimation::Finished() {
  // Whatever its scene (or none), a pass that ran out leaves the list and reports its end.
  if (g_timer)
    g_timer->Remove(this);
  FireFinish();
}

TAMSEL_PUBLISH(TdvAnimation, b) {
  b.Enum("AnimationType", &Self::AnimationType, &Self::SetAnimationType).Default(plAnimationIn);
  b.Bool("AutoReverse", &Self::AutoReverse, &Self::SetAutoReverse).Default(false);
  b.Float("Duration", &Self::Duration, &Self::SetDuration).AlwaysStored();
  b.Float("Delay", &Self::Delay, &Self::SetDelay).Default(0.0f);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Enum("Interpolation", &Self::Interpolation, &Self::SetInterpolation)
      .Default(plInterpolationLinear);
  b.Bool("Inverse", &Self::Inverse, &Self::SetInverse).Default(false);
  b.Bool("Loop", &Self::Loop, &Self::SetLoop).Default(false);
  b.String("Trigger", &Self::Trigger, &Self::SetTrigger);
  b.Event("OnFinish", &Self::OnFinish);
  // Has no setter and is not stored: after loading, Enabled decides whether a pass starts.
  b.Bool("Running", &Self::Running).Default(false).Stored(false);
}

// --- the timer -----------------------------------------------------------------------------

TdvAniThread::TdvAniThread(TComponent *owner)
    : TkpTimer(owner), m_start_ms(NowMs()), m_last_ms(m_start_ms) {
  SetInterval(25);
}

void TdvAniThread::BeforeDestruction() {
  m_list.Clear();
  // Cleared only when this is the shared timer, so the next Start makes a new one instead of using
  // a freed object.
  if (g_timer == this)
    g_timer = nullptr;
  Super::BeforeDestruction();
}

void TdvAniThread::Step() {
  const int64_t now = NowMs();
  // Also keeps a clock that has moved backwards from producing a negative delta.
  if (now <= m_last_ms)
    return;
  m_delta_time = static_cast<double>(now - m_last_ms) / 1000.0;
  m_last_ms = now;
  m_time = static_cast<double>(now - m_start_ms) / 1000.0;
  const auto time = static_cast<float>(m_time), delta_time = static_cast<float>(m_delta_time);
  // Animations of one scene mostly follow each other: its mode is asked once for them.
  IdvScene *last_scene = nullptr;
  bool real_time = false;
  // An animation that finishes removes itself from the list during this walk, and its handlers may
  // remove others.
  m_list.WalkBackwards([&](TdvAnimation *animation) {
    if (!animation->m_running)
      return;
    IdvScene *scene = animation->Scene();
    // An animation without a scene matches the initial null or resets real_time to false, so the
    // timer steps it.
    if (scene != last_scene) {
      last_scene = scene;
      real_time = scene && scene->RealTime();
    }
    if (!real_time) // a RealTime scene's frames tick it
      animation->TickAt(time, delta_time, now);
  });
}

TAMSEL_PUBLISH(TdvAniThread, b) {}

TdvAniThread *dvAniThread() { return g_timer; }

void dvFreeAniThread() { TObject::Free(g_timer); }
