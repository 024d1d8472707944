// The scene demo's page in a real window under Xvfb: the pixels the server holds at probes (the
// card and its shadow, the button, the picture, the caption), XTest clicks that reach the
// button's OnClick, and a file dragged in by an XDND source of another client that lights the
// drop zone and reaches it with its path. And the demo program itself, which Esc ends.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "tools/scene_demo_page.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_toolkit.h"

#include <chrono>
#include <cstdio>
#include <string>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SceneDemoX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterCoreToolkit();
    ASSERT_TRUE(InitToolkit()); // as the program: bitmaps (the shadow's) get their canvas
    form = CreateNew<TForm>(&app);
    form->SetBounds(100, 80, 0, 0);
    BuildSceneDemoPage(form, page);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
    ASSERT_TRUE(PumpUntil([&] { return Probe(20, kSceneDemoHeight / 2) == kSceneDemoCard; }));
  }
  void TearDown() override {
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  uint32_t Probe(int x, int y) { return PixelOf(form->Window()->native_id(), x, y); }
  // Inside the pill-shaped button, clear of its label and its round ends.
  uint32_t ButtonProbe() { return Probe(kSceneDemoButtonX + 24, kSceneDemoButtonY + 8); }
  TPoint ScreenOf(int x, int y) { return form->ClientToScreen({x, y}); }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TSceneDemoPage page;
};

TEST_F(SceneDemoX11, TheWindowShowsThePageWithPerPixelAlpha) {
  EXPECT_TRUE(form->Layered());
  EXPECT_EQ(Probe(20, kSceneDemoHeight / 2), kSceneDemoCard);
  EXPECT_EQ(ButtonProbe(), kSceneDemoButton);
  EXPECT_EQ(Probe(kSceneDemoDropX + 4, kSceneDemoDropY + 4), kSceneDemoDropZone);
  EXPECT_EQ(Probe(1, 1) >> 24, 0u); // outside the card: transparent
  // Below the card its shadow: dark, translucent, fading downwards.
  const uint32_t near = Probe(kSceneDemoWidth / 2, kSceneDemoHeight - 14);
  const uint32_t far = Probe(kSceneDemoWidth / 2, kSceneDemoHeight - 6);
  EXPECT_GT(near >> 24, 0x30u) << std::hex << near;
  EXPECT_LT(near >> 24, 0xC0u) << std::hex << near;
  EXPECT_LT(far >> 24, near >> 24) << std::hex << far;
  EXPECT_LT(near & 0xFFFFFF, 0x101010u) << std::hex << near;
  // The picture's centre is its bright inner ring.
  const uint32_t picture = Probe(32 + 48, 32 + 48);
  EXPECT_GT((picture >> 16) & 0xFF, 0xE0u) << std::hex << picture;
  // The caption's white letters cross its middle line.
  int white = 0;
  for (int x = 160; x < 320; x += 2) {
    const uint32_t p = Probe(x, 8 + 36 + 28);
    white += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;
  }
  EXPECT_GT(white, 5);
}

TEST_F(SceneDemoX11, ThePictureComesBackWithItsAlphaForAScreenshot) {
  plat::PixelBuffer shot;
  ASSERT_TRUE(form->Window()->grab_pixels(shot));
  ASSERT_EQ(shot.width, kSceneDemoWidth);
  ASSERT_EQ(shot.height, kSceneDemoHeight);
  EXPECT_EQ(shot.at(20, kSceneDemoHeight / 2), kSceneDemoCard);
  EXPECT_EQ(shot.at(1, 1) >> 24, 0u) << std::hex << shot.at(1, 1);
  const uint32_t shadow = shot.at(kSceneDemoWidth / 2, kSceneDemoHeight - 14);
  EXPECT_GT(shadow >> 24, 0x30u) << std::hex << shadow;
  EXPECT_LT(shadow >> 24, 0xC0u) << std::hex << shadow;
}

TEST_F(SceneDemoX11, AnXTestClickOnTheButtonReachesOnClick) {
  const TPoint at = ScreenOf(kSceneDemoButtonX + kSceneDemoButtonW / 2 - 8,
                             kSceneDemoButtonY + kSceneDemoButtonH / 2 - 8);
  Click(at.X, at.Y);
  ASSERT_TRUE(PumpUntil([&] { return page.clicks == 1; }));
  // The pointer rests over the button: it shows its hover colour.
  EXPECT_TRUE(PumpUntil([&] { return ButtonProbe() == kSceneDemoButtonHover; }));
  // Two more quick clicks are a click and a double click: both count.
  Click(at.X, at.Y);
  Click(at.X, at.Y);
  ASSERT_TRUE(PumpUntil([&] { return page.clicks == 3; }));
  Pump(std::chrono::milliseconds(100));
  EXPECT_EQ(page.clicks, 3);
}

