#pragma once
// The test main installs a failure reporter that fails the running test: a failure reported
// through rtl/failure.h is a fault unless the test says it expects one. While an
// ExpectedFailures lives (on any thread of the test), reported failures are counted instead.

#include <string>

namespace testing_support {

class ExpectedFailures {
public:
  ExpectedFailures();
  ~ExpectedFailures();
  ExpectedFailures(const ExpectedFailures &) = delete;
  ExpectedFailures &operator=(const ExpectedFailures &) = delete;

  // Failures reported since this expectation began.
  int Count() const;
  // The message of the last one ("" when none).
  std::string LastMessage() const;

private:
  int m_start;
};

// Installs the test reporter (the test main calls it once).
void InstallTestFailureReporter();

} // namespace testing_support
