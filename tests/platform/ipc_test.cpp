/*
 * Tests the channel that carries texts and small messages to a window class, over a Unix socket or
 * directly within one process. The codec comes first, then the private folder and the lock that
 * the channel's files live in, then whole transfers. These use a forked receiver, worker threads
 * or raw sockets as the other side. A listener serves its senders from its event loop, so wherever
 * the receiver lives in the test's own process, the test thread has to keep running that loop
 * until the sender has its answer.
 */
#include "platform/ipc/frame.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/runtime_folder.h"
#include "platform/ipc/window_class_port.h"

#include "tests/support/loop_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace plat;
using namespace plat::ipc;

// --- frames ------------------------------------------------------------------------------------

std::string Header(uint32_t magic, uint8_t kind, uint32_t length, uint8_t reserved = 0) {
  // Builds headers by hand, including ones the encoders refuse to make. The 12 bytes are the magic
  // at 0, the kind at 4, the reserved byte at 5 and the length at 8, numbers lowest byte first: a
  // length of 8 gives 08 00 00 00. Bytes 6 and 7 stay zero.
  std::string h(12, '\0');
  for (int i = 0; i < 4; ++i) {
    h[i] = static_cast<char>(magic >> (8 * i));
    h[8 + i] = static_cast<char>(length >> (8 * i));
  }
  h[4] = static_cast<char>(kind);
  h[5] = static_cast<char>(reserved);
  return h;
}

struct FrameCase {
  const char *name;
  // A string and not a literal pointer, because frames hold zero bytes.
  std::string bytes;
  DecodeStatus status;
};

class Frames : public testing::TestWithParam<FrameCase> {};
TEST_P(Frames, AreRefusedAsSoonAsTheyGoWrong) {
  Frame frame;
  // Starts at a value no case expects, so the check for 0 shows that a refused or incomplete frame
  // really resets it.
  size_t used = 99;
  EXPECT_EQ(decode_frame(GetParam().bytes, frame, used), GetParam().status) << GetParam().name;
  if (GetParam().status != DecodeStatus::Ok) {
    EXPECT_EQ(used, 0u);
  }
}
// A frame is judged on what has arrived so far. A cut but correct frame asks for more, while a
// single wrong byte or a length over the limit is refused at once, before any body comes. The
// short message has all the bytes it announces, but 8 is not the length of a message. The names
// have spaces, which test names may not, so the index is used and the name is printed on failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, Frames,
    testing::Values(
        FrameCase{"text", encode_text_frame("Show"), DecodeStatus::Ok},
        FrameCase{"partial text", encode_text_frame("Show").substr(0, 14), DecodeStatus::NeedMore},
        FrameCase{"partial header", encode_text_frame("Show").substr(0, 3), DecodeStatus::NeedMore},
        FrameCase{"message", encode_message_frame(0xA060, 0, 0), DecodeStatus::Ok},
        FrameCase{"wrong magic", "GET / HTTP/1.1\r\n", DecodeStatus::Bad},
        FrameCase{"wrong first byte", "X", DecodeStatus::Bad},
        FrameCase{"too long", Header(kRequestMagic, 1, kMaxTextBytes + 1), DecodeStatus::Bad},
        FrameCase{"huge", Header(kRequestMagic, 1, 0xFFFFFFFF), DecodeStatus::Bad},
        FrameCase{"unknown kind", Header(kRequestMagic, 3, 0), DecodeStatus::Bad},
        FrameCase{"reserved byte", Header(kRequestMagic, 1, 0, 1), DecodeStatus::Bad},
        FrameCase{"short message", Header(kRequestMagic, 2, 8) + std::string(8, '\0'),
                  DecodeStatus::Bad}),
    [](const auto &case_info) { return std::to_string(case_info.index); });

