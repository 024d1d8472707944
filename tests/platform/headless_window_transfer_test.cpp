// What comes from other programs (input method, drops, clipboard) and what goes to the screen
// (presentation by area), on the headless back end.

#include "platform/headless/headless_window_system.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/loop_fixture.h"

namespace {

using plat::DropData;
using plat::DropEffect;
using plat::HeadlessWindow;
using plat::IntPoint;
using plat::IntRect;
using plat::WindowKind;
using plat::WindowOptions;
using window_test::DropLog;
using window_test::MessageLog;
using window_test::RecordingDropTarget;
namespace msg = plat::msg;

// The windows are locals of the test bodies, so they are gone before the fixture's members are
// destroyed. Among those, the log goes before the system, and both go before the loop, which
// belongs to the base class.
class HeadlessWindowTransfer : public testing_support::LoopTest {
protected:
  plat::HeadlessWindowSystem system{loop};
  MessageLog log;

  // The ids choose what the log keeps. A test that checks log.ids() passes the ids it compares, so
  // unrelated messages cannot upset the expected list. Showing the window adds neither Move nor
  // Size, which the layered test relies on.
  std::unique_ptr<plat::Window> Show(const IntRect &bounds, std::vector<uint32_t> ids = {}) {
    auto w = system.create_window({"W", u"", bounds, {}}, log.handler(std::move(ids)));
    w->set_visible(true);
    return w;
  }
  // The cast is unchecked. It holds only because the windows passed here come from the headless
  // system.
  static HeadlessWindow &H(const std::unique_ptr<plat::Window> &w) {
    return static_cast<HeadlessWindow &>(*w);
  }
};

TEST_F(HeadlessWindowTransfer, InputMethodComposesThenCommitsAsCharacters) {
  auto window =
      Show(IntRect::FromSize(0, 0, 200, 100),
           {msg::ImeStartComposition, msg::ImeComposition, msg::ImeEndComposition, msg::Char});
  // The spot set here must survive the whole composition: it is read back unchanged after the
  // commit.
  window->set_ime_placement({{40, 12}, {}, {}});
  system.ime_start();
  system.ime_compose(u"ni");
  loop.process_messages();
  EXPECT_EQ(window->ime_composition(), u"ni");
  // The string is built from single units because a literal would end at the embedded zero. Of the
  // four units, the zero gives no character and the lone 0xDC00 gives U+FFFD, so three Char
  // messages follow.
  system.ime_commit(WideString{u'\u4F60', 0, u'\u597D', 0xDC00});
  loop.process_messages();
  EXPECT_EQ(window->ime_composition(), u"");
  EXPECT_EQ(window->ime_placement().spot, (IntPoint{40, 12}));
  // The committed characters come between the last composition message and the end message, not
  // after it.
  EXPECT_EQ(log.ids(),
            (std::vector<uint32_t>{msg::ImeStartComposition, msg::ImeComposition, msg::Char,
                                   msg::Char, msg::Char, msg::ImeEndComposition}));
  EXPECT_EQ(log.messages[1].lparam, plat::ime::CompStr);
  EXPECT_EQ(log.chars(), u"\u4F60\u597D\uFFFD"); // the NUL dropped, the lone surrogate replaced
}

TEST_F(HeadlessWindowTransfer, DragsFromOtherProgramsReachTheWindowUnderThePoint) {
  // The form covers x 100 to 499 and y 100 to 399 on the screen. The child starts 200 pixels into
  // it, so it covers x 300 to 499 over the same height: (150, 300) hits only the form, (350, 300)
  // hits the child.
  auto form = Show(IntRect::FromSize(100, 100, 400, 300));
  WindowOptions child_options{"C", u"", IntRect::FromSize(200, 0, 200, 300), {}};
  child_options.kind = WindowKind::Child;
  child_options.parent = form->handle();
  auto child = system.create_window(child_options, nullptr);
  child->set_visible(true);
  // The windows own their targets, so the logs are shared: the test can still read them whatever
  // becomes of a target.
  auto form_log = std::make_shared<DropLog>(), child_log = std::make_shared<DropLog>();
  // The form refuses its upper half.
  form_log->answer = [](IntPoint p) { return p.y < 250 ? DropEffect::NoEffect : DropEffect::Link; };
  form->set_drop_target(std::make_unique<RecordingDropTarget>(form_log));
  child->set_drop_target(std::make_unique<RecordingDropTarget>(child_log));

  const DropData files{{u"/tmp/a.txt", u"/tmp/b c.txt"}, {}};
  // A refusal does not end the drag. At y 150 the form answers NoEffect, yet the later move to y
  // 300 is still passed to it and gives Link.
  EXPECT_EQ(system.drag_enter(files, {150, 150}), DropEffect::NoEffect);
  EXPECT_EQ(system.drag_over({150, 300}), DropEffect::Link);
  // Crossing into the child turns one drag_over into two calls: leave for the form and enter, not
  // over, for the child. That is why neither list below has an "over" for this step.
  EXPECT_EQ(system.drag_over({350, 300}), DropEffect::Link); // into the child
  system.drag_leave();
  EXPECT_EQ(form_log->names(), (std::vector<std::string>{"enter", "over", "leave"}));
  EXPECT_EQ(child_log->names(), (std::vector<std::string>{"enter", "leave"}));
  EXPECT_EQ(form_log->calls[0].data.files, files.files);
  EXPECT_EQ(form_log->calls[1].at, (IntPoint{150, 300})); // screen pixels

  // A text dropped on the child; the next drag starts with an enter again.
  EXPECT_EQ(system.drag_enter({{}, u"dropped text"}, {350, 150}), DropEffect::Link);
  // The drop brings no data of its own. The text the target receives is the one given to
  // drag_enter.
  EXPECT_TRUE(system.drop({350, 160}));
  // An assertion, because the next lines read the last call and need it to be the drop.
  ASSERT_EQ(child_log->names().back(), "drop");
  EXPECT_EQ(child_log->calls.back().data.text, u"dropped text");
  EXPECT_TRUE(child_log->calls.back().data.files.empty());
  EXPECT_EQ(system.drag_enter(files, {350, 150}), DropEffect::Link);
  EXPECT_EQ(child_log->names().back(), "enter");
}

TEST_F(HeadlessWindowTransfer, ADropWithNeitherFilesNorTextDoesNothing) {
  auto form = Show(IntRect::FromSize(0, 0, 100, 100));
  auto drops = std::make_shared<DropLog>();
  form->set_drop_target(std::make_unique<RecordingDropTarget>(drops));
  // The empty data is turned away at the enter, and the over and drop that follow belong to a drag
  // that never reached a target.
  EXPECT_EQ(system.drag_enter({}, {10, 10}), DropEffect::NoEffect);
  EXPECT_EQ(system.drag_over({20, 20}), DropEffect::NoEffect);
  EXPECT_FALSE(system.drop({20, 20}));
  // Texts that clean away to nothing are no data either.
  EXPECT_EQ(system.drag_enter({{WideString(1, u'\0')}, WideString(3, u'\0')}, {10, 10}),
            DropEffect::NoEffect);
  EXPECT_FALSE(system.drop({10, 10}));
  // The NoEffect answers alone could have come from the target itself. The empty log shows it was
  // not asked in either drag.
  EXPECT_TRUE(drops->calls.empty());
}

TEST_F(HeadlessWindowTransfer, ATargetMayLetGoOfItselfWhileItIsCalled) {
  auto form = Show(IntRect::FromSize(0, 0, 100, 100));
  auto drops = std::make_shared<DropLog>();
  plat::Window *self = form.get();
  // The closure is stored in the log, which the test holds too, so it still exists when the target
  // is freed and can go on to return Copy. It uses a raw pointer because the window belongs to the
  // test and outlives the call.
  drops->answer = [self](IntPoint) {
    self->set_drop_target(nullptr); // frees this target inside its own call
    return DropEffect::Copy;
  };
  form->set_drop_target(std::make_unique<RecordingDropTarget>(drops));
  // The answer given by the target just freed is still the one the caller gets.
  EXPECT_EQ(system.drag_enter({{}, u"t"}, {10, 10}), DropEffect::Copy);
  EXPECT_EQ(form->drop_target(), nullptr);
  // With no target left the drop finds no taker and reports false, although the enter was answered
  // with Copy.
  EXPECT_FALSE(system.drop({10, 10}));
}

TEST_F(HeadlessWindowTransfer, TheClipboardAnswersOnTheLoop) {
  std::vector<std::optional<WideString>> replies;
  // Replies are collected through a reference to a local, so each request must be answered before
  // the test ends. The loop is run after the requests for that reason too.
  auto keep = [&](std::optional<WideString> text) { replies.push_back(std::move(text)); };
  system.set_clipboard_text(u"ours");
  EXPECT_TRUE(system.clipboard_has_text());
  system.request_clipboard_text(keep);
  EXPECT_TRUE(replies.empty()); // never inside the call
  loop.process_messages();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], u"ours");

  system.set_foreign_clipboard(WideString{u'a', 0, 0xD800, u'b'});
  // This request is made while the first foreign text is there. Its reply must carry that text
  // although the owner changes before the loop runs.
  system.request_clipboard_text(keep);
  system.set_foreign_clipboard(std::nullopt); // another owner with no text
  EXPECT_FALSE(system.clipboard_has_text());
  system.request_clipboard_text(keep);
  loop.process_messages();
  ASSERT_EQ(replies.size(), 3u);
  // The zero is dropped and the lone 0xD800 becomes U+FFFD, so four units give three. The replies
  // come in the order of the requests.
  EXPECT_EQ(replies[1], u"a\uFFFDb");
  EXPECT_EQ(replies[2], std::nullopt);
}

