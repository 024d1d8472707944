/*
 * Exercises delegates, the callable values behind events, and the object ids and weak references
 * that let them outlive their targets. A bound delegate finds its object at call time, so freeing
 * the object turns the call into nothing instead of leaving a dangling pointer. Published methods
 * add a path by name: look up the method, put its code, signature and the target's id into a
 * `TMethod`, and hand that to the event property.
 */
#include "tests/rtl/sample_classes.h"

#include "rtl/class_info.h"

#include <gtest/gtest.h>

namespace {

TEST(Delegates, CompareByTargetAndMethod) {
  TSampleForm a(nullptr), b(nullptr);
  const auto click_a = TNotifyEvent::Bind<&TSampleForm::Button1Click>(&a);
  EXPECT_EQ(click_a, TNotifyEvent::Bind<&TSampleForm::Button1Click>(&a));
  EXPECT_NE(click_a, TNotifyEvent::Bind<&TSampleForm::Button1Click>(&b));
  EXPECT_NE(click_a, TNotifyEvent::Bind<&TSampleForm::OtherClick>(&a));
  EXPECT_NE(click_a, TNotifyEvent());
  EXPECT_EQ(TNotifyEvent(), TNotifyEvent(nullptr));
  // A wrapped function has no target and method to compare, so only copies of one wrapper are
  // equal; wrapping the same text again gives a different delegate.
  const auto lambda = TNotifyEvent::FromFunction([](TObject *) {});
  const TNotifyEvent copy = lambda;
  EXPECT_EQ(copy, lambda);
  EXPECT_NE(lambda, TNotifyEvent::FromFunction([](TObject *) {}));
}

TEST(Delegates, CallTheTargetAndNothingOnceItIsFreed) {
  auto *form = new TSampleForm(nullptr);
  TSampleShape shape(nullptr);
  shape.OnClick = TNotifyEvent::Bind<&TSampleForm::Button1Click>(form);
  shape.OnClick(&shape);
  EXPECT_EQ(form->clicks, std::vector<TObject *>{&shape});
  form->Free();
  // `Assigned()` stays true after the target is gone, so it does not tell whether a call will
  // reach anything; `Target()` does.
  EXPECT_TRUE(shape.OnClick.Assigned());
  EXPECT_EQ(shape.OnClick.Target(), nullptr);
  shape.OnClick(&shape); // must not touch the freed form
  TDelegate<int(int)> twice = TDelegate<int(int)>::FromFunction([](int x) { return 2 * x; });
  EXPECT_EQ(twice(21), 42);
  // An empty delegate with a result returns that type's zero value.
  EXPECT_EQ(TDelegate<int(int)>()(21), 0);
}

TEST(Delegates, PublishedMethodsBindEventsByName) {
  TSampleForm form(nullptr);
  TSampleShape shape(&form);
  const TMethodInfo *method = form.ClassInfo().FindMethod("button1click");
  ASSERT_NE(method, nullptr);
  const TPropInfo *event = shape.ClassInfo().FindProperty("OnClick");
  // The target is passed by id, not by pointer, and the signature goes along so that the event can
  // check it against its own.
  EXPECT_TRUE(event->SetMethod(&shape, {form.Id(), method->code, method->signature, nullptr}));
  shape.OnClick(&shape);
  EXPECT_EQ(form.clicks.size(), 1u);
  EXPECT_EQ(shape.OnClick, TNotifyEvent::Bind<&TSampleForm::Button1Click>(&form));
  // The writer's direction: the name of the method an event holds.
  EXPECT_EQ(form.ClassInfo().FindMethodByCode(shape.OnClick.Method().code)->name, "Button1Click");
  // A method of another signature is refused.
  TMethod wrong{form.Id(), method->code, SignatureOf<void(int)>(), nullptr};
  // Target and code are the same as in the accepted call; only the signature differs, so that
  // alone causes the refusal.
  EXPECT_FALSE(event->SetMethod(&shape, wrong));
  EXPECT_EQ(form.ClassInfo().FindMethod("Missing"), nullptr);
}

TEST(WeakRefs, ClearWhenTheTargetIsFreedAndIdsAreNotReused) {
  auto *first = new TSampleBrush;
  const TWeakRef<TSampleBrush> ref(first);
  EXPECT_EQ(ref.Get(), first);
  const TObjectId old_id = first->Id();
  first->Free();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(TObject::FromId(old_id), nullptr);
  auto *second = new TSampleBrush; // likely the same slot, never the same id
  EXPECT_NE(second->Id(), old_id);
  // Asked again now that a new object exists: the old id must not lead to it, even if it took over
  // the same slot.
  EXPECT_EQ(TObject::FromId(old_id), nullptr);
  second->Free();
  EXPECT_EQ(TObject::FromId(0), nullptr);
  EXPECT_EQ(TObject::FromId(0xFFFFFFFF00000001ull), nullptr);
}

} // namespace
