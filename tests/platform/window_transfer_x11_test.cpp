// What comes from other programs (drops, the clipboard, the input method) and what goes to the
// screen (presentation by area) on a real X server (Xvfb, no window manager).

#include "platform/foreign_text.h"
#include "tests/platform/x11_window_fixture.h"

#include <X11/extensions/shape.h>

namespace {

using plat::DropEffect;
using plat::IntPoint;
using plat::IntRect;
using plat::WindowFlags;
using window_test::DropLog;
using window_test::MessageLog;
using window_test::RecordingDropTarget;
using x11_test::OtherClient;
using x11_test::X11Fixture;
using x11_test::XdndSource;
namespace msg = plat::msg;

// These tests put a second client opposite the window system and let it act as drag source,
// clipboard owner or clipboard reader. What the window was told is collected in a log that the
// test shares with the drop target, while the other client's own records show which replies it
// received. Both sides run in one thread, so the loop must be pumped for either to make progress.
class X11Transfer : public X11Fixture {
protected:
  // A window taking drops; it refuses its upper half.
  std::unique_ptr<plat::Window> DropWindow(std::shared_ptr<DropLog> log) {
    // The window spans 100 to 300 both ways and the target is given screen coordinates, so the
    // split lies at y = 200: a point at y = 150 is refused and one at 250 is answered with Link.
    auto w = Show({"D", u"", IntRect::FromSize(100, 100, 200, 200), WindowFlags::Borderless});
    log->answer = [](IntPoint p) { return p.y < 200 ? DropEffect::NoEffect : DropEffect::Link; };
    w->set_drop_target(std::make_unique<RecordingDropTarget>(log));
    return w;
  }
};

TEST_F(X11Transfer, AnXdndSourceDragsAFileAndATextOverAWindow) {
  auto drops = std::make_shared<DropLog>();
  auto window = DropWindow(drops);
  // Our requests and the other client's reach the server in no fixed order: ask until set.
  long version = 0;
  ASSERT_TRUE(PumpUntil([&] {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // One 32-bit item is enough for the version. It arrives as a long, as format 32 data does in
    // Xlib, and has to be read before the buffer is freed.
    XGetWindowProperty(other.display, window->native_id(), other.A("XdndAware"), 0, 1, False,
                       XA_ATOM, &type, &format, &items, &after, &data);
    if (data) {
      version = *reinterpret_cast<long *>(data);
      XFree(data);
    }
    return data != nullptr;
  }));
  EXPECT_EQ(version, 5);

  const std::string path = "/tmp/dropped file \xC3\xA9.txt";
  OtherClient::Owned file;
  // The space and the accented letter must survive being turned into a URI and back, since the
  // drop is compared with the original path. Lines in this list format end in CR LF.
  file.data[other.A("text/uri-list")] = plat::file_uri_from_path(Utf8ToWide(path)) + "\r\n";
  {
    XdndSource source(other, window->native_id(), file);
    source.enter();
    source.position(150, 150); // the refusing half
    // The statuses pile up over the life of the source, so each wait names the total expected so
    // far; the second drag below therefore waits for the third.
    ASSERT_TRUE(PumpUntil([&] { return source.statuses.size() == 1; }));
    EXPECT_FALSE(source.statuses[0].accepted);
    source.position(150, 250);
    ASSERT_TRUE(PumpUntil([&] { return source.statuses.size() == 2; }));
    EXPECT_TRUE(source.statuses[1].accepted);
    EXPECT_EQ(source.statuses[1].action, other.A("XdndActionLink"));
    source.leave();
    // Leaving brings no reply to the source, so the wait has to look at the target's log instead.
    ASSERT_TRUE(PumpUntil([&] { return drops->names().back() == "leave"; }));
    // The target's "enter" comes with the first position, as the enter message of the protocol
    // carries no point. A refused point still counts as entered, so the second position is an
    // "over".
    EXPECT_EQ(drops->names(), (std::vector<std::string>{"enter", "over", "leave"}));
    EXPECT_EQ(drops->calls[1].at, (IntPoint{150, 250}));

    source.enter();
    source.position(160, 260);
    ASSERT_TRUE(PumpUntil([&] { return source.statuses.size() == 3; }));
    source.drop();
    ASSERT_TRUE(PumpUntil([&] { return source.finished.size() == 1; }));
    EXPECT_TRUE(source.finished[0].accepted);
    ASSERT_EQ(drops->names().back(), "drop");
    EXPECT_EQ(drops->calls.back().data.files, (std::vector<WideString>{Utf8ToWide(path)}));
  }

  OtherClient::Owned text;
  // The length is given because the text holds a NUL, at which the plain constructor would stop: 8
  // bytes, 3 for the euro sign, 5 for " text", then the NUL and "!" make 18.
  text.data[other.A("UTF8_STRING")] = std::string("dragged \xE2\x82\xAC text\0!", 18);
  // Offered beside the UTF-8 form to prove which one is preferred: if this were picked, the text
  // below would not match.
  text.data[XA_STRING] = "wrong";
  XdndSource source(other, window->native_id(), text);
  source.enter();
  source.position(200, 280);
  ASSERT_TRUE(PumpUntil([&] { return source.statuses.size() == 1; }));
  source.drop();
  ASSERT_TRUE(PumpUntil([&] { return source.finished.size() == 1; }));
  ASSERT_EQ(drops->names().back(), "drop");
  EXPECT_EQ(drops->calls.back().data.text, u"dragged \u20AC text!"); // the NUL dropped
  EXPECT_TRUE(drops->calls.back().data.files.empty());
}

TEST_F(X11Transfer, ASourceThatNeverGivesItsDataIsRefusedInTime) {
  auto drops = std::make_shared<DropLog>();
  auto window = DropWindow(drops);
  OtherClient::Owned silent;
  silent.data[other.A("UTF8_STRING")] = "never sent";
  silent.stalled = true;
  XdndSource source(other, window->native_id(), silent);
  // Counts how often the loop got to run a 100 ms timer. Ten ticks mean that about a second or
  // more passed with the loop alive.
  int ticks = 0;
  loop.start_timer(plat::Millis(100), [&] { ++ticks; });
  source.enter();
  source.position(150, 250);
  // Waits longer than usual because the refusal comes only once the window system has given up on
  // the data.
  ASSERT_TRUE(
      PumpUntil([&] { return source.statuses.size() == 1; }, std::chrono::milliseconds(4000)));
  EXPECT_FALSE(source.statuses[0].accepted);
  EXPECT_GE(ticks, 10); // the loop went on while the source kept silent
  source.drop();
  ASSERT_TRUE(PumpUntil([&] { return source.finished.size() == 1; }));
  EXPECT_FALSE(source.finished[0].accepted);
  // The target hears nothing at all, not even an "enter", because there never was any data to show
  // it. The source still gets its replies and so is not left waiting.
  EXPECT_TRUE(drops->calls.empty());
}

TEST_F(X11Transfer, TheClipboardGoesBothWaysWithAnotherClient) {
  const Atom clipboard = other.A("CLIPBOARD");
  // From the other program to us: UTF-8, cleaned.
  OtherClient::Owned offered;
  // The 17 bytes are "from " (5), the accented letter (2), "lsewhere" (8), a NUL and a byte that
  // is not valid UTF-8. The NUL disappears and the bad byte becomes U+FFFD.
  offered.data[other.A("UTF8_STRING")] = std::string("from \xC3\xA9lsewhere\0\xFF", 17);
  other.own(clipboard, offered);
  ASSERT_TRUE(PumpUntil([&] { return system->clipboard_has_text(); }));
  EXPECT_EQ(system->clipboard_text(), u"from \u00E9lsewhere\uFFFD");

  // An owner that offers only STRING is read as Latin-1.
  OtherClient::Owned latin1;
  latin1.data[XA_STRING] = "caf\xE9";
  other.own(clipboard, latin1);
  // The clipboard already had text from the owner before, so asking whether it has any would be
  // true at once and prove nothing. A fixed wait lets the change of owner arrive.
  Pump(std::chrono::milliseconds(50));
  EXPECT_EQ(system->clipboard_text(), u"caf\u00E9");

  // From us to the other program, which may ask for UTF-8, Latin-1 or the targets.
  system->set_clipboard_text(u"ours \u20AC");
  Atom type = 0;
  // The reader needs the pumper because our side answers the request from the loop; a plain
  // blocking wait in this thread would never see the reply.
  EXPECT_EQ(other.read(clipboard, other.A("UTF8_STRING"), Pumper(), &type), "ours \xE2\x82\xAC");
  EXPECT_EQ(type, other.A("UTF8_STRING"));
  // The euro sign has no place in Latin-1 and is replaced by a question mark.
  EXPECT_EQ(other.read(clipboard, XA_STRING, Pumper(), &type), "ours ?");
  EXPECT_EQ(type, XA_STRING);
  // This target is refused, which the reader sees as no value, and the refusal leaves the
  // clipboard as it was.
  EXPECT_EQ(other.read(clipboard, other.A("MULTIPLE"), Pumper()), std::nullopt);
  EXPECT_TRUE(system->clipboard_has_text());

  // Long texts travel in pieces both ways.
  std::string big(700 * 1024, 'x');
  // One odd letter among 716800 equal ones, so pieces that are swapped or shifted around it change
  // the result even when the length is right.
  big[12345] = 'y';
  system->set_clipboard_text(Utf8ToWide(big));
  EXPECT_EQ(other.read(clipboard, other.A("UTF8_STRING"), Pumper()), big);
  OtherClient::Owned pieces;
  pieces.data[other.A("UTF8_STRING")] = big;
  // Makes the other client send anything above 1000 bytes in pieces, so now the receiving side has
  // to put the text together.
  pieces.incr_above = 1000;
  other.own(clipboard, pieces);
  Pump(std::chrono::milliseconds(50));
  // Compared inside a truth test, so a mismatch does not print two texts of 716800 characters.
  EXPECT_TRUE(system->clipboard_text() == Utf8ToWide(big));
}

TEST_F(X11Transfer, AClipboardOwnerThatNeverAnswersTimesOutWhileTheLoopRuns) {
  OtherClient::Owned silent;
  silent.data[other.A("UTF8_STRING")] = "never sent";
  silent.stalled = true;
  other.own(other.A("CLIPBOARD"), silent);
  int ticks = 0;
  loop.start_timer(plat::Millis(100), [&] { ++ticks; });
  const auto start = std::chrono::steady_clock::now();
  // The call returns only when the wait is over, yet timers go on firing during it. About 19 ticks
  // fit into the shortest time allowed below, so asking for 15 leaves some slack.
  EXPECT_EQ(system->clipboard_text(), std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  EXPECT_LT(waited, std::chrono::milliseconds(3500));
  EXPECT_GE(ticks, 15);
}

// Senders in pieces that would take far longer than they may: a steady one held to a
// shortened transfer limit, and a trickle (one byte per piece) below the least rate under the
// default limit. Each is refused whole, in time, while the loop goes on.
struct SlowSender {
  const char *name;
  // Bytes in the whole text and in each piece; their quotient is the number of pieces.
  size_t size, piece_size;
  int piece_delay_ms;
  // The time allowed for a whole transfer, handed to the window system when it is opened.
  plat::Duration limit;
  // Chooses the way in: a drag over a window when true, a clipboard read when false.
  bool by_drop;
  // Lets the test framework print the name of a case in place of its raw bytes.
  friend void PrintTo(const SlowSender &sender, std::ostream *out) { *out << sender.name; }
};

class X11SlowTransfer : public X11Transfer, public testing::WithParamInterface<SlowSender> {
protected:
  // Replaces the ordinary opening because the transfer limit must be known when the window system
  // is created.
  void SetUp() override { Open(plat::X11Options{true, GetParam().limit}); }
};

TEST_P(X11SlowTransfer, IsRefusedWholeOnceItTakesTooLong) {
  const SlowSender &p = GetParam();
  OtherClient::Owned slow;
  slow.data[other.A("UTF8_STRING")] = std::string(p.size, 's');
  // Even the 1000 byte text of the trickle must go in pieces, so no size is small enough to be
  // sent at once.
  slow.incr_above = 0;
  slow.piece_size = p.piece_size;
  // The steady senders have 524288 / 4096 = 128 pieces at 100 ms, so 12.8 seconds in all; the
  // trickle has 1000 pieces at 50 ms, so 50 seconds.
  slow.piece_delay = std::chrono::milliseconds(p.piece_delay_ms);
  // Whole, this sender would take several seconds more than the bounds below.
  ASSERT_GT(p.size / p.piece_size * p.piece_delay_ms, 10000u);
  int ticks = 0;
  loop.start_timer(plat::Millis(10), [&] { ++ticks; }); // also lets the sender's pieces out
  const auto start = std::chrono::steady_clock::now();
  if (p.by_drop) {
    auto drops = std::make_shared<DropLog>();
    auto window = DropWindow(drops);
    XdndSource source(other, window->native_id(), slow);
    source.enter();
    source.position(150, 250);
    // Allows more than the five seconds checked at the end, so a refusal that is merely late is
    // reported by that check with its time.
    ASSERT_TRUE(
        PumpUntil([&] { return source.statuses.size() == 1; }, std::chrono::milliseconds(8000)));
    EXPECT_FALSE(source.statuses[0].accepted);
    source.drop();
    ASSERT_TRUE(PumpUntil([&] { return source.finished.size() == 1; }));
    EXPECT_FALSE(source.finished[0].accepted);
    // A part of the text did arrive, but none of it may reach the target.
    EXPECT_TRUE(drops->calls.empty());
  } else {
    other.own(other.A("CLIPBOARD"), slow);
    EXPECT_EQ(system->clipboard_text(), std::nullopt);
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  // Fifty ticks of 10 ms are half a second of running loop, which fits into the shortest limit
  // used, 800 ms.
  EXPECT_GE(ticks, 50);
}

// The steady senders bring some 40 KB a second, so only the limit of 800 ms stops them, once by
// each way in. The trickle brings 20 bytes a second and is stopped by its rate, long before the
// default limit would matter.
INSTANTIATE_TEST_SUITE_P(Senders, X11SlowTransfer,
                         testing::Values(SlowSender{"SteadyPastAShortLimit", 512 * 1024, 4096, 100,
                                                    plat::Millis(800), false},
                                         SlowSender{"SteadyDropPastAShortLimit", 512 * 1024, 4096,
                                                    100, plat::Millis(800), true},
                                         SlowSender{"TrickleBelowTheLeastRate", 1000, 1, 50,
                                                    plat::kForeignTransferLimit, false}),
                         [](const testing::TestParamInfo<SlowSender> &case_info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // made of letters, digits or underscores.
                           return std::string(case_info.param.name);
                         });

TEST_F(X11Transfer, TheBuiltInInputMethodCommitsComposedText) {
  // Declared before the window because the handler it gives out points back to it.
  MessageLog log;
  auto window = Show({"I", u"", IntRect::FromSize(100, 100, 200, 100), WindowFlags::Borderless},
                     log.handler({msg::ImeStartComposition, msg::ImeEndComposition, msg::Char}));
  ASSERT_TRUE(window->activate());
  // A compose key on a spare key code: Compose, apostrophe, e types é.
  KeySym compose = XK_Multi_key;
  const KeyCode spare = 248;
  // The mapping belongs to the server and not to this client, so the change holds for every
  // program until it is undone at the end.
  XChangeKeyboardMapping(other.display, spare, 1, &compose, 1);
  XSync(other.display, False);
  // The window system has to learn of the new mapping before the key arrives, or the spare key
  // would still mean nothing to it.
  Pump(std::chrono::milliseconds(50));
  XTestFakeKeyEvent(other.display, spare, True, CurrentTime);
  XTestFakeKeyEvent(other.display, spare, False, CurrentTime);
  Key(XK_apostrophe);
  Key(XK_e);
  Key(XK_c, true); // Ctrl+C types 3, as the system's own translation does
  // Three keys of the sequence give one character and Ctrl+C gives the other, so a third character
  // would mean that a key of the sequence leaked through.
  ASSERT_TRUE(PumpUntil([&] { return log.chars().size() == 2; }));
  EXPECT_EQ(log.chars(), WideString(u"\u00E9\u0003"));
  EXPECT_EQ(log.ids().front(), msg::ImeStartComposition);
  EXPECT_NE(log.find(msg::ImeEndComposition), nullptr);
  // Puts the spare key back to no symbol, so that tests run later on the same server do not find a
  // compose key there.
  KeySym nothing = NoSymbol;
  XChangeKeyboardMapping(other.display, spare, 1, &nothing, 1);
  XSync(other.display, False);
}

class X11Presenting : public X11Fixture, public testing::WithParamInterface<bool> {
protected:
  // The parameter decides whether pictures may go through shared memory; each test here runs once
  // with it and once without.
  void SetUp() override { Open(plat::X11Options{GetParam()}); }
};

TEST_P(X11Presenting, ALayeredWindowShowsItsAreaAndMovesWithItsPicture) {
  MessageLog log;
  auto window = Show({"L", u"", IntRect::FromSize(100, 100, 200, 100),
                      WindowFlags::Borderless | WindowFlags::Layered},
                     log.handler({msg::Move}));
  // The first call sends the whole picture and so gives a known background, against which the
  // later step by area can be told apart.
  plat::PixelBuffer picture(200, 100, 0xFF204060u);
  window->present_layered(picture.view(), 255);
  for (int y = 32; y < 96; ++y)
    for (int x = 64; x < 128; ++x)
      picture.at(x, y) = 0x80400000u; // half-transparent red, premultiplied
  picture.at(10, 10) = 0xFFFFFFFFu;   // outside the area: must not go out
  // Right and bottom are exclusive: the area covers x from 64 to 127 and y from 32 to 95. The
  // checks below take its first and last pixel, the one just left of it and the changed one far
  // outside. No position is given, so the window stays where it is.
  window->present_layered(picture.view(), {255, IntRect{64, 32, 128, 96}, std::nullopt});
  const plat::NativeWindow id = window->native_id();
  ASSERT_TRUE(PumpUntil([&] { return PixelOf(id, 64, 32) == 0x80400000u; }));
  EXPECT_EQ(PixelOf(id, 127, 95), 0x80400000u);
  EXPECT_EQ(PixelOf(id, 63, 32), 0xFF204060u);
  EXPECT_EQ(PixelOf(id, 10, 10), 0xFF204060u);
  EXPECT_EQ(plat::x11_uses_shared_memory(*window), GetParam());

  // A position moves the window in the same step, even though the area to redraw is a single
  // pixel.
  window->present_layered(picture.view(), {255, IntRect{0, 0, 1, 1}, IntPoint{300, 250}});
  ASSERT_TRUE(PumpUntil([&] {
    int x = 0, y = 0;
    ::Window child;
    // Asks the server where the window's origin lies on the root. The bounds checked afterwards
    // are the window system's own account, and the two must agree.
    XTranslateCoordinates(other.display, id, other.root, 0, 0, &x, &y, &child);
    return x == 300 && y == 250;
  }));
  EXPECT_EQ(window->bounds(), IntRect::FromSize(300, 250, 200, 100));
  EXPECT_NE(log.find(msg::Move), nullptr);
}

TEST_P(X11Presenting, QuickStepsOverTheSameAreaEndWithTheLastPicture) {
  auto window = Show({"Q", u"", IntRect::FromSize(100, 100, 256, 64),
                      WindowFlags::Borderless | WindowFlags::Layered});
  plat::PixelBuffer picture(256, 64, 0xFF000000u);
  window->present_layered(picture.view(), 255);
  // Each step rewrites the picture the server may still be reading, next to or over the
  // areas before it.
  for (int step = 0; step < 200; ++step) {
    // The steps go through four columns of 64 pixels in turn, so step 5 rewrites the column at x =
    // 64 that step 1 filled.
    const IntRect area = IntRect::FromSize((step % 4) * 64, 0, 64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = area.left; x < area.right; ++x)
        picture.at(x, y) = 0xFF000000u | static_cast<uint32_t>(step);
    window->present_layered(picture.view(), {255, area, std::nullopt});
  }
  const plat::NativeWindow id = window->native_id();
  // The last step is 199, which is 0xC7, and 199 % 4 puts it in column 3, whose last pixel is
  // (255, 63). The columns before it must hold the steps 196, 197 and 198; an older value would
  // mean that a late picture overwrote a newer one.
  ASSERT_TRUE(PumpUntil([&] { return PixelOf(id, 255, 63) == 0xFF0000C7u; }));
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(PixelOf(id, column * 64 + 10, 10), 0xFF000000u | static_cast<uint32_t>(196 + column));
}

TEST_P(X11Presenting, AnOpaqueWindowShowsAControlsBufferAtItsPlace) {
  auto window = Show({"O", u"", IntRect::FromSize(100, 100, 200, 100), WindowFlags::Borderless});
  window->present(plat::PixelBuffer(200, 100, 0xFF000000u).view(), {0, 0, 200, 100});
  const plat::PixelBuffer control = window_test::Gradient(50, 40, 9); // lies at (30, 20)
  // The second argument places the buffer in the window and the third, also in window coordinates,
  // limits what is drawn. Window pixel (35, 25) is therefore buffer pixel (5, 5), and the last one
  // drawn, (69, 59), is (39, 39).
  window->present_at(control.view(), {30, 20}, IntRect{35, 25, 70, 60});
  const plat::NativeWindow id = window->native_id();
  // An opaque window keeps no alpha, so the top byte is masked off: buffer pixel (5, 5) reads as
  // 0x050509.
  ASSERT_TRUE(PumpUntil([&] { return PixelOf(id, 35, 25) == (control.at(5, 5) & 0xFFFFFFu); }));
  EXPECT_EQ(PixelOf(id, 69, 59), control.at(39, 39) & 0xFFFFFFu);
  // The buffer covers this pixel too, as it starts at x = 30, but the area does not, so the black
  // background stays.
  EXPECT_EQ(PixelOf(id, 34, 25), 0u);
  EXPECT_EQ(PixelOf(id, 70, 59), 0u);
}

TEST_P(X11Presenting, ConstantAlphaZeroHidesTheWindowUntilTheOpacityRises) {
  MessageLog log;
  auto window = Show({"H", u"", IntRect::FromSize(100, 100, 40, 40),
                      WindowFlags::Borderless | WindowFlags::Layered},
                     log.handler({msg::Paint}));
  const plat::PixelBuffer picture(40, 40, 0xFF336699u);
  const plat::NativeWindow id = window->native_id();
  // Asks the server whether the window is really mapped, which is separate from what the window
  // object says about itself.
  auto viewable = [&] {
    XWindowAttributes attrs{};
    XGetWindowAttributes(other.display, id, &attrs);
    return attrs.map_state == IsViewable;
  };
  window->present_layered(picture.view(), 0);
  ASSERT_TRUE(PumpUntil([&] { return !viewable(); }));
  // Hidden by its opacity only: for the program the window still counts as shown, so a later
  // opacity can bring it back without another call to show it.
  EXPECT_TRUE(window->visible());
  Pump(std::chrono::milliseconds(30));
  // Paint messages from showing the window are let in and thrown away first; otherwise an old one
  // would satisfy the wait for a new one below.
  log.messages.clear();

  // The opacity alone shows it again. With shared memory the picture is kept and comes back by
  // itself, as the system keeps a layered window's picture; without, the window is painted.
  window->set_opacity(128);
  ASSERT_TRUE(PumpUntil(viewable));
  if (GetParam())
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(id, 20, 20) == 0xFF336699u; }));
  else
    EXPECT_TRUE(PumpUntil([&] { return log.find(msg::Paint) != nullptr; }));
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  XGetWindowProperty(other.display, id, other.A("_NET_WM_WINDOW_OPACITY"), 0, 1, False, XA_CARDINAL,
                     &type, &format, &items, &after, &data);
  ASSERT_NE(data, nullptr);
  // Opacity is published on a 32-bit scale: 0xFFFFFFFF / 255 is 0x01010101, and 128 times that is
  // 0x80808080.
  EXPECT_EQ(static_cast<uint32_t>(*reinterpret_cast<unsigned long *>(data)),
            0xFFFFFFFFu / 255 * 128);
  XFree(data);
  window->set_opacity(255); // fully opaque: no property at all
  EXPECT_TRUE(PumpUntil([&] {
    // Reset for each round, so a null pointer afterwards means that the property is gone and not
    // that an earlier value was kept.
    data = nullptr;
    XGetWindowProperty(other.display, id, other.A("_NET_WM_WINDOW_OPACITY"), 0, 1, False,
                       XA_CARDINAL, &type, &format, &items, &after, &data);
    if (data)
      XFree(data);
    return data == nullptr;
  }));
}

