/*
 * Runs timed animation passes and reports how they end. Start puts an animation on one shared
 * clock, made on first need, whose Step measures the elapsed time and walks its list; Tick then
 * counts down the delay or moves the pass time, turns or ends the pass, calls ProcessAnimation and
 * runs the handlers. An animation that cannot run takes FinishAtOnce instead and is not added to
 * the clock. A handler may free its animation, so code that goes on using the object after one
 * checks a weak reference first.
 */
#include "vector/core/kp_animation.h"

#include "rtl/class_builder.h"

#include "platform/clock.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_numbers.h"

#include <cmath>

namespace {

TkpAniThread *g_clock = nullptr;

// Only Start comes through here. The other paths test g_clock themselves, so stopping or
// destroying an animation does not make a clock just to leave it.
TkpAniThread &EnsureClock() {
  if (!g_clock)
    g_clock = new TkpAniThread(nullptr);
  return *g_clock;
}

} // namespace

bool TriggerHolds(const TObject *instance, std::string_view text) {
  if (!instance)
    return false;
  std::string rest(text);
  bool matched = false;
  for (;;) {
    std::string pair;
    FetchToken(rest, ";", "", pair);
    if (pair.empty())
      return matched;
    std::string name;
    FetchToken(pair, "=", "", name); // Pair keeps the value
    const TPropInfo *prop = instance->ClassInfo().FindProperty(name);
    if (!prop || !prop->IsReadable() ||
        (prop->Kind() != TTypeKind::Enumeration && prop->Kind() != TTypeKind::Boolean))
      continue;
    // One mismatch decides the whole text. With "A=True;B=False" on an instance where both are
    // true, the first pair sets matched and the second returns false.
    if (!SameText(prop->GetValueName(instance), pair))
      return false;
    matched = true;
  }
}

bool TurnPassAtEnd(double &current_time, double duration, bool loop, bool auto_reverse,
                   bool &inverse) {
  const bool at_end = current_time >= duration;
  // The overshoot is dropped, not carried into the next pass. With a duration of 0.2, a time of
  // 0.21 becomes 0.2; looping with auto_reverse then sets inverse and runs back from 0.2, while
  // looping without it restarts at 0.
  current_time = at_end ? duration : 0;
  if (!loop)
    return false;
  if (auto_reverse)
    inverse = at_end;
  else
    current_time = at_end ? 0 : duration;
  return true;
}

// --- the animation -----------------------------------------------------------------------------

struct TkpAnimation::Triggers {
  std::string trigger, inverse;
};

TkpAnimation::TkpAnimation(TComponent *owner) : TkpObject(owner) {}

// Defined here because the unique_ptr can only delete Triggers where that struct is complete.
TkpAnimation::~TkpAnimation() = default;

namespace {
// The getters return references, so an animation without Triggers needs a string that outlives the
// call.
const std::string kNoTrigger;
}

const std::string &TkpAnimation::Trigger() const {
  return m_triggers ? m_triggers->trigger : kNoTrigger;
}

const std::string &TkpAnimation::TriggerInverse() const {
  return m_triggers ? m_triggers->inverse : kNoTrigger;
}

void TkpAnimation::SetTrigger(const std::string &value) {
  if (value != Trigger())
    (m_triggers ? *m_triggers : *(m_triggers = std::make_unique<Triggers>())).trigger = value;
}

void TkpAnimation::SetTriggerInverse(const std::string &value) {
  if (value != TriggerInverse())
    (m_triggers ? *m_triggers : *(m_triggers = std::make_unique<Triggers>())).inverse = value;
}

void TkpAnimation::BeforeDestruction() {
  if (g_clock)
    g_clock->Remove(this);
  Super::BeforeDestruction();
}

void TkpAnimation::Loaded() {
  Super::Loaded();
  // SetEnabled only stores its value while loading; the start it held back happens here, once the
  // properties have been read.
  if (!DesignState() && m_enabled)
    Start();
}