TEST_F(HeadlessWindowTransfer, AnOwnerThatNeverAnswersTimesOutOnTheClock) {
  system.set_foreign_clipboard(u"never sent");
  system.stall_clipboard_owner();
  EXPECT_FALSE(system.clipboard_has_text());
  std::vector<std::optional<WideString>> replies;
  system.request_clipboard_text([&](std::optional<WideString> t) { replies.push_back(t); });
  // Stops one millisecond short of the time-out. The next single millisecond must bring the reply,
  // which pins the limit from both sides.
  Advance(plat::kForeignReplyTimeout - plat::Millis(1));
  EXPECT_TRUE(replies.empty());
  Advance(plat::Millis(1));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], std::nullopt);

  // Waiting for it serves the loop meanwhile: a timer keeps ticking.
  int ticks = 0;
  loop.start_timer(plat::Millis(100), [&] { ++ticks; });
  const int64_t start = NowMs();
  // This form waits inside the call, unlike the request above, and gives up with no text as well.
  EXPECT_EQ(system.clipboard_text(), std::nullopt);
  EXPECT_GE(NowMs() - start, 2000);
  // A wait of 2000 ms holds 20 ticks of 100 ms. One fewer is allowed for the tick that falls on
  // the end.
  EXPECT_GE(ticks, 19);
}

