// The extra controls on the headless scene: the dock bar's rows, the drop target accepting
// everything, the plot grid's lines (and how few a huge grid draws), the image viewer's fit and
// zoom, and the bitmap button's own background brush.

#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_extras.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using controls_testing::Alpha;
using controls_testing::ControlsTest;

class ExtrasTest : public ControlsTest {
protected:
  TkpDockBar *Dock() {
    auto *dock = Add<TkpDockBar>(0, 0, 300, 100);
    for (int i = 0; i < 3; ++i) {
      auto *item = new TkpLayout(nullptr);
      item->SetPosition(nullptr);
      item->Position()->SetX(static_cast<float>(i));
      dock->AddObject(item);
      items.push_back(item);
    }
    dock->Realign();
    return dock;
  }
  std::vector<TkpLayout *> items;
};

TEST_F(ExtrasTest, TheDockBarRowsItsChildrenAndMagnifiesNearTheMouse) {
  TkpDockBar *dock = Dock();
  const float xs[] = {102, 134, 166};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(items[i]->Position()->X(), xs[i]);
    EXPECT_FLOAT_EQ(items[i]->Position()->Y(), 100 - 32);
    EXPECT_FLOAT_EQ(items[i]->Width(), 32);
  }
  dock->MouseMove({}, 150, 90, 0, 0); // over the middle child's centre
  EXPECT_FLOAT_EQ(items[1]->Width(), 64);
  EXPECT_FLOAT_EQ(items[1]->Height(), 64);
  const float neighbour =
      32 +
      std::sin(std::numbers::pi_v<float> / 2 * (-32.0f / 96) + std::numbers::pi_v<float> / 2) * 32;
  EXPECT_NEAR(items[0]->Width(), 59.7, 0.05);
  EXPECT_FLOAT_EQ(items[0]->Width(), neighbour);
  EXPECT_FLOAT_EQ(items[1]->Position()->Y(), 100 - 64 - 1);
  dock->MouseMove({}, 0, 90, 0, 0); // x = 0 counts as away
  EXPECT_FLOAT_EQ(items[1]->Width(), 32);
  EXPECT_FLOAT_EQ(items[2]->Position()->X(), 166);
}

TEST_F(ExtrasTest, TheDropTargetAcceptsEveryDragAndReportsTheDrop) {
  auto *target = Add<TkpDropTarget>(0, 0, 120, 120);
  target->SetFilter("*.png");
  TkpDragObject data;
  data.Files = {u"/nowhere/a.txt"};
  bool accept = false;
  target->DragOver(data, {5, 5}, accept);
  EXPECT_TRUE(accept);
  TkpPoint dropped{-1, -1};
  target->OnDroped = TkpDropEvent::FromFunction(
      [&](TObject *, const TkpDragObject &, const TkpPoint &point) { dropped = point; });
  target->DragDrop(data, {7, 9});
  EXPECT_EQ(dropped.X, 7);
  EXPECT_EQ(dropped.Y, 9);
}

TEST_F(ExtrasTest, PlotGridLinesRunFromTheCentreAndOnlyTheCentreIsFullByDefault) {
  auto *grid = Add<TkpPlotGrid>(0, 0, 100, 100);
  grid->LineFill()->SetSolidColor(0xFF000000u);
  DrawAll();
  // 10 steps of 5 each way below the half width, the centre once: 19 per axis.
  EXPECT_EQ(grid->LinesPainted(), 2 * 19);
  EXPECT_EQ(Alpha(Pixel(50, 12)), 255); // the centre line at 51, 2 thick
  EXPECT_EQ(Alpha(Pixel(51, 12)), 255);
  EXPECT_NEAR(Alpha(Pixel(55, 12)), 102, 3); // faint at 55.5
  EXPECT_NEAR(Alpha(Pixel(45, 12)), 102, 3);
  EXPECT_EQ(Alpha(Pixel(53, 12)), 0);
  grid->SetMarks(1); // every line is a mark
  DrawAll();
  EXPECT_EQ(Alpha(Pixel(55, 12)), 255);
  grid->SetMarks(0); // no marks: faint, and nothing divides by zero
  DrawAll();
  EXPECT_NEAR(Alpha(Pixel(55, 12)), 102, 3);
  grid->SetFrequency(0);
  EXPECT_FLOAT_EQ(grid->Frequency(), 0.001f);
}

