#pragma once
// HTTP and HTTPS GET into memory. fetch() runs a transfer on the calling thread;
// start_fetch() runs it on a worker thread of its own and hands the response to the UI thread.
// Nothing here includes libcurl: the transfer lives in http_fetch.cpp.

#include "platform/clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::http {

// Bodies are read into memory, so the getter serves small files; anything longer is cut off.
inline constexpr size_t kDefaultMaxBody = 16u << 20;

enum class Outcome {
  Ok,          // a 2xx answer; body holds it (possibly empty)
  Network,     // no connection, a broken transfer, a timeout or an unsupported address
  HttpStatus,  // the server answered with a status outside 200..299
  TooLarge,    // the body, after inflation, went past max_body
  BadEncoding, // a body announced or asked for as gzip did not inflate
  Cancelled,
};

struct Request {
  std::string url;                  // http:// or https:// only
  std::string user_agent;           // none sent when empty
  std::vector<std::string> headers; // extra request header lines, "Name: value"
  // The body itself is gzip data (a .gz file): inflate it. Bodies sent with Content-Encoding
  // gzip are inflated on the way in any case; a body that is then no longer gzip data passes
  // as it is.
  bool gzip_body = false;
  size_t max_body = kDefaultMaxBody; // cap on the body as handed back, in bytes
  Duration connect_timeout = Millis(15'000);
  Duration timeout = Millis(120'000); // the whole transfer
};

struct Response {
  Outcome outcome = Outcome::Network;
  long status = 0;   // the HTTP status, 0 when none arrived
  std::string body;  // empty unless outcome is Ok
  std::string error; // a short English description of a failure
  bool ok() const { return outcome == Outcome::Ok; }
};

// Runs the request on the calling thread. A non-null Cancel that becomes true stops the
// transfer within one block (outcome Cancelled).
Response fetch(const Request &request, const std::atomic<bool> *cancel = nullptr);

using RequestId = uint64_t;
using Completion = std::function<void(Response)>;

// Starts the request on a worker thread and returns its id (never 0). Done runs later on the
// UI thread (run_on_ui_thread), unless the request was cancelled first; the worker never sees
// Done, so whatever it captures is touched only on the UI thread. When there is no UI loop the
// response is dropped.
RequestId start_fetch(Request request, Completion done);

// Done will not be called for this request; the transfer stops soon after. True when the
// request was still waiting for its completion. UI thread.
bool cancel_fetch(RequestId id);

// Requests started and not yet completed or cancelled (for tests).
size_t pending_fetches();

} // namespace plat::http
