// TkpObject: named and trigger animations, trigger effects, the waiting routines and the
// animations made on the fly.

#include "vector/core/kp_object.h"

#include "platform/clock.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_position_animation.h"
#include "vector/core/kp_wait.h"
#include "vector/graphics/kp_position.h"

#include <cmath>
#include <string>
#include <string_view>

namespace {

// The children as they are now, held weakly: handlers run for one child may free others.
std::vector<TWeakRef<TkpObject>> Snapshot(const TkpObject &parent) {
  // The refs keep list order. An entry whose object is freed later reads null from Get(), so
  // callers test each one as they reach it; adding or moving children during the loop does not
  // change what it visits.
  std::vector<TWeakRef<TkpObject>> list;
  list.reserve(static_cast<size_t>(parent.ChildrenCount()));
  for (int i = 0; i < parent.ChildrenCount(); ++i)
    list.emplace_back(parent.Children(i));
  return list;
}

// What every animation made on the fly is given before its own values and its start.
struct OnTheFly {
  // A view of the caller's string, which must last until MakeOnTheFly has copied it into the
  // animation.
  std::string_view property;
  float duration, delay;
  TkpAnimationType type;
  TkpInterpolationType interpolation;
  bool free_at_end;            // its object frees it when it finishes
  bool hide_on_finish = false; // the object is hidden when it finishes
  bool from_current = true;    // it starts from the property's value when it starts
};
constexpr bool kFreeAtEnd = true, kKeep = false;

// A new animation of class A as a child of Object, set up from Setup.
template <class A> A *MakeOnTheFly(TkpObject *object, const OnTheFly &setup) {
  // Object is both owner and parent, so the animation goes with it if it is freed before the
  // finish.
  auto *animation = new A(object);
  animation->SetParent(object);
  animation->SetAnimationType(setup.type);
  animation->SetInterpolation(setup.interpolation);
  // Without this handler the animation stays among the children after its run, until someone else
  // frees it.
  if (setup.free_at_end)
    animation->OnFinish = TNotifyEvent::Bind<&TkpObject::DoAniFinished>(object);
  animation->SetDuration(setup.duration);
  animation->SetDelay(setup.delay);
  animation->SetHideOnFinish(setup.hide_on_finish);
  animation->SetPropertyName(std::string(setup.property));
  animation->SetStartFromCurrent(setup.from_current);
  return animation;
}

} // namespace

// Sender must not be used after this call. Being virtual, it lets a derived class change what
// happens to animations bound with kFreeAtEnd.
void TkpObject::DoAniFinished(TObject *sender) { TObject::Free(sender); }

// Looks at direct children only, without entering style parts, and starts each animation that
// bears the name, not just the first.
void TkpObject::StartAnimation(std::string_view name) {
  for (const auto &ref : Snapshot(*this))
    if (auto *animation = dynamic_cast<TkpAnimation *>(ref.Get()))
      if (SameText(animation->Name(), name))
        Guarded([&] { animation->Start(); }, animation);
}

void TkpObject::StopAnimation(std::string_view name) {
  // Kept in a local because the loop needs two iterators into the same list. Stopping goes from
  // the last child to the first, the reverse of StartAnimation.
  const auto children = Snapshot(*this);
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto *animation = dynamic_cast<TkpAnimation *>(it->Get()))
      if (SameText(animation->Name(), name))
        Guarded([&] { animation->Stop(); }, animation);
}

// The stop pass covers the style parts below before anything starts. The recursive call then
// repeats it for its own part, so a trigger animation that a handler started there in between is
// stopped again.
void TkpObject::StartTriggerAnimation(TkpObject *instance, std::string_view trigger) {
  StopTriggerAnimation(instance);
  for (const auto &ref : Snapshot(*this)) {
    // Null once the child was freed by an earlier handler. The cast of null gives null too, so the
    // second branch has to test child itself.
    TkpObject *child = ref.Get();
    if (auto *animation = dynamic_cast<TkpAnimation *>(child))
      Guarded([&] { animation->StartTrigger(instance, trigger); }, animation);
    else if (child && child->IsStylePart())
      child->StartTriggerAnimation(instance, trigger);
  }
}

// Animations run one after another here: two that match, with 0.2 s each and no delay, take about
// 0.4 s, where StartTriggerAnimation would run them together.
void TkpObject::StartTriggerAnimationWait(TkpObject *instance, std::string_view trigger) {
  const TWeakRef<TkpObject> self(this);
  StopTriggerAnimation(instance);
  const std::string name(trigger); // the caller's text may go while the loop runs
  for (const auto &ref : Snapshot(*this)) {
    // A handler run during the previous wait may have freed this object. The snapshot outlives it,
    // but WaitForAnimation needs a live object.
    if (!self.Get())
      return;
    TkpObject *child = ref.Get();
    if (auto *animation = dynamic_cast<TkpAnimation *>(child)) {
      Guarded([&] { animation->StartTrigger(instance, name); }, animation);
      // Looked up again because handlers run by the start may have freed the animation;
      // WaitForAnimation accepts null. One whose trigger did not hold is not running, so its wait
      // condition is false from the outset.
      WaitForAnimation(dynamic_cast<TkpAnimation *>(ref.Get()));
    } else if (child && child->IsStylePart()) {
      child->StartTriggerAnimationWait(instance, name);
    }
  }
}

