#pragma once
// TkpAnimation: the base of every 2D animation, a child of what it animates. It runs passes of
// Duration seconds after an optional Delay, forwards or backwards (Inverse), once or looping,
// turning round at the ends with AutoReverse, and eases its progress by Interpolation and
// AnimationType. Its ProcessAnimation writes nothing; the property animations write a value for
// the eased progress (GetNormalizedTime).
//
// All running animations are stepped by one shared clock, TkpAniThread: a 33 ms TkpTimer on the
// event loop (the manual clock in tests) that keeps time in 64-bit milliseconds and steps in
// seconds as doubles, so neither a long uptime nor the 32-bit tick's wrap disturbs it.
//
// An animation that cannot run (no scene, the design state, animations switched off, or a
// Duration below 1 ms) finishes at once: it writes its end value and fires OnFinish; its
// Duration stays as it was. Trigger texts are ";"-separated "Property=Value" pairs tested
// against the enumerated and boolean published properties of an instance.

#include "vector/core/kp_clock_list.h"
#include "vector/core/kp_object.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_timer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Sender, the clock's time and the time since its last step, in seconds.
using TkpProcessTickEvent = TDelegate<void(TObject *Sender, double Time, double DeltaTime)>;

// True when Text holds for Instance: at least one of its pairs names an enumerated or boolean
// published property of Instance, and every such pair names the property's current value
// (ignoring case). Pairs naming anything else are skipped; the list ends at its first empty
// piece.
bool TriggerHolds(const TObject *instance, std::string_view text);

// The end of a pass, once its time reached Duration (or 0 running backwards): the time is put at
// that end; with Loop the next pass begins, turning round with AutoReverse (Inverse flips) or
// starting again from the other end. False when the animation stops there (no Loop).
bool TurnPassAtEnd(double &current_time, double duration, bool loop, bool auto_reverse,
                   bool &inverse);

class TkpAnimation : public TkpObject {
  TAMSEL_CLASS(TkpAnimation, TkpObject)
public:
  explicit TkpAnimation(TComponent *owner);
  ~TkpAnimation() override;
  void BeforeDestruction() override;
  void Loaded() override;

  // Writes the value for the current progress; nothing here.
  virtual void ProcessAnimation() {}
  // Begins a pass (after the delay), or finishes at once when the animation cannot run.
  virtual void Start();
  // Ends the pass at its end value and fires OnFinish; nothing when not running.
  virtual void Stop();
  // As Stop, keeping the value of the last step.
  virtual void StopAtCurrent();
  // Starts when Instance is in a state one of the trigger texts names: TriggerInverse (run
  // backwards) first, then Trigger. A text is only looked at when it contains TriggerName
  // (ignoring case).
  virtual void StartTrigger(TkpObject *instance, std::string_view trigger_name);
  // Leaves the clock without writing anything or firing OnFinish.
  virtual void PauseAni();
  // One step of the clock.
  void ProcessTick(double time, double delta_time);
  // The eased progress of the pass: 0 at its start, 1 at its end (beyond them in between for
  // elastic, back and bounce curves); 0 while delayed or without a positive Duration.
  float GetNormalizedTime() const {
    if (!(m_duration > 0) || m_delay_time > 0)
      return 0;
    // The easing routines give 0 (never a value that is not a number) for what they refuse.
    return static_cast<float>(
        plInterpolateByType(m_interpolation, m_current_time, 0, 1, m_duration, m_animation_type));
  }

