/*
 * Checks that a step which throws inside Guarded or GuardedOr turns into a neutral result plus a
 * report, and that a step which finishes reports nothing. The first tests collect reports through
 * ExpectedFailures, while the last two install their own reporter and put the previous one back
 * before they end.
 */
#include "rtl/failure.h"

#include "rtl/object.h"

#include "tests/support/expected_failures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testing_support::ExpectedFailures;

TEST(Failure, GuardedKeepsTheNeutralResultAndReports) {
  ExpectedFailures expected;
  EXPECT_FALSE(Guarded([] { throw std::runtime_error("step broke"); }));
  // A thrown int has no what(), so its report carries a fixed text; the fallback -1 comes back as
  // the result.
  EXPECT_EQ(GuardedOr(-1, []() -> int { throw 7; }), -1);
  EXPECT_EQ(expected.Count(), 2);
  EXPECT_EQ(expected.LastMessage(), "Unknown failure");
}

TEST(Failure, AStepThatFinishesReportsNothing) {
  ExpectedFailures expected;
  int ran = 0;
  EXPECT_TRUE(Guarded([&] { ++ran; }));
  EXPECT_EQ(GuardedOr(0, [] { return 5; }), 5);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(expected.Count(), 0);
}

TEST(Failure, AnUnexpectedFailureFailsTheRunningTest) {
  EXPECT_NONFATAL_FAILURE(ReportFailure("nobody expected this"), "nobody expected this");
}

TEST(Failure, TheInstalledReporterGetsSenderAndMessage) {
  static std::string seen;
  // Starts as a dummy non-null pointer, so the null check at the end proves that the reporter
  // really wrote it.
  static TObject *seen_sender = reinterpret_cast<TObject *>(1);
  TFailureReporter before = SetFailureReporter([](TObject *sender, const std::exception &e) {
    seen_sender = sender;
    seen = e.what();
  });
  Guarded([] { throw std::logic_error("bad step"); });
  SetFailureReporter(before);
  EXPECT_EQ(seen, "bad step");
  EXPECT_EQ(seen_sender, nullptr);
}

TEST(Failure, AStepThatFreesItsSenderReportsWithoutIt) {
  static TObject *seen_sender = nullptr;
  static int reports = 0;
  TFailureReporter before = SetFailureReporter([](TObject *sender, const std::exception &) {
    seen_sender = sender;
    ++reports;
  });
  TObject *kept = new TObject;
  TObject *doomed = new TObject;
  Guarded([] { throw std::runtime_error("kept"); }, kept);
  EXPECT_EQ(seen_sender, kept);
  Guarded(
      [&] {
        // The sender dies before the throw, so the reporter must be handed null and not the
        // dangling pointer.
        TObject::Free(doomed);
        throw std::runtime_error("freed");
      },
      doomed);
  EXPECT_EQ(seen_sender, nullptr);
  SetFailureReporter(before);
  EXPECT_EQ(reports, 2);
  TObject::Free(kept);
}

} // namespace
