// TXHTTPGet against a server on the loopback interface, with a real UI loop.

#include "util/xhttp_get.h"

#include "platform/event_loop.h"
#include "rtl/class_info.h"
#include "tests/support/expected_failures.h"
#include "tests/support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using testing_support::GzipCompress;
using testing_support::HttpRoute;

HttpRoute Route(int status, std::string body, int delay_ms = 0) {
  HttpRoute r;
  r.status = status;
  r.body = std::move(body);
  r.delay_ms = delay_ms;
  return r;
}

// Gives each test a getter whose handlers count their calls, so that a test can tell no event, one
// event and a repeated event apart. Tests set the route and the URL first, call Start, and then
// run the loop until an event arrives.
class HttpGet : public testing::Test {
protected:
  void SetUp() override {
    getter = new TXHTTPGet(nullptr);
    getter->OnDoneString = TXDoneStringEvent::FromFunction([this](TObject *, const std::string &s) {
      ++done;
      text = s;
    });
    getter->OnError = TNotifyEvent::FromFunction([this](TObject *) { ++errors; });
  }
  // The getter has no owner, so the fixture frees it. A test that frees it itself must set the
  // pointer to null, or it would be freed twice here.
  void TearDown() override { TObject::Free(getter); }

  // Runs the loop in slices of 5 ms for at most 10 seconds instead of sleeping, since the handlers
  // are called from the loop. The condition is asked once more at the end, so one that came true
  // in the last slice still counts.
  template <typename Pred> bool PumpUntil(Pred ready) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!ready() && std::chrono::steady_clock::now() < end)
      loop.run_for(5ms);
    return ready();
  }
  // Returns at the first event of either kind. To rule out a later second one, a test has to keep
  // the loop running.
  bool Finished() {
    return PumpUntil([this] { return done + errors > 0; });
  }

  plat::EventLoop loop;
  testing_support::LoopbackHttpServer server;
  TXHTTPGet *getter = nullptr;
  int done = 0, errors = 0;
  // Differs from an empty string, so a delivered empty body can be told from no delivery.
  std::string text = "unset";
};

// One row of the table. The body is a function, so a large one is built only when its row runs;
// name becomes part of the test name and must be unique, with letters and digits only.
struct ModeCase {
  const char *name;
  bool simple, gzip;
  int status;
  std::string (*body)();
  bool success;
  std::string result;
};

// An empty body is an error in standard mode but a valid answer in simple mode, and status 404
// fails in both. The bad gzip body keeps 12 bytes, of which the gzip header alone takes 10. The
// huge body has 17 * 1048576 = 17825792 bytes.
const ModeCase kModes[] = {
    {"StandardOk", false, false, 200, [] { return std::string("1.0.5"); }, true, "1.0.5"},
    {"StandardEmptyBodyFails", false, false, 200, [] { return std::string(); }, false, ""},
    {"StandardNotFoundFails", false, false, 404, [] { return std::string("page"); }, false, ""},
    {"SimpleEmptyBodySucceeds", true, false, 200, [] { return std::string(); }, true, ""},
    {"SimpleNotFoundFails", true, false, 404, [] { return std::string("page"); }, false, ""},
    {"SimpleGzipIsInflated", true, true, 200, [] { return GzipCompress("2.1.0"); }, true, "2.1.0"},
    {"SimpleBadGzipFails", true, true, 200, [] { return GzipCompress("2.1.0").substr(0, 12); },
     false, ""},
    {"HugeBodyFails", false, false, 200, [] { return std::string(17u << 20, 'h'); }, false, ""},
};

class HttpGetModes : public HttpGet, public testing::WithParamInterface<ModeCase> {};

TEST_P(HttpGetModes, ReportTheOutcome) {
  const ModeCase &c = GetParam();
  server.set_route("/v", Route(c.status, c.body()));
  getter->SetURL(server.url("/v"));
  getter->SetSimpleMode(c.simple);
  getter->SetGzip(c.gzip);
  getter->Start();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(done, c.success ? 1 : 0);
  EXPECT_EQ(errors, c.success ? 0 : 1);
  EXPECT_EQ(getter->LastResult(), c.success);
  // After a failure this is empty, even when the server sent a page along with its 404.
  EXPECT_EQ(getter->StringResult(), c.result);
  // On failure OnDoneString is not called, and text would still be "unset".
  if (c.success) {
    EXPECT_EQ(text, c.result);
  }
  EXPECT_FALSE(getter->Running());
}

