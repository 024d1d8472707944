/*
 * Drives single windows of the headless back end through painting, resizing, presenting, mouse and
 * key input and click-through. Tests act on a window directly or feed simulated input to the
 * system, then compare what the handlers recorded or what the headless window kept of its
 * presents. Input is queued, so those tests run the loop before they look at the records, whereas
 * a resize reaches the handler during the call itself.
 */
#include "platform/headless/headless_window_system.h"
#include "tests/support/loop_fixture.h"

#include <vector>

namespace {

using plat::IntPoint;
using plat::IntRect;
using plat::Message;
namespace msg = plat::msg;

class HeadlessWindowTest : public testing_support::LoopTest {
protected:
  plat::HeadlessWindowSystem system{loop};
  std::vector<Message> received;
  // One entry for each Paint message, holding the update rectangles as they were while the handler
  // ran.
  std::vector<std::vector<IntRect>> painted;

  // The ids in order of arrival, for comparing a whole message sequence at once.
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Message &m : received)
      ids.push_back(m.id);
    return ids;
  }
};

TEST_F(HeadlessWindowTest, InvalidationLeadsToOnePaintWithTheUpdateRegion) {
  // The handler needs the window, but create_window returns it only after taking the handler. The
  // pointer is filled in before the loop runs and delivers the first Paint.
  plat::Window *self = nullptr;
  auto window =
      system.create_window({"C", u"", IntRect::FromSize(0, 0, 100, 50), {}}, [&](const Message &m) {
        if (m.id == msg::Paint)
          painted.push_back(self->update_rects());
        return int64_t{0};
      });
  self = window.get();
  window->invalidate({10, 10, 20, 20});
  window->invalidate({12, 12, 18, 18});   // inside the first: nothing new
  window->invalidate({90, 40, 200, 200}); // clipped to the client area
  loop.process_messages();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (std::vector<IntRect>{{10, 10, 20, 20}, {90, 40, 100, 50}}));
  EXPECT_TRUE(window->update_rects().empty()); // validated after the handler
  // A second run without a new invalidation must not paint again.
  loop.process_messages();
  EXPECT_EQ(painted.size(), 1u);
}

TEST_F(HeadlessWindowTest, ResizeSendsSizeAndShowingInvalidates) {
  auto window =
      system.create_window({"C", u"", IntRect::FromSize(5, 5, 100, 50), {}}, [&](const Message &m) {
        received.push_back(m);
        return int64_t{0};
      });
  window->set_bounds(IntRect::FromSize(5, 5, 300, 200));
  ASSERT_EQ(received.size(), 1u); // sent at once, not queued
  EXPECT_EQ(received[0].id, msg::Size);
  EXPECT_EQ(plat::PointX(received[0].lparam), 300);
  EXPECT_EQ(plat::PointY(received[0].lparam), 200);
  EXPECT_EQ(window->client_size().width, 300);
  window->set_visible(true);
  loop.process_messages();
  // Size is still in the list from the resize above, since the records are not cleared. Showing
  // the window adds the other four, with Paint last.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{msg::Size, msg::ShowWindow, msg::Activate, msg::SetFocus,
                                          msg::Paint}));
}

TEST_F(HeadlessWindowTest, PresentKeepsTheLastImage) {
  auto window = system.create_window({"C", u"", IntRect::FromSize(0, 0, 4, 2), {}}, nullptr);
  auto *headless = static_cast<plat::HeadlessWindow *>(window.get());
  plat::PixelBuffer first(4, 2, 0xFF0000FFu), second(4, 2, 0xFF00FF00u);
  window->present(first.view(), {0, 0, 4, 2});
  // Rectangles are left, top, right, bottom, so this covers columns 2 and 3 and leaves column 0
  // with the first picture.
  window->present(second.view(), {2, 0, 4, 2}); // only the right half changes
  EXPECT_EQ(headless->presented().at(0, 0), 0xFF0000FFu);
  EXPECT_EQ(headless->presented().at(3, 1), 0xFF00FF00u);
  plat::PixelBuffer layered(4, 2, 0x80400000u);
  // The pixels are kept as given: the constant alpha of 128 is stored beside them and not
  // multiplied in. A layered present counts like the others, which makes three.
  window->present_layered(layered.view(), 128);
  EXPECT_EQ(headless->presented().at(1, 1), 0x80400000u);
  EXPECT_EQ(headless->constant_alpha(), 128);
  EXPECT_EQ(headless->present_count(), 3);
}

TEST_F(HeadlessWindowTest, PresentLogKeepsTheLastPresentsAndCountsThemAll) {
  auto window = system.create_window({"C", u"", IntRect::FromSize(0, 0, 100, 4), {}}, nullptr);
  auto *headless = static_cast<plat::HeadlessWindow *>(window.get());
  plat::PixelBuffer picture(100, 4, 0xFF0000FFu);
  // Twenty more than the log holds, so exactly the presents 0 to 19 drop out.
  const int total = static_cast<int>(plat::HeadlessWindow::kPresentLog) + 20;
  // Each present covers one pixel whose left edge is its own number modulo 100, which lets the log
  // entries be told apart. The last check compares with total - 1 directly, so it needs total to
  // stay at 100 or less.
  for (int i = 0; i < total; ++i)
    window->present(picture.view(), {i % 100, 0, i % 100 + 1, 1});
  EXPECT_EQ(headless->present_count(), total);
  ASSERT_EQ(headless->presents().size(), plat::HeadlessWindow::kPresentLog);
  EXPECT_EQ(headless->presents().front().area.left, 20); // the oldest kept
  EXPECT_EQ(headless->presents().back().area.left, total - 1);
}