  float Duration() const { return m_duration; }
  void SetDuration(float value) { m_duration = value; }
  float Delay() const { return m_delay; }
  void SetDelay(float value) { m_delay = value; }
  double DelayTime() const { return m_delay_time; }
  double CurrentTime() const { return m_current_time; }
  bool Inverse() const { return m_inverse; }
  void SetInverse(bool value) { m_inverse = value; }
  const std::string &Trigger() const;
  void SetTrigger(const std::string &value);
  const std::string &TriggerInverse() const;
  void SetTriggerInverse(const std::string &value);
  bool Loop() const { return m_loop; }
  void SetLoop(bool value) { m_loop = value; }
  // While true the clock skips the animation, which stays running.
  bool Pause() const { return m_pause; }
  void SetPause(bool value) { m_pause = value; }
  bool Running() const { return m_running; }
  bool HideOnFinish() const { return m_hide_on_finish; }
  void SetHideOnFinish(bool value) { m_hide_on_finish = value; }
  TkpInterpolationType Interpolation() const { return m_interpolation; }
  void SetInterpolation(TkpInterpolationType value) { m_interpolation = value; }
  TkpAnimationType AnimationType() const { return m_animation_type; }
  void SetAnimationType(TkpAnimationType value) { m_animation_type = value; }
  bool Enabled() const { return m_enabled; }
  // Starts (true) or stops (false) unless loading or in the design state.
  void SetEnabled(bool value);
  bool AutoReverse() const { return m_auto_reverse; }
  void SetAutoReverse(bool value) { m_auto_reverse = value; }

private:
  friend class TkpAniThread;
  bool DesignState() const { return Scene() && Scene()->GetDesignTime(); }
  // Inlined into the clock's walk: called once per running animation per step.
  [[gnu::always_inline]] inline void Tick(double time, double delta_time, bool design_state);
  // The rarer parts of a step, kept out of its common path.
  [[gnu::noinline]] void CountDelay(double delta_time);
  [[gnu::noinline]] void EndOfPass();
  // OnProcess, then OnTick; false when one of them freed this animation.
  [[gnu::noinline]] bool RunStepHandlers(double time, double delta_time);
  [[gnu::noinline]] void Finished();
  void FinishAtOnce();
  // Fires OnFinish; false when the handler freed this animation.
  bool FireFinish();

  // What every clock step reads comes first, next to the object's parent and scene.
  double m_current_time = 0;
  double m_delay_time = 0;
  float m_duration = 0.2f;
  float m_delay = 0;
  TkpInterpolationType m_interpolation = plInterpolationLinear;
  TkpAnimationType m_animation_type = plAnimationIn;
  int32_t m_clock_slot = -1; // position in the clock's list, -1 when not in it
  bool m_inverse = false;
  bool m_loop = false;
  bool m_pause = false;
  bool m_running = false;
  bool m_hide_on_finish = false;
  bool m_enabled = false;
  bool m_auto_reverse = false;
  bool m_caret = false; // BindingName "caret": stepped on every third tick

public:
  TNotifyEvent OnProcess;
  TkpProcessTickEvent OnTick;
  TNotifyEvent OnFinish;

private:
  struct Triggers; // made when a trigger text is set
  std::unique_ptr<Triggers> m_triggers;
};

// The shared animation clock.
class TkpAniThread : public TkpTimer {
  TAMSEL_CLASS(TkpAniThread, TkpTimer)
public:
  explicit TkpAniThread(TComponent *owner);
  void BeforeDestruction() override;

  // Seconds since the clock was made, at its last step, and between its last two steps.
  double Time() const { return m_time; }
  double DeltaTime() const { return m_delta_time; }
  // The animations it steps, oldest first.
  std::vector<TkpAnimation *> Animations() const;
  // One step now: the time since the clock was made, handed to every running animation (last
  // added first). Nothing when no time has passed.
  void Step();

  void Add(TkpAnimation *animation);
  void Remove(TkpAnimation *animation);

protected:
  void Timer() override { Step(); }

private:
  TkpClockList<TkpAnimation, &TkpAnimation::m_clock_slot> m_list;
  int64_t m_start_ms;
  double m_time = 0;
  double m_delta_time = 0;
};

// The clock, null until an animation first runs in a scene (and after FreeAniThread).
TkpAniThread *AniThread();
// Frees the clock; the running animations stop being stepped (the toolkit's shutdown).
void FreeAniThread();
