// The one pattern for process-wide services: the default until something is installed, scoped
// overrides that nest and end with their scope.

#include "platform/service_slot.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

// Doubles as the default service. Its id 0 differs from the ids 1 to 3 used below.
struct Greeter {
  virtual ~Greeter() = default;
  virtual int id() const { return 0; }
};
struct Numbered : Greeter {
  explicit Numbered(int number) : n(number) {}
  int id() const override { return n; }
  int n;
};

// The static local gives the same object on every call, so the tests can recognise the default by
// its address.
Greeter &default_greeter() {
  static Greeter greeter;
  return greeter;
}
using GreeterSlot = plat::ServiceSlot<Greeter, default_greeter>;

TEST(ServiceSlot, TheDefaultUntilInstalledAndScopesThatNest) {
  EXPECT_EQ(&GreeterSlot::current(), &default_greeter());
  EXPECT_FALSE(GreeterSlot::installed());
  // Declared outside the scopes, so each one outlives the override that uses it.
  Numbered program(1), outer(2), inner(3);
  GreeterSlot::install(program);
  EXPECT_TRUE(GreeterSlot::installed());
  {
    // The override needs a name: an unnamed temporary would end with this statement.
    const GreeterSlot::Scoped a(outer);
    EXPECT_EQ(GreeterSlot::current().id(), 2);
    {
      const GreeterSlot::Scoped b(inner);
      EXPECT_EQ(GreeterSlot::current().id(), 3);
    }
    EXPECT_EQ(GreeterSlot::current().id(), 2);
  }
  EXPECT_EQ(GreeterSlot::current().id(), 1);
  // Takes program out of the slot before this local object is destroyed, and leaves the default to
  // later tests.
  GreeterSlot::reset();
  EXPECT_EQ(&GreeterSlot::current(), &default_greeter());
}

TEST(ServiceSlot, TheClockIsOneOfThem) {
  EXPECT_FALSE(plat::CurrentClock().is_manual());
  plat::ManualClock manual;
  {
    const plat::ScopedClock scoped(manual);
    EXPECT_EQ(&plat::CurrentClock(), &manual);
  }
  EXPECT_EQ(&plat::CurrentClock(), &plat::real_clock());
}

} // namespace