TEST(Frames, RoundTrip) {
  // The explicit count keeps the zero inside the text. The two frames are joined to show that
  // decoding stops at the end of the first.
  const std::string both =
      encode_text_frame(std::string("a\0b", 3)) + encode_message_frame(0xA061, 7, -5);
  Frame frame;
  size_t used = 0;
  ASSERT_EQ(decode_frame(both, frame, used), DecodeStatus::Ok);
  EXPECT_EQ(frame.text, std::string("a\0b", 3));
  // The rest is cut off with the old value of used before the call overwrites it.
  ASSERT_EQ(decode_frame(std::string_view(both).substr(used), frame, used), DecodeStatus::Ok);
  EXPECT_EQ(frame.kind, FrameKind::Message);
  EXPECT_EQ(frame.id, 0xA061u);
  EXPECT_EQ(frame.wparam, 7u);
  EXPECT_EQ(frame.lparam, -5);
  // A text one byte over the limit is not encoded at all: the empty result is the encoder's way to
  // fail.
  EXPECT_TRUE(encode_text_frame(std::string(kMaxTextBytes + 1, 'x')).empty());
  Answer answer;
  EXPECT_TRUE(decode_answer(encode_answer({AnswerStatus::Refused, -3}), answer));
  EXPECT_EQ(answer.status, AnswerStatus::Refused);
  EXPECT_EQ(answer.result, -3);
  // An answer has a fixed size, so one byte less is enough to refuse it.
  EXPECT_FALSE(decode_answer(encode_answer({}).substr(1), answer));
}

// --- runtime folder and instance lock ------------------------------------------------------