TEST_F(ExtrasTest, AHugeFineGridDrawsOnlyTheLinesTheSceneShowsAPixelApart) {
  auto *grid = Add<TkpPlotGrid>(-50000, -50000, 100000, 100000);
  grid->SetFrequency(0.001f);
  DrawAll();
  // The 200 x 120 scene shows at most one line per pixel column and row, each axis mirrored.
  EXPECT_GT(grid->LinesPainted(), 0);
  EXPECT_LE(grid->LinesPainted(), 2 * (200 + 120) + 8);
}

TEST_F(ExtrasTest, TheViewerFitsThePictureThenZoomsByWheelNotches) {
  auto *viewer = Add<TkpImageViewer>(0, 0, 200, 120);
  DrawAll();
  ASSERT_NE(viewer->Viewport(), nullptr);
  // Size the viewer so that its viewport is 400 x 300 without scroll bars.
  const float inset_w = viewer->Width() - viewer->Viewport()->Width();
  const float inset_h = viewer->Height() - viewer->Viewport()->Height();
  viewer->SetBounds(0, 0, 400 + inset_w, 300 + inset_h);
  TkpBitmap picture(2000, 1000);
  viewer->SetBitmap(&picture);
  viewer->BestFit();
  EXPECT_FLOAT_EQ(viewer->BitmapScale(), 0.2f);
  EXPECT_FLOAT_EQ(viewer->Image()->Width(), 400);
  bool handled = false;
  viewer->MouseWheel({}, 120, handled);
  EXPECT_TRUE(handled);
  EXPECT_FLOAT_EQ(viewer->BitmapScale(), 0.24f);
  EXPECT_FLOAT_EQ(viewer->Image()->Width(), 480);
  viewer->SetBitmapScale(50);
  EXPECT_FLOAT_EQ(viewer->BitmapScale(), 10);
  viewer->SetBitmapScale(0);
  EXPECT_FLOAT_EQ(viewer->BitmapScale(), 0.01f);
}

TEST_F(ExtrasTest, AViewerWithoutAPictureOrRoomFitsNothing) {
  auto *viewer = Add<TkpImageViewer>(0, 0, 0, 0);
  DrawAll();
  viewer->BestFit();
  EXPECT_FLOAT_EQ(viewer->BitmapScale(), 1);
  viewer->SetData(Variant::Null());
  EXPECT_EQ(viewer->Bitmap()->Width(), 1);
  viewer->BestFit(); // a zero-size viewport divides by nothing
  EXPECT_TRUE(std::isfinite(viewer->BitmapScale()));
}

TEST_F(ExtrasTest, TheButtonsBackgroundBrushReachesItsStyle) {
  auto *button = Add<TkpIPhoneButton>(0, 0, 80, 30);
  DrawAll();
  auto *part = dynamic_cast<TkpShape *>(button->FindResource("background"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Fill()->SolidColor(), 0xFF808080u);
  button->Background()->SetSolidColor(0xFF3060C0u);
  EXPECT_EQ(part->Fill()->SolidColor(), 0xFF3060C0u);
  TkpBrush other(plBrushSolid, 0xFF10A010u);
  button->SetBackground(&other); // copied
  EXPECT_EQ(part->Fill()->SolidColor(), 0xFF10A010u);
  EXPECT_NE(button->Background(), &other);
}

TEST_F(ExtrasTest, TheDropTargetShowsItsFrameAndText) {
  auto *target = Add<TkpDropTarget>(0, 0, 120, 120);
  target->SetText(u"Drop here");
  DrawAll();
  ASSERT_NE(target->StyleObject(), nullptr);
  EXPECT_EQ(target->StyleObject()->ResourceName(), "droptargetstyle");
  EXPECT_NE(target->FindResource("background"), nullptr);
  EXPECT_NE(target->FindResource("text"), nullptr);
}

} // namespace