TEST_P(X11Presenting, WithoutACompositorALayeredWindowIsCutToItsVisiblePixels) {
  auto window = Show({"S", u"", IntRect::FromSize(100, 100, 200, 100),
                      WindowFlags::Borderless | WindowFlags::Layered});
  const plat::NativeWindow id = window->native_id();
  // Tells whether a point of the window lies in its bounding shape, by looking through the
  // rectangles that make up the shape. A window with no shape set reports its whole area, and an
  // empty shape gives no rectangles and so false.
  auto shows = [&](int x, int y) {
    int count = 0, ordering = 0;
    XRectangle *rects = XShapeGetRectangles(other.display, id, ShapeBounding, &count, &ordering);
    bool inside = false;
    for (int i = 0; i < count; ++i)
      inside = inside || (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
                          y < rects[i].y + rects[i].height);
    if (rects)
      XFree(rects);
    return inside;
  };
  auto fill = [](plat::PixelBuffer &p, IntRect r, uint32_t argb) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        p.at(x, y) = argb;
  };
  plat::PixelBuffer picture(200, 100, 0u);
  fill(picture, {20, 10, 80, 50}, 0xFF336699u);   // opaque
  // Alpha 8 of 255 is hardly visible but not zero, and the check at (120, 70) expects such pixels
  // to stay in the shape.
  fill(picture, {100, 60, 150, 90}, 0x08000000u); // the faint end of a shadow
  window->present_layered(picture.view(), 255);
  // An uncut window contains this corner, so its absence shows that the shape has been applied and
  // the other points can be checked.
  ASSERT_TRUE(PumpUntil([&] { return !shows(5, 5); }));
  EXPECT_TRUE(shows(20, 10));
  EXPECT_TRUE(shows(79, 49));
  EXPECT_FALSE(shows(80, 49));
  EXPECT_FALSE(shows(120, 30));
  EXPECT_TRUE(shows(120, 70));
  EXPECT_FALSE(shows(150, 70));
  EXPECT_EQ(PixelOf(id, 30, 20), 0xFF336699u);

  // A step over an area changes the shape there only.
  fill(picture, {150, 0, 190, 20}, 0xFF00FF00u);
  // Made transparent in the picture but left out of the area passed next, so the shape must still
  // contain (30, 20) afterwards.
  fill(picture, {20, 10, 40, 50}, 0u);
  window->present_layered(picture.view(), {255, IntRect{150, 0, 190, 20}, std::nullopt});
  ASSERT_TRUE(PumpUntil([&] { return shows(160, 5); }));
  EXPECT_TRUE(shows(30, 20)); // outside the area: as before
  EXPECT_FALSE(shows(5, 5));

  // A compositing manager blends the window: it takes its whole area back.
  const Atom manager =
      other.A(("_NET_WM_CM_S" + std::to_string(DefaultScreen(other.display))).c_str());
  // The selection carries the number of the screen in its name. Taking it is enough to count as a
  // compositing manager; no blending is done here.
  XSetSelectionOwner(other.display, manager, other.window, CurrentTime);
  XSync(other.display, False);
  // Opposite corners, both transparent in the picture, belong to the window again.
  EXPECT_TRUE(PumpUntil([&] { return shows(5, 5) && shows(199, 99); }));
  // Given up so that tests sharing the server do not find a compositor that is not there.
  XSetSelectionOwner(other.display, manager, None, CurrentTime);
  XSync(other.display, False);
}

INSTANTIATE_TEST_SUITE_P(SharedMemoryAndNot, X11Presenting, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &case_info) {
                           // Names the two ways of sending pictures, so a failure shows at once
                           // which one was in use.
                           return case_info.param ? "XShm" : "XPutImage";
                         });

} // namespace
