// Real transfers against a server on the loopback interface.

#include "platform/http/http_fetch.h"

#include "platform/event_loop.h"
#include "tests/support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using plat::http::Outcome;
using testing_support::GzipCompress;
using testing_support::HttpRoute;
using testing_support::LoopbackHttpServer;

// A loopback port nobody listens on.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, which lets bind choose a free one. getsockname then writes the chosen
  // port back into the same structure. As listen is not called, a connection to it is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Leaves the other fields at their defaults, among them the body cap.
plat::http::Request Get(std::string url) {
  plat::http::Request request;
  request.url = std::move(url);
  return request;
}

// Routes are built when a case runs: some bodies are large.
struct FetchCase {
  const char *name;
  // Plain function pointers, which the table can fill with lambdas because none of them captures
  // anything.
  HttpRoute (*route)();
  // Goes into the request: a body that is itself a gzip file is then inflated. This is separate
  // from a gzip Content-Encoding, which is undone without the flag.
  bool gzip_body;
  size_t max_body;
  Outcome outcome;
  // Checked for failures as well: a body that is too large or corrupt still reports the 200 the
  // server sent.
  long status;
  // The expected body. It is empty in each case whose outcome is not Ok, so an error page or a
  // half-received body must not be handed out.
  std::string (*body)();
};

std::string Text(size_t n, char c) { return std::string(n, c); }
// With gzip set the body is passed in plain and the server encodes it, while the gzip file cases
// compress the body themselves and leave the flag off.
HttpRoute Route(int status, std::string body, bool gzip = false, bool endless = false) {
  HttpRoute r;
  r.status = status;
  r.body = std::move(body);
  r.gzip = gzip;
  r.endless = endless;
  return r;
}
// Not unlimited: this is the cap a request has when none is set.
constexpr size_t kNoCap = plat::http::kDefaultMaxBody;