void TkpAnimation::SetEnabled(bool value) {
  if (value == m_enabled)
    return;
  m_enabled = value;
  if (DesignState() || HasState(csLoading))
    return;
  if (value)
    Start();
  else
    Stop();
}

bool TkpAnimation::FireFinish() {
  if (!OnFinish.Assigned())
    return true;
  const TWeakRef<TkpAnimation> self(this);
  const TNotifyEvent handler = OnFinish; // its function must outlive a handler that frees us
  Guarded([&] { handler(this); }, this);
  return self.Get() != nullptr;
}

void TkpAnimation::FinishAtOnce() {
  m_delay_time = 0;
  // One step exactly at the end this pass would reach; the Duration is kept for later starts.
  const float duration = m_duration;
  // GetNormalizedTime gives 0 without a positive duration, so a Duration of 0 would write the
  // start value. With 1 as the duration, a time of 1 is the end of a forward pass and 0 the end of
  // an inverse one.
  m_duration = 1;
  m_current_time = m_inverse ? 0 : 1;
  m_running = true;
  Guarded([&] { ProcessAnimation(); }, this);
  m_running = false;
  m_duration = duration;
  m_current_time = m_inverse ? 0 : duration;
  if (!FireFinish())
    return; // the handler freed the animation: nothing may touch it now
  m_enabled = false;
}

void TkpAnimation::Start() {
  m_pause = false;
  if (Parent() && Parent()->HidesAnimations())
    return;
  IplScene *scene = Scene();
  // Written as a negated comparison so that a Duration that is not a number also finishes at once.
  if (!(std::fabs(m_duration) >= 0.001f) || !scene || scene->GetDesignTime() ||
      scene->GetDisableAnimation()) {
    FinishAtOnce();
    return;
  }
  m_delay_time = m_delay;
  m_running = true;
  m_current_time = m_inverse ? m_duration : 0;
  // Compared once per start, so that the clock's walk tests a flag instead of text. A BindingName
  // changed later counts from the next Start.
  m_caret = SameText(BindingName(), "caret");
  // Without a delay the first value is written now instead of one tick later. That write may free
  // the animation, hence the check before it joins the clock.
  if (m_delay == 0) {
    const TWeakRef<TkpAnimation> self(this);
    Guarded([&] { ProcessAnimation(); }, this);
    if (!self.Get())
      return;
  }
  EnsureClock().Add(this);
  m_enabled = true;
}

void TkpAnimation::Stop() {
  if (!m_running)
    return;
  if (g_clock)
    g_clock->Remove(this);
  // The end depends on the direction: a forward pass jumps to Duration, an inverse one to 0.
  // m_running stays true until the value is written.
  m_current_time = m_inverse ? 0 : m_duration;
  const TWeakRef<TkpAnimation> self(this);
  Guarded([&] { ProcessAnimation(); }, this);
  if (!self.Get())
    return;
  m_running = false;
  m_enabled = false;
  FireFinish();
}

void TkpAnimation::StopAtCurrent() {
  if (!m_running)
    return;
  if (g_clock)
    g_clock->Remove(this);
  // Only the time moves to the end. ProcessAnimation is not called, so the animated property keeps
  // what the last step wrote.
  m_current_time = m_inverse ? 0 : m_duration;
  m_running = false;
  m_enabled = false;
  FireFinish();
}

// Unlike SetPause, this ends the run: m_running is cleared, and a later Start begins the pass
// again from its first value.
void TkpAnimation::PauseAni() {
  if (!m_running)
    return;
  if (g_clock)
    g_clock->Remove(this);
  m_running = false;
  m_enabled = false;
}

void TkpAnimation::StartTrigger(TkpObject *instance, std::string_view trigger_name) {
  if (!instance)
    return;
  const std::string name = LowerCase(trigger_name);
  const std::string &trigger = Trigger(), &trigger_inverse = TriggerInverse();
  // The substring test is a cheap filter before the properties are read. TriggerInverse is tried
  // first, so it wins when both texts hold.
  if (!trigger_inverse.empty() && LowerCase(trigger_inverse).find(name) != std::string::npos &&
      TriggerHolds(instance, trigger_inverse)) {
    m_inverse = true;
    Start();
    return;
  }
  if (!trigger.empty() && LowerCase(trigger).find(name) != std::string::npos &&
      TriggerHolds(instance, trigger)) {
    // Direction is reset only when an inverse trigger could have changed it; an animation with
    // just a Trigger keeps the Inverse it was given.
    if (!trigger_inverse.empty())
      m_inverse = false;
    Start();
  }
}

