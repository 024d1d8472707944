// TdvObject and TdvVisualObject: the animation children by name, trigger and property, and the
// animations made on the fly.

#include "forms/application.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "scene3d/dv_animations.h"
#include "scene3d/dv_object.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_visual_object.h"
#include "vector/core/kp_wait.h"

#include <string>
#include <vector>

namespace {

// The children as they are now, held weakly: stopping one may free others (a finish handler).
std::vector<TWeakRef<TdvObject>> Snapshot(const TdvObject &parent) {
  std::vector<TWeakRef<TdvObject>> list;
  list.reserve(static_cast<size_t>(parent.GetChildrenCount()));
  for (int i = 0; i < parent.GetChildrenCount(); ++i)
    list.emplace_back(parent.GetChild(i));
  return list;
}

// Either name is enough, so one call can reach several children, for instance two that share a
// ResourceName.
bool NamedAs(const TdvAnimation &animation, std::string_view name) {
  return SameText(animation.Name(), name) || SameText(animation.ResourceName(), name);
}

// A Locked child that cannot be hit is a part of its parent: it follows the parent's triggers.
TdvObject *TriggerPart(TdvObject *child) {
  // A null child is let through here because a weak reference whose object was freed yields null;
  // callers can pass ref.Get() on unchecked. IsVisual is what makes the static_cast below valid.
  if (!child || !child->IsVisual())
    return nullptr;
  auto *visual = static_cast<TdvVisualObject *>(child);
  return visual->Locked() && !visual->HitTest() ? visual : nullptr;
}

bool AnimatesFloatOrColor(const TdvObject *child, std::string_view property_name) {
  // A child that is gone comes in as null, and dynamic_cast of null gives null, so it answers
  // false. Position animations are not matched: StopPropertyAnimation leaves them running, while
  // StopPropertyAnimationAtCurrent stops them.
  auto *animation = dynamic_cast<const TdvPropertyAnimation *>(child);
  return animation &&
         (dynamic_cast<const TdvFloatAnimation *>(animation) ||
          dynamic_cast<const TdvColorAnimation *>(animation)) &&
         SameText(animation->PropertyName(), property_name);
}

// A new float animation of Path as a child of Object, from the property's current value.
TdvFloatAnimation *MakeFloatAnimation(TdvObject *object, const std::string &property_name,
                                      float new_value, float duration,
                                      TkpAnimationType animation_type,
                                      TkpInterpolationType interpolation) {
  // Being a child of the object is what lets the Snapshot walks find the animation when a later
  // call has to stop it. Starting is left to the caller, which first sets the finish handler or
  // delay it needs.
  auto *animation = new TdvFloatAnimation(object);
  animation->SetParent(object);
  animation->SetDuration(duration);
  animation->SetAnimationType(animation_type);
  animation->SetInterpolation(interpolation);
  animation->SetPropertyName(property_name);
  animation->SetStartFromCurrent(true);
  animation->SetStopValue(new_value);
  return animation;
}

} // namespace

// The finish handler of animations that nobody else holds. AnimatePosition also compares OnFinish
// with it to recognise the moves it made itself.
void TdvObject::DoAniFinished(TObject *sender) { TObject::Free(sender); }

// Looks at direct children and does not descend. A child freed by the handler of an earlier one
// reads as null from its weak reference and is skipped.
void TdvObject::StartAnimation(std::string_view name) {
  for (const auto &ref : Snapshot(*this))
    if (auto *animation = dynamic_cast<TdvAnimation *>(ref.Get());
        animation && NamedAs(*animation, name))
      Guarded([&] { animation->Start(); }, animation);
}

void TdvObject::StopAnimation(std::string_view name) {
  // Kept in a variable because rbegin and rend must come from the same list. The walk goes last to
  // first, the reverse of StartAnimation.
  const auto children = Snapshot(*this);
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto *animation = dynamic_cast<TdvAnimation *>(it->Get());
        animation && NamedAs(*animation, name))
      Guarded([&] { animation->Stop(); }, animation);
}

void TdvObject::StopTriggerAnimation(TdvObject *instance) {
  for (const auto &ref : Snapshot(*this)) {
    TdvObject *child = ref.Get();
    if (auto *animation = dynamic_cast<TdvAnimation *>(child)) {
      // An animation without a trigger was not started by one, so it keeps running here. The
      // instance plays no part in the choice and is just handed down to the parts.
      if (!animation->Trigger().empty())
        Guarded([&] { animation->Stop(); }, animation);
    } else if (TdvObject *part = TriggerPart(child)) {
      part->StopTriggerAnimation(instance);
    }
  }
}

void TdvObject::StartTriggerAnimation(TdvObject *instance, std::string_view trigger) {
  const std::string name(trigger); // the caller's text may go while handlers run
  // The stop pass covers the whole branch before any start, so animations of the previous trigger
  // do not run against the new ones. The loop then takes a fresh snapshot, since stop handlers may
  // have changed the children.
  StopTriggerAnimation(instance);
  for (const auto &ref : Snapshot(*this)) {
    TdvObject *child = ref.Get();
    if (auto *animation = dynamic_cast<TdvAnimation *>(child))
      Guarded([&] { animation->StartTrigger(instance, name); }, animation);
    else if (TdvObject *part = TriggerPart(child))
      part->StartTriggerAnimation(instance, name);
  }
}

