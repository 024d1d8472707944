#pragma once
// Modal message boxes: a text, an icon and up to three buttons, answered with the system's
// button numbers. The program shows them in a small window of its own; tests install a
// RecordingMessageBox. Without a display the neutral answer comes back at once: the one that
// pressing Escape gives (Cancel when there is one, else OK).

#include "platform/event_loop.h"
#include "platform/service_slot.h"
#include "rtl/wide_string.h"

#include <memory>
#include <mutex>
#include <vector>

namespace plat {

class WindowSystem;

enum class MessageIcon { Information, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNoCancel };

// The answers, with the system's numbers.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

struct MessageBoxRequest {
  WideString title;
  WideString text;
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
  int default_button = 0; // 0-based index of the button that starts focused
  bool top_most = true;
};

// The answers of the request's buttons, in order (OK Cancel, Yes No Cancel, ...).
std::vector<int> button_answers(MessageButtons buttons);
int neutral_answer(const MessageBoxRequest &request);

class MessageBoxService {
public:
  virtual ~MessageBoxService() = default;
  // Shows the box and waits for the answer. Any thread.
  virtual int show(const MessageBoxRequest &request) = 0;
};

// Boxes in a window on the X display (a worker thread gets a loop of its own for it); the
// neutral answer when no display can be opened.
std::unique_ptr<MessageBoxService> make_display_message_box();

// The service in use: boxes on the display (made on first use), unless a test installed another
// (ScopedMessageBox, for the lifetime of that object).
MessageBoxService &display_message_box();
using MessageBoxSlot = ServiceSlot<MessageBoxService, display_message_box>;
inline MessageBoxService &CurrentMessageBox() { return MessageBoxSlot::current(); }
using ScopedMessageBox = MessageBoxSlot::Scoped;

// Remembers every request and answers with Answer (0: the neutral answer).
class RecordingMessageBox final : public MessageBoxService {
public:
  int show(const MessageBoxRequest &request) override;
  std::vector<MessageBoxRequest> shown() const;
  int answer = 0;

private:
  mutable std::mutex m_mutex;
  std::vector<MessageBoxRequest> m_shown;
};

// Shows the box as a window of System and runs Loop until it is answered (clicking a button,
// Return or Space on the focused one, Escape or closing the window for the neutral answer), or
// until the loop is asked to quit (the neutral answer). On Loop's thread.
int run_message_box(WindowSystem &system, EventLoop &loop, const MessageBoxRequest &request);

} // namespace plat
