/*
 * Serves canned answers over plain sockets: the acceptor thread hands each connection to a thread
 * that reads one request, looks up its path and sends the route. Routes and the last request are
 * shared under m_mutex, while the counters are atomic. Blocking waits also watch m_stop_fd, an
 * eventfd that is written once and never read, so it stays readable and wakes every thread at
 * shutdown.
 */
#include "tests/support/loopback_http_server.h"

#include <zlib.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testing_support {
namespace {

// send may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

const char *Reason(int status) {
  switch (status) {
  case 200:
    return "OK";
  case 404:
    return "Not Found";
  case 500:
    return "Internal Server Error";
  default:
    return "Status";
  }
}

} // namespace

std::string GzipCompress(const std::string &data) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer. deflateBound sizes
  // the buffer for the worst case, so a single Z_FINISH call can complete the stream, and
  // total_out then gives the real length.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

LoopbackHttpServer::LoopbackHttpServer() {
  m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen_fd < 0)
    return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, so parallel test runs don't collide; getsockname
  // reads back which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(m_listen_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      ::listen(m_listen_fd, 64) != 0 ||
      ::getsockname(m_listen_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
    ::close(m_listen_fd);
    m_listen_fd = -1;
    return;
  }
  m_port = ntohs(addr.sin_port);
  m_stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_acceptor = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  m_stopping.store(true);
  if (m_stop_fd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_stop_fd, &one, sizeof one);
  }
  // The acceptor must be joined first: it appends to m_connections without a lock, so the vector
  // may be walked only once that thread has ended. The descriptors are closed last because the
  // threads still poll them.
  if (m_acceptor.joinable())
    m_acceptor.join();
  for (std::thread &t : m_connections)
    t.join();
  if (m_listen_fd >= 0)
    ::close(m_listen_fd);
  if (m_stop_fd >= 0)
    ::close(m_stop_fd);
}

std::string LoopbackHttpServer::url(const std::string &path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackHttpServer::set_route(const std::string &path, HttpRoute route) {
  // Compressed once here and outside the lock, so the stored body is already what goes on the wire
  // and Content-Length counts compressed bytes.
  if (route.gzip)
    route.body = GzipCompress(route.body);
  std::lock_guard lock(m_mutex);
  m_routes[path] = std::move(route);
}

std::string LoopbackHttpServer::last_request() const {
  std::lock_guard lock(m_mutex);
  return m_last_request;
}

void LoopbackHttpServer::accept_loop() {
  while (!m_stopping.load()) {
    pollfd fds[2] = {{m_listen_fd, POLLIN, 0}, {m_stop_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0)
      continue;
    if (fds[1].revents)
      break;
    if (!(fds[0].revents & POLLIN))
      continue;
    const int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    // A client that stops reading must not hold the server's threads forever.
    const timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    m_connections.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

void LoopbackHttpServer::serve(int fd) {
  std::string request;
  char buffer[4096];
  // Reads until the blank line that ends the headers. A request that reaches 64 KB without one is
  // answered as it stands.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stop_fd, POLLIN, 0}};
    // The five seconds start again with each read; a silent client or a stopping server ends the
    // connection without an answer.
    if (::poll(fds, 2, 5000) <= 0 || fds[1].revents)
      return;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      return;
    request.append(buffer, static_cast<size_t>(n));
  }
  ++m_requests;
  // The path lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6, which
  // gives "/a". A malformed line gives an empty path.
  const size_t space1 = request.find(' ');
  const size_t space2 = request.find(' ', space1 + 1);
  const std::string path = space1 == std::string::npos || space2 == std::string::npos
                               ? std::string()
                               : request.substr(space1 + 1, space2 - space1 - 1);
  // A copy, so the lock is not held through the delay and the sending, and set_route can replace
  // the route meanwhile.
  HttpRoute route;
  {
    std::lock_guard lock(m_mutex);
    m_last_request = request;
    const auto it = m_routes.find(path);
    if (it != m_routes.end())
      route = it->second;
    else
      route = HttpRoute{404, "not found", false, false, 0};
  }
  // Waiting on the stop descriptor instead of sleeping lets the destructor cut a long delay short.
  if (route.delay_ms > 0) {
    pollfd stop{m_stop_fd, POLLIN, 0};
    ::poll(&stop, 1, route.delay_ms);
  }
  std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) +
                     "\r\nConnection: close\r\nContent-Type: text/plain\r\n";
  if (route.gzip)
    head += "Content-Encoding: gzip\r\n";
  if (!route.endless)
    head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  head += "\r\n";
  if (!SendAll(fd, head.data(), head.size()))
    return;
  if (!route.endless) {
    if (SendAll(fd, route.body.data(), route.body.size()))
      m_bytes_sent += route.body.size();
    return;
  }
  const std::string block = route.body.empty() ? std::string(65536, 'x') : route.body;
  // With the default 64 KB block the 4 GB bound is reached after 65536 blocks.
  for (uint64_t sent = 0; sent < (4ull << 30) && !m_stopping.load(); sent += block.size()) {
    if (!SendAll(fd, block.data(), block.size()))
      return;
    m_bytes_sent += block.size();
  }
}

} // namespace testing_support
