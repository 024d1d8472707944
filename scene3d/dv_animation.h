#pragma once
// TdvAnimation: the base of every 3D animation, a child of the object it animates. It runs
// passes of Duration seconds after an optional Delay, forwards or backwards (Inverse), once or
// looping, turning round at the ends with AutoReverse, and eases its progress by Interpolation
// and AnimationType (vector/graphics/kp_easing.h). Its ProcessAnimation writes nothing; the
// property animations (dv_animations.h) write a value for the eased progress.
//
// Two clocks step it. TdvAniThread, one 25 ms TkpTimer for the process, lists every running
// animation (each at most once) and steps those whose scene does not run in RealTime; a RealTime
// scene's frame loop ticks its roots, whose branches tick their animations. Either way an
// animation advances by the time the 64-bit millisecond clock moved since its own last advance,
// so switching a scene's RealTime on or off mid-run neither strands an animation nor steps it
// twice, and two ticks in one millisecond do not advance it.
//
// NaN and negative Durations and Delays count as 0. A Duration below 1 ms (or the scene's design
// state) jumps to the end at once: the end value, OnFinish, Duration 0 and Enabled false.

#include "scene3d/dv_object.h"
#include "vector/core/kp_clock_list.h"
#include "vector/core/kp_timer.h"
#include "vector/graphics/kp_easing.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TdvAnimation : public TdvObject {
  TAMSEL_CLASS(TdvAnimation, TdvObject)
public:
  explicit TdvAnimation(TComponent *owner);
  // Leaves the clock's list; then the tree's teardown.
  void BeforeDestruction() override;
  // Starts when streamed Enabled (outside the design state).
  void Loaded() override;
  // The children and OnTick, then one advance by the time since the last one.
  void ProcessTick(float time, float delta_time) override;

  // Writes the value for the current progress; nothing here.
  virtual void ProcessAnimation() {}
  // Begins a pass: the first value at once, then the clock's steps. Nothing under a hidden
  // visual parent.
  virtual void Start();
  // Ends a running pass at its end value and fires OnFinish; nothing when not running.
  virtual void Stop();
  // Ends a running pass where it is, without a value or OnFinish; nothing when not running.
  virtual void StopAtCurrent();
  // Starts when TriggerName (ignoring case) occurs in Trigger and Trigger holds for Instance
  // (TriggerHolds, kp_animation.h).
  virtual void StartTrigger(TdvObject *instance, std::string_view trigger_name);
  // The eased progress: 0 at the pass's start, 1 at its end; 0 without a positive Duration.
  float GetNormalizedTime() const {
    if (!(m_duration > 0))
      return 0;
    return static_cast<float>(
        plInterpolateByType(m_interpolation, m_current_time, 0, 1, m_duration, m_animation_type));
  }

  float Duration() const { return m_duration; }
  void SetDuration(float value) { m_duration = value > 0 ? value : 0; }
  float Delay() const { return m_delay; }
  void SetDelay(float value) { m_delay = value > 0 ? value : 0; }
  double CurrentTime() const { return m_current_time; }
  double DelayTime() const { return m_delay_time; }
  bool Inverse() const { return m_inverse; }
  void SetInverse(bool value) { m_inverse = value; }
  bool Loop() const { return m_loop; }
  void SetLoop(bool value) { m_loop = value; }
  bool AutoReverse() const { return m_auto_reverse; }
  void SetAutoReverse(bool value) { m_auto_reverse = value; }
  TkpInterpolationType Interpolation() const { return m_interpolation; }
  void SetInterpolation(TkpInterpolationType value) { m_interpolation = value; }
  TkpAnimationType AnimationType() const { return m_animation_type; }
  void SetAnimationType(TkpAnimationType value) { m_animation_type = value; }
  const std::string &Trigger() const { return m_trigger; }
  void SetTrigger(const std::string &value) { m_trigger = value; }
  bool Running() const { return m_running; }
  bool Enabled() const { return m_enabled; }
  // A change starts (true) or stops (false) the animation, except while loading or designing.
  void SetEnabled(bool value);

  TNotifyEvent OnFinish;

private:
  friend class TdvAniThread;
  // The timer's step: the children and OnTick, then the advance to NowMs.
  void TickAt(float time, float delta_time, int64_t now_ms);
  void Advance(int64_t now_ms);
  [[gnu::noinline]] void Finished();
  void JumpToEnd();
  bool ParentHidden() const;
  bool DesignState() const;
  // Fires OnFinish; false when the handler freed this animation.
  bool FireFinish();

  // What every step reads first.
  double m_current_time = 0;
  double m_delay_time = 0;
  int64_t m_last_ms = 0; // the clock's time at the last advance (or the start)
  float m_duration = 0.2f;
  float m_delay = 0;
  TkpInterpolationType m_interpolation = plInterpolationLinear;
  TkpAnimationType m_animation_type = plAnimationIn;
  int32_t m_clock_slot = -1; // position in the timer's list, -1 when not in it
  bool m_inverse = false;
  bool m_loop = false;
  bool m_auto_reverse = false;
  bool m_running = false;
  bool m_enabled = false;
  std::string m_trigger;
};

// The shared animation timer of the 3D scenes.
class TdvAniThread : public TkpTimer {
  TAMSEL_CLASS(TdvAniThread, TkpTimer)
public:
  explicit TdvAniThread(TComponent *owner);
  void BeforeDestruction() override;

  // Seconds since the timer was made, at its last step, and between its last two steps.
  double Time() const { return m_time; }
  double DeltaTime() const { return m_delta_time; }
  // The animations listed, oldest first.
  std::vector<TdvAnimation *> Animations() const { return m_list.Entries(); }
  // One step now: every running animation listed whose scene is not in RealTime, last listed
  // first. Nothing when no millisecond passed since the last step.
  void Step();

  void Add(TdvAnimation *animation) { m_list.Add(animation); }
  void Remove(TdvAnimation *animation) { m_list.Remove(animation); }

protected:
  void Timer() override { Step(); }

private:
  TkpClockList<TdvAnimation, &TdvAnimation::m_clock_slot> m_list;
  int64_t m_start_ms;
  int64_t m_last_ms;
  double m_time = 0;
  double m_delta_time = 0;
};

// The timer, null until an animation first starts (and after dvFreeAniThread).
TdvAniThread *dvAniThread();
// Frees the timer (the last scene window gone, the 3D unit's shutdown); the animations still
// running are stepped again by a new timer at their next start.
void dvFreeAniThread();