// Guards its own steps, so the clock calls it bare: the common path pays for one guard only. A
// failing part ends the step as it would if the whole step were guarded.
inline void TkpAnimation::Tick(double time, double delta_time, bool design_state) {
  if (design_state || IsFreeing())
    return;
  if (Parent() && Parent()->IsVisual() && Parent()->HidesAnimations()) [[unlikely]] {
    Guarded([&] { Stop(); }, this); // jumps to the end and reports it
    return;
  }
  if (!m_running || m_pause)
    return;
  if (m_delay > 0 && m_delay_time != 0) [[unlikely]] {
    Guarded([&] { CountDelay(delta_time); }, this);
    return;
  }
  m_current_time += m_inverse ? -delta_time : delta_time;
  // A pass that ends here without Loop clears m_running, yet the step goes on: the end value is
  // still written and the handlers still run before Finished is reached at the bottom.
  if (m_current_time >= m_duration || m_current_time <= 0) [[unlikely]]
    EndOfPass();
  {
    // Guarded's work, spelt out so that it stays inside the walk instead of becoming a call.
    const TFailureSender held(this);
    try {
      ProcessAnimation();
    } catch (...) {
      // A failed write is reported and the step carries on, so a pass that has ended still leaves
      // the clock.
      held.ReportCurrent();
    }
  }
  if (OnProcess.Assigned() || OnTick.Assigned()) [[unlikely]] {
    bool alive = false;
    Guarded([&] { alive = RunStepHandlers(time, delta_time); }, this);
    if (!alive)
      return;
  }
  if (!m_running) [[unlikely]]
    Guarded([&] { Finished(); }, this);
}

void TkpAnimation::ProcessTick(double time, double delta_time) {
  Tick(time, delta_time, DesignState());
}

void TkpAnimation::CountDelay(double delta_time) {
  if (!(m_delay_time > 0))
    return;
  m_delay_time -= delta_time;
  // With a Delay of 0.05 and ticks of 0.033 the rest goes 0.05, 0.017, -0.016, and the third value
  // starts the pass. Start loads the full delay again, so it must be zeroed afterwards or the
  // countdown would repeat for ever.
  if (m_delay_time <= 0) {
    const TWeakRef<TkpAnimation> self(this);
    Start(); // sets the pass up; property animations take their start value now
    if (self.Get())
      m_delay_time = 0;
  }
}

void TkpAnimation::EndOfPass() {
  if (!TurnPassAtEnd(m_current_time, m_duration, m_loop, m_auto_reverse, m_inverse))
    m_running = false;
}

bool TkpAnimation::RunStepHandlers(double time, double delta_time) {
  const TWeakRef<TkpAnimation> self(this);
  // Copies: a handler that frees this animation must not free the handler being run.
  const TNotifyEvent on_process = OnProcess;
  Guarded([&] { on_process(this); }, this);
  if (!self.Get())
    return false;
  // Copied only after OnProcess has run, so an OnTick that handler assigns takes effect in this
  // same step.
  const TkpProcessTickEvent on_tick = OnTick;
  Guarded([&] { on_tick(this, time, delta_time); }, this);
  return self.Get() != nullptr;
}

void TkpAnimation::Finished() {
  // Leaving the clock comes before OnFinish, so that a handler may call Start again without its
  // new place in the list being removed.
  if (g_clock)
    g_clock->Remove(this);
  if (Scene())
    FireFinish();
}

