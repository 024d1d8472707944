// Fetching a 1 MB body from a loopback server: our getter against a plain libcurl easy handle
// that writes into memory, both creating their handle per transfer.

#include "bench/ratio.h"
#include "platform/event_loop.h"
#include "platform/http/http_fetch.h"
#include "tests/support/loopback_http_server.h"

#include <curl/curl.h>

#include <chrono>

namespace {

// One server for all benchmarks, started on first use. The second static adds the route exactly
// once and must come after the server, because its initializer uses it. The body is 1,048,576
// bytes long.
testing_support::LoopbackHttpServer &Server() {
  static testing_support::LoopbackHttpServer server;
  static const bool routed = [] {
    testing_support::HttpRoute route;
    route.body = std::string(1u << 20, 'm');
    server.set_route("/1mb", route);
    return true;
  }();
  (void)routed;
  return server;
}

// libcurl hands over the body in pieces, so each is appended to the string given as
// CURLOPT_WRITEDATA. The return value must be the number of bytes taken; any other number makes
// libcurl abort the transfer.
size_t Append(char *data, size_t size, size_t count, void *user) {
  static_cast<std::string *>(user)->append(data, size * count);
  return size * count;
}

void BM_CurlEasyBaseline(benchmark::State &state) {
  const std::string url = Server().url("/1mb");
  // Global set-up happens before the loop; only the easy handle is created per transfer.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (auto _ : state) {
    std::string body;
    CURL *c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    // A transfer that breaks off leaves a shorter body and is caught here.
    if (body.size() != (1u << 20))
      state.SkipWithError("short body");
    benchmark::DoNotOptimize(body);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
// Wall-clock time, because a transfer spends much of its time waiting, which CPU time would not
// show. It also adds /real_time to the name used in the ratios.
BENCHMARK(BM_CurlEasyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fetch(benchmark::State &state) {
  plat::http::Request request;
  request.url = Server().url("/1mb");
  for (auto _ : state) {
    plat::http::Response r = plat::http::fetch(request);
    // Checks the size as well as the status, so that a short answer does not pass as a quick one.
    if (!r.ok() || r.body.size() != (1u << 20))
      state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_Fetch)->Unit(benchmark::kMillisecond)->UseRealTime();
TAMSEL_BENCH_RATIO("BM_Fetch/real_time", "BM_CurlEasyBaseline/real_time", 1.5);

// The whole road: worker thread, transfer, hand-over to the UI loop, completion.
void BM_StartFetchToUiThread(benchmark::State &state) {
  plat::EventLoop loop;
  const std::string url = Server().url("/1mb");
  for (auto _ : state) {
    bool done = false;
    plat::http::Request request;
    request.url = url;
    plat::http::start_fetch(std::move(request), [&](plat::http::Response r) {
      done = true;
      if (r.body.size() != (1u << 20))
        state.SkipWithError("fetch failed");
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The completion is delivered by this loop, so the loop has to be turned until done is set.
    // Steps of 1 ms keep the check of the flag and of the ten-second limit frequent.
    while (!done && std::chrono::steady_clock::now() < end)
      loop.run_for(std::chrono::milliseconds(1));
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_StartFetchToUiThread)->Unit(benchmark::kMillisecond)->UseRealTime();
TAMSEL_BENCH_RATIO("BM_StartFetchToUiThread/real_time", "BM_CurlEasyBaseline/real_time", 2.0);

} // namespace