TEST_F(HeadlessWindowTransfer, PresentingFromAControlsBufferSendsOnlyItsArea) {
  auto window = Show(IntRect::FromSize(0, 0, 200, 100));
  // Fills the window with one known colour first, so that a pixel touched outside the later area
  // would show.
  window->present(plat::PixelBuffer(200, 100, 0xFF000000u).view(), {0, 0, 200, 100});
  const plat::PixelBuffer control = window_test::Gradient(50, 40, 7); // lies at (30, 20)
  // The area is in window pixels, the buffer in its own. With the control at (30, 20), window
  // pixel (35, 25) is control pixel (5, 5).
  window->present_at(control.view(), {30, 20}, IntRect{35, 25, 45, 30});
  const HeadlessWindow &h = H(window);
  ASSERT_EQ(h.present_count(), 2);
  EXPECT_EQ(h.presents()[1].area, (IntRect{35, 25, 45, 30}));
  EXPECT_EQ(h.presented().at(35, 25), control.at(5, 5));
  // Right and bottom are exclusive, so (44, 29) is the last pixel sent. The one at (34, 25), just
  // left of the area, keeps the old colour.
  EXPECT_EQ(h.presented().at(44, 29), control.at(14, 9));
  EXPECT_EQ(h.presented().at(34, 25), 0xFF000000u);
  // An area beyond the control's buffer is cut to it; one beside it sends nothing.
  window->present_at(control.view(), {30, 20}, IntRect{60, 50, 120, 90});
  // The control covers (30, 20) to (80, 60). Cut to that, the asked (60, 50, 120, 90) leaves (60,
  // 50, 80, 60).
  EXPECT_EQ(h.presents()[2].area, (IntRect{60, 50, 80, 60}));
  // This area starts at x 100, right of the control's edge at 80. Nothing is left after cutting,
  // so the count stays at 3.
  window->present_at(control.view(), {30, 20}, IntRect{100, 0, 120, 10});
  EXPECT_EQ(h.present_count(), 3);
}