void TdvObject::StopPropertyAnimation(std::string_view property_name) {
  // Copied for the same reason as the trigger name: a handler run by Stop may free the text the
  // view points into, and the name is compared again for the next child.
  const std::string name(property_name);
  for (const auto &ref : Snapshot(*this))
    if (TdvObject *child = ref.Get(); AnimatesFloatOrColor(child, name))
      Guarded([&] { static_cast<TdvAnimation *>(child)->Stop(); }, child);
}

void TdvObject::StopPropertyAnimationAtCurrent(std::string_view property_name) {
  const std::string name(property_name);
  for (const auto &ref : Snapshot(*this)) {
    auto *animation = dynamic_cast<TdvPropertyAnimation *>(ref.Get());
    // Property animations of other kinds are left alone even when the name matches. Unlike
    // StopPropertyAnimation, this one includes position animations and ends them through
    // StopAtCurrent.
    if (animation && SameText(animation->PropertyName(), name) &&
        (dynamic_cast<TdvFloatAnimation *>(animation) ||
         dynamic_cast<TdvColorAnimation *>(animation) ||
         dynamic_cast<TdvPositionAnimation *>(animation)))
      Guarded([&] { animation->StopAtCurrent(); }, animation);
  }
}

void TdvObject::AnimateFloat(const std::string &property_name, float new_value, float duration,
                             TkpAnimationType animation_type, TkpInterpolationType interpolation) {
  AnimateFloatDelay(property_name, new_value, duration, 0, animation_type, interpolation);
}

void TdvObject::AnimateFloatDelay(const std::string &property_name, float new_value, float duration,
                                  float delay, TkpAnimationType animation_type,
                                  TkpInterpolationType interpolation) {
  Guarded([&] {
    // A float or colour animation still driving the property must end first, or both would write
    // to it. This comes before the new one is made, as it would otherwise match the name as well.
    StopPropertyAnimation(property_name);
    TdvFloatAnimation *animation =
        MakeFloatAnimation(this, property_name, new_value, duration, animation_type, interpolation);
    // Set before Start so that no finish can come ahead of the handler. The handler frees the
    // animation, so the pointer is not used after Start.
    animation->OnFinish = TNotifyEvent::Bind<&TdvObject::DoAniFinished>(this);
    animation->SetDelay(delay);
    animation->Start();
  });
}

void TdvObject::AnimateFloatWait(const std::string &property_name, float new_value, float duration,
                                 TkpAnimationType animation_type,
                                 TkpInterpolationType interpolation) {
  // Messages are served during the wait, and their handlers may free this object or the animation.
  // From the wait on, both are reached through these weak references and no member is touched.
  const TWeakRef<TdvObject> self(this);
  // Stays empty if the block below ends before the assignment; the wait condition is then false
  // from the outset. No OnFinish is bound, because this method frees the animation itself.
  TWeakRef<TdvAnimation> made;
  Guarded([&] {
    StopPropertyAnimation(property_name);
    TdvFloatAnimation *animation =
        MakeFloatAnimation(this, property_name, new_value, duration, animation_type, interpolation);
    made = animation;
    animation->Start();
  });
  WaitServingMessages([&] {
    const TdvAnimation *live = made.Get();
    return self.Get() && live && live->Running();
  });
  TObject::Free(made.Get()); // gone already when this object was freed meanwhile
}

void TdvVisualObject::AnimatePosition(float x, float y, float z, float duration,
                                      TkpAnimationType animation_type,
                                      TkpInterpolationType interpolation) {
  Guarded([&] {
    // Must precede the clean-up loop, which skips animations that still run, and the reading of
    // Position below, which has to see where the earlier move left the object.
    StopPropertyAnimationAtCurrent("Position");
    // Moves made by earlier calls would stay children, stopped, until this object goes: they
    // leave now and are freed once the current message is done (a handler of theirs may be
    // what called).
    const TNotifyEvent own_finish = TNotifyEvent::Bind<&TdvObject::DoAniFinished>(this);
    for (const auto &ref : Snapshot(*this)) {
      // An animation is dropped if it is a stopped position animation of "Position" whose finish
      // handler is the one bound here. One set up elsewhere with another handler, or none, remains
      // a child.
      auto *earlier = dynamic_cast<TdvPositionAnimation *>(ref.Get());
      if (!earlier || earlier->Running() || !(earlier->OnFinish == own_finish) ||
          !SameText(earlier->PropertyName(), "Position"))
        continue;
      earlier->SetParent(nullptr);
      if (Application)
        Application->FreeLater(earlier);
      else
        TObject::Free(earlier);
    }
    auto *animation = new TdvPositionAnimation(this);
    animation->SetParent(this);
    animation->OnFinish = own_finish;
    animation->SetDuration(duration);
    animation->SetAnimationType(animation_type);
    animation->SetInterpolation(interpolation);
    animation->SetPropertyName("Position");
    // The start point is written out by hand from the current position, so the animation need not
    // look it up. If X reads 4 now and x is 20, the move runs from 4 to 20.
    animation->SetStartFromCurrent(false);
    animation->StartValue()->SetX(Position()->X());
    animation->StartValue()->SetY(Position()->Y());
    animation->StartValue()->SetZ(Position()->Z());
    animation->StopValue()->SetPoint({x, y, z});
    animation->Start();
  });
}