// Animations with an empty trigger text were started by other means and keep running. Instance
// plays no part in the choice; it is merely handed down.
void TkpObject::StopTriggerAnimation(TkpObject *instance) {
  for (const auto &ref : Snapshot(*this)) {
    TkpObject *child = ref.Get();
    if (auto *animation = dynamic_cast<TkpAnimation *>(child)) {
      if (!animation->Trigger().empty())
        Guarded([&] { animation->Stop(); }, animation);
    } else if (child && child->IsStylePart()) {
      child->StopTriggerAnimation(instance);
    }
  }
}

void TkpObject::ApplyTriggerEffect(TkpObject *instance, std::string_view trigger) {
  for (const auto &ref : Snapshot(*this)) {
    TkpObject *child = ref.Get();
    if (!child)
      continue;
    // The hook goes to children of every kind, and a child's own effect comes before those in its
    // branch. The child is fetched again afterwards, since the hook may free it.
    Guarded([&] { child->ApplyEffectTrigger(instance, trigger); }, child);
    if (TkpObject *live = ref.Get(); live && live->IsStylePart())
      live->ApplyTriggerEffect(instance, trigger);
  }
}

void TkpObject::WaitForAnimation(TkpAnimation *animation) {
  if (!animation)
    return;
  const TWeakRef<TkpObject> self(this);
  const TWeakRef<TkpAnimation> waited(animation);
  plat::Clock &clock = plat::CurrentClock();
  // Delay and duration are in seconds and are read once: a delay of 0.5 and a duration of 0.2 give
  // a pass of 700 ms. Signs are dropped, so a negative value still counts as time.
  const int64_t began = clock.now_ms();
  // A looping animation never ends by itself: it is waited for one pass.
  const double pass_ms = (std::fabs(static_cast<double>(animation->Delay())) +
                          std::fabs(static_cast<double>(animation->Duration()))) *
                         1000.0;
  // The condition uses locals and weak references, no members, so it can still be evaluated after
  // this object is gone. Loop is read at each check: switching it off mid-wait means waiting for
  // the real end, with no time limit.
  WaitServingMessages([&] {
    TkpAnimation *live = waited.Get();
    if (!self.Get() || !live || !live->Running() || live->Pause())
      return false;
    return !live->Loop() || static_cast<double>(clock.now_ms() - began) < pass_ms;
  });
}

// --- animations made on the fly ------------------------------------------------------------------

void TkpObject::AnimateFloat(const std::string &property_name, float new_value, float duration,
                             TkpAnimationType animation_type, TkpInterpolationType interpolation,
                             float delay, bool hide_on_finish) {
  Guarded([&] {
    auto *animation =
        MakeOnTheFly<TkpFloatAnimation>(this, {property_name, duration, delay, animation_type,
                                               interpolation, kFreeAtEnd, hide_on_finish});
    animation->SetStopValue(new_value);
    animation->Start();
  });
}

void TkpObject::AnimateFloatDelay(const std::string &property_name, float new_value, float duration,
                                  float delay, TkpAnimationType animation_type,
                                  TkpInterpolationType interpolation) {
  // Each call leaves one more animation child behind. Delay comes before the animation type in the
  // parameters, unlike in AnimateFloat.
  Guarded([&] {
    auto *animation = MakeOnTheFly<TkpFloatAnimation>(
        this, {property_name, duration, delay, animation_type, interpolation, kKeep});
    animation->SetStopValue(new_value);
    animation->Start();
  });
}

void TkpObject::AnimateFloatWait(const std::string &property_name, float new_value, float duration,
                                 TkpAnimationType animation_type,
                                 TkpInterpolationType interpolation) {
  // Declared outside the guarded block so the wait and the free can reach the animation; it is
  // filled before Start, whose handlers may already free it.
  TWeakRef<TkpFloatAnimation> made;
  Guarded([&] {
    auto *animation = MakeOnTheFly<TkpFloatAnimation>(
        this, {property_name, duration, 0, animation_type, interpolation, kKeep});
    made = TWeakRef<TkpFloatAnimation>(animation);
    animation->SetStopValue(new_value);
    animation->Start();
  });
  WaitForAnimation(made.Get());
  TObject::Free(made.Get()); // gone already when this object was freed meanwhile
}

void TkpObject::AnimateColor(const std::string &property_name, const std::string &new_color,
                             float duration, TkpAnimationType animation_type,
                             TkpInterpolationType interpolation) {
  Guarded([&] {
    auto *animation = MakeOnTheFly<TkpColorAnimation>(
        this, {property_name, duration, 0, animation_type, interpolation, kFreeAtEnd});
    animation->SetStopValue(new_color);
    animation->Start();
  });
}

void TkpObject::AnimateMove(float x, float y, float duration, TkpAnimationType animation_type,
                            TkpInterpolationType interpolation, float delay, bool hide_on_finish) {
  Guarded([&] {
    // The property is found by its published name, and its kind is checked before it is read as an
    // object. When the lookup fails, no animation is created.
    const TPropInfo *prop = ClassInfo().FindProperty("Position");
    auto *position = prop && prop->Kind() == TTypeKind::Class
                         ? dynamic_cast<TkpPosition *>(prop->GetObject(this))
                         : nullptr;
    if (!position)
      return; // only objects with a position move
    // From the position it has now, not the one it has when a delay ends.
    auto *animation = MakeOnTheFly<TkpPositionAnimation>(
        this, {"Position", duration, delay, animation_type, interpolation, kFreeAtEnd,
               hide_on_finish, /*from_current=*/false});
    // With a delay of 1 s, an object at x 10 that is moved to 50 meanwhile still starts its run
    // from 10.
    animation->StartValue()->SetPoint(position->Point());
    animation->StopValue()->SetPoint({x, y});
    animation->Start();
  });
}
