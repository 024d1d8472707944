#pragma once
// Texts and messages to a window class, within the process and between processes of the same
// user: the way one program reaches a window of another by its class name.
//
// A window becomes reachable from other processes through a WindowClassListener: a Unix stream
// socket named after the class in the runtime folder. The listener accepts only peers of the
// expected user (SO_PEERCRED), refuses malformed or oversized frames by closing the connection,
// closes connections that stay silent too long, and hands each text (msg::CopyData) or allowed
// message to its target on the UI thread, then answers with the handler's result. The first
// listener of a class wins; a second one in any process does not listen.

#include "platform/event_loop.h"
#include "platform/ipc/window_messages.h"

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace plat::ipc {

class WindowClassListener {
public:
  struct Options {
    uid_t peer_uid = geteuid(); // the only user whose processes are served
    std::vector<uint32_t> messages = {msg::ToggleLauncher, msg::ShowOptions}; // texts always
    // Senders keep their connection for the next text. When all are taken, the one silent
    // longest is closed to serve a new sender; connections close after idle_timeout without a
    // frame, or frame_timeout in the middle of one.
    size_t max_connections = 16;
    Duration idle_timeout = std::chrono::seconds(60);
    Duration frame_timeout = std::chrono::seconds(5);
  };

  enum class Status {
    Listening,
    ClassTaken,      // another listener of the class, in this or another process
    NoPrivateFolder, // no private runtime folder to put the socket in
    Failed,
  };

  // Listens for ClassName on the loop's thread and delivers to Target. When the class is already
  // served elsewhere, or there is no runtime folder, it does nothing (listening() is false).
  WindowClassListener(EventLoop &loop, Handle target, std::string class_name);
  WindowClassListener(EventLoop &loop, Handle target, std::string class_name, Options options);
  ~WindowClassListener();
  WindowClassListener(const WindowClassListener &) = delete;
  WindowClassListener &operator=(const WindowClassListener &) = delete;

  bool listening() const;
  Status status() const;
  const std::string &socket_path() const;

private:
  struct State;
  std::shared_ptr<State> m_state;
};

enum class SendResult {
  Delivered,       // the target handled it
  NoWindow,        // no window of that class
  NoPrivateFolder, // no private runtime folder, so no window of another process can be reached
  Refused,         // the receiver would not take it (a message it does not accept, a foreign user)
  Failed,          // broken connection, time-out, a text too long
};

// Sends synchronously: returns after the receiver has handled it (or after the time-out).
// A target of this process's main loop is served directly; others through their listener.
// Result, when given, receives the handler's result. Any thread.
SendResult send_text_to_class(std::string_view class_name, std::string_view text,
                              int64_t *result = nullptr);
SendResult send_message_to_class(std::string_view class_name, uint32_t id, uint64_t wparam = 0,
                                 int64_t lparam = 0, int64_t *result = nullptr);
// A text to a target of this process's main loop; Delivered unless the target is gone.
SendResult send_text_to_target(Handle target, std::string_view text, int64_t *result = nullptr);

// How long a sender waits for a receiver in another process.
void set_send_timeout(Duration timeout);
// Closes the connections kept open for repeated sends (also after fork, in the child).
void close_cached_connections();

} // namespace plat::ipc