TEST(RuntimeFolder, IsPrivateAndAvoidsUnsafeFolders) {
  // The environment must provide XDG_RUNTIME_DIR and XDG_CACHE_HOME: both are read below without a
  // check for null.
  const std::string folder = runtime_folder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link in the folder's place would not pass for
  // the folder.
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(folder, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tamsel");

  // A runtime folder open to others is not used; the fallback is in the user's cache folder.
  testing_support::TempDir open_dir;
  chmod(open_dir.path().c_str(), 0777);
  setenv("XDG_RUNTIME_DIR", open_dir.path().c_str(), 1);
  const fs::path ours = fs::path(std::getenv("XDG_CACHE_HOME")) / "tamsel";
  // Only the parent is compared, as the fallback adds a further level of its own below it.
  EXPECT_EQ(fs::path(runtime_folder()).parent_path(), ours);
  // A fallback folder made open to all is not used either.
  chmod(runtime_folder().c_str(), 0777);
  // With both places ruled out the result is empty rather than an unprotected path, and
  // runtime_path passes that on.
  EXPECT_EQ(runtime_folder(), "");
  EXPECT_EQ(runtime_path("TfrmTamsel", ".sock"), "");
}

TEST(RuntimeFolder, NamesAreEscapedAndFitASocketAddress) {
  const std::string folder = runtime_folder();
  // Space and slash are escaped, so the name stays a single component and its ".." cannot lead out
  // of the folder.
  EXPECT_EQ(runtime_path("Tfrm Tamsel/../x", ".sock"), folder + "/Tfrm%20Tamsel%2F..%2Fx.sock");
  // Only a leading dot is escaped. Dots further inside a name stay, as the line above shows.
  EXPECT_EQ(runtime_path(".hidden", ".lock"), folder + "/%2Ehidden.lock");
  // 300 characters are more than a socket address can hold, so the name has to be shortened.
  // Strictly less leaves room for the closing zero.
  EXPECT_LT(runtime_path(std::string(300, 'a'), ".sock").size(), sizeof(sockaddr_un{}.sun_path));
}

TEST(InstanceLock, OnlyOneHolderAtATime) {
  auto first = InstanceLock::try_acquire("Tamsel");
  ASSERT_TRUE(first);
  EXPECT_FALSE(InstanceLock::try_acquire("Tamsel"));
  EXPECT_TRUE(InstanceLock::try_acquire("Other"));
  const pid_t child = fork();
  // The child leaves through _exit, so neither the destructor of its copy of the first lock nor
  // the test program's exit work runs in it. Status 0 means the lock was refused.
  if (child == 0)
    _exit(InstanceLock::try_acquire("Tamsel") ? 1 : 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another process must not get the lock";
  // Giving up the holder frees the name at once for the next one.
  first.reset();
  EXPECT_TRUE(InstanceLock::try_acquire("Tamsel"));
}

// --- between processes -----------------------------------------------------------------------

constexpr const char *kClass = "TfrmTamsel";

// The receiving process: records what arrives, one line each, until the text "exit".
[[noreturn]] void RunReceiver(const std::string &log_path) {
  // The fork copied whatever connections the parent had open. The receiver must not go on using
  // them.
  close_cached_connections();
  EventLoop loop;
  std::string log;
  // What the handler returns travels back as the sender's result: the size for a text, 1 for
  // ToggleLauncher and 2 for other messages. The tests use this to see that the answer really came
  // from here.
  const Handle target = loop.create_target([&](const Message &m) -> int64_t {
    if (m.id == msg::CopyData) {
      const auto *data = reinterpret_cast<const CopyData *>(m.lparam);
      // The size counts the closing zero: "ready" arrives with size 6. The log notes whether that
      // zero is really there.
      const std::string text(data->bytes, data->size - 1);
      log += "text[" + text + "] size=" + std::to_string(data->size) +
             (data->bytes[data->size - 1] == '\0' ? " nul" : " no-nul") + "\n";
      if (text == "exit")
        loop.quit();
      return data->size;
    }
    log += "message " + std::to_string(m.id) + "\n";
    return m.id == msg::ToggleLauncher ? 1 : 2;
  });
  WindowClassListener listener(loop, target, kClass);
  if (!listener.listening())
    _exit(3);
  loop.run();
  // The temporary stream is destroyed at the end of this statement, which writes the file out.
  // _exit would not do it.
  std::ofstream(log_path) << log;
  _exit(0);
}

class TwoProcesses : public testing::Test {
protected:
  testing_support::TempDir dir;
  std::string log_path = (dir / "log").string();
  pid_t child = -1;

  void SetUp() override {
    // The child never comes back from RunReceiver, so only the parent goes on to run the test
    // body.
    child = fork();
    if (child == 0)
      RunReceiver(log_path);
    // Wait until the receiver listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Tries again every 5 ms until one text is delivered. That text is the first line of each
    // receiver log, "text[ready] size=6 nul".
    while (send_text_to_class(kClass, "ready") != SendResult::Delivered) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "receiver did not start";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Ends the receiver and returns its log. The order matters: the log is written only after "exit"
  // has stopped the loop, so the file is read after the child has been waited for.
  std::string Finish() {
    EXPECT_EQ(send_text_to_class(kClass, "exit"), SendResult::Delivered);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The connection led to a process that is gone. The next test starts a new receiver and needs
    // a new connection.
    close_cached_connections();
    return testing_support::ReadFile(log_path);
  }
};

TEST_F(TwoProcesses, TextsAndPrivateMessagesArriveInOrder) {
  int64_t result = 0;
  EXPECT_EQ(send_text_to_class(kClass, "0123456789", &result), SendResult::Delivered);
  // Ten characters and the closing zero. The empty text below gives 1 for the same reason.
  EXPECT_EQ(result, 11);
  EXPECT_EQ(send_text_to_class("tfrmtamsel", "", &result), SendResult::Delivered); // any case
  EXPECT_EQ(result, 1);
  EXPECT_EQ(send_message_to_class(kClass, msg::ToggleLauncher, 0, 0, &result),
            SendResult::Delivered);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(send_message_to_class(kClass, msg::ShowOptions, 0, 0, &result), SendResult::Delivered);
  EXPECT_EQ(result, 2);
  // Only certain messages may come from outside. This one is refused before it reaches the
  // handler, so the log has no line for it.
  EXPECT_EQ(send_message_to_class(kClass, msg::Close), SendResult::Refused); // not accepted
  // The frame cannot be encoded, so this fails on the sending side and leaves no trace in the log
  // either.
  EXPECT_EQ(send_text_to_class(kClass, std::string(kMaxTextBytes + 1, 'x')), SendResult::Failed);
  EXPECT_EQ(send_text_to_class("NoSuchClass", "x"), SendResult::NoWindow);
  EXPECT_EQ(Finish(), "text[ready] size=6 nul\n"
                      "text[0123456789] size=11 nul\n"
                      "text[] size=1 nul\n"
                      "message 41056\n"
                      "message 41057\n"
                      "text[exit] size=5 nul\n");
}

// Connects without the sending functions, so a test can send broken frames or nothing at all. The
// caller must close the descriptor, which is returned even if the connect failed.
int RawConnect(const std::string &path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  return fd;
}

TEST_F(TwoProcesses, MalformedAndOversizedFramesAreRefusedWithoutHarm) {
  // The path is asked for in lower case and still leads to the receiver, which registered the name
  // in mixed case.
  const std::string path = runtime_path("tfrmtamsel", ".sock");
  for (const std::string &bad :
       {Header(kRequestMagic, 1, kMaxTextBytes + 1), std::string("GET / HTTP/1.0\r\n\r\n"),
        Header(kRequestMagic, 2, 4096) + std::string(4096, 'x')}) {
    const int fd = RawConnect(path);
    // MSG_NOSIGNAL turns a write to a closed connection into an error. Without it the signal would
    // end the test program.
    ASSERT_EQ(send(fd, bad.data(), bad.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bad.size()));
    char byte;
    // Zero bytes read means the other side closed: a malformed frame gets no answer, unlike a
    // refused sender.
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "the receiver closes the connection";
    close(fd);
  }
  EXPECT_EQ(send_text_to_class(kClass, "still here"), SendResult::Delivered);
  // The log shows no line for the three bad frames, and the receiver still served a proper sender
  // after them.
  EXPECT_EQ(Finish(), "text[ready] size=6 nul\ntext[still here] size=11 nul\n"
                      "text[exit] size=5 nul\n");
}

TEST_F(TwoProcesses, ASecondListenerOfTheClassDoesNotListen) {
  EventLoop loop;
  const Handle target = loop.create_target([](const Message &) { return int64_t{0}; });
  WindowClassListener second(loop, target, kClass);
  EXPECT_FALSE(second.listening());
  // The class still belongs to the child, which goes on serving and has to be ended here.
  Finish();
}

// --- the uid check -----------------------------------------------------------------------------

TEST(PeerCheck, ASenderOfAnotherUserIsRefused) {
  EventLoop loop;
  int64_t handled = 0;
  // The target has no class name, so senders of this process go through the socket too.
  const Handle target = loop.create_target([&](const Message &) { return ++handled; });
  WindowClassListener::Options options;
  // The listener compares each sender with this uid, so one more than our own makes a real sender
  // look like a stranger.
  options.peer_uid = geteuid() + 1; // as if every sender were someone else
  WindowClassListener listener(loop, target, "Guarded", options);
  ASSERT_TRUE(listener.listening());
  // Stays at -1 until the send has returned, which tells the loop below when to stop.
  std::atomic<int> result{-1};
  std::thread sender([&] { result = static_cast<int>(send_text_to_class("Guarded", "exit")); });
  // The listener answers from this loop. Joining the thread without running it would leave both
  // sides waiting for each other.
  while (result.load() < 0)
    loop.run_for(Millis(5));
  sender.join();
  EXPECT_EQ(static_cast<SendResult>(result.load()), SendResult::Refused);
  // The text was stopped before the target was called, not merely answered with a refusal.
  EXPECT_EQ(handled, 0);
}

TEST(PeerCheck, TheRightUserIsServedOnTheLoopThread) {
  EventLoop loop;
  std::thread::id handled_on;
  const Handle target = loop.create_target([&](const Message &) {
    handled_on = std::this_thread::get_id();
    return int64_t{42};
  });
  WindowClassListener listener(loop, target, "Open");
  std::atomic<int> done{0};
  // Needs no atomic: the worker writes it before it sets done, and it is read only after the join.
  int64_t result = 0;
  std::thread sender([&] {
    send_text_to_class("Open", "x", &result);
    done = 1;
  });
  while (!done.load())
    loop.run_for(Millis(5));
  sender.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(handled_on, std::this_thread::get_id());
}

// --- connection slots and time-outs (manual clock) ----------------------------------------------

class ConnectionSlots : public testing_support::LoopTest {
protected:
  void SetUp() override {
    // Four slots are few enough for a test to fill. The same options give the tests their
    // time-outs.
    options.max_connections = 4;
    target = loop.create_target([this](const Message &m) -> int64_t {
      if (m.id == msg::CopyData)
        texts.emplace_back(reinterpret_cast<const CopyData *>(m.lparam)->bytes);
      return 7;
    });
    listener = std::make_unique<WindowClassListener>(loop, target, "Slots", options);
    ASSERT_TRUE(listener->listening());
  }
  void TearDown() override {
    for (const int fd : fds)
      close(fd);
  }
  // Several passes, so that accepting, reading and answering need not all happen in one.
  void Pump() {
    for (int i = 0; i < 4; ++i)
      loop.process_messages();
  }
  // A raw sender, accepted before the clock moves on; Sent bytes go out at once.
  int Connect(const std::string &sent = {}) {
    const int fd = RawConnect(listener->socket_path());
    fds.push_back(fd);
    if (!sent.empty()) {
      EXPECT_EQ(send(fd, sent.data(), sent.size(), MSG_NOSIGNAL), ssize_t(sent.size()));
    }
    Pump();
    // Puts a millisecond between connections, so that it is clear which one has been silent
    // longest.
    Advance(Millis(1));
    return fd;
  }
  // 1 while the receiver keeps the connection open, 0 once it closed it, else the answer's
  // status + 10.
  int State(int fd) {
    // Takes the answer out of the socket. A second call on the same descriptor therefore tells
    // whether the connection is still open: a served sender gives 10 first and then 1.
    Pump();
    char bytes[kAnswerSize];
    const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
    // Nothing to read on a connection that is still open. Without MSG_DONTWAIT the call would
    // block the only thread that runs the receiver.
    if (n < 0 && errno == EAGAIN)
      return 1;
    Answer answer;
    if (n == static_cast<ssize_t>(kAnswerSize) &&
        decode_answer(std::string_view(bytes, sizeof bytes), answer))
      return 10 + static_cast<int>(answer.status);
    return n == 0 ? 0 : -1;
  }

  WindowClassListener::Options options;
  Handle target = 0;
  std::unique_ptr<WindowClassListener> listener;
  std::vector<std::string> texts;
  std::vector<int> fds;
};

// Results of State(). Delivered is 10 because its status is 0.
constexpr int kOpen = 1, kClosed = 0, kDelivered = 10;

TEST_F(ConnectionSlots, IdleAndHalfSentSendersNeverShutANewSenderOut) {
  // The 12 bytes of the header and three of the text, so the receiver keeps waiting for the rest.
  const std::string half = encode_text_frame("never finished").substr(0, 15);
  // Together with the two below these fill the four slots. The idle one connected first, so it is
  // the first to go.
  const int idle = Connect(), stalled = Connect(half);
  Connect();
  Connect(half);
  // The table is full: the newest sender is served, the one silent longest makes room.
  const int newest = Connect(encode_text_frame("newest"));
  EXPECT_EQ(State(newest), kDelivered);
  EXPECT_EQ(texts, std::vector<std::string>{"newest"});
  EXPECT_EQ(State(idle), kClosed);
  // Only one slot was needed, so just one connection was given up. The half-sent one is now the
  // oldest and goes when the next sender comes.
  EXPECT_EQ(State(stalled), kOpen);
  const int next = Connect(encode_text_frame("next"));
  EXPECT_EQ(State(next), kDelivered);
  EXPECT_EQ(State(stalled), kClosed);
}

// Every slot taken by a sender whose text is being handled right now (its handler runs a loop of
// its own): a newcomer is told the receiver is busy, not left with a bare close.
TEST_F(ConnectionSlots, ASenderFindingEverySlotInUseIsAnsweredBusy) {
  WindowClassListener::Options one_slot;
  one_slot.max_connections = 1;
  // Declared before the handler, which refers to it, and filled in after. It is set by the time a
  // text can arrive.
  std::unique_ptr<WindowClassListener> busy;
  int newcomer = -1, newcomer_state = -1;
  const Handle holder = loop.create_target([&](const Message &m) -> int64_t {
    // The check on newcomer lets this run once only, so the handler does not start another round
    // from within its own loop.
    if (m.id == msg::CopyData && newcomer < 0) {
      newcomer = RawConnect(busy->socket_path());
      fds.push_back(newcomer);
      newcomer_state = State(newcomer); // the handler's own loop accepts the newcomer
    }
    return 0;
  });
  busy = std::make_unique<WindowClassListener>(loop, holder, "BusySlots", one_slot);
  ASSERT_TRUE(busy->listening());
  const int first = RawConnect(busy->socket_path());
  fds.push_back(first);
  const std::string frame = encode_text_frame("hold on");
  ASSERT_EQ(send(first, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
  // Running the loop here starts the handler, which in turn runs the loop again for the newcomer.
  // The first sender's answer follows once the handler has returned.
  EXPECT_EQ(State(first), kDelivered);
  EXPECT_EQ(newcomer_state, 10 + static_cast<int>(AnswerStatus::Busy));
  // The busy answer was read inside the handler. What is left on that connection is the close.
  EXPECT_EQ(State(newcomer), kClosed);
  EXPECT_EQ(State(first), kOpen); // the sender that was served keeps its slot
}

TEST_F(ConnectionSlots, SilentConnectionsTimeOut) {
  const int idle = Connect();
  // The header and one byte of text: a frame has begun, so the shorter limit applies to this
  // connection.
  const int stalled = Connect(encode_text_frame("cut").substr(0, 13));
  const int active = Connect();
  Advance(options.frame_timeout);
  EXPECT_EQ(State(stalled), kClosed); // in the middle of a frame: the short time-out
  EXPECT_EQ(State(idle), kOpen);
  const std::string frame = encode_text_frame("still here");
  send(active, frame.data(), frame.size(), MSG_NOSIGNAL);
  EXPECT_EQ(State(active), kDelivered);
  // Together with the step before, this makes up the full idle time for the silent connection. The
  // active one has used only the difference since its frame, so it stays.
  Advance(options.idle_timeout - options.frame_timeout);
  EXPECT_EQ(State(idle), kClosed);
  EXPECT_EQ(State(active), kOpen); // its last frame restarted its time
  // Adds the missing part for the active connection as well: the difference plus the frame
  // time-out is the idle time-out.
  Advance(options.frame_timeout);
  EXPECT_EQ(State(active), kClosed);
}

TEST_F(ConnectionSlots, ASenderWhoseConnectionTimedOutSendsAgain) {
  // The send blocks its own thread while this one moves the manual clock a millisecond at a time,
  // which also lets the listener work.
  auto send_from_worker = [&](const char *text) {
    std::atomic<int> result{-1};
    std::thread sender([&] { result = static_cast<int>(send_text_to_class("Slots", text)); });
    while (result.load() < 0)
      Advance(Millis(1));
    sender.join();
    return static_cast<SendResult>(result.load());
  };
  EXPECT_EQ(send_from_worker("first"), SendResult::Delivered);
  // The receiver drops the connection kept from the first send. The second must notice that and
  // still arrive, and exactly once, as the list of texts shows.
  Advance(options.idle_timeout);
  EXPECT_EQ(send_from_worker("second"), SendResult::Delivered); // on a fresh connection
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
}

// --- within the process --------------------------------------------------------------------------

TEST(InProcess, AClassOfTheMainLoopIsServedDirectly) {
  // There is no listener here. Giving the target a class name is enough for senders in the same
  // process.
  EventLoop loop;
  std::vector<std::string> texts;
  loop.create_target(
      [&](const Message &m) -> int64_t {
        if (m.id == msg::CopyData) {
          const auto *data = reinterpret_cast<const CopyData *>(m.lparam);
          texts.emplace_back(data->bytes, data->size - 1);
        }
        // Returning the id lets the sender's result show which message was handled.
        return m.id;
      },
      "Local");
  int64_t result = 0;
  EXPECT_EQ(send_text_to_class("Local", "now", &result), SendResult::Delivered);
  EXPECT_EQ(texts, std::vector<std::string>{"now"}); // handled before the call returned
  EXPECT_EQ(send_message_to_class("Local", msg::ToggleLauncher, 0, 0, &result),
            SendResult::Delivered);
  EXPECT_EQ(result, msg::ToggleLauncher);
  std::atomic<bool> done{false};
  // From another thread the text has to wait for the loop, so this thread runs it until the worker
  // is done.
  std::thread worker([&] {
    send_text_to_class("Local", "from a worker");
    done = true;
  });
  while (!done.load())
    loop.run_for(Millis(5));
  worker.join();
  // Read after the join, when the text has been handled and no other thread is left.
  EXPECT_EQ(texts.back(), "from a worker");
}

} // namespace
