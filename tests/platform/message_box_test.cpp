#include "platform/dialogs/message_box.h"

#include "platform/headless/headless_window_system.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

class MessageBoxWindow : public testing::Test {
protected:
  EventLoop loop;
  HeadlessWindowSystem system{loop};

  // Runs Script once the box has been painted, then the box until it is answered.
  int Show(const MessageBoxRequest &request, std::function<void(HeadlessWindow &)> script) {
    // Must be armed before run_message_box, which returns only with the answer. The script is
    // captured by copy and receives the focused window, which is the box.
    loop.start_one_shot(Millis(30), [this, script] {
      ASSERT_NE(system.focused(), nullptr);
      script(*system.focused());
    });
    return run_message_box(system, loop, request);
  }
  // The default button is an index counted from 0 at the left: in YesNoCancel 0 is Yes and 2 is
  // Cancel.
  static MessageBoxRequest Request(MessageButtons buttons, int default_button) {
    MessageBoxRequest r;
    r.title = u"Tamsel";
    r.text = u"Delete this item?\nIt cannot be undone.";
    r.icon = MessageIcon::Question;
    r.buttons = buttons;
    r.default_button = default_button;
    return r;
  }
  // The screen point in the middle of the button at Index counted from the right.
  static IntPoint ButtonFromRight(const HeadlessWindow &w, int index) {
    const IntRect b = w.bounds();
    // Buttons are laid out from the bottom right corner, 96 pixels apart. For index 2 the point
    // lies 16 + 44 + 192 = 252 pixels left of the right edge and 30 above the bottom.
    return {b.right - 16 - 44 - index * 96, b.bottom - 16 - 14};
  }
};

TEST_F(MessageBoxWindow, ReturnAnswersWithTheFocusedButton) {
  EXPECT_EQ(Show(Request(MessageButtons::YesNoCancel, 2),
                 [&](HeadlessWindow &) { system.key_down(key::Return); }),
            IdCancel);
  // Focus starts on Yes, Tab moves it to No, and Space presses the button that has it.
  EXPECT_EQ(Show(Request(MessageButtons::YesNoCancel, 0),
                 [&](HeadlessWindow &) {
                   system.key_down(key::Tab);
                   system.key_down(key::Space);
                 }),
            IdNo);
}

// The neutral answer is Cancel where the box offers it, and Ok where that is the sole button.
TEST_F(MessageBoxWindow, EscapeAndClosingGiveTheNeutralAnswer) {
  EXPECT_EQ(Show(Request(MessageButtons::OkCancel, 0),
                 [&](HeadlessWindow &) { system.key_down(key::Escape); }),
            IdCancel);
  EXPECT_EQ(Show(Request(MessageButtons::Ok, 0),
                 [&](HeadlessWindow &w) { loop.post(w.handle(), msg::Close); }),
            IdOk);
}

TEST_F(MessageBoxWindow, AClickOnAButtonAnswers) {
  EXPECT_EQ(Show(Request(MessageButtons::YesNoCancel, 2),
                 [&](HeadlessWindow &w) {
                   // Third from the right is Yes. Focus starts on Cancel, so IdYes can come only
                   // from the click.
                   const IntPoint yes = ButtonFromRight(w, 2);
                   system.press_mouse(0, yes);
                   system.release_mouse(0, yes);
                 }),
            IdYes);
}

TEST_F(MessageBoxWindow, TheFocusedButtonIsDrawnWithAnAccentEdge) {
  uint32_t focused_edge = 0, other_edge = 0;
  Show(Request(MessageButtons::OkCancel, 1), [&](HeadlessWindow &w) {
    const PixelBuffer &image = w.presented();
    const IntRect b = w.bounds();
    const IntPoint cancel = ButtonFromRight(w, 0), ok = ButtonFromRight(w, 1);
    // The presented image starts at the window's own corner, so the window position is taken off
    // the screen point. A button's top row lies 14 above its middle; the focused one is sampled
    // one row further in.
    focused_edge = image.at(cancel.x - b.left, cancel.y - b.top - 13);
    other_edge = image.at(ok.x - b.left, ok.y - b.top - 14);
    // Closes the box once the pixels are taken, as Show would otherwise not return.
    system.key_down(key::Escape);
  });
  EXPECT_EQ(focused_edge, 0xFF0078D7u);
  EXPECT_EQ(other_edge, 0xFFADADADu);
}

TEST_F(MessageBoxWindow, AQuittingProgramGetsTheNeutralAnswer) {
  // The loop ends with no button pressed. Focus is on Yes, so the result is shown not to be simply
  // the focused button.
  EXPECT_EQ(Show(Request(MessageButtons::YesNoCancel, 0), [&](HeadlessWindow &) { loop.quit(); }),
            IdCancel);
}

TEST(MessageBoxService, RecordsAndAnswers) {
  RecordingMessageBox recording;
  ScopedMessageBox scoped(recording);
  MessageBoxRequest request;
  request.buttons = MessageButtons::OkCancel;
  EXPECT_EQ(CurrentMessageBox().show(request), IdCancel);
  // Until an answer is set, the recorder gave Cancel for this OkCancel request.
  recording.answer = IdOk;
  EXPECT_EQ(CurrentMessageBox().show(request), IdOk);
  EXPECT_EQ(recording.shown().size(), 2u);
}

TEST(MessageBoxService, WithoutADisplayTheNeutralAnswerComesAtOnce) {
  // This changes the environment of the whole process, so it holds for tests that run later in it
  // too.
  unsetenv("DISPLAY");
  MessageBoxRequest request;
  request.buttons = MessageButtons::YesNoCancel;
  EXPECT_EQ(make_display_message_box()->show(request), IdCancel);
  request.buttons = MessageButtons::Ok;
  EXPECT_EQ(make_display_message_box()->show(request), IdOk);
}

} // namespace