// The caps are tested on both sides: 100,000 bytes pass and 100,001 fail. The zero-filled bodies
// of 64 MiB and 8 MiB shrink to far less than the 1 MiB cap when compressed, so only a check on
// the inflated size can refuse them. The corrupt file keeps its first 14 bytes, enough for the
// gzip header to be recognized but not for the data to be complete.
const FetchCase kCases[] = {
    {"Ok", [] { return Route(200, "1.2.3"); }, false, kNoCap, Outcome::Ok, 200,
     [] { return std::string("1.2.3"); }},
    {"EmptyBodyIsStillOk", [] { return Route(200, ""); }, false, kNoCap, Outcome::Ok, 200,
     [] { return std::string(); }},
    {"NotFoundIsAnError", [] { return Route(404, "<html>gone</html>"); }, false, kNoCap,
     Outcome::HttpStatus, 404, [] { return std::string(); }},
    {"ServerErrorIsAnError", [] { return Route(500, "oops"); }, false, kNoCap, Outcome::HttpStatus,
     500, [] { return std::string(); }},
    {"ContentEncodingGzipIsInflated", [] { return Route(200, Text(5000, 'a') + "end", true); },
     false, kNoCap, Outcome::Ok, 200, [] { return Text(5000, 'a') + "end"; }},
    {"GzipFileBodyIsInflated", [] { return Route(200, GzipCompress("2.0.1\n")); }, true, kNoCap,
     Outcome::Ok, 200, [] { return std::string("2.0.1\n"); }},
    {"GzipFlagLeavesPlainBody", [] { return Route(200, "plain"); }, true, kNoCap, Outcome::Ok, 200,
     [] { return std::string("plain"); }},
    {"CorruptGzipFileFails",
     [] { return Route(200, GzipCompress("12345678901234567890").substr(0, 14)); }, true, kNoCap,
     Outcome::BadEncoding, 200, [] { return std::string(); }},
    {"EndlessBodyIsCutOff", [] { return Route(200, "", false, true); }, false, 1 << 20,
     Outcome::TooLarge, 200, [] { return std::string(); }},
    {"BodyOverTheCapFails", [] { return Route(200, Text(100'001, 'b')); }, false, 100'000,
     Outcome::TooLarge, 200, [] { return std::string(); }},
    {"BodyAtTheCapPasses", [] { return Route(200, Text(100'000, 'c')); }, false, 100'000,
     Outcome::Ok, 200, [] { return Text(100'000, 'c'); }},
    {"InflatedSizeIsCapped", [] { return Route(200, Text(64u << 20, '\0'), true); }, false, 1 << 20,
     Outcome::TooLarge, 200, [] { return std::string(); }},
    {"InflatedGzipFileIsCapped", [] { return Route(200, GzipCompress(Text(8u << 20, '\0'))); },
     true, 1 << 20, Outcome::TooLarge, 200, [] { return std::string(); }},
};

class Fetch : public testing::TestWithParam<FetchCase> {};

TEST_P(Fetch, GivesTheOutcome) {
  const FetchCase &c = GetParam();
  LoopbackHttpServer server;
  // Stops here if the server did not start, since the cases that follow would all fail for that
  // one reason.
  ASSERT_TRUE(server.started());
  // The body is made only now, so the 64 MiB text exists while its own case runs and not for the
  // whole program.
  server.set_route("/path", c.route());
  plat::http::Request request;
  request.url = server.url("/path");
  request.gzip_body = c.gzip_body;
  request.max_body = c.max_body;
  const plat::http::Response r = plat::http::fetch(request);
  EXPECT_EQ(r.outcome, c.outcome) << r.error;
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.body, c.body());
  // ok() follows the outcome alone, so a 200 with a broken body is not ok.
  EXPECT_EQ(r.ok(), c.outcome == Outcome::Ok);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Loopback, Fetch, testing::ValuesIn(kCases),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST(FetchFailure, NoServerIsANetworkError) {
  plat::http::Request request;
  request.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
  const plat::http::Response r = plat::http::fetch(request);
  EXPECT_EQ(r.outcome, Outcome::Network);
  // A failure without any HTTP answer must still explain itself in the error text.
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(r.body.empty());
}

TEST(FetchFailure, OnlyHttpAndHttpsAreFetched) {
  // A refused scheme gives the same outcome as an unreachable server. The file URL names a file
  // that ordinary systems have, so reading it would succeed if the scheme were let through.
  for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/", "", "gopher://x/"}) {
    plat::http::Request request;
    request.url = url;
    EXPECT_EQ(plat::http::fetch(request).outcome, Outcome::Network) << url;
  }
}

TEST(FetchRequest, SendsAgentAndHeadersButNoInjectedLines) {
  LoopbackHttpServer server;
  server.set_route("/h", {200, "ok"});
  plat::http::Request request;
  request.url = server.url("/h");
  request.user_agent = "TamselTest/1.0";
  // The second entry carries a line break that would start a header of its own. Only the absence
  // of X-Evil is checked, not what becomes of X-Two.
  request.headers = {"X-One: 1", "X-Two: 2\r\nX-Evil: 3"};
  // An assertion, because last_request() below is only of use if this request got through.
  ASSERT_TRUE(plat::http::fetch(request).ok());
  const std::string seen = server.last_request();
  // The search includes the line end, so a value with something added behind it would not match.
  EXPECT_NE(seen.find("User-Agent: TamselTest/1.0\r\n"), std::string::npos);
  EXPECT_NE(seen.find("X-One: 1\r\n"), std::string::npos);
  EXPECT_EQ(seen.find("X-Evil"), std::string::npos);
  // The test did not ask for this header: fetch adds it by itself.
  EXPECT_NE(seen.find("Pragma: no-cache\r\n"), std::string::npos);
}

TEST(FetchRequest, CancelFlagStopsAnEndlessTransfer) {
  LoopbackHttpServer server;
  server.set_route("/endless", {200, "", false, true});
  // Shared by two threads, hence atomic. fetch blocks this thread, so another one has to set the
  // flag.
  std::atomic<bool> cancel{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    cancel.store(true);
  });
  plat::http::Request request;
  request.url = server.url("/endless");
  // One tebibyte, far more than can arrive in the 100 ms before the flag is set.
  request.max_body = size_t{1} << 40; // only the flag can end it
  const plat::http::Response r = plat::http::fetch(request, &cancel);
  // The thread uses locals of this test and must be joined before they go, whatever the outcome
  // was.
  stopper.join();
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
}

// --- on a worker thread, delivered on the UI thread ----------------------------------------

class StartFetch : public testing::Test {
protected:
  // Runs the loop in short slices, because completions are delivered only while it runs. After 10
  // seconds it gives up and returns false, so a lost completion fails the test instead of hanging
  // it.
  template <typename Pred> bool PumpUntil(Pred done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < end)
      loop.run_for(10ms);
    return done();
  }
  plat::EventLoop loop;
  LoopbackHttpServer server;
};

TEST_F(StartFetch, DeliversOnTheUiThread) {
  server.set_route("/v", {200, "3.1"});
  // The callback writes to these locals by reference, so the test must not leave while the request
  // is pending.
  std::thread::id delivered_on;
  plat::http::Response got;
  bool done = false;
  const plat::http::RequestId id =
      plat::http::start_fetch(Get(server.url("/v")), [&](plat::http::Response r) {
        delivered_on = std::this_thread::get_id();
        got = std::move(r);
        done = true;
      });
  // Zero is not a valid id, so callers can use it for "no request".
  EXPECT_NE(id, 0u);
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(delivered_on, std::this_thread::get_id());
  EXPECT_TRUE(got.ok());
  EXPECT_EQ(got.body, "3.1");
  // The request no longer counts as pending once its callback has run, and cancelling it then
  // reports false.
  EXPECT_EQ(plat::http::pending_fetches(), 0u);
  EXPECT_FALSE(plat::http::cancel_fetch(id)); // already completed
}

TEST_F(StartFetch, CancelledRequestNeverCompletes) {
  server.set_route("/slow", {200, "late", false, false, 300});
  bool called = false;
  const auto id = plat::http::start_fetch(Get(server.url("/slow")),
                                          [&](plat::http::Response) { called = true; });
  EXPECT_TRUE(plat::http::cancel_fetch(id));
  // Cancelling takes effect at once, before the loop has run again.
  EXPECT_EQ(plat::http::pending_fetches(), 0u);
  // Gives a late answer time to arrive. Checking the flag straight after the cancel would prove
  // nothing.
  loop.run_for(600ms);
  EXPECT_FALSE(called);
}

TEST_F(StartFetch, CompletionsArriveForEveryRequest) {
  server.set_route("/a", {200, "A"});
  server.set_route("/b", {404, "B"});
  // Needs no lock, since both callbacks run on this thread from within the loop. The keys make the
  // test independent of which answer comes first.
  std::map<std::string, plat::http::Outcome> outcomes;
  plat::http::start_fetch(Get(server.url("/a")),
                          [&](plat::http::Response r) { outcomes["a"] = r.outcome; });
  plat::http::start_fetch(Get(server.url("/b")),
                          [&](plat::http::Response r) { outcomes["b"] = r.outcome; });
  ASSERT_TRUE(PumpUntil([&] { return outcomes.size() == 2; }));
  EXPECT_EQ(outcomes["a"], Outcome::Ok);
  EXPECT_EQ(outcomes["b"], Outcome::HttpStatus);
}

} // namespace
