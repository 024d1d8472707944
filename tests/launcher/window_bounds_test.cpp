/*
 * Checks where the main window goes on a set of monitors and how that result is applied. A table
 * gives WindowBoundsFor the monitors, an index and a mode, then compares the bounds and the index,
 * which the function may correct in place. The last test runs ApplyWindowBounds on a recording
 * layout that logs the calls and derives its client size from the window bounds it was given, so a
 * wrong order shows in the log and in the sizes.
 */
#include "launcher/window_bounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::IntRect;

// Monitor 0 with the taskbar at the bottom; monitor 1 to its right with the taskbar at the left.
const plat::Monitor kBottomBar{IntRect::FromSize(0, 0, 1920, 1080),
                               IntRect::FromSize(0, 0, 1920, 1040), true};
// The taskbar takes 60 pixels at the left: the work area runs from 1980 to 3200, 1220 wide.
const plat::Monitor kLeftBar{IntRect::FromSize(1920, 0, 1280, 1024),
                             IntRect::FromSize(1980, 0, 1220, 1024), false};
const plat::Monitor kTopBar{IntRect::FromSize(0, 0, 1920, 1080),
                            IntRect::FromSize(0, 40, 1920, 1040), true};
// Bounds without a size make a monitor unusable, even though its index is valid.
const plat::Monitor kBroken{IntRect::FromSize(1920, 0, 0, 0), IntRect{}, false};

struct BoundsCase {
  const char *name;
  std::vector<plat::Monitor> monitors;
  int32_t index;
  TWindowMode mode;
  // Holds the window's rectangle, the screen area the background covers, that area's centre
  // measured from the window's corner, and a flag that is true when a substitute area had to be
  // used.
  TWindowBounds expected;
  // An index outside the list is corrected, 3 to 1 and -2 to 0 with two monitors. It stays as it
  // was when the monitor is broken or the list is empty.
  int32_t index_after;
};

class WindowBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(WindowBounds, FollowTheMonitorTheModeAndTheTaskbar) {
  const BoundsCase &c = GetParam();
  int32_t index = c.index;
  EXPECT_EQ(WindowBoundsFor(c.monitors, index, c.mode), c.expected);
  EXPECT_EQ(index, c.index_after);
}

// A taskbar at the left or top moves the window's corner and so shifts the centre: 640 - 60 = 580
// across, 540 - 40 = 500 down. One at the bottom shifts nothing. The case names become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowBounds,
    testing::Values(
        // Full height from the work area's left edge; the picture stays aligned with the screen.
        BoundsCase{"LeftTaskbar",
                   {kBottomBar, kLeftBar},
                   1,
                   TWindowMode::Normal,
                   {IntRect{1980, 0, 3200, 1024}, kLeftBar.bounds, 580, 512, false},
                   1},
        BoundsCase{"TopTaskbar",
                   {kTopBar},
                   0,
                   TWindowMode::Normal,
                   {IntRect{0, 40, 1920, 1080}, kTopBar.bounds, 960, 500, false},
                   0},
        BoundsCase{"BottomTaskbar",
                   {kBottomBar},
                   0,
                   TWindowMode::Normal,
                   {IntRect{0, 0, 1920, 1040}, kBottomBar.bounds, 960, 540, false},
                   0},
        BoundsCase{"DeskModeTakesTheWorkArea",
                   {kTopBar, kLeftBar},
                   1,
                   TWindowMode::Desk,
                   {kLeftBar.work_area, kLeftBar.bounds, 580, 512, false},
                   1},
        BoundsCase{"DeskModeUnderATopTaskbar",
                   {kTopBar},
                   0,
                   TWindowMode::Desk,
                   {kTopBar.work_area, kTopBar.bounds, 960, 500, false},
                   0},
        BoundsCase{"FullScreenCoversPanels",
                   {kBottomBar, kLeftBar},
                   1,
                   TWindowMode::FullScreen,
                   {kLeftBar.bounds, kLeftBar.bounds, 640, 512, false},
                   1},
        BoundsCase{"IndexBeyondTheMonitorsClamps",
                   {kBottomBar, kLeftBar},
                   3,
                   TWindowMode::FullScreen,
                   {kLeftBar.bounds, kLeftBar.bounds, 640, 512, false},
                   1},
        BoundsCase{"NegativeIndexClamps",
                   {kBottomBar, kLeftBar},
                   -2,
                   TWindowMode::FullScreen,
                   {kBottomBar.bounds, kBottomBar.bounds, 960, 540, false},
                   0},
        BoundsCase{"BrokenMonitorGivesThePrimaryWorkArea",
                   {kBottomBar, kBroken},
                   1,
                   TWindowMode::FullScreen,
                   {kBottomBar.work_area, kBottomBar.work_area, 960, 520, true},
                   1},
        BoundsCase{"FailedQueryGivesADefaultWorkArea",
                   {},
                   2,
                   TWindowMode::Normal,
                   {IntRect{0, 0, 1024, 768}, IntRect{0, 0, 1024, 768}, 512, 384, true},
                   2}),
    [](const testing::TestParamInfo<BoundsCase> &p) { return std::string(p.param.name); });

// Records what the main window is asked to do, in order.
class RecordingLayout : public TMainWindowLayout {
public:
  void SetWindowBounds(const IntRect &bounds) override {
    log.push_back("window");
    // The client area follows the window here, so ClientSize gives the new size only after this
    // call.
    client = {bounds.width(), bounds.height()};
  }
  void SetBackgroundBounds(float w, float h, float x, float y) override {
    log.push_back("background");
    background = {w, h, x, y};
  }
  plat::IntSize ClientSize() const override { return client; }
  void SetSceneSize(plat::IntSize size) override {
    log.push_back("scene");
    scene = size;
  }
  void PlaceIndicatorStrip(int w, int h) override {
    log.push_back("strip");
    page = {w, h};
  }
  void PlaceSearchBox(bool on_page) override {
    log.push_back(on_page ? "search on page" : "search");
  }

  std::vector<std::string> log;
  plat::IntSize client, scene, page;
  std::vector<float> background;
};

TEST(ApplyWindowBounds, SizesWindowBackgroundSceneThenPlacesStripAndSearchBox) {
  RecordingLayout layout;
  int32_t index = 1;
  // The index is a variable because the call may correct it.
  ApplyWindowBounds(layout, {kBottomBar, kLeftBar}, index, TWindowMode::Normal, 60.5f);
  EXPECT_EQ(layout.log,
            (std::vector<std::string>{"window", "background", "scene", "strip", "search on page"}));
  // The background keeps the monitor's full 1280 x 1024, while the scene below gets only the 1220
  // left beside the taskbar.
  EXPECT_EQ(layout.background, (std::vector<float>{1280, 1024, 580, 512}));
  EXPECT_EQ(layout.scene, (plat::IntSize{1220, 1024}));
  // 1024 - 60.5 rounds half to even.
  EXPECT_EQ(layout.page, (plat::IntSize{1220, 964}));
  // The strip is centred under the page: 1220 / 2 = 610 across and 964 + 60.5 / 2 = 994.25 down.
  EXPECT_EQ(IndicatorStripPlacement(1220, 964, 60.5f), (TStripPlacement{1220, 610, 994.25f}));
}

} // namespace
