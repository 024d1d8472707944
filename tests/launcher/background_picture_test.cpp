/*
 * Builds the launcher's background from real PNG files, a wallpaper pixmap and screen grabs on a
 * headless desktop, and checks which source was used and which pixels came out. The sources rank
 * as custom picture, wallpaper file, pixmap, screen grab. BuildBackground fills the target at
 * once, while WallpaperWatchTick compares the wallpaper with the last known state and rebuilds one
 * tick after it sees a change. The tests steer this through fixture fields that the picture reads
 * back through callbacks.
 */
#include "launcher/background_picture.h"

#include "platform/event_loop.h"
#include "platform/gfx/image_codec.h"
#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_bitmap.h"
#include "tests/support/temp_dir.h"
#include "vector/core/kp_blur.h"
#include "vector/graphics/kp_bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using plat::IntRect;

constexpr uint32_t kRed = 0xFFC00000u, kGreen = 0xFF00C000u, kBlue = 0xFF0000C0u,
                   kGrey = 0xFF808080u;

// Colours hold alpha in the top byte, so shift 0 is blue, 8 green, 16 red and 24 alpha.
int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Every channel within Tolerance.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2) {
  // Alpha is compared too, so a picture that lost its opacity fails.
  for (int shift : {0, 8, 16, 24})
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
  return ::testing::AssertionSuccess();
}

// Channels of an opaque colour darkened by black at opacity 0.1.
uint32_t Darkened(uint32_t c) {
  // Nine tenths of each channel are left, rounded down: 128 * 9 / 10 is 115, so 0xFF808080 becomes
  // 0xFF737373. Alpha stays full.
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16})
    out |= static_cast<uint32_t>(Channel(c, shift) * 9 / 10) << shift;
  return out;
}

class BackgroundPicture : public testing::Test {
protected:
  void SetUp() override {
    monitor = IntRect::FromSize(40, 0, 40, 30); // the second of two monitors side by side
    // Without blur the pixels come out unchanged and can be compared exactly; tests that need blur
    // turn it on.
    settings.BackgroundBlur = false;
    // The target starts at a size no test expects, so a right size later was set by the build.
    target.SetSize(1, 1);
  }

  // A flat PNG of the colour.
  WideString WritePicture(const std::string &name, uint32_t colour, int w = 40, int h = 30) {
    // The default size is that of the monitor, so such a picture needs no scaling.
    plat::PixelBuffer p(w, h, colour);
    std::vector<uint8_t> bytes;
    // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(plat::gfx::encode_image(p.view(), plat::gfx::ImageFormat::Png, bytes));
    // The length is passed along because PNG data contains zero bytes.
    testing_support::WriteFile(dir / name,
                               {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
    return Utf8ToWide((dir / name).string());
  }

  // The callbacks read the fixture's fields at each call, so a test can change wallpaper or shown
  // after the picture is made.
  TBackgroundPicture Picture() {
    return TBackgroundPicture(
        {[this] { return wallpaper; }, &windows, monitor, [this] { return shown; }});
  }

  // Rows follow each other without gaps. There is no range check, so x and y must lie inside the
  // target's current size.
  uint32_t TargetAt(int x, int y) const { return target.Bits()[y * target.Width() + x]; }

  testing_support::TempDir dir;
  plat::EventLoop loop;
  plat::HeadlessWindowSystem windows{loop, {80, 30}};
  IntRect monitor;
  LauncherSettings settings;
  WideString wallpaper;
  bool shown = false;
  TdvBitmap target;
};

// Each step adds a source that ranks above those already there, and the lower ones stay available,
// so a wrong order would show.
TEST_F(BackgroundPicture, SourcesComeInOrder) {
  // Something on the screen for a grab to see.
  auto window = windows.create_window({"Desk", u"", IntRect::FromSize(0, 0, 80, 30)},
                                      [](const plat::Message &) { return int64_t{0}; });
  window->set_visible(true);
  plat::PixelBuffer screen(80, 30, kGrey);
  window->present(screen.view(), IntRect::FromSize(0, 0, 80, 30));

  TBackgroundPicture picture = Picture();
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::ScreenGrab);
  EXPECT_EQ(TargetAt(5, 5), kGrey);

  // The pixmap: the chosen monitor's part of it.
  plat::PixelBuffer pixmap(80, 30, kRed);
  // The left half stays red and the right half, which is the chosen monitor, becomes blue. Red at
  // the target's corner would mean the monitor's offset was ignored.
  for (int y = 0; y < 30; ++y)
    for (int x = 40; x < 80; ++x)
      pixmap.at(x, y) = kBlue;
  windows.set_wallpaper(pixmap);
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::WallpaperPixmap);
  EXPECT_EQ(target.Width(), 40);
  EXPECT_EQ(TargetAt(0, 0), kBlue);

