/*
 * Counts each failure reported in the process and fails the running test when no expectation is
 * alive. g_reported only grows, so an ExpectedFailures remembers where it stood: begun at 3 and
 * read at 5, Count gives 2. g_expecting is a counter, which lets expectations nest or overlap
 * between threads.
 */
#include "tests/support/expected_failures.h"

#include "rtl/failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace testing_support {
namespace {

std::atomic<int> g_expecting{0};
std::atomic<int> g_reported{0};
std::mutex g_message_lock;
std::string g_last_message;

void ReportToTest(TObject *, const std::exception &failure) {
  {
    std::lock_guard lock(g_message_lock);
    g_last_message = failure.what();
  }
  // Raised after the message is stored, so a thread that sees the new count finds a message.
  g_reported.fetch_add(1);
  if (g_expecting.load() == 0)
    ADD_FAILURE() << "unexpected failure reported: " << failure.what();
}

} // namespace

ExpectedFailures::ExpectedFailures() : m_start(g_reported.load()) { g_expecting.fetch_add(1); }

ExpectedFailures::~ExpectedFailures() { g_expecting.fetch_sub(1); }

int ExpectedFailures::Count() const { return g_reported.load() - m_start; }

std::string ExpectedFailures::LastMessage() const {
  std::lock_guard lock(g_message_lock);
  return g_last_message;
}

void InstallTestFailureReporter() { SetFailureReporter(&ReportToTest); }

} // namespace testing_support
