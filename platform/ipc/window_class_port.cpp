/*
 * Carries texts and window messages to the process that serves a window class, over a Unix socket
 * named after the class. A send by class first looks for a target in this process's main loop and
 * only then goes through Exchange, which keeps a connection per socket path and waits for the
 * answer to each frame. On the receiving side State accepts connections on the event loop,
 * collects bytes in read(), decodes and answers frames in serve() and calls the target in
 * handle(). Handlers may run nested loops or free the listener, so connections are marked busy and
 * loop callbacks hold weak pointers.
 */
#include "platform/ipc/window_class_port.h"

#include "platform/ipc/frame.h"
#include "platform/ipc/runtime_folder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unordered_map>

namespace plat::ipc {
namespace {

// Milliseconds; used for the socket timeouts of new connections and for the wait in
// DeliverLocally.
std::atomic<int64_t> g_timeout_ms{5000};

// Window class names are compared without regard to case, so the socket's name is lower case.
std::string SocketPath(std::string_view class_name) {
  std::string lower(class_name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return runtime_path(lower, ".sock");
}

bool PeerUid(int fd, uid_t &uid) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
    return false;
  uid = cred.uid;
  return true;
}

// send() may take only part of the bytes, so the rest goes out in further rounds. MSG_NOSIGNAL
// turns a closed peer into an error return instead of SIGPIPE. With MSG_DONTWAIT a full socket
// buffer counts as failure.
bool SendAll(int fd, std::string_view bytes, int flags = 0) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | flags);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Got counts the bytes received; on an orderly close errno is 0.
bool ReceiveAll(int fd, char *buffer, size_t size, size_t &got) {
  got = 0;
  while (got < size) {
    const ssize_t n = recv(fd, buffer + got, size - got, 0);
    if (n < 0 && errno == EINTR)
      continue;
    // recv leaves errno alone on a close, so it is cleared; Exchange uses the 0 to tell a close
    // from a timeout or an error.
    if (n == 0)
      errno = 0;
    if (n <= 0)
      return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

sockaddr_un Address(const std::string &path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(),
              std::min(path.size() + 1, sizeof address.sun_path - 1));
  return address;
}

// --- sending side ----------------------------------------------------------------------------

std::mutex g_client_mutex;
// Guarded by g_client_mutex. Exchange takes an entry out while it uses the socket and puts it back
// only after a usable answer.
std::unordered_map<std::string, int> g_connections; // socket path -> connected socket

enum class ConnectResult { Ok, Missing, Refused, Failed };

ConnectResult Connect(const std::string &path, int &out) {
  out = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (out < 0)
    return ConnectResult::Failed;
  const int64_t ms = g_timeout_ms.load();
  // 1500 ms becomes 1 s and 500000 us. The options are set before connect(), which the send
  // timeout also bounds on Linux.
  const timeval timeout{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
  setsockopt(out, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  setsockopt(out, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  const sockaddr_un address = Address(path);
  ConnectResult result = ConnectResult::Ok;
  uid_t uid = 0;
  // ENOENT means there is no socket file and ECONNREFUSED that nobody listens on it; both mean
  // that no process serves the class.
  if (connect(out, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
    result =
        errno == ENOENT || errno == ECONNREFUSED ? ConnectResult::Missing : ConnectResult::Failed;
  else if (!PeerUid(out, uid) || uid != geteuid())
    result = ConnectResult::Refused; // only our own processes may receive our texts
  if (result != ConnectResult::Ok) {
    close(out);
    out = -1;
  }
  return result;
}

// Sends one frame and waits for its answer with the mutex held throughout, so sends from several
// threads go out one after another and each answer belongs to the frame just sent. The result is
// written only when the receiver answered Delivered or NoTarget.
SendResult Exchange(std::string_view class_name, const std::string &frame, int64_t *result) {
  if (frame.empty())
    return SendResult::Failed;
  if (class_name.empty())
    return SendResult::NoWindow;
  const std::string path = SocketPath(class_name);
  if (path.empty())
    return SendResult::NoPrivateFolder;
  std::lock_guard lock(g_client_mutex);
  // The second round is for a kept connection that turned out to be closed. The first round has
  // taken it out of the map, so the second connects afresh, and a failure there is final.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = -1;
    bool cached = false;
    if (const auto it = g_connections.find(path); it != g_connections.end()) {
      fd = it->second;
      g_connections.erase(it);
      cached = true;
    }
    if (fd < 0) {
      switch (Connect(path, fd)) {
      case ConnectResult::Ok:
        break;
      case ConnectResult::Missing:
        return SendResult::NoWindow;
      case ConnectResult::Refused:
        return SendResult::Refused;
      case ConnectResult::Failed:
        return SendResult::Failed;
      }
    }
    // A receiver that refuses us answers at once and closes, perhaps before our frame is out:
    // its answer is still there to read when the send fails.
    const bool sent = SendAll(fd, frame);
    char bytes[kAnswerSize];
    size_t got = 0;
    const bool received = ReceiveAll(fd, bytes, sizeof bytes, got);
    // Saved at once, because close() may change errno. A timeout shows up here as EAGAIN and is
    // not retried, since the receiver may still be handling the frame.
    const int receive_error = errno;
    Answer answer;
    const bool answered = received && decode_answer(std::string_view(bytes, sizeof bytes), answer);
    const bool turned_away =
        answered && (answer.status == AnswerStatus::Refused || answer.status == AnswerStatus::Busy);
    if (!answered || (!sent && !turned_away)) {
      close(fd);
      // A kept connection that the receiver closed since the last send (idle too long, or
      // making room for others) is closed without an answer: nothing was delivered.
      if (cached && got == 0 && (!sent || receive_error == 0 || receive_error == ECONNRESET))
        continue;
      return SendResult::Failed;
    }
    if (turned_away) {
      close(fd);
      return answer.status == AnswerStatus::Refused ? SendResult::Refused : SendResult::Failed;
    }
    g_connections[path] = fd;
    if (result)
      *result = answer.result;
    return answer.status == AnswerStatus::Delivered ? SendResult::Delivered : SendResult::NoWindow;
  }
  return SendResult::Failed;
}

int64_t DeliverText(EventLoop &loop, Handle target, std::string_view text) {
  const std::string copy(text); // c_str() adds the terminating NUL
  // The length counts the NUL: "abc" is sent as 4 bytes.
  const CopyData data{0, static_cast<uint32_t>(copy.size() + 1), copy.c_str()};
  return loop.send(target, msg::CopyData, 0, reinterpret_cast<int64_t>(&data));
}

using Delivery = std::function<int64_t(EventLoop &, Handle)>;

// Serves a class whose target lives in this process's main loop. Nullopt when there is none.
std::optional<SendResult> DeliverLocally(std::string_view class_name, Delivery deliver,
                                         int64_t *result) {
  EventLoop *loop = EventLoop::main();
  if (!loop || class_name.empty())
    return std::nullopt;
  // Posting and waiting here would block the very thread that has to run the task, so on the loop
  // thread the target is called directly.
  if (loop->is_loop_thread()) {
    const Handle target = loop->find_target(class_name);
    if (!target)
      return std::nullopt;
    const int64_t r = deliver(*loop, target);
    if (result)
      *result = r;
    return SendResult::Delivered;
  }
  // Shared, because the task may outlive this call: after a timeout the send reports Failed, but
  // the task stays posted and can still deliver and set the value.
  auto promise = std::make_shared<std::promise<std::optional<int64_t>>>();
  std::future<std::optional<int64_t>> future = promise->get_future();
  loop->post_task([promise, name = std::string(class_name), deliver = std::move(deliver)] {
    EventLoop *l = EventLoop::main();
    const Handle target = l ? l->find_target(name) : 0;
    promise->set_value(target ? std::optional<int64_t>(deliver(*l, target)) : std::nullopt);
  });
  if (future.wait_for(Millis(g_timeout_ms.load())) != std::future_status::ready)
    return SendResult::Failed;
  const std::optional<int64_t> r = future.get();
  if (!r)
    return std::nullopt;
  if (result)
    *result = *r;
  return SendResult::Delivered;
}

} // namespace

// --- receiving side --------------------------------------------------------------------------

struct WindowClassListener::State : std::enable_shared_from_this<State> {
  struct Connection {
    int fd = -1;
    uint64_t watch = 0;
    TimerId timer = 0;      // closes the connection when it stays silent too long
    Duration last_active{}; // when it was accepted or last sent bytes
    std::string buffer;
    bool busy = false; // a frame of it is being handled further up the stack
  };

  State(EventLoop &l, Handle t, Options o) : loop(l), target(t), options(std::move(o)) {}

  EventLoop &loop;
  Handle target;
  Options options;
  std::string path;
  // Held from start() until shut_down(); only its holder may remove and create the socket file.
  int lock_fd = -1;
  int listen_fd = -1;
  uint64_t listen_watch = 0;
  bool closed = false;
  WindowClassListener::Status status = WindowClassListener::Status::Failed;
  // Keyed by descriptor. An entry leaves the map together with the close, as the system can hand
  // out the same number again.
  std::map<int, std::shared_ptr<Connection>> connections;

  void start(std::string_view class_name);
  void shut_down();
  void accept_all();
  void read(const std::shared_ptr<Connection> &c);
  void serve(const std::shared_ptr<Connection> &c);
  Answer handle(const Frame &frame);
  void watch(const std::shared_ptr<Connection> &c);
  void arm(const std::shared_ptr<Connection> &c);
  bool make_room();
  void drop(const std::shared_ptr<Connection> &c);
};

void WindowClassListener::State::start(std::string_view class_name) {
  path = SocketPath(class_name);
  if (path.empty()) {
    status = class_name.empty() ? Status::Failed : Status::NoPrivateFolder;
    return;
  }
  // The lock says who serves the class; a socket file left by a holder that died is stale.
  const std::string lock_path = path + ".lock";
  lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0 || flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (lock_fd >= 0 && errno == EWOULDBLOCK)
      status = Status::ClassTaken;
    // listen_fd is still -1 here, so this closes only our descriptor of the lock file and leaves
    // the holder's socket file in place.
    shut_down();
    return;
  }
  // Without this, bind() would fail with EADDRINUSE on a leftover file. It comes after the lock,
  // so the socket of a live holder is not removed.
  unlink(path.c_str());
  listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(path);
  if (listen_fd < 0 ||
      bind(listen_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
      listen(listen_fd, 16) != 0) {
    shut_down();
    return;
  }
  std::weak_ptr<State> weak = weak_from_this();
  listen_watch = loop.watch_fd(listen_fd, [weak] {
    if (auto self = weak.lock())
      self->accept_all();
  });
  status = Status::Listening;
}

void WindowClassListener::State::shut_down() {
  closed = true;
  for (auto it = connections.begin(); it != connections.end();) {
    if (it->second->busy) {
      ++it; // closed by serve() once its handler returns
      continue;
    }
    loop.unwatch_fd(it->second->watch);
    loop.stop_timer(it->second->timer);
    close(it->second->fd);
    it = connections.erase(it);
  }
  if (listen_fd >= 0) {
    loop.unwatch_fd(listen_watch);
    close(listen_fd);
    unlink(path.c_str()); // ours: we hold the lock
    listen_fd = -1;
  }
  // Released last. Once the lock is free another process may bind the same path, and an unlink
  // after that would remove its socket.
  if (lock_fd >= 0) {
    close(lock_fd);
    lock_fd = -1;
  }
}

// Takes connections until accept4 fails, normally with EAGAIN when none is waiting. A sender that
// is turned away gets an answer before the close, so that its Exchange does not take this for a
// lost connection and try again.
void WindowClassListener::State::accept_all() {
  for (;;) {
    const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
      return;
    uid_t uid = 0;
    if (!PeerUid(fd, uid) || uid != options.peer_uid) {
      SendAll(fd, encode_answer({AnswerStatus::Refused, 0}), MSG_DONTWAIT);
      close(fd);
      continue;
    }
    // Senders keep their connections open; when the table is full, the newest sender is
    // served and the one silent longest makes room.
    if (connections.size() >= std::max<size_t>(options.max_connections, 1) && !make_room()) {
      SendAll(fd, encode_answer({AnswerStatus::Busy, 0}), MSG_DONTWAIT);
      close(fd);
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->last_active = loop.clock().now();
    connections[fd] = c;
    watch(c);
    arm(c);
  }
}

// Closes the connection silent longest among those not busy. A sender whose kept connection goes
// this way connects again in the second round of Exchange.
bool WindowClassListener::State::make_room() {
  std::shared_ptr<Connection> oldest;
  for (const auto &[fd, c] : connections)
    if (!c->busy && (!oldest || c->last_active < oldest->last_active))
      oldest = c;
  if (!oldest)
    return false; // every one is being handled right now
  drop(oldest);
  return true;
}

// An idle connection may stay open a while for the sender's next text; one that stopped in the
// middle of a frame has a shorter time to finish it.
void WindowClassListener::State::arm(const std::shared_ptr<Connection> &c) {
  loop.stop_timer(c->timer);
  const Duration timeout = c->buffer.empty() ? options.idle_timeout : options.frame_timeout;
  std::weak_ptr<State> weak = weak_from_this();
  std::weak_ptr<Connection> weak_c = c;
  c->timer = loop.start_one_shot(timeout, [weak, weak_c] {
    auto self = weak.lock();
    auto conn = weak_c.lock();
    if (!self || !conn || conn->busy)
      return;
    conn->timer = 0;
    // The descriptor number may meanwhile belong to a newer connection, so the map entry must be
    // this very object.
    const auto it = self->connections.find(conn->fd);
    if (it != self->connections.end() && it->second == conn)
      self->drop(conn);
  });
}

void WindowClassListener::State::watch(const std::shared_ptr<Connection> &c) {
  std::weak_ptr<State> weak = weak_from_this();
  std::weak_ptr<Connection> weak_c = c;
  c->watch = loop.watch_fd(c->fd, [weak, weak_c] {
    auto self = weak.lock();
    auto conn = weak_c.lock();
    if (self && conn)
      self->read(conn);
  });
}

// Unwatches before the close, because the number can be reused right after it. The argument must
// not refer to the map's own pointer, since the erase destroys that one.
void WindowClassListener::State::drop(const std::shared_ptr<Connection> &c) {
  loop.unwatch_fd(c->watch);
  loop.stop_timer(c->timer);
  c->timer = 0;
  close(c->fd);
  connections.erase(c->fd);
}

void WindowClassListener::State::read(const std::shared_ptr<Connection> &c) {
  if (c->busy)
    return;
  char chunk[16384];
  for (;;) {
    const ssize_t n = recv(c->fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      // The loop stops once more than 65584 bytes have gathered: a text of the largest size, a
      // message and both their headers.
      c->buffer.append(chunk, static_cast<size_t>(n));
      c->last_active = loop.clock().now();
      // A short read drained the socket; a full buffer's worth is enough for serve() to judge.
      if (static_cast<size_t>(n) < sizeof chunk ||
          c->buffer.size() > kHeaderSize + kMaxTextBytes + kHeaderSize + kMessagePayloadSize)
        break;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    drop(c); // closed by the peer, or broken
    return;
  }
  serve(c);
}

// Answers the complete frames in the buffer in the order they arrived, then arms the timer for
// what is left. A sender may thus put several frames into one write and still get one answer for
// each.
void WindowClassListener::State::serve(const std::shared_ptr<Connection> &c) {
  const std::shared_ptr<State> keep = shared_from_this(); // a handler may free the listener
  for (;;) {
    Frame frame;
    size_t used = 0;
    const DecodeStatus decoded = decode_frame(c->buffer, frame, used);
    if (decoded == DecodeStatus::Bad) {
      drop(c);
      return;
    }
    if (decoded == DecodeStatus::NeedMore) {
      arm(c);
      return;
    }
    c->buffer.erase(0, used);
    c->busy = true;
    loop.unwatch_fd(c->watch); // nested loops inside the handler must not read this socket
    const Answer answer = handle(frame);
    c->busy = false;
    c->last_active = loop.clock().now();
    // shut_down() skipped this connection while it was busy, so it is closed here. Its watch was
    // already removed before the handler ran.
    if (closed || !SendAll(c->fd, encode_answer(answer), MSG_DONTWAIT)) {
      loop.stop_timer(c->timer);
      close(c->fd);
      connections.erase(c->fd);
      return;
    }
    watch(c);
  }
}

// The target may go away while connections stay open, so it is checked for each frame. Texts go to
// the target without a further check, messages only if their id is in options.messages; with an
// empty list every message is refused.
Answer WindowClassListener::State::handle(const Frame &frame) {
  if (closed || !loop.is_target(target))
    return {AnswerStatus::NoTarget, 0};
  if (frame.kind == FrameKind::Text)
    return {AnswerStatus::Delivered, DeliverText(loop, target, frame.text)};
  const auto &allowed = options.messages;
  if (std::find(allowed.begin(), allowed.end(), frame.id) == allowed.end())
    return {AnswerStatus::Refused, 0};
  return {AnswerStatus::Delivered, loop.send(target, frame.id, frame.wparam, frame.lparam)};
}

WindowClassListener::WindowClassListener(EventLoop &loop, Handle target, std::string class_name)
    : WindowClassListener(loop, target, std::move(class_name), Options{}) {}

WindowClassListener::WindowClassListener(EventLoop &loop, Handle target, std::string class_name,
                                         Options options)
    : m_state(std::make_shared<State>(loop, target, std::move(options))) {
  // Called after make_shared, because weak_from_this() in start() gives a usable pointer only once
  // a shared_ptr owns State.
  m_state->start(class_name);
}

// If serve() is still on the stack, its own pointer keeps State alive after this, and it closes
// the busy connection itself.
WindowClassListener::~WindowClassListener() { m_state->shut_down(); }

bool WindowClassListener::listening() const { return m_state->listen_fd >= 0; }

WindowClassListener::Status WindowClassListener::status() const {
  return listening() ? Status::Listening : m_state->status;
}

const std::string &WindowClassListener::socket_path() const { return m_state->path; }

// --- sending ---------------------------------------------------------------------------------

SendResult send_text_to_class(std::string_view class_name, std::string_view text, int64_t *result) {
  try {
    // The callable may run after this call has returned on a timeout, when the caller's text may
    // be gone, so it owns a copy.
    const std::string copy(text);
    if (auto local = DeliverLocally(
            class_name,
            [copy](EventLoop &loop, Handle target) { return DeliverText(loop, target, copy); },
            result))
      return *local;
    // A text over kMaxTextBytes gives an empty frame, which Exchange reports as Failed. The limit
    // does not apply to the local delivery above.
    return Exchange(class_name, encode_text_frame(text), result);
  } catch (...) {
    return SendResult::Failed;
  }
}

// Both parameters travel as plain numbers, so a pointer in them has meaning only for a target in
// this process.
SendResult send_message_to_class(std::string_view class_name, uint32_t id, uint64_t wparam,
                                 int64_t lparam, int64_t *result) {
  try {
    if (auto local = DeliverLocally(
            class_name,
            [=](EventLoop &loop, Handle target) { return loop.send(target, id, wparam, lparam); },
            result))
      return *local;
    return Exchange(class_name, encode_message_frame(id, wparam, lparam), result);
  } catch (...) {
    return SendResult::Failed;
  }
}

SendResult send_text_to_target(Handle target, std::string_view text, int64_t *result) {
  EventLoop *loop = EventLoop::main();
  if (!loop || target == 0 || (loop->is_loop_thread() && !loop->is_target(target)))
    return SendResult::NoWindow;
  try {
    const int64_t r = DeliverText(*loop, target, text);
    if (result)
      *result = r;
    return SendResult::Delivered;
  } catch (...) {
    return SendResult::Failed;
  }
}

void set_send_timeout(Duration timeout) {
  // At least 1 ms, because a zero socket timeout means to wait without limit: 400 us would round
  // down to 0 and becomes 1. Kept connections keep the timeout they were opened with.
  g_timeout_ms.store(std::max<int64_t>(1, std::chrono::duration_cast<Millis>(timeout).count()));
}

void close_cached_connections() {
  // Waits for an exchange in progress, whose socket is out of the map until it ends.
  std::lock_guard lock(g_client_mutex);
  for (const auto &[path, fd] : g_connections)
    close(fd);
  g_connections.clear();
}

} // namespace plat::ipc