INSTANTIATE_TEST_SUITE_P(Loopback, HttpGetModes, testing::ValuesIn(kModes),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(HttpGet, UnreachableServerIsAnErrorInBothModes) {
  for (bool simple : {false, true}) {
    // Without the reset, the error from the first pass would make Finished return at once in the
    // second.
    errors = done = 0;
    getter->SetURL("http://127.0.0.1:1/none");
    getter->SetSimpleMode(simple);
    getter->Start();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(done, 0);
  }
}

TEST_F(HttpGet, SendsAgentAndCustomHeaders) {
  server.set_route("/v", Route(200, "x"));
  getter->SetURL(server.url("/v"));
  getter->SetCustomHeaders("X-A: 1\r\nX-B: 2");
  getter->Start();
  ASSERT_TRUE(Finished());
  const std::string seen = server.last_request();
  EXPECT_NE(seen.find("User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; "
                      "Trident/5.0)\r\n"),
            std::string::npos);
  // The headers were set without a final line break, yet the last one is ended properly in the
  // request.
  EXPECT_NE(seen.find("X-A: 1\r\nX-B: 2\r\n"), std::string::npos);
}

TEST_F(HttpGet, StartWhileRunningIsIgnoredThenRunsAgain) {
  // The delay of 100 ms keeps the first request running while the second Start is called.
  server.set_route("/v", Route(200, "one", 100));
  getter->SetURL(server.url("/v"));
  getter->Start();
  getter->Start();
  ASSERT_TRUE(Finished());
  // Outlasts the delay, so a wrongly started second request would show up in the counts.
  loop.run_for(150ms);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(server.request_count(), 1);
  getter->Start();
  ASSERT_TRUE(PumpUntil([&] { return done == 2; }));
  EXPECT_EQ(server.request_count(), 2);
}

TEST_F(HttpGet, AbortAndFreeDeliverNothing) {
  server.set_route("/slow", Route(200, "late", 150));
  getter->SetURL(server.url("/slow"));
  getter->Start();
  // Takes effect at once: Running is false before the loop has run again.
  getter->Abort();
  EXPECT_FALSE(getter->Running());
  EXPECT_TRUE(getter->Aborted());
  auto *other = new TXHTTPGet(nullptr);
  bool other_called = false;
  other->OnDoneString =
      TXDoneStringEvent::FromFunction([&](TObject *, const std::string &) { other_called = true; });
  other->SetURL(server.url("/slow"));
  other->Start();
  other->Free();
  // Well past the delay of 150 ms, so a late answer would have reached the handlers by now.
  loop.run_for(400ms);
  EXPECT_EQ(done + errors, 0);
  EXPECT_FALSE(other_called);
}

TEST_F(HttpGet, MayBeFreedInsideItsOwnHandler) {
  server.set_route("/v", Route(200, "bye"));
  std::string seen;
  getter->OnDoneString =
      TXDoneStringEvent::FromFunction([&](TObject *sender, const std::string &s) {
        TObject::Free(sender);
        // Ends the wait below and keeps TearDown from freeing the object again.
        getter = nullptr;
        seen = s; // the text stays valid after the free
      });
  getter->SetURL(server.url("/v"));
  getter->Start();
  ASSERT_TRUE(PumpUntil([&] { return getter == nullptr; }));
  EXPECT_EQ(seen, "bye");
}

TEST_F(HttpGet, AThrowingHandlerDoesNotBlockTheNextRequest) {
  // Collects the exceptions that leave the handlers, so that both can be counted at the end.
  testing_support::ExpectedFailures expected;
  server.set_route("/v", Route(200, "x"));
  getter->OnDoneString = TXDoneStringEvent::FromFunction([&](TObject *, const std::string &) {
    ++done;
    throw std::runtime_error("handler failed");
  });
  getter->SetURL(server.url("/v"));
  getter->Start();
  ASSERT_TRUE(PumpUntil([&] { return done == 1; }));
  // The running state is cleared although the handler threw; otherwise the next Start would be
  // ignored.
  EXPECT_FALSE(getter->Running());
  getter->Start();
  ASSERT_TRUE(PumpUntil([&] { return done == 2; }));
  EXPECT_EQ(expected.Count(), 2);
  EXPECT_EQ(expected.LastMessage(), "handler failed");
}

TEST(HttpGetClass, PublishesItsPropertiesWithTheirDefaults) {
  TLocal<TXHTTPGet> getter(nullptr);
  const TClassInfo &info = TXHTTPGet::StaticClassInfo();
  for (const char *name : {"AcceptTypes", "Agent", "URL", "SimpleMode", "Gzip", "WaitThread",
                           "StringResult", "OnDoneString", "OnError", "OnFinished_", "TagString"})
    EXPECT_NE(info.FindProperty(name), nullptr) << name;
  // Compares each declared default with a fresh object, so a changed initial value must be changed
  // in the property declaration too.
  for (const TPropInfo *prop : info.Properties())
    if (prop->HasDefault()) {
      EXPECT_TRUE(prop->IsDefaultValue(&getter)) << prop->Name();
    }
  EXPECT_EQ(getter.AcceptTypes(), "*/*");
}

} // namespace