TEST_F(HeadlessWindowTest, MouseInputIsInClientCoordinatesAndFollowsCapture) {
  auto back = system.create_window({"B", u"", IntRect::FromSize(0, 0, 500, 500), {}},
                                   [&](const Message &m) {
                                     // The id range keeps mouse messages only; showing the windows
                                     // also sends activation and paint messages, which would upset
                                     // the count.
                                     if (m.id >= msg::MouseMove && m.id <= msg::MouseHWheel)
                                       received.push_back(m);
                                     return int64_t{0};
                                   });
  auto front = system.create_window({"F", u"", IntRect::FromSize(100, 100, 50, 50), {}},
                                    [&](const Message &m) {
                                      if (m.id >= msg::MouseMove && m.id <= msg::MouseHWheel)
                                        received.push_back(m);
                                      return int64_t{0};
                                    });
  back->set_visible(true);
  front->set_visible(true);
  // Front starts at 100, 100, so the press arrives as 10, 20. The captured move to 400, 400
  // arrives as 300, beyond the window's own 50 pixels.
  system.press_mouse(0, {110, 120});
  front->set_capture(true);
  system.move_mouse({400, 400}); // outside, but captured
  system.release_mouse(0, {400, 400});
  // Capture ends before the loop runs, yet the move and release still reach front: the target is
  // fixed when the input is made. The wheel at 10, 10 then goes to back, the only window there.
  front->set_capture(false);
  system.wheel(-120, {10, 10});
  loop.process_messages();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].target, front->handle());
  EXPECT_EQ(received[0].id, msg::LButtonDown);
  EXPECT_EQ(received[0].wparam, plat::mk::LButton);
  EXPECT_EQ(plat::PointX(received[0].lparam), 10);
  EXPECT_EQ(plat::PointY(received[0].lparam), 20);
  EXPECT_EQ(received[1].target, front->handle());
  EXPECT_EQ(plat::PointX(received[1].lparam), 300);
  EXPECT_EQ(received[2].id, msg::LButtonUp);
  // The button state in wparam is the one after the event, so a release of the only held button
  // gives 0.
  EXPECT_EQ(received[2].wparam, 0u);
  EXPECT_EQ(received[3].target, back->handle());
  EXPECT_EQ(plat::WheelDelta(received[3].wparam), -120);
}

TEST_F(HeadlessWindowTest, KeysCarryKeyCodesAndUtf16Units) {
  auto window =
      system.create_window({"K", u"", IntRect::FromSize(0, 0, 10, 10), {}}, [&](const Message &m) {
        if (m.id >= msg::KeyDown && m.id <= msg::SysChar)
          received.push_back(m);
        return int64_t{0};
      });
  window->set_visible(true);
  system.key_down(plat::key::F12);
  system.key_down(plat::key::F12); // auto-repeat: previous state bit set
  system.key_up(plat::key::F12);
  // Typed text yields character messages without key messages. U+1F600 less 0x10000 is 0xF600,
  // whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
  system.type_text(u"a\U0001F600");
  system.key_down(plat::key::LMenu);
  system.key_down('X');
  // Pressing the left Alt key also counts as the general Menu key being down.
  EXPECT_TRUE(system.is_key_down(plat::key::Menu));
  EXPECT_FALSE(system.is_key_down(plat::key::F12));
  loop.process_messages();
  // Three messages for F12, three text units, one for Alt and one for X; key_down adds no
  // character message of its own.
  ASSERT_EQ(received.size(), 8u);
  EXPECT_EQ(received[0].id, msg::KeyDown);
  EXPECT_EQ(received[0].wparam, 0x7Bu);
  EXPECT_EQ(received[0].lparam & (1 << 30), 0);
  EXPECT_NE(received[1].lparam & (1 << 30), 0);
  EXPECT_EQ(received[2].id, msg::KeyUp);
  EXPECT_EQ(received[3].wparam, u'a');
  EXPECT_EQ(received[4].wparam, 0xD83Du); // a pair of surrogates, one message each
  EXPECT_EQ(received[5].wparam, 0xDE00u);
  EXPECT_EQ(received[7].id, msg::SysKeyDown); // with Alt held
}

TEST_F(HeadlessWindowTest, ClickThroughWindowsLetTheMouseFallThrough) {
  std::vector<plat::Handle> hits;
  // Both windows share this handler, so the target handle tells which of them was hit.
  auto handler = [&](const Message &m) {
    if (m.id == msg::LButtonDown)
      hits.push_back(m.target);
    return int64_t{0};
  };
  auto below = system.create_window({"B", u"", IntRect::FromSize(0, 0, 50, 50), {}}, handler);
  auto above = system.create_window(
      {"A", u"", IntRect::FromSize(0, 0, 50, 50), plat::WindowFlags::ClickThrough}, handler);
  below->set_visible(true);
  // Shown last, this window lies on top at the pressed point, so without the flag it would take
  // the click.
  above->set_visible(true);
  system.press_mouse(0, {5, 5});
  loop.process_messages();
  EXPECT_EQ(hits, (std::vector<plat::Handle>{below->handle()}));
}

} // namespace