  wallpaper = WritePicture("wallpaper.png", kGreen);
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::WallpaperFile);
  EXPECT_EQ(TargetAt(5, 5), kGreen);
  // A wallpaper file can change at any time and is worth watching. Once a custom picture is set
  // the wallpaper no longer matters, and the watch is not wanted.
  EXPECT_TRUE(picture.WatchWanted());

  settings.CustomBackgroundPicture = true;
  settings.BackgroundPicture = WritePicture("custom.png", kRed);
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::CustomPicture);
  EXPECT_EQ(TargetAt(5, 5), kRed);
  EXPECT_FALSE(picture.WatchWanted());
}

TEST_F(BackgroundPicture, BlurOffGivesTheSourceFittedToTheMonitor) {
  // Four times the monitor in each direction, so the picture must be shrunk to 40 x 30.
  wallpaper = WritePicture("big.png", kGreen, 160, 120);
  TBackgroundPicture picture = Picture();
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::WallpaperFile);
  EXPECT_EQ(target.Width(), 40);
  EXPECT_EQ(target.Height(), 30);
  EXPECT_EQ(TargetAt(20, 15), kGreen);
}

TEST_F(BackgroundPicture, BlurOnGivesTheDarkenedSmallPicture) {
  settings.BackgroundBlur = true;
  settings.BackgroundBlurRadius = 30;
  wallpaper = WritePicture("flat.png", kGrey, 40, 30);
  TBackgroundPicture picture = Picture();
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::WallpaperFile);
  EXPECT_EQ(target.Width(), kBackgroundBlurWidth);
  // The blurred picture has a fixed width and keeps the source's shape: 200 * 30 / 40 is 150. It
  // is not brought to the size of the monitor.
  EXPECT_EQ(target.Height(), 150);
  // Blurring a flat picture keeps it flat: what is left is the darkening.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{100, 75}, std::pair{199, 149}})
    EXPECT_TRUE(Near(TargetAt(x, y), Darkened(kGrey))) << x << "," << y;
}

TEST(BlurredBackground, EqualsTheShrunkPictureThroughTheSameBlur) {
  // 2 x 2 blocks, so shrinking by two is exact whatever the filter: a white square on blue.
  TkpBitmap source(400, 200);
  TkpBitmap expected(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t c = (x >= 80 && x < 120 && y >= 30 && y < 70) ? 0xFFFFFFFFu : kBlue;
      // The expected picture is drawn at half size and already darkened, so only the blur is left
      // to apply.
      expected.GetRowBits(y)[x] = Darkened(c);
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          source.GetRowBits(2 * y + dy)[2 * x + dx] = c;
    }
  // The same radius of 7 is used for both pictures.
  Blur(nullptr, &expected, 7, true);
  TOwned<TkpBitmap> made = MakeBlurredBackground(source, 7);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->Width(), 200);
  ASSERT_EQ(made->Height(), 100);
  // Every third pixel in both directions is enough to cover the square, its edges and the flat
  // area around it.
  for (int y = 0; y < 100; y += 3)
    for (int x = 0; x < 200; x += 3)
      ASSERT_TRUE(Near(made->Pixels(x, y), expected.Pixels(x, y))) << x << "," << y;
  // The square did blur: its edge lies between the two colours.
  EXPECT_GT(Channel(made->Pixels(80, 50), 16), 0x40);
  // Red is 0 in the blue and 229 in the darkened white. (80, 50) lies in the first column of the
  // square, so without blur it would still be 229 and fail here.
  EXPECT_LT(Channel(made->Pixels(80, 50), 16), 0xC0);

  // An empty source gives no picture at all, so callers must check the result.
  TkpBitmap empty;
  EXPECT_FALSE(MakeBlurredBackground(empty, 7));
}

TEST_F(BackgroundPicture, ABrokenWallpaperKeepsThePreviousPictureAndNeverGrabs) {
  windows.set_wallpaper({});
  TBackgroundPicture picture = Picture();
  wallpaper = WritePicture("good.png", kGreen);
  // This first build puts green in the target, which the failed builds below must leave alone.
  ASSERT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::WallpaperFile);

  const std::filesystem::path corrupt = dir / "corrupt.png";
  // The file begins with the PNG signature, so it passes for a PNG until it is decoded.
  testing_support::WriteFile(corrupt, "\x89PNG\r\n\x1a\nnot really");
  wallpaper = Utf8ToWide(corrupt.string());
  // The launcher is hidden here, so a grab would be allowed; None shows that a set but broken
  // wallpaper does not fall through to it.
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::None);
  EXPECT_EQ(TargetAt(5, 5), kGreen);

  wallpaper = Utf8ToWide((dir / "missing.png").string());
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::None);
  EXPECT_TRUE(picture.WatchWanted()); // a repaired wallpaper is still noticed
}

