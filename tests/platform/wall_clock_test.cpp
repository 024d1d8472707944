// The wall clock: a fixed one for tests, and the system's, which gives today's local date.

#include "platform/wall_clock.h"
#include "rtl/dates.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(WallClock, AFixedClockShowsWhatItWasSetTo) {
  plat::FixedWallClock fixed(40252.75);
  plat::ScopedWallClock scoped(fixed);
  EXPECT_EQ(plat::CurrentWallClock().now(), 40252.75);
  EXPECT_EQ(plat::CurrentWallClock().today(), 40252);
  fixed.set(40253.25);
  EXPECT_EQ(plat::CurrentWallClock().now(), 40253.25);
}

TEST(WallClock, TheSystemClockGivesTheLocalDate) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ASSERT_NE(localtime_r(&t, &tm), nullptr);
  const double now = plat::system_wall_clock().now();
  TDateParts parts;
  ASSERT_TRUE(DecodeDateTime(now, parts));
  // The date may have turned between the two reads; then it is the next day.
  double before = 0;
  ASSERT_TRUE(TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, before));
  EXPECT_GE(DateOf(now), before);
  EXPECT_LE(DateOf(now), before + 1);
}

} // namespace
