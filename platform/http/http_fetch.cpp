// One transfer over a libcurl easy handle, on the calling thread.

#include "platform/http/http_fetch.h"

#include "platform/http/gzip_inflate.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace plat::http {
namespace {

// What the libcurl callbacks share with fetch(), which keeps it on its stack while
// curl_easy_perform runs. The request and the flag are borrowed, and cancel may be null.
struct Transfer {
  const Request *request;
  const std::atomic<bool> *cancel;
  std::string body;
  // Lets fetch() tell a body refused by OnBody from other failed transfers.
  bool too_large = false;
};

// Collects the body piece by piece, after libcurl has undone any Content-Encoding, so the limit
// counts decoded bytes.
size_t OnBody(char *data, size_t size, size_t count, void *user) {
  auto *t = static_cast<Transfer *>(user);
  const size_t bytes = size * count;
  // The body never exceeds max_body, so the subtraction cannot wrap: with a limit of 1000 and 900
  // bytes held, 100 more pass and 101 do not.
  if (bytes > t->request->max_body - t->body.size()) {
    t->too_large = true;
    return 0; // ends the transfer with a write error
  }
  try {
    t->body.append(data, bytes);
  } catch (...) { // out of memory: an exception must not cross libcurl
    t->too_large = true;
    return 0;
  }
  return bytes;
}

// libcurl calls this repeatedly during the transfer, even while no data moves; a nonzero answer
// aborts it with CURLE_ABORTED_BY_CALLBACK. Relaxed order is enough because the flag guards no
// other data.
int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto *t = static_cast<const Transfer *>(user);
  return t->cancel && t->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Workers may get here at the same time: call_once makes the others wait for the first. A failure
// is remembered and not retried.
bool GlobalInit() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

long ToMs(Duration d) { return static_cast<long>(std::chrono::duration_cast<Millis>(d).count()); }

// The body stays empty, and status stays 0 for failures that come before the transfer.
Response Fail(Outcome outcome, std::string error, long status = 0) {
  Response r;
  r.outcome = outcome;
  r.status = status;
  r.error = std::move(error);
  return r;
}

struct EasyDeleter {
  void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

Response fetch(const Request &request, const std::atomic<bool> *cancel) {
  if (request.url.empty())
    return Fail(Outcome::Network, "no address");
  if (cancel && cancel->load())
    return Fail(Outcome::Cancelled, "cancelled");
  if (!GlobalInit())
    return Fail(Outcome::Network, "the HTTP library did not start");
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy)
    return Fail(Outcome::Network, "the HTTP library did not start");

  Transfer t{&request, cancel, {}, false};
  // Every request reaches the origin server: proxies and caches must not answer from a copy.
  curl_slist *raw_list = curl_slist_append(nullptr, "Cache-Control: no-cache");
  raw_list = curl_slist_append(raw_list, "Pragma: no-cache");
  // A CR or LF inside an entry would split it into several header lines, so such entries are
  // skipped, as are empty ones.
  for (const std::string &line : request.headers)
    if (line.find_first_of("\r\n") == std::string::npos && !line.empty())
      raw_list = curl_slist_append(raw_list, line.c_str());
  // libcurl keeps only a pointer to the list, so it has to outlive curl_easy_perform.
  std::unique_ptr<curl_slist, ListDeleter> headers(raw_list);

  CURL *c = easy.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // worker threads must not get SIGALRM
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (!request.user_agent.empty())
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ToMs(request.connect_timeout));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ToMs(request.timeout));
  // A server that stops sending is given up after half a minute.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default; without this OnProgress would not run and a cancel during
  // the transfer would go unnoticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Tested before rc, because a body refused by OnBody also ends in a write error and would
  // otherwise be reported as Network.
  if (t.too_large)
    return Fail(Outcome::TooLarge, "the body is larger than the limit", status);
  if (rc == CURLE_ABORTED_BY_CALLBACK)
    return Fail(Outcome::Cancelled, "cancelled", status);
  if (rc == CURLE_BAD_CONTENT_ENCODING)
    return Fail(Outcome::BadEncoding, curl_easy_strerror(rc), status);
  if (rc != CURLE_OK)
    return Fail(Outcome::Network, curl_easy_strerror(rc), status);
  // An HTTP error status does not make curl_easy_perform fail: a 404 gets here with CURLE_OK.
  // Redirects have been followed by now, so this is the status of the last answer.
  if (status < 200 || status > 299)
    return Fail(Outcome::HttpStatus, "the server answered " + std::to_string(status), status);

  Response r;
  r.outcome = Outcome::Ok;
  r.status = status;
  // The limit applies again here, to the inflated size. The compressed body stays in memory while
  // r.body fills, so the two together can hold up to twice max_body.
  if (request.gzip_body && looks_like_gzip(t.body)) {
    switch (inflate_gzip(t.body, request.max_body, r.body)) {
    case InflateResult::Ok:
      break;
    case InflateResult::TooLarge:
      return Fail(Outcome::TooLarge, "the inflated body is larger than the limit", status);
    case InflateResult::Corrupt:
      return Fail(Outcome::BadEncoding, "the body is not valid gzip data", status);
    }
  } else {
    r.body = std::move(t.body);
  }
  return r;
}

} // namespace plat::http
