// The toolkit's start-up and shutdown: class registration by stage, the default canvas and
// codec classes, the raster start, and freeing in groups.

#include "vector/graphics/kp_toolkit.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_filter.h"
#include "vector/graphics/kp_registry.h"

#include "rtl/class_builder.h"
#include "rtl/component.h"
#include "tests/support/expected_failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A bare component with no published properties, which gives the tests a class of their own to
// register under a category.
class TkpFakeButton : public TComponent {
  TAMSEL_CLASS(TkpFakeButton, TComponent)
public:
  using TComponent::TComponent;
};
TAMSEL_PUBLISH(TkpFakeButton, b) {}

class TkpFakeGrid : public TComponent {
  TAMSEL_CLASS(TkpFakeGrid, TComponent)
public:
  using TComponent::TComponent;
};
TAMSEL_PUBLISH(TkpFakeGrid, b) {}

TEST(Toolkit, RegistersItsClassesAndTheHigherLayersInStageOrder) {
  std::vector<std::string> order;
  // The three steps are added in the reverse of the order they must run in: AfterRaster, Palette,
  // Classes. Only sorting by stage can therefore give the expected sequence; running them as added
  // would fail.
  AddToolkitStartup(TkpStartupStage::AfterRaster, [&] {
    // The step records what it saw while it ran, so the test proves that the raster was already up
    // at that moment and not just at the end.
    order.push_back(GdiPlusStarted() ? "grid after raster" : "grid before raster");
    RegisterObjectClasses("Grid", {&TkpFakeGrid::StaticClassInfo()});
  });
  AddToolkitStartup(TkpStartupStage::Palette, [&] {
    order.push_back("palette");
    RegisterObjectClasses("Buttons", {&TkpFakeButton::StaticClassInfo()});
  });
  AddToolkitStartup(TkpStartupStage::Classes, [&] { order.push_back("classes"); });
  ASSERT_TRUE(InitToolkit());
  EXPECT_EQ(order, (std::vector<std::string>{"classes", "palette", "grid after raster"}));
  EXPECT_NE(FindClass("TkpBitmap"), nullptr);
  EXPECT_NE(FindClass("TkpGradientPoint"), nullptr);
  EXPECT_NE(FindClass("TkpWideStringList"), nullptr);
  // The lookup ignores case: the all-lowercase name finds the class registered as TkpFakeButton.
  EXPECT_EQ(FindClass("tkpfakebutton"), &TkpFakeButton::StaticClassInfo());
  ASSERT_EQ(ObjectList().size(), 2u);
  EXPECT_EQ(ObjectList()[0].first, "Buttons"); // sorted by category
  EXPECT_EQ(ObjectList()[1].first, "Grid");
  EXPECT_TRUE(GdiPlusStarted());

  // A second call reports success without running the steps again, so the order still holds three
  // entries.
  EXPECT_TRUE(InitToolkit()); // runs once
  EXPECT_EQ(order.size(), 3u);
}

TEST(Toolkit, InstallsTheCanvasForBitmaps) {
  ASSERT_TRUE(InitToolkit());
  EXPECT_EQ(&DefaultFilterClass(), &TkpFilterGdiPlus::StaticClassInfo());
  TkpBitmap bitmap(4, 4);
  TkpCanvas *canvas = bitmap.Canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->Is<TkpCanvasGdiPlus>());
  // No fill is set first, so the opaque white expected at (1,1), inside the 2 by 2 rectangle, is
  // the canvas's own default.
  canvas->FillRect({0, 0, 2, 2}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(bitmap.Pixels(1, 1), 0xFFFFFFFFu);
  TkpCanvas *buffered = DefaultCanvasClass().Create(5, 6);
  ASSERT_NE(buffered, nullptr);
  EXPECT_TRUE(buffered->Buffered());
  EXPECT_EQ(buffered->Height(), 6);
  // This canvas belongs to no bitmap, so the caller gives it back through the class that made it.
  DefaultCanvasClass().Free(buffered);
}

TEST(Toolkit, KeepsACanvasClassInstalledBefore) {
  // Static, so the lambda below can count without capturing anything.
  static int made = 0;
  TkpCanvasClass mine;
  mine.CreateFromBitmap = [](TkpBitmap *bitmap) -> TkpCanvas * {
    ++made;
    return TkpCanvasGdiPlus::CreateFromBitmap(bitmap);
  };
  mine.Free = [](TkpCanvas *canvas) { TObject::Free(canvas); };
  // Must come before InitToolkit, which installs its own canvas class only where none is set. The
  // count of 1 shows that the bitmap's canvas came from this one.
  SetDefaultCanvasClass(mine);
  ASSERT_TRUE(InitToolkit());
  TkpBitmap bitmap(2, 2);
  EXPECT_NE(bitmap.Canvas(), nullptr);
  EXPECT_EQ(made, 1);
}

TEST(Toolkit, AFailingStepEndsStartUpThere) {
  bool later = false;
  // The exception does not leave InitToolkit: its text is reported as a failure and the call
  // returns false. The Classes stage precedes both the palette and the raster, so neither of them
  // is reached.
  AddToolkitStartup(TkpStartupStage::Classes, [] { throw std::runtime_error("broken"); });
  AddToolkitStartup(TkpStartupStage::Palette, [&] { later = true; });
  testing_support::ExpectedFailures expected;
  EXPECT_FALSE(InitToolkit());
  EXPECT_EQ(expected.LastMessage(), "broken");
  EXPECT_FALSE(later);
  EXPECT_FALSE(GdiPlusStarted());
  DoneToolkit(); // frees only what exists
  EXPECT_TRUE(ObjectList().empty());
}

TEST(Toolkit, ShutdownRunsTheHigherLayersLastAddedFirstAndFreesTheRegistries) {
  std::vector<int> freed;
  // Shutdown steps run like a stack, so what was added last, and may rest on earlier layers, goes
  // first: 2, then 1.
  AddToolkitShutdown([&] { freed.push_back(1); });
  AddToolkitShutdown([&] { freed.push_back(2); });
  AddToolkitStartup(TkpStartupStage::Palette,
                    [] { RegisterObjectClasses("Buttons", {&TkpFakeButton::StaticClassInfo()}); });
  ASSERT_TRUE(InitToolkit());
  DoneToolkit();
  EXPECT_EQ(freed, (std::vector<int>{2, 1}));
  EXPECT_TRUE(ObjectList().empty());
  EXPECT_FALSE(GdiPlusStarted());
}

} // namespace
