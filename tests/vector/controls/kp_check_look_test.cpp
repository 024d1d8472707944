// What a checked check box, radio button and check cell show, probed in the scene's pixels: the
// radio button's dot is round and fills the middle of its circle, the check mark reaches across
// its box, and the grid's check cell draws a box at all.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/class_info.h"
#include "vector/controls/kp_check_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using controls_testing::ControlsTest;
using controls_testing::Near;
using namespace std::chrono_literals;

constexpr TkpColor kAccent = 0xFF4D9FFFu; // the checked box's fill and the radio button's dot
constexpr TkpColor kMark = 0xFFFFFFFFu;

// Where pixels near a colour lie inside a rectangle of the scene.
struct Extent {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
  int Width() const { return count ? right - left + 1 : 0; }
  int Height() const { return count ? bottom - top + 1 : 0; }
};

class CheckLook : public ControlsTest, public testing::WithParamInterface<const TClassInfo *> {
protected:
  // A checked control of the parameter's class, drawn after its animations ended; returns the
  // scene rectangle of its box (the part "background").
  TkpRect CheckedBox() {
    auto *check = dynamic_cast<TkpCustomCheck *>(GetParam()->Create(nullptr));
    check->SetBounds(10, 10, 120, 22);
    scene->AddObject(check);
    DrawAll();
    check->SetIsChecked(true);
    Advance(400ms);
    DrawAll();
    auto *box = dynamic_cast<TkpVisualObject *>(check->FindResource("background"));
    return box ? box->GetAbsoluteRect() : TkpRect{};
  }
  Extent Find(const TkpRect &r, TkpColor color, int tolerance) {
    Extent e;
    for (int y = static_cast<int>(r.Top); y < static_cast<int>(r.Bottom); ++y)
      for (int x = static_cast<int>(r.Left); x < static_cast<int>(r.Right); ++x)
        if (Near(Pixel(x, y), color, tolerance)) {
          e.left = std::min(e.left, x), e.right = std::max(e.right, x);
          e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
          ++e.count;
        }
    return e;
  }
};

std::string ClassName(const testing::TestParamInfo<const TClassInfo *> &info) {
  return std::string(info.param->Name().substr(3));
}

using RadioLook = CheckLook;

TEST_P(RadioLook, ACheckedButtonShowsARoundDotInTheMiddleOfItsCircle) {
  const TkpRect box = CheckedBox();
  ASSERT_GE(box.Right - box.Left, 12);
  const Extent dot = Find(box, kAccent, 40);
  EXPECT_GE(dot.Width(), 6);
  EXPECT_GE(dot.Height(), 6);
  EXPECT_LE(std::abs(dot.Width() - dot.Height()), 1);
  const float mid_x = (box.Left + box.Right) / 2, mid_y = (box.Top + box.Bottom) / 2;
  EXPECT_NEAR((dot.left + dot.right + 1) / 2.0f, mid_x, 1.0f);
  EXPECT_NEAR((dot.top + dot.bottom + 1) / 2.0f, mid_y, 1.0f);
  // Round, not square: the corners of its extent are not the dot's colour.
  EXPECT_FALSE(Near(Pixel(dot.left, dot.top), kAccent, 40));
  EXPECT_FALSE(Near(Pixel(dot.right, dot.bottom), kAccent, 40));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RadioLook,
                         testing::Values(&TkpRadioButton::StaticClassInfo(),
                                         &TkpHudRadioButton::StaticClassInfo()),
                         ClassName);

using BoxLook = CheckLook;

TEST_P(BoxLook, ACheckedBoxIsFilledAndItsMarkReachesAcrossIt) {
  const TkpRect box = CheckedBox();
  const int box_w = static_cast<int>(box.Right - box.Left);
  ASSERT_GE(box_w, 12);
  EXPECT_TRUE(
      Near(Pixel(static_cast<int>(box.Left) + 2, static_cast<int>(box.Bottom) - 3), kAccent, 40));
  const Extent mark = Find(box, kMark, 70);
  EXPECT_GE(mark.Width(), box_w / 2) << "mark " << mark.Width() << " of " << box_w;
  EXPECT_GE(mark.Height(), box_w / 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoxLook,
                         testing::Values(&TkpCheckBox::StaticClassInfo(),
                                         &TkpHudCheckBox::StaticClassInfo(),
                                         &TkpCheckCell::StaticClassInfo()),
                         ClassName);

} // namespace