TEST_F(BackgroundPicture, TheGrabIsTakenOnlyWhileTheLauncherIsHidden) {
  auto window = windows.create_window({"Desk", u"", IntRect::FromSize(0, 0, 80, 30)},
                                      [](const plat::Message &) { return int64_t{0}; });
  window->set_visible(true);
  window->present(plat::PixelBuffer(80, 30, kGrey).view(), IntRect::FromSize(0, 0, 80, 30));
  TBackgroundPicture picture = Picture();
  shown = true;
  // The launcher is on the screen and no earlier grab exists, so there is nothing to use.
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::None);
  shown = false;
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::ScreenGrab);
  // The launcher now shows over the desktop: the earlier grab is used again.
  window->present(plat::PixelBuffer(80, 30, kRed).view(), IntRect::FromSize(0, 0, 80, 30));
  shown = true;
  // The target is cleared so that grey can only come from this build. The screen now holds red,
  // which a fresh grab would have given.
  target.Clear(0);
  EXPECT_EQ(picture.BuildBackground(settings, target), TBackgroundSource::ScreenGrab);
  EXPECT_EQ(TargetAt(5, 5), kGrey);
}

TEST_F(BackgroundPicture, TheWatchSeesAChangedWallpaperWithinTwoTicks) {
  wallpaper = WritePicture("wall.png", kGreen);
  TBackgroundPicture picture = Picture();
  // The ticks look for changes since this build, so it has to come first.
  picture.BuildBackground(settings, target);
  // True means the watch goes on; it does not mean that something changed.
  EXPECT_TRUE(picture.WallpaperWatchTick(settings, target, false));
  EXPECT_FALSE(picture.RebuildPending());

  // Overwritten with exactly the same size: not noticed.
  std::string bytes = testing_support::ReadFile(dir / "wall.png");
  // Changing one byte in the middle keeps the length, and the watch does not look at the content.
  bytes[bytes.size() / 2] ^= 0x55;
  testing_support::WriteFile(dir / "wall.png", bytes);
  EXPECT_TRUE(picture.WallpaperWatchTick(settings, target, false));
  EXPECT_FALSE(picture.RebuildPending());

  // A new size: seen on one tick, applied on the next.
  WritePicture("wall.png", kBlue, 48, 36);
  EXPECT_TRUE(picture.WallpaperWatchTick(settings, target, false));
  EXPECT_TRUE(picture.RebuildPending());
  // The first tick only notes the change, so the old picture is still in the target.
  EXPECT_EQ(TargetAt(5, 5), kGreen);
  EXPECT_TRUE(picture.WallpaperWatchTick(settings, target, false));
  EXPECT_EQ(TargetAt(5, 5), kBlue);

  // Another file.
  wallpaper = WritePicture("other.png", kRed);
  // A new path counts as a change in the same way: the first tick sees it, the second builds.
  picture.WallpaperWatchTick(settings, target, false);
  picture.WallpaperWatchTick(settings, target, false);
  EXPECT_EQ(TargetAt(5, 5), kRed);

  // Without a file, a new pixmap counts.
  wallpaper.clear();
  // This build makes "no file" the known state, so the pixmap set next is the only change left to
  // see.
  picture.BuildBackground(settings, target);
  windows.set_wallpaper(plat::PixelBuffer(80, 30, kBlue));
  picture.WallpaperWatchTick(settings, target, false);
  picture.WallpaperWatchTick(settings, target, false);
  EXPECT_EQ(picture.LastSource(), TBackgroundSource::WallpaperPixmap);
  EXPECT_EQ(TargetAt(5, 5), kBlue);

  // The last argument says that the launcher is closing, and false ends the watch.
  EXPECT_FALSE(picture.WallpaperWatchTick(settings, target, true)); // closing
}

TEST_F(BackgroundPicture, TheCustomPictureStopsTheWatch) {
  settings.CustomBackgroundPicture = true;
  settings.BackgroundPicture = WritePicture("custom.png", kRed);
  TBackgroundPicture picture = Picture();
  picture.BuildBackground(settings, target);
  // The first tick already ends the watch, since a change of wallpaper could not affect the custom
  // picture.
  EXPECT_FALSE(picture.WallpaperWatchTick(settings, target, false));
}

} // namespace