TAMSEL_PUBLISH(TkpAnimation, b) {
  b.Enum("AnimationType", &Self::AnimationType, &Self::SetAnimationType).Default(plAnimationIn);
  b.Bool("AutoReverse", &Self::AutoReverse, &Self::SetAutoReverse).Default(false);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Float("Delay", &Self::Delay, &Self::SetDelay).AlwaysStored();
  b.Float("Duration", &Self::Duration, &Self::SetDuration).AlwaysStored();
  b.Enum("Interpolation", &Self::Interpolation, &Self::SetInterpolation)
      .Default(plInterpolationLinear);
  b.Bool("Inverse", &Self::Inverse, &Self::SetInverse).Default(false);
  b.Bool("HideOnFinish", &Self::HideOnFinish, &Self::SetHideOnFinish).Default(false);
  b.Bool("Loop", &Self::Loop, &Self::SetLoop).Default(false);
  b.String("Trigger", &Self::Trigger, &Self::SetTrigger);
  b.String("TriggerInverse", &Self::TriggerInverse, &Self::SetTriggerInverse);
  b.Event("OnProcess", &Self::OnProcess);
  b.Event("OnFinish", &Self::OnFinish);
  b.Event("OnTick", &Self::OnTick);
  // Second names of Interpolation and AnimationType: streams carry both, either reads.
  b.Enum("dynamicEffect", &Self::Interpolation, &Self::SetInterpolation)
      .Default(plInterpolationLinear);
  b.Enum("occasion", &Self::AnimationType, &Self::SetAnimationType).Default(plAnimationIn);
  // For scripts; not streamed.
  b.Bool("Running", &Self::Running).Stored(false);
  b.Bool("Pause", &Self::Pause, &Self::SetPause).Stored(false);
}

// --- the clock ---------------------------------------------------------------------------------

TkpAniThread::TkpAniThread(TComponent *owner)
    : TkpTimer(owner), m_start_ms(plat::CurrentClock().now_ms()) {
  SetInterval(33);
}

void TkpAniThread::BeforeDestruction() {
  m_list.Clear();
  // Animations may outlive the clock. With g_clock null they skip their Remove, and the next Start
  // makes a new clock.
  if (g_clock == this)
    g_clock = nullptr;
  Super::BeforeDestruction();
}

std::vector<TkpAnimation *> TkpAniThread::Animations() const { return m_list.Entries(); }

void TkpAniThread::Add(TkpAnimation *animation) { m_list.Add(animation); }

void TkpAniThread::Remove(TkpAnimation *animation) { m_list.Remove(animation); }

void TkpAniThread::Step() {
  // Measured from the clock's creation rather than summed from deltas, so rounding does not build
  // up. If it started at 1000 ms, readings of 1033 and 1070 give times of 0.033 and 0.070 and a
  // second delta of 0.037.
  const double elapsed = static_cast<double>(plat::CurrentClock().now_ms() - m_start_ms) / 1000.0;
  if (!(elapsed > m_time))
    return;
  m_delta_time = elapsed - m_time;
  m_time = elapsed;
  // Last added first. Animations that leave during the walk leave a hole; those started during
  // it are stepped from the next tick on.
  IplScene *design_scene = nullptr;
  bool design_state = false;
  m_list.WalkBackwards([&](TkpAnimation *animation) {
    if (!animation->m_running)
      return;
    if (animation->m_caret) {
      // Tag is the tick counter here, so a caret animation's Tag is not free for other use.
      // Counting from 0, ticks 1 and 2 are skipped and tick 3 is stepped, with the delta of that
      // tick alone.
      animation->SetTag(animation->Tag() + 1);
      if (animation->Tag() % 3 != 0)
        return;
    }
    // Animations of one scene mostly follow each other: its state is asked once for them.
    IplScene *scene = animation->Scene();
    // The initial null and false already fit an animation without a scene, so that case needs no
    // query.
    if (scene != design_scene) {
      design_scene = scene;
      design_state = scene && scene->GetDesignTime();
    }
    animation->Tick(m_time, m_delta_time, design_state); // guards its own steps
  });
}

TAMSEL_PUBLISH(TkpAniThread, b) {}

TkpAniThread *AniThread() { return g_clock; }

void FreeAniThread() { TObject::Free(g_clock); }