TEST_F(SceneDemoX11, AFileDroppedByAnotherProgramReachesTheDropZoneWithItsPath) {
  x11_test::OtherClient::Owned offered;
  offered.data[other.A("text/uri-list")] = "file:///tmp/scene%20demo.txt\r\n";
  x11_test::XdndSource source(other, form->Window()->native_id(), offered);
  source.enter();
  const TPoint at = ScreenOf(kSceneDemoDropX + 40, kSceneDemoDropY + 20);
  source.position(at.X, at.Y);
  ASSERT_TRUE(
      PumpUntil([&] { return !source.statuses.empty() && source.statuses.back().accepted; }));
  // The zone lights while the drag is over it (probed inside its drag frame).
  auto zone = [&] { return Probe(kSceneDemoDropX + 100, kSceneDemoDropY + 8); };
  EXPECT_TRUE(PumpUntil([&] { return zone() == kSceneDemoDropZoneHover; })) << std::hex << zone();
  source.drop();
  ASSERT_TRUE(PumpUntil([&] { return !page.dropped.empty(); }));
  EXPECT_EQ(page.dropped, u"/tmp/scene demo.txt");
  EXPECT_TRUE(PumpUntil([&] { return zone() == kSceneDemoDropZone; })) << std::hex << zone();
}

// The program as a user starts it: its window appears, and Esc typed into it ends it.
TEST(SceneDemoProgram, EscEndsTheProgram) {
  x11_test::OtherClient user;
  ASSERT_NE(user.display, nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(TAMSEL_SCENE_DEMO, TAMSEL_SCENE_DEMO, static_cast<char *>(nullptr));
    _exit(127);
  }
  auto demo_window = [&]() -> ::Window {
    ::Window root_return, parent, *children = nullptr, found = 0;
    unsigned count = 0;
    XQueryTree(user.display, user.root, &root_return, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attrs{};
      if (XGetWindowAttributes(user.display, children[i], &attrs) &&
          attrs.map_state == IsViewable && attrs.width == kSceneDemoWidth &&
          attrs.height == kSceneDemoHeight)
        found = children[i];
    }
    if (children)
      XFree(children);
    return found;
  };
  int status = 0;
  bool reaped = false;
  auto ended = [&] { return reaped = reaped || waitpid(pid, &status, WNOHANG) == pid; };
  auto wait_for = [](auto done, int ms) {
    for (int waited = 0; !done() && waited < ms; waited += 10)
      usleep(10000);
    return done();
  };
  ::Window window = 0;
  const bool shown = wait_for([&] { return (window = demo_window()) != 0; }, 20000);
  if (shown) {
    XSetInputFocus(user.display, window, RevertToParent, CurrentTime);
    XSync(user.display, False);
    usleep(100000);
    const KeyCode esc = XKeysymToKeycode(user.display, XK_Escape);
    XTestFakeKeyEvent(user.display, esc, True, CurrentTime);
    XTestFakeKeyEvent(user.display, esc, False, CurrentTime);
    XSync(user.display, False);
  }
  const bool gone = shown && wait_for(ended, 10000);
  if (!ended()) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(shown) << "the demo's window never appeared";
  EXPECT_TRUE(gone) << "Esc did not end the program";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// 4 MiB of text without a break opportunity, dropped on the zone: it arrives, the zone lays it
// out and paints it, and a click right after is handled. The time is reported, not asserted.
TEST_F(SceneDemoX11, AHugeUnbrokenTextDroppedOnTheZoneLeavesTheProgramAnswering) {
  const std::string huge(4u << 20, 'm');
  x11_test::OtherClient::Owned offered;
  offered.data[other.A("UTF8_STRING")] = huge;
  x11_test::XdndSource source(other, form->Window()->native_id(), offered);
  source.enter();
  const TPoint at = ScreenOf(kSceneDemoDropX + 40, kSceneDemoDropY + 20);
  source.position(at.X, at.Y);
  ASSERT_TRUE(
      PumpUntil([&] { return !source.statuses.empty() && source.statuses.back().accepted; }));
  const auto start = std::chrono::steady_clock::now();
  source.drop();
  ASSERT_TRUE(PumpUntil([&] { return !page.dropped.empty(); }, std::chrono::seconds(20)));
  const auto arrived = std::chrono::steady_clock::now();
  // Foreign text is capped in size on its way in; what arrives is the text's start.
  ASSERT_LE(page.dropped.size(), huge.size());
  EXPECT_EQ(page.dropped, WideString(page.dropped.size(), u'm'));
  const TPoint button = ScreenOf(kSceneDemoButtonX + kSceneDemoButtonW / 2 - 8,
                                 kSceneDemoButtonY + kSceneDemoButtonH / 2 - 8);
  Click(button.X, button.Y);
  ASSERT_TRUE(PumpUntil([&] { return page.clicks == 1; }, std::chrono::seconds(20)));
  const auto clicked = std::chrono::steady_clock::now();
  auto ms = [](auto d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  RecordProperty("drop_to_arrival_ms", ms(arrived - start));
  RecordProperty("arrival_to_click_handled_ms", ms(clicked - arrived));
  std::printf("%zu characters dropped: arrived after %s ms, a click then handled after %s ms\n",
              page.dropped.size(), ms(arrived - start).c_str(), ms(clicked - arrived).c_str());
}

} // namespace
