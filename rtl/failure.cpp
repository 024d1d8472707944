#include "rtl/failure.h"

#include "rtl/object.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

std::atomic<TFailureReporter> g_reporter{nullptr};

void Report(TObject *sender, const std::exception &failure) noexcept {
  TFailureReporter reporter = g_reporter.load(std::memory_order_acquire);
  try {
    if (reporter)
      reporter(sender, failure);
    else
      std::fprintf(stderr, "%s\n", failure.what());
  } catch (...) {
    // A reporter that fails has nobody left to tell; the program goes on.
  }
}

} // namespace

TFailureReporter SetFailureReporter(TFailureReporter reporter) {
  return g_reporter.exchange(reporter, std::memory_order_acq_rel);
}

TFailureReporter CurrentFailureReporter() { return g_reporter.load(std::memory_order_acquire); }

void ReportCurrentFailure(TObject *sender) noexcept {
  const std::exception_ptr current = std::current_exception();
  if (!current)
    return;
  try {
    std::rethrow_exception(current);
  } catch (const std::exception &e) {
    Report(sender, e);
  } catch (...) {
    Report(sender, std::runtime_error("Unknown failure"));
  }
}

void TFailureSender::ReportCurrent() const noexcept {
  TObject *sender = nullptr;
  try {
    sender = TObject::FromId(m_id);
  } catch (...) {
    // The live-object table could not be read: the failure is reported without its sender.
  }
  ReportCurrentFailure(sender);
}

void ReportFailure(std::string_view message, TObject *sender) noexcept {
  try {
    Report(sender, std::runtime_error(std::string(message)));
  } catch (...) {
    // Not even the message could be copied (no memory): nothing is left to report with.
  }
}
