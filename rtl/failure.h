#pragma once
// Failures the program survives take one path. `Guarded` runs a step; when it throws, the step
// keeps its neutral result and the failure goes to the one installed reporter. The forms layer
// routes it to the application's exception handler; the test main installs a reporter that fails
// the running test unless the test expects failures there.

#include "rtl/object.h"

#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

// Gets the failing object (may be null) and the failure. Runs on the thread that failed.
using TFailureReporter = void (*)(TObject *sender, const std::exception &failure);

// Installs Reporter (null puts back the default, which writes the message to standard error);
// returns the reporter it replaced, or null when that was the default.
TFailureReporter SetFailureReporter(TFailureReporter reporter);
// The installed reporter, or null while the default serves.
TFailureReporter CurrentFailureReporter();

// Reports the failure being handled; call it only inside a catch block, with a sender that is
// still live.
void ReportCurrentFailure(TObject *sender = nullptr) noexcept;
// Reports a failure known by its message only.
void ReportFailure(std::string_view message, TObject *sender = nullptr) noexcept;

// The sender of a guarded step, held by its id while the step runs: a step that frees its
// sender (a handler freeing its object, then failing) reports without it.
class TFailureSender {
public:
  // Inline: every animation step and delegate call is guarded, and an object with its id costs
  // one load here.
  explicit TFailureSender(const TObject *sender) noexcept : m_id(0) {
    try {
      if (sender)
        m_id = sender->Id();
    } catch (...) {
      // No room for the id in the live-object table: a failure is reported without its sender.
    }
  }
  // Reports the failure being handled with the sender, if it still lives.
  void ReportCurrent() const noexcept;

private:
  uint64_t m_id;
};

// Runs Step; a failure is reported and ends that step only. Returns whether the step finished.
template <class F> bool Guarded(F &&step, const TObject *sender = nullptr) noexcept {
  const TFailureSender held(sender);
  try {
    std::forward<F>(step)();
    return true;
  } catch (...) {
    held.ReportCurrent();
    return false;
  }
}

// Runs Step and gives its result, or Neutral when it fails (the failure is reported).
template <class R, class F>
R GuardedOr(R neutral, F &&step, const TObject *sender = nullptr) noexcept {
  const TFailureSender held(sender);
  try {
    return std::forward<F>(step)();
  } catch (...) {
    held.ReportCurrent();
    return neutral;
  }
}
