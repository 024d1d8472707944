#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: fixed answers per path, one
// thread per connection, stopped and joined by the destructor. Every answer closes its
// connection.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct HttpRoute {
  int status = 200;
  std::string body;
  bool gzip = false; // send the body gzip-compressed with Content-Encoding: gzip
  // Send blocks of the body text without a length until the client hangs up (bounded at
  // 4 GB in all, so a run always ends).
  bool endless = false;
  int delay_ms = 0; // wait before answering
};

class LoopbackHttpServer {
public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer &) = delete;
  LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

  bool started() const { return m_listen_fd >= 0; }
  int port() const { return m_port; }
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string &path) const;
  // Paths without a route get 404.
  void set_route(const std::string &path, HttpRoute route);

  int request_count() const { return m_requests.load(); }
  // The raw header block of the last request.
  std::string last_request() const;
  // Bytes of body sent on all connections (endless routes included).
  uint64_t bytes_sent() const { return m_bytes_sent.load(); }

private:
  void accept_loop();
  void serve(int fd);

  int m_listen_fd = -1;
  int m_stop_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_requests{0};
  std::atomic<uint64_t> m_bytes_sent{0};
  mutable std::mutex m_mutex;
  std::map<std::string, HttpRoute> m_routes;
  std::string m_last_request;
  std::thread m_acceptor;
  std::vector<std::thread> m_connections;
};

// Gzip-compresses data (one member), for answers and fixtures.
std::string GzipCompress(const std::string &data);

} // namespace testing_support
