/*
 * Opens the message box on a real X display and answers it with a posted Return key, from a timer
 * that has to fire while show() is blocking.
 */
#include "platform/dialogs/message_box.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

TEST(MessageBoxOnX11, ShowsAWindowThatTakesKeys) {
  EventLoop loop;
  bool seen = false;
  loop.start_one_shot(Millis(200), [&] {
    const Handle box = loop.find_target("TamselMessageBox");
    seen = box != 0;
    loop.post(box, msg::KeyDown, key::Return, PackKeyInfo(true, false));
  });
  MessageBoxRequest request;
  request.title = u"Tamsel";
  request.text = u"A message on a real display.";
  request.buttons = MessageButtons::YesNoCancel;
  // Index 1 is No, which differs from the neutral Cancel, so IdNo proves that the key arrived.
  request.default_button = 1;
  EXPECT_EQ(make_display_message_box()->show(request), IdNo);
  EXPECT_TRUE(seen);
}

} // namespace