TEST_F(HeadlessWindowTransfer, LayeredStepsSendTheirAreaAndMayMoveOrHide) {
  auto window = Show(IntRect::FromSize(10, 10, 200, 100), {msg::Move, msg::Size});
  const plat::PixelBuffer picture = window_test::Gradient(200, 100);
  window->present_layered(picture.view(), 255);
  window->present_layered(picture.view(), {200, IntRect{64, 32, 128, 96}, std::nullopt});
  const HeadlessWindow &h = H(window);
  EXPECT_EQ(h.presents()[0].area, (IntRect{0, 0, 200, 100}));
  EXPECT_EQ(h.presents()[1].area, (IntRect{64, 32, 128, 96}));
  EXPECT_EQ(h.presents()[1].constant_alpha, 200);

  // A new position in the same step; a picture of another size resizes and goes out whole.
  window->present_layered(picture.view(), {255, IntRect{0, 0, 8, 8}, IntPoint{300, 40}});
  // The move keeps the size and is made by the same call that sends the 8 by 8 area.
  EXPECT_EQ(window->bounds(), IntRect::FromSize(300, 40, 200, 100));
  const plat::PixelBuffer larger = window_test::Gradient(220, 110);
  window->present_layered(larger.view(), {255, IntRect{0, 0, 8, 8}, std::nullopt});
  // The 8 by 8 area asked for is ignored, since the window grew from 200 by 100 to 220 by 110 and
  // needs the full picture.
  EXPECT_EQ(h.presents().back().area, (IntRect{0, 0, 220, 110}));
  // One Move from the step with a position and one Size from the larger picture. The steps that
  // changed neither sent nothing.
  EXPECT_EQ(log.ids(), (std::vector<uint32_t>{msg::Move, msg::Size}));

  // Constant alpha 0 hides the window from the pointer and the screen; more alpha shows it.
  window->present_layered(larger.view(), 0);
  EXPECT_FALSE(h.shown());
  // Two separate states: the window stays visible as its owner set it, while shown() also takes
  // the alpha into account.
  EXPECT_TRUE(window->visible());
  // The window now lies at (300, 40), so this point is inside it. Only the alpha keeps it from
  // being found.
  system.move_mouse({310, 50});
  EXPECT_EQ(system.window_under_cursor(), 0u);
  window->set_opacity(40); // the opacity alone shows it again
  EXPECT_TRUE(h.shown());
  EXPECT_EQ(system.window_under_cursor(), window->native_id());
  EXPECT_EQ(h.presents().back().constant_alpha, 0); // no picture went out for it
}

} // namespace
