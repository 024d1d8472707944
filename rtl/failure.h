#pragma once
// Failures the program survives take one path. `Guarded` runs a step; when it throws, the step
// keeps its neutral result and the failure goes to the one installed reporter. The forms layer
// routes it to the application's exception handler; the test main installs a reporter that fails
// the running test unless the test expects failures there.

#include <exception>
#include <string_view>
#include <utility>

class TObject;

// Gets the failing object (may be null) and the failure. Runs on the thread that failed.
using TFailureReporter = void (*)(TObject *sender, const std::exception &failure);

// Installs Reporter (null puts back the default, which writes the message to standard error);
// returns the reporter it replaced, or null when that was the default.
TFailureReporter SetFailureReporter(TFailureReporter reporter);
// The installed reporter, or null while the default serves.
TFailureReporter CurrentFailureReporter();

// Reports the failure being handled; call it only inside a catch block.
void ReportCurrentFailure(TObject *sender = nullptr) noexcept;
// Reports a failure known by its message only.
void ReportFailure(std::string_view message, TObject *sender = nullptr) noexcept;

// Runs Step; a failure is reported and ends that step only. Returns whether the step finished.
template <class F> bool Guarded(F &&step, TObject *sender = nullptr) noexcept {
  try {
    std::forward<F>(step)();
    return true;
  } catch (...) {
    ReportCurrentFailure(sender);
    return false;
  }
}

// Runs Step and gives its result, or Neutral when it fails (the failure is reported).
template <class R, class F> R GuardedOr(R neutral, F &&step, TObject *sender = nullptr) noexcept {
  try {
    return std::forward<F>(step)();
  } catch (...) {
    ReportCurrentFailure(sender);
    return neutral;
  }
}
