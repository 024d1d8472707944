/*
 * Chooses the event loop and window system for a message box and turns every failure into the
 * neutral answer. A call on the main loop's thread runs the box in that loop; any other thread
 * gets a loop for the duration of the call. The recording service opens no window and answers at
 * once.
 */
#include "platform/dialogs/message_box.h"

#include "platform/window.h"
#include "platform/x11/x11_window_system.h"

#include <atomic>

namespace plat {
namespace {

class DisplayMessageBox final : public MessageBoxService {
public:
  int show(const MessageBoxRequest &request) override {
    EventLoop *main = EventLoop::main();
    if (main && main->is_loop_thread())
      return run(*main, request);
    EventLoop own; // a worker thread waits in a loop of its own
    return run(own, request);
  }

private:
  static int run(EventLoop &loop, const MessageBoxRequest &request) {
    // No exception reaches the caller, who gets the neutral answer instead, a number that belongs
    // to one of the request's buttons.
    try {
      const std::unique_ptr<WindowSystem> system = open_x11_window_system(loop);
      return system ? run_message_box(*system, loop, request) : neutral_answer(request);
    } catch (...) {
      return neutral_answer(request);
    }
  }
};

} // namespace

std::vector<int> button_answers(MessageButtons buttons) {
  switch (buttons) {
  case MessageButtons::Ok:
    return {IdOk};
  case MessageButtons::OkCancel:
    return {IdOk, IdCancel};
  case MessageButtons::YesNoCancel:
    return {IdYes, IdNo, IdCancel};
  }
  // Reached only by a value outside the enumerators.
  return {IdOk};
}

int neutral_answer(const MessageBoxRequest &request) {
  // Both sets other than Ok contain a Cancel button.
  return request.buttons == MessageButtons::Ok ? IdOk : IdCancel;
}

MessageBoxService &display_message_box() {
  static const std::unique_ptr<MessageBoxService> display = make_display_message_box();
  return *display;
}

std::unique_ptr<MessageBoxService> make_display_message_box() {
  return std::make_unique<DisplayMessageBox>();
}

int RecordingMessageBox::show(const MessageBoxRequest &request) {
  std::lock_guard lock(m_mutex);
  m_shown.push_back(request);
  // No button has the number 0, so it can stand for "no answer set".
  return answer != 0 ? answer : neutral_answer(request);
}

std::vector<MessageBoxRequest> RecordingMessageBox::shown() const {
  std::lock_guard lock(m_mutex);
  return m_shown;
}

} // namespace plat
