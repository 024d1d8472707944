// The scene demo's page in a real window under Xvfb: the pixels the server holds at probes (the
// card and its shadow, the button, the picture, the caption), an XTest click that reaches the
// button's OnClick, and a file dragged in by an XDND source of another client that lights the
// drop zone and reaches it with its path.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "tools/scene_demo_page.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_toolkit.h"

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

class SceneDemoX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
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

TEST_F(SceneDemoX11, AnXTestClickOnTheButtonReachesOnClick) {
  const TPoint at = ScreenOf(kSceneDemoButtonX + kSceneDemoButtonW / 2 - 8,
                             kSceneDemoButtonY + kSceneDemoButtonH / 2 - 8);
  Click(at.X, at.Y);
  ASSERT_TRUE(PumpUntil([&] { return page.clicks == 1; }));
  // The pointer rests over the button: it shows its hover colour.
  EXPECT_TRUE(PumpUntil([&] { return ButtonProbe() == kSceneDemoButtonHover; }));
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

} // namespace
